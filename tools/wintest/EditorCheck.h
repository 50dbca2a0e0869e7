#pragma once

#include "CheckList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HostWindow;
class Picture;

/**
    What a user sees of the plug-in's editor, checked the same way whatever the format: the editor
    opened in a window of the host's, then pictures of it while a sine plays through the processor
    in real time, before and after a click on "Amplitude", and after the editor is closed and
    opened again: the meters and views where the sine puts them, and the editor refreshing
    throughout. The pictures are saved in a folder as BMP files.

    A format's check makes the plug-in, says how its editor opens and closes and how a block of
    audio is played, and calls checkEditor() while the plug-in is ready to play.

    [one thread: the host's message thread, which also plays the audio between messages]
*/
class EditorCheck
{
public:
    virtual ~EditorCheck();

    EditorCheck (const EditorCheck&) = delete;
    EditorCheck& operator= (const EditorCheck&) = delete;

protected:
    /** Checks that save their pictures in this folder, as `<pictureName>-<what>.bmp`. */
    EditorCheck (CheckList& checks, const std::wstring& pictureFolder, const std::string& pictureName);

    /** Opens the editor, checks it as above and closes it. */
    void checkEditor();

    /**
        Opens the editor and plays FixedTestSignal through the processor block by block, not in real
        time, then saves what came out as `<pictureName>-output.raw` (32-bit floats, left and right
        interleaved) and the editor's picture once it has come to rest as `<pictureName>-picture.bmp`,
        and closes the editor. Every build of the same plug-in must save the same two files. The
        host's window lies `windowTop` pixels down the screen: two players side by side on one
        screen must not cover each other.
    */
    void playFixedInput (int windowTop);

    /**
        Opens the editor and prints, at each size and in each mode, the message thread's time for
        one refresh and its paint while the sine plays with noise (the time spent in the plug-in's windows'
        messages over the number of paints), then closes it. A measurement, not a check.
    */
    void timeRefreshAndPaint();

    /**
        Makes the host's window (openWindow) at the size the editor asks for and puts the editor in
        it; true when the editor is open there.
    */
    virtual bool openEditor() = 0;

    /** Takes the editor out of the host's window and closes the window; also after a failed openEditor(). */
    virtual void closeEditor() = 0;

    /** The format's own checks of the open editor, before the pictures. */
    virtual void checkOpenEditor() {}

    /** Plays numSamples of each channel through the processor. */
    virtual void process (const float* left, const float* right, int numSamples) = 0;

    /** Channel 0 (left) or 1 (right) of what the last process() gave back. */
    virtual const float* getOutput (int channel) const = 0;

    /** Gives the editor the time a host's idle timer gives it, after the audio of each turn. */
    virtual void idle() {}

    /** Resizes the open editor as a host does, its window first; true when it took the size. */
    virtual bool resizeEditor (int /*width*/, int /*height*/) { return false; }

    /** Makes `window`, with a client area of this size; true when it opened. */
    bool openWindow (int width, int height);

    /** How far down the screen openWindow() puts the window's top. */
    int windowTop = 20;

    /** Expects the size a user first meets both as read from the editor and of its window in the host's. */
    void expectOpeningSize (int readWidth, int readHeight);

    /** Plays the sine in real time while the window's messages are dispatched. */
    void playFor (double seconds);

    static std::string sizeText (int width, int height);

    static constexpr double kSampleRateHz = 48000.0;
    static constexpr int kBlockSize = 512;
    static constexpr int kEditorWidth = 700, kEditorHeight = 450;

    CheckList& checks;
    std::unique_ptr<HostWindow> window;

private:
    void playDueBlocks();
    void checkPictures();

    /** Plays for this long and checks that the editor refreshed meanwhile, as `what`. */
    void playWhileRefreshing (double seconds, const std::string& what);

    /** Prints and checks the engine the editor's window draws with. */
    void checkRenderingEngine();

    /** Saves a picture and checks it, with the large view showing `mode` (0 spectrum .. 3 amplitude). */
    void checkPicture (const Picture& picture, const std::string& name, int mode);
    std::wstring savePicture (const Picture& picture, const std::string& name);

    /** Saves the bytes as `<pictureName>-<name>` in the picture folder; the file's path, empty when it could
     * not. */
    std::wstring saveFile (const std::vector<unsigned char>& bytes, const std::string& name);

    /**
        Dispatches messages until the editor's picture rests: no paint for some seconds, twice
        over, with the same picture both times (every held peak dropped but the main meter's,
        which holds for minutes). False when it did not within `seconds`.
    */
    bool waitForRest (double seconds, Picture& picture);

    const std::wstring pictureFolder;
    const std::string pictureName;

    /** The editor's refreshes counted while the tone played with the editor open, and for how long. */
    long long refreshesCounted = 0;
    double secondsCounted = 0.0;

    long long samplesPlayed = 0;
    long long audioStartTicks = 0;
    std::vector<float> sine;
    /** Whether white noise joins the sine (at half its amplitude each), for timing the drawing. */
    bool withNoise = false;
    uint32_t noiseState = 1;
};
