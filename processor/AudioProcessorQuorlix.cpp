#include "processor/AudioProcessorQuorlix.h"

namespace juce
{

AudioProcessorQuorlix::AudioProcessorQuorlix (const BusesProperties& layout)
    : AudioProcessor (layout)
{
}

AudioProcessorQuorlix::~AudioProcessorQuorlix() = default;

void AudioProcessorQuorlix::releaseResources() {}

void AudioProcessorQuorlix::beginBlock (AudioBuffer<float>&, int) {}

void AudioProcessorQuorlix::processBlock (AudioBuffer<float>& buffer, MidiBuffer&)
{
    const ScopedNoDenormals noDenormals;

    const auto totalIns = getTotalNumInputChannels();
    const auto totalOuts = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    // JUCE hands over at least max (ins, outs) channels; stay inside the buffer regardless.
    jassert (numChannels >= jmax (totalIns, totalOuts));

    // Output channels with no input behind them would otherwise carry the host's garbage.
    for (auto channel = totalIns; channel < jmin (totalOuts, numChannels); ++channel)
        buffer.clear (channel, 0, numSamples);

    beginBlock (buffer, numSamples);

    if (numSamples <= 0 || numChannels <= 0)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = (totalOuts > 1 && numChannels > 1) ? buffer.getWritePointer (1) : nullptr;

    // The variant is chosen once per block, so the per-sample loop carries no channel test.
    const auto stereo = totalIns >= 2 && numChannels >= 2;
    const auto* rightIn = stereo ? buffer.getReadPointer (1) : nullptr;

    if (passesBlockThrough())
    {
        if (stereo)
            processSamples<true, false> (left, right, rightIn, numSamples);
        else
            processSamples<false, false> (left, right, rightIn, numSamples);
    }
    else
    {
        if (stereo)
            processSamples<true, true> (left, right, rightIn, numSamples);
        else
            processSamples<false, true> (left, right, rightIn, numSamples);
    }
}

bool AudioProcessorQuorlix::passesBlockThrough() const noexcept { return false; }

template <bool stereoInput, bool callPerSample>
void AudioProcessorQuorlix::processSamples (float* left, float* right, const float* rightIn, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        StereoSample pair;
        pair.left = clampSample (left[i], kLeftLowerBound, kUpperBound);

        if constexpr (stereoInput)
            pair.right = clampSample (rightIn[i], kRightLowerBound, kUpperBound);
        else
            pair.right = pair.left;

        ++periodicCounter;

        if (periodicUpdatePending || periodicCounter == 0)
        {
            periodicUpdatePending = false;
            periodicUpdate();
        }

        auto result = pair;

        if constexpr (callPerSample)
            result = processStereoSample (pair);

        left[i] = result.left;

        if (right != nullptr)
            right[i] = result.right;
    }
}

} // namespace juce
