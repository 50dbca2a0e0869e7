#pragma once

#include "EditorCheck.h"
#include "Released.h"

#include <memory>
#include <string>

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
    Opens a VST3 module's editor as a Windows host does and checks what a user sees (EditorCheck):
    the view made by the edit controller and attached to a window of ours, and the sizes it takes
    through the view's size constraint and resize calls.

    [one thread: the host's message thread, which also plays the audio between messages]
*/
class Vst3EditorCheck : public EditorCheck
{
public:
    /** Checks that save their pictures in this folder, under names that begin with `pictureName`. */
    Vst3EditorCheck (CheckList& checks, const std::wstring& pictureFolder, const std::string& pictureName);
    ~Vst3EditorCheck() override;

    /** Runs every check on the module file at this path (the file inside the .vst3 bundle). */
    void run (const std::wstring& modulePath);

    /** Times the editor's refresh and paint at two sizes in each mode (EditorCheck::timeRefreshAndPaint). */
    void timePaint (const std::wstring& modulePath);

    /** Plays the fixed input through the module at this path (EditorCheck::playFixedInput). */
    void playFixedInput (const std::wstring& modulePath, int top);

private:
    bool startPlugin (Steinberg::IPluginFactory& factory);
    void stopPlugin();

    bool openEditor() override;
    void closeEditor() override;
    void checkOpenEditor() override;
    bool resizeEditor (int width, int height) override;
    void process (const float* left, const float* right, int numSamples) override;
    const float* getOutput (int channel) const override;

    Released<Steinberg::Vst::IComponent> component;
    Released<Steinberg::Vst::IAudioProcessor> processor;
    Released<Steinberg::Vst::IEditController> controller;
    Released<Steinberg::Vst::IConnectionPoint> componentConnection, controllerConnection;
    Released<Steinberg::IPlugView> view;
    bool attached = false;
    std::unique_ptr<Vst3StereoBlock> block;
};
