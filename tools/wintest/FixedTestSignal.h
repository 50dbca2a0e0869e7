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
    /** The signal in blocks of blockSize samples, numBlocks of them. */
    FixedTestSignal (int blockSize, int numBlocks);

    int getNumSamples() const noexcept { return (int) left.size(); }

    /** Channel 0 (left) or 1 (right) from this sample on. */
    const float* getInput (int channel, int sample) const noexcept
    {
        return (channel == 0 ? left.data() : right.data()) + sample;
    }

private:
    std::vector<float> left, right;
};
