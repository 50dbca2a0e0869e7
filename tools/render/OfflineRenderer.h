#pragma once

#include "AudioInput.h"
#include "PanelReading.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

/**
    Plays an input through a fresh QuorlixDravlinAudioProcessor with its editor open, the way a
    host would, and paints the editor off-screen: no window and no display are needed.

    The processor runs at the input's own rate, in blocks of at most kBlockSize samples, with a
    play head playing the part asked for from its start, as a host plays from where the user
    started it. The editor is refreshed through its own refresh once per 1/60 s of audio from the
    part's start, with the audio position as its clock, so a render is the same on every run and
    as fast as the machine allows. Blocks end where a refresh falls, so every refresh sees exactly
    the audio of its own 1/60 s; what follows the last whole 1/60 s gets one refresh more at the
    end, as the editor's next refresh would show it.

    Threads: [any thread] render(), several at once: each render's processor, editor, refreshes
    and picture are its own, and its audio-thread side runs on the same thread in turn with the
    refreshes. What JUCE shares between them is touched while setting up (FFTW's planner, which is
    not thread-safe), painting (the fonts and glyph caches, whose own locks cost more than they
    save when painters contend) and tearing down, which take one lock; playing the audio does not.
    The default look and feel is shared too: call prepareForRenders() on the message thread before
    renders run side by side.
*/
class OfflineRenderer
{
public:
    /** The block size the processor is prepared with, as a host's audio buffer. */
    static constexpr int kBlockSize = 512;
    static constexpr int kRefreshesPerSecond = 60;

    /** Called now and then with the part of the input played so far, from 0 to 1. */
    using Progress = std::function<void (double)>;

    /** The picture, the panel's readings at the end, and what went wrong, if anything. */
    struct Result
    {
        juce::Image image;
        PanelReading reading;
        juce::String error;
    };

    /**
        Renders a part of the input (samples, within its length and not empty) into a picture of
        the editor at the given size, limited to what the editor accepts (its own size limits), in
        the mode (a Dravlin::DisplayMode) whose button is clicked before the audio starts.
    */
    static Result render (AudioInput& input,
                          juce::Range<juce::int64> part,
                          int mode,
                          juce::Rectangle<int> size,
                          const Progress& progress);

    /** [message thread] Sets up what every render's editor shares, once: the default look and
        feel with the editor's font choice, which each editor would otherwise set on its thread. */
    static void prepareForRenders();
};
