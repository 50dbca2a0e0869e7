#pragma once

#include "editor/QuorlixLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class QuorlixDravlinAudioProcessor;

/**
    The plug-in's window. It owns no measurements: it adopts the processor's panel as its child
    while open, lays it out, paints it, and refreshes it from the display's vertical blank at
    most once per kMinRefreshIntervalNanos.

    Threads: [message thread] everything.
*/
class QuorlixDravlinAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int kInitialWidth = 700;
    static constexpr int kInitialHeight = 450;
    static constexpr int kMinWidth = 300;
    static constexpr int kMinHeight = 200;
    static constexpr int kMaxSize = 8192;
    static constexpr juce::uint32 kBackgroundColour = 0xff606060;
    static constexpr juce::int64 kMinRefreshIntervalNanos = 13000000;

    explicit QuorlixDravlinAudioProcessorEditor (QuorlixDravlinAudioProcessor& owner);
    ~QuorlixDravlinAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

    /**
        One tick of the display clock: refreshes the panel and repaints, unless the last refresh
        that ran was less than kMinRefreshIntervalNanos before nowNanos. Returns whether it ran.
    */
    bool refreshDisplays (juce::int64 nowNanos);

private:
    static juce::int64 steadyNowNanos() noexcept;

    QuorlixDravlinAudioProcessor& meterProcessor;
    bool initialLayoutDone = false;
    QuorlixLookAndFeel editorLookAndFeel;
    juce::int64 lastRefreshNanos = 0;
    // Declared last so it goes first: no refresh runs while the rest is torn down.
    juce::VBlankAttachment vBlankAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorlixDravlinAudioProcessorEditor)
};
