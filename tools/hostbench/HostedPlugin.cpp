/*
 * Loads a VST3 bundle, feeds it fixed blocks of noise or silence and shows its editor in a desktop
 * window. An object comes only from load(), which creates the instance and hands it to the private
 * constructor to be prepared. Both block calls advance one transport, which the plug-in can read
 * through its play head. The editor must be open before a mode button is clicked or read: both
 * find the button from the editor's screen bounds, then reach the X server over a short-lived
 * connection of their own.
 */
#include "HostedPlugin.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
// The editor's button row: buttons 80 pixels wide from 5 pixels in, 20 high, 5 above the bottom.
constexpr int kButtonLeft = 5, kButtonWidth = 80, kButtonRowAboveBottom = 15;

/** A connection of our own to the X server; JUCE keeps its own. */
struct XConnection
{
    XConnection()
        : display (XOpenDisplay (nullptr))
    {
    }

    ~XConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    ::Display* display;
};
} // namespace

juce::Optional<juce::AudioPlayHead::PositionInfo> HostedPlugin::Transport::getPosition() const
{
    // Both times derive from seconds, the one value stored: after three blocks it is 1536 / 48000
    // = 0.032 s.
    PositionInfo info;
    info.setTimeInSeconds (seconds);
    info.setTimeInSamples ((juce::int64) (seconds * kSampleRate));
    info.setIsPlaying (true);
    return info;
}

void HostedPlugin::setUpXlibAsAHost()
{
    XInitThreads();
    XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
}

// The temporary lives until the comparison is done, then closes its connection again.
bool HostedPlugin::canReachTheDisplay() { return XConnection().display != nullptr; }

HostedPlugin::HostedPlugin (std::unique_ptr<juce::AudioPluginInstance> instance)
    : plugin (std::move (instance))
    , buffer (2, kBlockSize)
    , silence (2, kBlockSize)
{
    // A new AudioBuffer holds undefined samples, so silence has to be written.
    silence.clear();
    // The fixed seed repeats the same noise on every run, scaled to -0.8 to 0.8: a draw of 0.25
    // becomes -0.4.
    juce::Random random (3);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < kBlockSize; ++i)
            buffer.setSample (channel, i, random.nextFloat() * 1.6f - 0.8f);

    plugin->setPlayHead (&transport);
    plugin->prepareToPlay (kSampleRate, kBlockSize);
}

HostedPlugin::~HostedPlugin()
{
    // Closing the editor calls into the plug-in, so it comes before the resources are released.
    closeEditor();
    plugin->releaseResources();
}

std::unique_ptr<HostedPlugin> HostedPlugin::load (const juce::File& bundle, juce::String& error)
{
    if (! bundle.exists())
    {
        error = "no VST3 bundle at " + bundle.getFullPathName();
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        error = "no plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }

    auto instance = format.createInstanceFromDescription (*types[0], kSampleRate, kBlockSize, error);

    if (instance == nullptr)
        return nullptr;

    // The constructor is private, out of reach for std::make_unique.
    return std::unique_ptr<HostedPlugin> (new HostedPlugin (std::move (instance)));
}

void HostedPlugin::openEditor()
{
    if (editor != nullptr)
        return;

    editor.reset (plugin->createEditorIfNeeded());
    jassert (editor != nullptr);
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
}

void HostedPlugin::setEditorSize (int width, int height)
{
    if (editor != nullptr)
        editor->setSize (width, height);
}

void HostedPlugin::closeEditor()
{
    if (editor == nullptr)
        return;

    // The processor keeps a pointer to its active editor and must drop it while the editor still
    // exists.
    plugin->editorBeingDeleted (editor.get());
    editor.reset();
}

juce::Point<int> HostedPlugin::modeButtonCentre (int index) const
{
    jassert (editor != nullptr);
    const auto area = editor->getScreenBounds();
    // For index 2 in an editor spanning x from 0 and ending at y 450: 0 + 5 + 160 + 40 = 205 and
    // 450 - 15 = 435.
    return { area.getX() + kButtonLeft + kButtonWidth * index + kButtonWidth / 2,
             area.getBottom() - kButtonRowAboveBottom };
}

void HostedPlugin::clickModeButton (int index)
{
    const XConnection x;

    if (x.display == nullptr)
        return;

    const auto centre = modeButtonCentre (index);
    // A press lands wherever the pointer is, so the move goes first; -1 keeps the pointer's
    // current screen.
    XTestFakeMotionEvent (x.display, -1, centre.x, centre.y, CurrentTime);
    XTestFakeButtonEvent (x.display, 1, True, CurrentTime);
    XTestFakeButtonEvent (x.display, 1, False, CurrentTime);
    XFlush (x.display);
}

bool HostedPlugin::modeButtonIsSelected (int index) const
{
    const XConnection x;

    if (x.display == nullptr)
        return false;

    // The caption's box: the middle of the button, where its text is.
    const auto centre = modeButtonCentre (index);
    // 60 by 12 pixels inside the 80 by 20 button, leaving out 10 pixels at each side and 4 above
    // and below.
    constexpr int halfWidth = 30, halfHeight = 6;
    auto* image = XGetImage (x.display,
                             DefaultRootWindow (x.display),
                             centre.x - halfWidth,
                             centre.y - halfHeight,
                             2 * halfWidth,
                             2 * halfHeight,
                             AllPlanes,
                             ZPixmap);

    if (image == nullptr)
        return false;

    // The mask drops bits above the 24 colour bits; one pure white pixel is enough to count as
    // selected.
    auto white = 0;

    for (int y = 0; y < 2 * halfHeight; ++y)
        for (int xPos = 0; xPos < 2 * halfWidth; ++xPos)
            if ((XGetPixel (image, xPos, y) & 0xffffff) == 0xffffff)
                ++white;

    XDestroyImage (image);
    return white > 0;
}

void HostedPlugin::processBlock()
{
    // The plug-in passes the noise through unchanged, so the same buffer serves every block.
    plugin->processBlock (buffer, midi);
    transport.seconds += kBlockSize / kSampleRate;
}

void HostedPlugin::processSilentBlock()
{
    plugin->processBlock (silence, midi);
    transport.seconds += kBlockSize / kSampleRate;
}
