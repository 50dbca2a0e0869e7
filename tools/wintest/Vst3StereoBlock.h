#pragma once

#include <pluginterfaces/base/ftypes.h>
#include <pluginterfaces/base/funknown.h>

#include <vector>

namespace Steinberg
{
namespace Vst
{
class IAudioProcessor;
}
} // namespace Steinberg

/**
    One block of stereo audio, in and out, handed to a VST3 processor as a host's audio callback
    hands it over: one input bus and one output bus of two channels, 32-bit samples, real time.

    [one thread: the one that plays the audio]
*/
class Vst3StereoBlock
{
public:
    explicit Vst3StereoBlock (int maxBlockSize);

    /** Channel 0 (left) or 1 (right) of the input, maxBlockSize samples. */
    float* getInput (int channel) noexcept { return channels[channel].data(); }

    /** Channel 0 (left) or 1 (right) of the output, maxBlockSize samples. */
    float* getOutput (int channel) noexcept { return channels[2 + channel].data(); }

    /** Processes the first numSamples of the block; the processor's result. */
    Steinberg::tresult process (Steinberg::Vst::IAudioProcessor& processor, int numSamples);

private:
    std::vector<float> channels[4];
};
