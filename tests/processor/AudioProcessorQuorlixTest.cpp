/*
 * Checks the block loop that juce::AudioProcessorQuorlix puts around a derived processor. The
 * frame announces a block through beginBlock() and hands clamped samples to processStereoSample()
 * one at a time, or merely clamps them when passesBlockThrough() returns true. On both routes
 * periodicUpdate() follows a rhythm counted in samples across block borders. The tests watch this
 * through a processor that records its calls, and read the buffer afterwards to check clamping and
 * channel routing. The sample count carries over from block to block, so tests of the rhythm begin
 * with a new processor.
 */
#include "processor/AudioProcessorQuorlix.h"

#include "support/AllocationCounter.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using juce::AudioChannelSet;

/** A frame whose per-sample call records what it was given and returns it unchanged. */
class RecordingProcessor final : public juce::AudioProcessorQuorlix
{
public:
    // Both buses are enabled from the start, so the frame has the channel counts of these two sets
    // without a host choosing a layout first.
    explicit RecordingProcessor (const AudioChannelSet& in = AudioChannelSet::stereo(),
                                 const AudioChannelSet& out = AudioChannelSet::stereo())
        : AudioProcessorQuorlix (
            BusesProperties().withInput ("Input", in, true).withOutput ("Output", out, true))
    {
    }

    const juce::String getName() const override { return "Recording"; }
    void prepareToPlay (double, int) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Runs before the sample it falls on, so samplesSeen + 1 is the index of the sample about to
    // be processed. samplesSeen moves only in processStereoSample(), so calls made while a block
    // is passed through do not see it advance.
    void periodicUpdate() override
    {
        ++periodicCalls;

        if (record)
            periodicAt.push_back (samplesSeen + 1);
    }

    // Stores the input before applying the gain, so a test can check what the frame handed over
    // separately from what ends up in the buffer.
    StereoSample processStereoSample (StereoSample input) override
    {
        ++samplesSeen;

        if (record)
            received.push_back (input);

        return { input.left * outputGain, input.right * outputGain };
    }

    void beginBlock (juce::AudioBuffer<float>&, int numSamples) override
    {
        if (record)
            blockSizes.push_back (numSamples);
    }

    // Tests change the flag between blocks on the same processor, so the answer holds for one
    // block and not for good.
    bool passesBlockThrough() const noexcept override { return passThrough; }

    // Turned off where growing vectors would disturb the test, as when allocations are counted.
    // samplesSeen and periodicCalls go on counting either way.
    bool record = true;
    bool passThrough = false;
    // With a value other than 1 the output shows whether the per-sample call ran.
    float outputGain = 1.0f;
    juce::int64 samplesSeen = 0;
    int periodicCalls = 0;
    std::vector<juce::int64> periodicAt; // 1-based index of the sample that followed each call
    std::vector<StereoSample> received;
    std::vector<int> blockSizes;
};

// Writes to all channels, including those with no input behind them, so that a channel the frame
// has cleared can be told from one it left alone.
void fill (juce::AudioBuffer<float>& buffer, float value)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, buffer.getNumSamples());
}

// NaN compares false with any number, so a clamp made of plain comparisons may let it through. The
// cases below expect the lower bound of each side in its place.
constexpr auto kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr auto kInf = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------------------------------------
struct ClampCase
{
    const char* name;
    float inLeft, inRight;
    float expectedLeft, expectedRight;
};

void PrintTo (const ClampCase& c, std::ostream* os) { *os << c.name; }

class FrameClamp : public ::testing::TestWithParam<ClampCase>
{
};

// The left side is limited to -30 to 20 and the right side to -20 to 20, so -25 stays as it is on
// the left but becomes -20 on the right. Both routes have to give exactly these values, hence the
// comparison without a tolerance.
TEST_P (FrameClamp, ClampsEachSideToItsBoundsBeforeTheSampleIsSeen)
{
    const auto c = GetParam();

    // Per sample, and in a block passed through, which is clamped several samples at a time: a
    // block of 7 has whole groups and a remainder.
    for (const auto passThrough : { false, true })
    {
        SCOPED_TRACE (passThrough ? "passed through" : "per sample");
        // Each route gets its own processor, so nothing recorded on the first can be counted on
        // the second.
        RecordingProcessor processor;
        processor.passThrough = passThrough;
        juce::AudioBuffer<float> buffer (2, 7);

        for (int i = 0; i < 7; ++i)
        {
            buffer.setSample (0, i, c.inLeft);
            buffer.setSample (1, i, c.inRight);
        }

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        if (! passThrough)
        {
            ASSERT_EQ (processor.received.size(), 7u);
            EXPECT_EQ (processor.received[0].left, c.expectedLeft);
            EXPECT_EQ (processor.received[0].right, c.expectedRight);
        }

        // What reaches the output is the bounded value, not the original.
        for (int i = 0; i < 7; ++i)
        {
            EXPECT_EQ (buffer.getSample (0, i), c.expectedLeft) << "sample " << i;
            EXPECT_EQ (buffer.getSample (1, i), c.expectedRight) << "sample " << i;
        }
    }
}

// The last argument makes the test names. GoogleTest accepts only letters, digits and underscores
// in them, so a case name with spaces would not do as one.
INSTANTIATE_TEST_SUITE_P (
    Bounds,
    FrameClamp,
    ::testing::Values (ClampCase{ "belowBothLowerBounds", -40.0f, -25.0f, -30.0f, -20.0f },
                       ClampCase{ "rightExactlyAtItsLowerBound", 0.0f, -20.0f, 0.0f, -20.0f },
                       ClampCase{ "leftBetweenTheTwoLowerBounds", -25.0f, -19.0f, -25.0f, -19.0f },
                       ClampCase{ "aboveTheUpperBound", 25.0f, 20.0f, 20.0f, 20.0f },
                       ClampCase{ "notANumber", kNaN, kNaN, -30.0f, -20.0f },
                       ClampCase{ "positiveInfinity", kInf, kInf, 20.0f, 20.0f },
                       ClampCase{ "negativeInfinity", -kInf, -kInf, -30.0f, -20.0f },
                       ClampCase{ "fullScale", 1.0f, -1.0f, 1.0f, -1.0f }),
    CaseName{});

// ---------------------------------------------------------------------------------------------
TEST (Frame, InRangeStereoPassesBitExactThroughAnIdentityProcessor)
{
    RecordingProcessor processor;
    juce::AudioBuffer<float> buffer (2, 4096);
    // The fixed seed gives the same samples on each run. They lie between -19 and 19, within the
    // limits of both sides, so the clamp has to leave them alone.
    juce::Random random (42);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() * 38.0f - 19.0f);

    // Copies the samples themselves, which the comparison needs because processBlock() overwrites
    // the buffer in place.
    juce::AudioBuffer<float> original (buffer);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);

    processor.processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i))
                << "channel " << c << " sample " << i;

    // The processor says it accepts no MIDI, yet the event has to be in the buffer afterwards.
    EXPECT_EQ (midi.getNumEvents(), 1);
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

// The gain of 2 tells the routes apart: 0.6 means the per-sample call ran, 0.3 that the block was
// passed through. Doubling a float is exact, so 0.3f * 2 equals 0.6f and needs no tolerance.
TEST (Frame, MonoInputFeedsBothSidesAndTheResultReachesEveryOutput)
{
    for (const auto passThrough : { false, true })
    {
        for (const auto& out : { AudioChannelSet::mono(), AudioChannelSet::stereo() })
        {
            SCOPED_TRACE (out.getDescription().toStdString() + (passThrough ? ", passed through" : ""));
            RecordingProcessor processor (AudioChannelSet::mono(), out);
            processor.outputGain = 2.0f;
            processor.passThrough = passThrough;
            juce::AudioBuffer<float> buffer (out.size(), 8);
            fill (buffer, 0.3f);
            juce::MidiBuffer midi;

            processor.processBlock (buffer, midi);

            const auto expected = passThrough ? 0.3f : 0.6f;

            if (! passThrough)
            {
                ASSERT_EQ (processor.received.size(), 8u);
                EXPECT_EQ (processor.received[0].left, 0.3f);
                EXPECT_EQ (processor.received[0].right, 0.3f);
            }

            EXPECT_EQ (buffer.getSample (0, 7), expected);

            // The second output has no input behind it: it is cleared, then gets the right side.
            if (out.size() > 1)
            {
                EXPECT_EQ (buffer.getSample (1, 7), expected);
            }
        }
    }
}

TEST (Frame, ChannelsWithoutInputAreClearedAndChannelsAboveTwoPassUntouched)
{
    {
        RecordingProcessor processor (AudioChannelSet::stereo(), AudioChannelSet::quadraphonic());
        juce::AudioBuffer<float> buffer (4, 16);
        fill (buffer, 0.25f);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        // getMagnitude() returns the largest absolute value in the range, so 0 means that all 16
        // samples were cleared.
        EXPECT_EQ (buffer.getMagnitude (2, 0, 16), 0.0f);
        EXPECT_EQ (buffer.getMagnitude (3, 0, 16), 0.0f);
        EXPECT_EQ (buffer.getSample (0, 15), 0.25f);
        EXPECT_EQ (buffer.getSample (1, 15), 0.25f);
    }
    {
        RecordingProcessor processor (AudioChannelSet::createLCR(), AudioChannelSet::createLCR());
        // Half gain makes the order visible: 40 is clamped to 20 and then halved to 10, whereas
        // halving before the clamp would give 20.
        processor.outputGain = 0.5f;
        juce::AudioBuffer<float> buffer (3, 16);
        fill (buffer, 40.0f); // out of range: channels 0 and 1 are clamped, channel 2 is not touched
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        EXPECT_EQ (buffer.getSample (0, 0), 10.0f);
        EXPECT_EQ (buffer.getSample (1, 0), 10.0f);
        EXPECT_EQ (buffer.getSample (2, 0), 40.0f);
        EXPECT_EQ (buffer.getSample (2, 15), 40.0f);
    }
}

// beginBlock() is called even with 0 samples, so an override has to cope with that count.
TEST (Frame, EmptyBlockCallsBeginBlockAndProcessesNothing)
{
    RecordingProcessor processor;
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;

    processor.processBlock (empty, midi);

    EXPECT_EQ (processor.blockSizes, std::vector<int>{ 0 });
    EXPECT_TRUE (processor.received.empty());
    EXPECT_TRUE (processor.periodicAt.empty());

    // The counter did not move: the rhythm still starts at the first real sample.
    juce::AudioBuffer<float> one (2, 1);
    processor.processBlock (one, midi);
    EXPECT_EQ (processor.periodicAt, std::vector<juce::int64>{ 1 });
}

// The calls come before sample 1 and then before each sample whose 1-based index is a multiple of
// 65,536, which makes the first gap one sample shorter than the next.
TEST (Frame, PeriodicUpdateRunsAtTheFirstSampleThenEvery65536AcrossUnevenBlocks)
{
    RecordingProcessor processor;
    juce::MidiBuffer midi;
    const int blockSizes[] = { 1, 7, 4096, 333, 1, 0, 65535, 12345, 8000 };
    std::vector<int> expectedBlockSizes;
    juce::int64 total = 0;

    // Whole rounds of 90,318 samples are run, so the loop ends after two, at 180,636: past the
    // call at 131,072 and short of the next at 196,608. Both of these later calls fall inside a
    // 65,535-sample block and not at its edge.
    while (total < 140000)
    {
        for (auto size : blockSizes)
        {
            juce::AudioBuffer<float> buffer (2, size);
            buffer.clear();
            processor.processBlock (buffer, midi);
            expectedBlockSizes.push_back (size);
            total += size;
        }
    }

    EXPECT_EQ (processor.periodicAt, (std::vector<juce::int64>{ 1, 65536, 131072 }));
    EXPECT_EQ (processor.blockSizes, expectedBlockSizes);
}
// Feeds the same block sizes to both processors and compares the number of calls after each block,
// so a drift shows at the block that caused it. The recorded indices would not do, since
// samplesSeen stands still while a block is passed through.
TEST (Frame, BlocksPassedThroughMakeTheSamePeriodicCallsAsPerSampleBlocks)
{
    RecordingProcessor perSample, mixed;
    perSample.record = mixed.record = false;
    juce::MidiBuffer midi;
    const int blockSizes[] = { 1, 7, 4096, 333, 1, 0, 65535, 12345, 8000, 65536, 3 };
    auto block = 0;

    for (int round = 0; round < 4; ++round)
    {
        for (auto size : blockSizes)
        {
            // Every other block passed through.
            mixed.passThrough = (block++ % 2) == round % 2;

            for (auto* p : { &perSample, &mixed })
            {
                juce::AudioBuffer<float> buffer (2, size);
                buffer.clear();
                p->processBlock (buffer, midi);
            }

            ASSERT_EQ (mixed.periodicCalls, perSample.periodicCalls) << "after block " << block;
        }
    }

    // Four rounds of 155,857 samples make 623,428, enough for the first call and nine more. The
    // lower bound rules out that the counts agreed only because they hardly moved.
    EXPECT_GE (perSample.periodicCalls, 6);
}

TEST (Frame, ProcessBlockAllocatesNothing)
{
    RecordingProcessor processor;
    processor.record = false; // recording itself would allocate
    juce::AudioBuffer<float> buffer (2, 512);
    fill (buffer, 0.5f);
    juce::MidiBuffer midi;

    // Created after the processor, the buffer and the MIDI buffer, so that the memory they take
    // while being set up is not counted.
    const AllocationCounter allocations;
    // 200 blocks of 512 samples make 102,400, which takes in the periodic call at sample 65,536 as
    // well as the one at the start.
    for (int i = 0; i < 200; ++i)
        processor.processBlock (buffer, midi);

    EXPECT_EQ (allocations.count(), 0u);
}
TEST (Frame, BlocksPassedThroughAreClampedWithoutPerSampleCallsAndKeepTheRhythm)
{
    RecordingProcessor processor;
    processor.passThrough = true;
    processor.outputGain = 2.0f; // would show if the per-sample call ran
    juce::MidiBuffer midi;

    // This length puts the second periodic call right before the last sample of the block. Both
    // calls record index 1, because no per-sample call has moved samplesSeen.
    juce::AudioBuffer<float> buffer (2, 65536);
    fill (buffer, -25.0f);
    processor.processBlock (buffer, midi);

    EXPECT_TRUE (processor.received.empty());
    // The same input of -25 is within the limits on the left and below them on the right, so the
    // two sides must come out different.
    EXPECT_EQ (buffer.getSample (0, 0), -25.0f);
    EXPECT_EQ (buffer.getSample (1, 65535), -20.0f);

    // The periodic rhythm counts the passed samples too: the next call comes at sample 65,536.
    EXPECT_EQ (processor.periodicAt, (std::vector<juce::int64>{ 1, 1 }));

    // Going on with the same processor shows that the per-sample route takes over again at once: a
    // single sample is recorded, and 0.5 comes out doubled.
    processor.passThrough = false;
    juce::AudioBuffer<float> next (2, 1);
    fill (next, 0.5f);
    processor.processBlock (next, midi);
    EXPECT_EQ (processor.received.size(), 1u);
    EXPECT_EQ (next.getSample (0, 0), 1.0f);
}
} // namespace
