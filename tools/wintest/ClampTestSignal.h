#pragma once

#include <vector>

/**
    A stereo signal to play through a plug-in, with the output the plug-in must give back: the
    input with every sample clamped, left to [-30, 20] and right to [-20, 20], NaN to the lower
    bound. It holds a few seconds of sine tones within range, then a few seconds of values out of
    range (beyond the bounds, on them, infinities and NaN).

    [one thread]
*/
class ClampTestSignal
{
public:
    explicit ClampTestSignal (double sampleRateHz);

    int getNumSamples() const noexcept { return (int) left.size(); }

    /** The input of channel 0 (left) or 1 (right). */
    const float* getInput (int channel) const noexcept { return channel == 0 ? left.data() : right.data(); }

    /** What the plug-in must output for one sample of one channel. */
    float getExpected (int channel, int sample) const noexcept;

    /** True when an output sample is what the plug-in must give (bit for bit, NaN never). */
    bool matches (int channel, int sample, float output) const noexcept;

    static constexpr float kLeftLowerBound = -30.0f;
    static constexpr float kRightLowerBound = -20.0f;
    static constexpr float kUpperBound = 20.0f;

private:
    std::vector<float> left, right;
};
