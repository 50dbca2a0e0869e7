#pragma once

#include "CheckList.h"
#include "Released.h"

#include <memory>
#include <string>

class HostWindow;
class Picture;
class Vst3StereoBlock;

namespace Steinberg
{
class IPluginFactory;
class IPlugView;
namespace Vst
{
class IAudioProcessor;
class IComponent;
class IConnectionPoint;
class IEditController;
} // namespace Vst
} // namespace Steinberg

/**
    Opens a VST3 module's editor as a Windows host does and checks what a user sees: the view made
    by the edit controller and attached to a window of ours, the sizes it takes, then pictures of
    it while a sine plays through the processor, before and after a click on "Amplitude", and
    after the editor is closed and opened again. The pictures are saved in a folder as BMP files.

    [one thread: the host's message thread, which also plays the audio between messages]
*/
class Vst3EditorCheck
{
public:
    /** Checks that save their pictures in this folder. */
    Vst3EditorCheck (CheckList& checks, const std::wstring& pictureFolder);
    ~Vst3EditorCheck();

    /** Runs every check on the module file at this path (the file inside the .vst3 bundle). */
    void run (const std::wstring& modulePath);

private:
    bool startPlugin (Steinberg::IPluginFactory& factory);
    void stopPlugin();
    bool openEditor();
    void closeEditor();
    void checkSizes();
    void checkPictures();

    /** Plays the sine in real time while the window's messages are dispatched. */
    void playFor (double seconds);
    void playDueBlocks();

    /** Saves a picture and checks it, with the large view showing `mode` (0 spectrum .. 3 amplitude). */
    void checkPicture (const Picture& picture, const std::string& name, int mode);
    std::wstring savePicture (const Picture& picture, const std::string& name);

    CheckList& checks;
    const std::wstring pictureFolder;

    Released<Steinberg::Vst::IComponent> component;
    Released<Steinberg::Vst::IAudioProcessor> processor;
    Released<Steinberg::Vst::IEditController> controller;
    Released<Steinberg::Vst::IConnectionPoint> componentConnection, controllerConnection;
    Released<Steinberg::IPlugView> view;
    std::unique_ptr<HostWindow> window;

    bool refreshRuns = false;
    std::string noRefreshReason;

    long long samplesPlayed = 0;
    long long audioStartTicks = 0;
    std::unique_ptr<Vst3StereoBlock> block;
};
