/*
 * Drives the audio processor block by block and reads the results straight from the meter panel's
 * atomics. Two observations carry the gate and transport tests: the main meter's peak tells
 * whether a sample was analysed, and a marker planted in a histogram bin tells whether the panel
 * was prepared again. The transport tests first use up or deliberately keep the jump that is
 * pending from the start, then plant the marker, then run the samples in question. Sample rates,
 * fixed answers and bus layouts are checked by asking the processor directly.
 */
#include "processor/QuorlixDravlinAudioProcessor.h"
#include "support/CaseName.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace
{
constexpr int kRunOn = QuorlixDravlinAudioProcessor::kAnalysisRunOnSamples;

float mainPeak (QuorlixDravlinAudioProcessor& p) { return p.meterPanel.mainMeter.peakSinceUpdate[0].load(); }
void clearMainPeak (QuorlixDravlinAudioProcessor& p)
{
    // The peak keeps the largest magnitude seen, so without this reset an earlier value would
    // still stand when a test asks whether anything new was measured.
    p.meterPanel.mainMeter.peakSinceUpdate[0].store (0.0f);
}

/** A prepare empties the histogram, which is fed nothing in "Spectrum": a marker there shows it. */
void markPanel (QuorlixDravlinAudioProcessor& p) { p.meterPanel.amplitudeHistogram.bins[100].store (0.5f); }
// Once a prepare has emptied the bin it stays at zero, so each check needs its own markPanel
// before the run; otherwise an earlier prepare would be reported again.
bool panelWasPrepared (QuorlixDravlinAudioProcessor& p)
{
    return juce::exactlyEqual (p.meterPanel.amplitudeHistogram.bins[100].load(), 0.0f);
}

// ---------------------------------------------------------------------------------------------
TEST (AnalysisGate, NothingIsMeasuredBeforeTheFirstEditor)
{
    TestHost host;
    host.run (100000, 0.5f, 0.5f);
    EXPECT_EQ (mainPeak (host.processor), 0.0f);

    host.openEditor();
    host.run (1, 0.5f, 0.5f);
    EXPECT_EQ (mainPeak (host.processor), 0.5f);
}

TEST (AnalysisGate, RunsOnForExactlyTheRunOnAfterTheEditorClosesAndResumesOnReopening)
{
    TestHost host (48000.0, 4096);
    host.openEditor();
    // Silence leaves the peak at zero, so the 0.25 further down can come only from the one sample
    // that carries it.
    host.run (1000, 0.0f, 0.0f);
    host.closeEditor();
    EXPECT_FALSE (host.processor.editorOpen.load());

    // Samples 1 .. kRunOn after closing are analysed ...
    host.run (kRunOn - 1, 0.0f, 0.0f);
    // This is sample number kRunOn after closing, the last one still analysed. A run-on shorter by
    // one sample would leave the peak at zero.
    host.run (1, 0.25f, 0.25f);
    EXPECT_EQ (mainPeak (host.processor), 0.25f);

    // ... and none after them.
    clearMainPeak (host.processor);
    host.run (50000, 0.75f, 0.75f);
    EXPECT_EQ (mainPeak (host.processor), 0.0f);

    host.openEditor();
    EXPECT_TRUE (host.processor.editorOpen.load());
    host.run (1, 0.75f, 0.75f);
    EXPECT_EQ (mainPeak (host.processor), 0.75f);
}

TEST (AnalysisGate, AudioLeavesUnchangedWhetherAnalysedOrNot)
{
    TestHost host;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (7);
    juce::MidiBuffer midi;

    for (const bool open : { false, true })
    {
        if (open)
            host.openEditor();

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        // processBlock works in place, so the comparison needs a deep copy taken before the call.
        const juce::AudioBuffer<float> original (buffer);
        host.processor.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i));
    }
}

TEST (AnalysisGate, NothingIsMeasuredWhileTheHostBypasses)
{
    TestHost host;
    host.openEditor();

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    buffer.clear();
    // One impulse per channel, at different positions and of opposite sign: had either channel
    // been analysed, its peak would read 0.5.
    buffer.setSample (0, 100, 0.5f);
    buffer.setSample (1, 200, -0.5f);
    host.processor.processBlockBypassed (buffer, midi);

    EXPECT_EQ (mainPeak (host.processor), 0.0f);
    EXPECT_EQ (host.processor.meterPanel.mainMeter.peakSinceUpdate[1].load(), 0.0f);
}

// ---------------------------------------------------------------------------------------------
struct JumpCase
{
    const char* name;
    double fromSeconds, toSeconds;
    bool playing, recording;
    bool expectPrepare;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the type's namespace.
// Without it a failing parameter is printed as raw bytes.
void PrintTo (const JumpCase& c, std::ostream* os) { *os << c.name; }

class TransportJump : public ::testing::TestWithParam<JumpCase>
{
};

TEST_P (TransportJump, PreparesOnlyForMoreThanASecondWhilePlayingOrRecording)
{
    const auto c = GetParam();
    TestHost host (48000.0, 64);
    host.openEditor();

    // Settle: the first analysed sample always finds a jump, taken while playing.
    host.playHead.playing = true;
    host.playHead.timeSeconds = c.fromSeconds;
    host.run (1, 0.0f, 0.0f);
    // The case's own transport state is set only after the settling sample. Were the host stopped
    // during that sample, the first jump would stay pending and be mistaken for the one under
    // test.
    host.playHead.playing = c.playing;
    host.playHead.recording = c.recording;

    markPanel (host.processor);
    host.playHead.timeSeconds = c.toSeconds;
    host.run (1, 0.0f, 0.0f);
    EXPECT_EQ (panelWasPrepared (host.processor), c.expectPrepare);
}

// 10.0 and 11.0 are exact in double, so their difference is exactly 1.0 and does not count as more
// than a second. The recording case has playing off, which shows that recording alone is enough.
INSTANTIATE_TEST_SUITE_P (
    Jumps,
    TransportJump,
    ::testing::Values (JumpCase{ "exactlyOneSecond", 10.0, 11.0, true, false, false },
                       JumpCase{ "justOverOneSecond", 10.0, 11.000001, true, false, true },
                       JumpCase{ "backwardsLoopWrap", 10.0, 2.0, true, false, true },
                       JumpCase{ "whileRecording", 10.0, 20.0, false, true, true },
                       JumpCase{ "whileStopped", 10.0, 20.0, false, false, false },
                       JumpCase{ "smallStep", 10.0, 10.5, true, false, false }),
    CaseName{});

TEST (TransportJump, AJumpWhileStoppedWaitsForPlayback)
{
    TestHost host (48000.0, 64);
    host.openEditor();
    host.playHead.timeSeconds = 5.0;
    host.run (64, 0.0f, 0.0f); // stopped: the first jump stays pending

    markPanel (host.processor);
    host.run (64, 0.0f, 0.0f);
    EXPECT_FALSE (panelWasPrepared (host.processor));

    // The time is not moved here, so the prepare that follows comes from the jump remembered since
    // the stopped blocks.
    host.playHead.playing = true;
    host.run (1, 0.0f, 0.0f);
    EXPECT_TRUE (panelWasPrepared (host.processor));

    // Ordinary playback moves by less than a second per block: no further prepare.
    markPanel (host.processor);
    // Three seconds pass in all, but in blocks of 64 samples, each a step of about 0.0013 s. It is
    // the step between blocks that counts, not the total.
    host.run (48000 * 3, 0.0f, 0.0f);
    EXPECT_FALSE (panelWasPrepared (host.processor));
}

// At 48 kHz a block of 48000 samples is a step of exactly 1.0 s, which is no jump, while 48001
// samples make about 1.00002 s, which is one each time.
TEST (TransportJump, BlocksLongerThanASecondAreEachAJumpWhilePlaying)
{
    // The host reports one time per block, so consecutive blocks' times differ by a block.
    for (const auto& [blockSize, everyBlockJumps] : { std::pair{ 48000, false }, std::pair{ 48001, true } })
    {
        SCOPED_TRACE (blockSize);
        TestHost host (48000.0, blockSize);
        host.openEditor();
        host.playHead.playing = true;
        // Uses up the jump pending from the start, so that the marked blocks below show only the
        // steps between blocks.
        host.run (blockSize, 0.0f, 0.0f);

        for (int block = 0; block < 3; ++block)
        {
            markPanel (host.processor);
            host.run (blockSize, 0.0f, 0.0f);
            EXPECT_EQ (panelWasPrepared (host.processor), everyBlockJumps) << "block " << block;
        }
    }
}

TEST (TransportJump, ALoopPreparesAtEveryWrap)
{
    TestHost host (48000.0, 4800); // 0.1 s blocks
    host.openEditor();
    host.playHead.playing = true;
    host.playHead.timeSeconds = 10.0;
    host.run (4800, 0.0f, 0.0f);

    for (int wrap = 0; wrap < 4; ++wrap)
    {
        // Two seconds of the loop, then back to its start.
        markPanel (host.processor);
        host.run (19 * 4800, 0.0f, 0.0f);
        EXPECT_FALSE (panelWasPrepared (host.processor)) << "within loop " << wrap;

        host.playHead.timeSeconds = 10.0;
        // The block before this one began near 11.9 s, so going back to 10.0 is a step of about
        // 1.9 s. The block also leaves the time at the loop's start, ready for the next pass.
        host.run (4800, 0.0f, 0.0f);
        EXPECT_TRUE (panelWasPrepared (host.processor)) << "wrap " << wrap;
    }
}

TEST (TransportJump, HostWithoutTimeOrPositionPreparesOnceWhenPlaying)
{
    for (const bool hasPosition : { true, false })
    {
        SCOPED_TRACE (hasPosition ? "no time" : "no position");
        TestHost host (48000.0, 256);
        host.playHead.hasPosition = hasPosition;
        host.playHead.hasTime = false;
        // Without a position there is nothing to report playback, so only the "no time" pass
        // counts as playing and gets the one prepare.
        host.playHead.playing = hasPosition;
        host.openEditor();

        markPanel (host.processor);
        host.run (256, 0.0f, 0.0f);
        EXPECT_EQ (panelWasPrepared (host.processor), hasPosition);

        markPanel (host.processor);
        // Two further seconds without a time must not look like a jump, or the panel would be
        // emptied again and again.
        host.run (48000 * 2, 0.0f, 0.0f);
        EXPECT_FALSE (panelWasPrepared (host.processor));
    }
}

TEST (TransportJump, NoPlayHeadCountsAsStopped)
{
    TestHost host;
    host.processor.setPlayHead (nullptr);
    host.openEditor();
    markPanel (host.processor);
    host.run (1000, 0.5f, 0.5f);
    EXPECT_FALSE (panelWasPrepared (host.processor));
    // Only the prepare waits for playback; the metering itself goes on without a play head.
    EXPECT_EQ (mainPeak (host.processor), 0.5f);
}

// ---------------------------------------------------------------------------------------------
struct RateCase
{
    const char* name;
    double rate;
    double expected; // after a first prepare at 44100
};

void PrintTo (const RateCase& c, std::ostream* os) { *os << c.name; }

class SampleRateRule : public ::testing::TestWithParam<RateCase>
{
};

TEST_P (SampleRateRule, InvalidRatesKeepThePreviousOne)
{
    const auto c = GetParam();
    TestHost host (44100.0, 512);
    host.prepare (c.rate, 512);
    EXPECT_EQ (host.processor.getLastValidSampleRate(), c.expected);
    EXPECT_EQ (host.processor.meterPanel.sampleRateHz.load(), (int) c.expected);
}

// 999 and 1000 sit on either side of the lower limit. NaN needs its own case because every ordered
// comparison with it is false, so a test for "too low or too high" alone would let it through.
INSTANTIATE_TEST_SUITE_P (
    Rates,
    SampleRateRule,
    ::testing::Values (RateCase{ "zero", 0.0, 44100.0 },
                       RateCase{ "nineHundredNinetyNine", 999.0, 44100.0 },
                       RateCase{ "tenBillionAndOne", 10000000001.0, 44100.0 },
                       RateCase{ "notANumber", std::numeric_limits<double>::quiet_NaN(), 44100.0 },
                       RateCase{ "oneThousand", 1000.0, 1000.0 },
                       RateCase{ "high", 192000.0, 192000.0 }),
    CaseName{});

TEST (SampleRateRule, NeverAValidRateMeans96k)
{
    // Built without TestHost, since a first prepare at a valid rate would leave a rate to fall
    // back on.
    QuorlixDravlinAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (0.0, 512);
    processor.prepareToPlay (0.0, 512);
    EXPECT_EQ (processor.getLastValidSampleRate(), 96000.0);
}

// ---------------------------------------------------------------------------------------------
TEST (PluginIdentity, AnswersOfTheProcessor)
{
    QuorlixDravlinAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Quorlix Dravlin");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getProgramName (7), "");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getParameters().size(), 0);
    EXPECT_EQ (processor.getBusesLayout().getMainInputChannelSet(), juce::AudioChannelSet::stereo());

    // The block starts with three bytes, so an unchanged size shows that the call neither appended
    // to it nor emptied it.
    juce::MemoryBlock state ("abc", 3);
    processor.getStateInformation (state);
    EXPECT_EQ (state.getSize(), 3u);
}

struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet in, out;
    bool supported;
};

void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.name; }

class BusLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P (BusLayout, MonoToMonoOrStereoToStereoOnly)
{
    const auto c = GetParam();
    QuorlixDravlinAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    // One bus is added each way because JUCE refuses a layout whose bus counts differ from the
    // processor's before it looks at the channels.
    layout.inputBuses.add (c.in);
    layout.outputBuses.add (c.out);
    EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported);
}

// Equal sets on both sides are not enough: 5.1 to 5.1 is refused as well.
INSTANTIATE_TEST_SUITE_P (
    Layouts,
    BusLayout,
    ::testing::Values (
        LayoutCase{ "monoToMono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true },
        LayoutCase{ "stereoToStereo",
                    juce::AudioChannelSet::stereo(),
                    juce::AudioChannelSet::stereo(),
                    true },
        LayoutCase{ "monoToStereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false },
        LayoutCase{ "stereoToMono", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false },
        LayoutCase{ "disabledInput",
                    juce::AudioChannelSet::disabled(),
                    juce::AudioChannelSet::stereo(),
                    false },
        LayoutCase{ "surround",
                    juce::AudioChannelSet::create5point1(),
                    juce::AudioChannelSet::create5point1(),
                    false }),
    CaseName{});
} // namespace
