#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The renderer's transport: playing from where the render starts, its time set before each
    block as a host's is.

    Threads: [one thread] the renderer sets the time and the processor reads it, in turn.
*/
class OfflinePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    /** Moves the transport to a sample position at the given rate. */
    void setPosition (juce::int64 samplePosition, double sampleRate) noexcept;

private:
    juce::int64 timeInSamples = 0;
    double timeInSeconds = 0.0;
};
