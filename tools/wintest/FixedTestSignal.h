#pragma once

#include <vector>

/**
    The fixed stereo input that both Windows modules play for comparison: a few seconds of a tone
    and noise on each channel (1 kHz on the left, 250 Hz on the right), the same bit for bit
    wherever it is made. It is computed with the four basic operations alone, never with the C
    run-time's sine, which the 32-bit and the 64-bit run-times need not round alike.

    [one thread]
*/
class FixedTestSignal
{
public:
    /** About three seconds at 48 kHz, played in blocks of this size; the player and the comparer share it. */
    static constexpr int kBlockSize = 512, kNumBlocks = 282;

    FixedTestSignal();

    int getNumSamples() const noexcept { return (int) left.size(); }

    /** Channel 0 (left) or 1 (right) from this sample on. */
    const float* getInput (int channel, int sample) const noexcept
    {
        return (channel == 0 ? left.data() : right.data()) + sample;
    }

private:
    std::vector<float> left, right;
};
