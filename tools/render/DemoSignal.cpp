/*
 * Synthesises the demo by summing a steady tone, a gliding sub-bass and a slow swell, shared by
 * both channels, then adding separate pink noise to each. Fixed seeds and a sample-by-sample loop
 * keep the result repeatable.
 */
#include "DemoSignal.h"

#include <cmath>

namespace
{
constexpr double kTwoPi = juce::MathConstants<double>::twoPi;

constexpr double kToneHz = 1000.0;
constexpr double kToneGain = 0.2;
constexpr double kSubStartHz = 35.0;
constexpr double kSubEndHz = 70.0;
constexpr double kSubGain = 0.2;
constexpr double kSwellHz = 0.2;
constexpr double kSwellGain = 0.15;
constexpr double kNoiseGain = 0.05;

/** Pink noise from white through three one-pole filters (Paul Kellet's economy filter). */
class PinkNoise
{
public:
    explicit PinkNoise (juce::int64 seed)
        : random (seed)
    {
    }

    double next() noexcept
    {
        const auto white = (double) random.nextFloat() * 2.0 - 1.0;
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        return b0 + b1 + b2 + white * 0.1848;
    }

private:
    juce::Random random;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
};
} // namespace

juce::AudioBuffer<float> DemoSignal::generate()
{
    const auto numSamples = (int) (kSampleRate * kDurationSeconds);
    juce::AudioBuffer<float> buffer (2, numSamples);

    // Different noise on each side, so the meters' two bars differ a little.
    PinkNoise noise[2] = { PinkNoise (1), PinkNoise (2) };
    double subPhase = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = i / kSampleRate;
        const auto glide = t / kDurationSeconds;
        // The glide is exponential, equal pitch steps in equal times: halfway through it is at 35
        // * sqrt(2), about 49.5 Hz.
        const auto subHz = kSubStartHz * std::pow (kSubEndHz / kSubStartHz, glide);
        // Phase is accumulated because the frequency changes: sin(2 pi f t) with a moving f would
        // sweep at the wrong rate.
        subPhase += kTwoPi * subHz / kSampleRate;

        // These three parts peak at no more than 0.2 + 0.2 + 0.15 = 0.55 together, before the
        // noise.
        const auto common = kToneGain * std::sin (kTwoPi * kToneHz * t) + kSubGain * std::sin (subPhase)
                            + kSwellGain * std::sin (kTwoPi * kSwellHz * t);

        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, (float) (common + kNoiseGain * noise[c].next()));
    }

    return buffer;
}
