#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The built-in demo: a few seconds of stereo audio in which every meter and view has something
    to show. A 1 kHz tone over pink noise lights the spectrum, the "High" range and the "Harsh"
    meter; a sub-bass tone gliding from 35 Hz to 70 Hz lights the "Low" range; a slow swell
    far below 1 Hz reaches the "Sub" meter; their sum spreads over the amplitude histogram.
    The noise is seeded, so every run makes the same audio.
*/
class DemoSignal
{
public:
    static constexpr double kSampleRate = 48000.0;
    static constexpr double kDurationSeconds = 6.0;

    /** Makes the demo's two channels at kSampleRate. */
    static juce::AudioBuffer<float> generate();
};
