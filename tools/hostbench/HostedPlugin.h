#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/**
    The built VST3 as a host runs it: loaded through JUCE's VST3 hosting, prepared at 48 kHz for
    512-sample blocks, given a play head that plays, and its editor shown in a window of its own.
    The editor's mode buttons are clicked as a user would, through the X server (XTest): the
    plug-in's controls live in its own copy of JUCE, out of this program's reach.

    Threads:
    - [message thread] load(), openEditor(), closeEditor(), clickModeButton(),
      modeButtonIsSelected().
    - [audio thread] processBlock(); one at a time, as a host's audio thread calls it.
*/
class HostedPlugin
{
public:
    static constexpr double kSampleRate = 48000.0;
    static constexpr int kBlockSize = 512;

    ~HostedPlugin();

    /**
        [before anything else] Sets Xlib up as a host does: for several threads, and with an error
        handler that ignores errors. JUCE does both only in its own applications, and Xlib's
        default handler ends the process at the first error (JUCE asks for properties that do
        not exist on a server without a window manager).
    */
    static void setUpXlibAsAHost();

    /** Whether the X server in DISPLAY answers: the editor opens a window there. */
    static bool canReachTheDisplay();

    /** Loads the VST3 bundle; on failure returns nothing and says why in error. */
    static std::unique_ptr<HostedPlugin> load (const juce::File& bundle, juce::String& error);

    /** Shows the editor at its own size in a window at the screen's top left corner. */
    void openEditor();
    void closeEditor();

    /** Clicks the mode button with this index (0 "Spectrum" to 3 "Amplitude"). */
    void clickModeButton (int index);

    /** Whether the button's caption is drawn white, as the selected mode's caption is. */
    bool modeButtonIsSelected (int index) const;

    /** [message thread] Resizes the open editor, as a host's window does. */
    void setEditorSize (int width, int height);

    /** One block of noise through the plug-in; the transport then moves on by the block. */
    void processBlock();

    /** One block of digital silence, likewise. */
    void processSilentBlock();

private:
    /** A host's transport that plays from 0 s on. */
    class Transport final : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override;
        double seconds = 0.0;
    };

    explicit HostedPlugin (std::unique_ptr<juce::AudioPluginInstance> instance);

    /** Where the centre of a mode button's caption is on the screen. */
    juce::Point<int> modeButtonCentre (int index) const;

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    Transport transport;
    juce::AudioBuffer<float> buffer;
    juce::AudioBuffer<float> silence;
    juce::MidiBuffer midi;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedPlugin)
};
