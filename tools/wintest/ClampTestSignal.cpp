/*
 * Builds a stereo input once, in the constructor, and judges a plug-in's output against it sample
 * by sample. Only the input is stored: the expected value is worked out from it on each call, by
 * the same clamp with a different lower bound per channel.
 */
#include "ClampTestSignal.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double kSineSeconds = 3.0;
constexpr double kWildSeconds = 2.0;
constexpr double kTwoPi = 6.283185307179586;

float clampLikeThePlugin (float x, float lowerBound, float upperBound) noexcept
{
    // A NaN fails both comparisons and lands on the lower bound.
    if (! (x >= lowerBound))
        return lowerBound;

    // A value on a bound comes back unchanged, and positive infinity becomes the upper bound.
    return x > upperBound ? upperBound : x;
}
} // namespace

ClampTestSignal::ClampTestSignal (double sampleRateHz)
{
    // The cast drops any fraction of a sample. At 48000 Hz this gives 144000 sine samples and then
    // 96000 wild ones.
    const auto sineSamples = (size_t) (kSineSeconds * sampleRateHz);
    const auto wildSamples = (size_t) (kWildSeconds * sampleRateHz);
    left.reserve (sineSamples + wildSamples);
    right.reserve (sineSamples + wildSamples);

    for (size_t i = 0; i < sineSamples; ++i)
    {
        const auto t = (double) i / sampleRateHz;
        // Peaks of 0.5 and 0.25 lie well inside both ranges, so the sines must come back
        // unaltered.
        left.push_back ((float) (0.5 * std::sin (kTwoPi * 997.0 * t)));
        right.push_back ((float) (0.25 * std::sin (kTwoPi * 61.0 * t)));
    }

    // Out of range, on the bounds and just inside, for both channels in different orders.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float wild[] = { 25.0f,    -35.0f, -25.0f, 20.0f, -30.0f, -20.0f, 1.0e30f,
                           -1.0e30f, inf,    -inf,   nan,   19.5f,  -29.5f, -19.5f,
                           0.0f,     -0.0f,  100.0f, 1.0f,  -1.0f,  20.01f, -20.01f };
    const auto numWild = sizeof (wild) / sizeof (wild[0]);

    for (size_t i = 0; i < wildSamples; ++i)
    {
        left.push_back (wild[i % numWild]);
        right.push_back (wild[(i * 7 + 3) % numWild]);
    }
}

float ClampTestSignal::getExpected (int channel, int sample) const noexcept
{
    // An input of -25 stays -25 on the left but becomes -20 on the right. The index is not
    // checked, so sample must be from 0 to below getNumSamples().
    return channel == 0 ? clampLikeThePlugin (left[(size_t) sample], kLeftLowerBound, kUpperBound)
                        : clampLikeThePlugin (right[(size_t) sample], kRightLowerBound, kUpperBound);
}

bool ClampTestSignal::matches (int channel, int sample, float output) const noexcept
{
    // This is never NaN, since the clamp turns a NaN input into the lower bound.
    const auto expected = getExpected (channel, sample);

    if (std::isnan (output))
        return false;

    // Bit for bit, except that zero may come back with either sign.
    return output == expected && (expected == 0.0f || std::memcmp (&output, &expected, sizeof (float)) == 0);
}
