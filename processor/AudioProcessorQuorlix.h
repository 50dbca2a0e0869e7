#pragma once

#include "processor/StereoSample.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace juce
{

/**
    A processor base that turns the host's blocks into single stereo samples.

    For every sample of a block the frame clamps the input pair, hands it to
    processStereoSample() and writes the pair that comes back into the output, in place. A
    derived processor never handles blocks, only samples.

    Threads:
    - [audio thread] processBlock() and everything it calls: beginBlock(), periodicUpdate(),
      processStereoSample(). One block at a time; no lock, no atomic, no allocation.
*/
class AudioProcessorQuorlix : public AudioProcessor
{
public:
    /** Lowest and highest value a left input sample is clamped to (1.0 is full scale). */
    static constexpr float kLeftLowerBound = -30.0f;
    /** The right channel's lower bound is tighter than the left's. */
    static constexpr float kRightLowerBound = -20.0f;
    static constexpr float kUpperBound = 20.0f;

    explicit AudioProcessorQuorlix (const BusesProperties& layout);
    ~AudioProcessorQuorlix() override;

    /** Does nothing: the frame holds no resources. */
    void releaseResources() override;

    /** [audio thread] The frame: clamp, call processStereoSample() per sample, write back. */
    void processBlock (AudioBuffer<float>& buffer, MidiBuffer& midiMessages) override;
    using AudioProcessor::processBlock;

    /** [audio thread] Called before the first processed sample and then every 65,536 samples. */
    virtual void periodicUpdate() = 0;

    /** [audio thread] Called once per sample with the clamped pair; the result goes to the output. */
    virtual StereoSample processStereoSample (StereoSample input) = 0;

    /** [audio thread] Called once per block, before its first sample. Does nothing by default. */
    virtual void beginBlock (AudioBuffer<float>& buffer, int numSamples);

    /**
        [audio thread] Asked once per block, after beginBlock(): true promises that
        processStereoSample() would return every sample of this block unchanged, so the frame
        writes the clamped input through without calling it. False by default.
    */
    virtual bool passesBlockThrough() const noexcept;

    /**
        Clamps a sample to [lowerBound, upperBound]. A NaN, like anything below the range,
        becomes the lower bound; positive infinity becomes the upper bound.
    */
    static float clampSample (float sample, float lowerBound, float upperBound) noexcept
    {
        // Written so that a NaN fails the first comparison, and in the operand order of the
        // processor's max and min instructions, which the frame's vector clamps use.
        const auto raised = lowerBound < sample ? sample : lowerBound;
        return upperBound < raised ? upperBound : raised;
    }

protected:
    /** The sample rate the derived processor last accepted from the host. */
    double lastValidSampleRate = 96000.0;

private:
    template <bool stereoInput>
    void processSamples (float* left, float* right, const float* rightIn, int numSamples);

    /** A block that passesBlockThrough(): clamped a block at a time, the periodic calls made. */
    void passSamplesThrough (float* left, float* right, const float* rightIn, int numSamples);

    /** clampSample() over a run of samples; in and out may be the same. */
    static void clampSamples (const float* in, float* out, int numSamples, float lowerBound, float upperBound) noexcept;

    uint16 periodicCounter = 0;        // samples processed, modulo 65,536; never reset
    bool periodicUpdatePending = true; // the next sample calls periodicUpdate()

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorQuorlix)
};

} // namespace juce
