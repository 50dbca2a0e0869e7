#include "FixedTestSignal.h"

#include <cstddef>
#include <cstdint>

namespace
{
/** A sine from a rotating phasor: cos and sin of its step per sample, as decimal constants. */
struct Phasor
{
    double stepCos, stepSin;
    double c = 1.0, s = 0.0;

    double next() noexcept
    {
        const auto value = s;
        const auto newC = c * stepCos - s * stepSin;
        s = c * stepSin + s * stepCos;
        c = newC;
        return value;
    }
};

/** White noise in [-0.5, 0.5) from a linear congruential generator. */
struct Noise
{
    uint32_t state;

    double next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return (double) state / 4294967296.0 - 0.5;
    }
};
} // namespace

FixedTestSignal::FixedTestSignal()
{
    const auto numSamples = (size_t) kBlockSize * (size_t) kNumBlocks;
    left.reserve (numSamples);
    right.reserve (numSamples);

    // 1 kHz and 250 Hz at 48 kHz: 2 pi / 48 and 2 pi / 192 a sample.
    Phasor leftTone{ 0.9914448613738104, 0.13052619222005157 };
    Phasor rightTone{ 0.9994645874763657, 0.03271908282177614 };
    Noise leftNoise{ 1 }, rightNoise{ 12345 };

    for (size_t i = 0; i < numSamples; ++i)
    {
        left.push_back ((float) (0.35 * leftTone.next() + 0.3 * leftNoise.next()));
        right.push_back ((float) (0.3 * rightTone.next() + 0.2 * rightNoise.next()));
    }
}
