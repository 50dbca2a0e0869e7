#include "processor/AudioProcessorQuorlix.h"

#include <algorithm>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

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
        passSamplesThrough (left, right, rightIn, numSamples);
    }
    else
    {
        if (stereo)
            processSamples<true> (left, right, rightIn, numSamples);
        else
            processSamples<false> (left, right, rightIn, numSamples);
    }
}

bool AudioProcessorQuorlix::passesBlockThrough() const noexcept { return false; }

void AudioProcessorQuorlix::passSamplesThrough (float* left, float* right, const float* rightIn, int numSamples)
{
    // The periodic call keeps its rhythm: as many calls as the per-sample loop would make, the
    // first one owed and one at every wrap of the counter (a first sample that is both calls once).
    const auto total = (uint32) periodicCounter + (uint32) numSamples;
    auto calls = (int) (total >> 16);

    if (periodicUpdatePending)
    {
        if (periodicCounter != 0xffff)
            ++calls;

        periodicUpdatePending = false;
    }

    periodicCounter = (uint16) total;

    for (; calls > 0; --calls)
        periodicUpdate();

    clampSamples (left, left, numSamples, kLeftLowerBound, kUpperBound);

    if (right == nullptr)
        return;

    if (rightIn != nullptr)
        clampSamples (rightIn, right, numSamples, kRightLowerBound, kUpperBound);
    else
        std::copy (left, left + numSamples, right); // mono: the clamped left feeds both sides
}

void AudioProcessorQuorlix::clampSamples (const float* in, float* out, int numSamples, float lowerBound, float upperBound) noexcept
{
    auto i = 0;

#if defined(__SSE2__)
    // maxps keeps its first operand where it is the greater, so a NaN gives the lower bound;
    // minps keeps its first operand where it is the smaller. As clampSample(), four at a time.
    const auto lo = _mm_set1_ps (lowerBound);
    const auto hi = _mm_set1_ps (upperBound);

    for (; i + 4 <= numSamples; i += 4)
        _mm_storeu_ps (out + i, _mm_min_ps (hi, _mm_max_ps (_mm_loadu_ps (in + i), lo)));
#endif

    for (; i < numSamples; ++i)
        out[i] = clampSample (in[i], lowerBound, upperBound);
}

template <bool stereoInput>
void AudioProcessorQuorlix::processSamples (float* left, float* right, const float* rightIn, int numSamples)
{
#if defined(__SSE2__)
    // clampSample() for both sides at once. Written as comparisons, the compiler made it four
    // branches per sample here; maxps and minps in clampSample()'s operand order give the same
    // values (a NaN becomes the lower bound) without any. A mono input is clamped as the left.
    const auto lo =
        _mm_setr_ps (kLeftLowerBound, stereoInput ? kRightLowerBound : kLeftLowerBound, 0.0f, 0.0f);
    const auto hi = _mm_set1_ps (kUpperBound);
#endif

    for (int i = 0; i < numSamples; ++i)
    {
        StereoSample pair;
#if defined(__SSE2__)
        const auto in = _mm_load_ss (left + i);
        const auto x = _mm_unpacklo_ps (in, stereoInput ? _mm_load_ss (rightIn + i) : in);
        const auto clamped = _mm_min_ps (hi, _mm_max_ps (x, lo));
        pair.left = _mm_cvtss_f32 (clamped);
        pair.right = _mm_cvtss_f32 (_mm_shuffle_ps (clamped, clamped, _MM_SHUFFLE (1, 1, 1, 1)));
#else
        pair.left = clampSample (left[i], kLeftLowerBound, kUpperBound);

        if constexpr (stereoInput)
            pair.right = clampSample (rightIn[i], kRightLowerBound, kUpperBound);
        else
            pair.right = pair.left;
#endif

        ++periodicCounter;

        if (periodicUpdatePending || periodicCounter == 0)
        {
            periodicUpdatePending = false;
            periodicUpdate();
        }

        const auto result = processStereoSample (pair);

        left[i] = result.left;

        if (right != nullptr)
            right[i] = result.right;
    }
}

} // namespace juce
