/*
 * Reports the time last stored by setPosition(), always as playing: sample 24000 at 48000 Hz reads
 * as 0.5 seconds.
 */
#include "OfflinePlayHead.h"

juce::Optional<juce::AudioPlayHead::PositionInfo> OfflinePlayHead::getPosition() const
{
    PositionInfo info;
    info.setTimeInSamples (timeInSamples);
    info.setTimeInSeconds (timeInSeconds);
    info.setIsPlaying (true);
    return info;
}

void OfflinePlayHead::setPosition (juce::int64 samplePosition, double sampleRate) noexcept
{
    timeInSamples = samplePosition;
    timeInSeconds = (double) samplePosition / sampleRate;
}
