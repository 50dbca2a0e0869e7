/*
 * Drives the metering panel without a window: tests lay it out, prepare it at a sample rate, click
 * mode buttons by calling the handler, feed samples and refresh, then read the members directly.
 * Samples update the meters and whichever view the current mode shows; a refresh turns those
 * readings into the displayed picture and reports whether it changed. The tests that feed samples
 * call prepare first. Two further tests count allocations on the paths used by the audio thread.
 */
#include "panel/Dravlin.h"
#include "support/AllocationCounter.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct BoundsCase
{
    const char* name;
    juce::Rectangle<int> panel;
    // Fetches the rectangle to check. It is a function because the bounds exist only once the test
    // has built its own panel and laid it out.
    std::function<juce::Rectangle<int> (Dravlin&)> part;
    juce::Rectangle<int> expected;
};

void PrintTo (const BoundsCase& c, std::ostream* os) { *os << c.name; }

class PanelLayout : public ::testing::TestWithParam<BoundsCase>
{
};

TEST_P (PanelLayout, PlacesEachPart)
{
    const auto c = GetParam();
    Dravlin panel;
    // The layout depends on the rectangle alone here; the panel has not been prepared at a sample
    // rate.
    panel.layoutPanel (c.panel);
    EXPECT_EQ (c.part (panel), c.expected);
}

const juce::Rectangle<int> kInitial{ 0, 0, 700, 450 };
const juce::Rectangle<int> kSmallest{ 0, 0, 300, 200 };

auto spectrumBounds = [] (Dravlin& p) { return p.spectrumView.getBounds(); };
auto histogramBounds = [] (Dravlin& p) { return p.amplitudeHistogram.getBounds(); };
auto mainBounds = [] (Dravlin& p) { return p.mainMeter.getBounds(); };
auto harshBounds = [] (Dravlin& p) { return p.harshMeter.getBounds(); };
auto subBounds = [] (Dravlin& p) { return p.subMeter.getBounds(); };
auto harshLabel = [] (Dravlin& p) { return p.harshLabelBox(); };
auto subLabel = [] (Dravlin& p) { return p.subLabelBox(); };
// Returns a getter for button i. The index is captured by value, since the getter is called long
// after this outer call has returned.
auto button = [] (size_t i) { return [i] (Dravlin& p) { return p.modeButtons[i].getBounds(); }; };

// At 700 wide the columns add up from the left: 5 + 588 + 5 = 598 for the main meter, 598 + 46 + 5
// = 649 for the right-hand column, and 649 + 46 + 5 = 700. At 300 wide the same sum is 5 + 220 + 5
// + 30 + 5 + 30 + 5. The spectrum and histogram share one rectangle, as one of them is shown at a
// time. The buttons keep their size and x position at both sizes, and their y follows the panel
// height.
INSTANTIATE_TEST_SUITE_P (
    EditorSizes,
    PanelLayout,
    ::testing::Values (BoundsCase{ "initialSpectrum", kInitial, spectrumBounds, { 5, 5, 588, 415 } },
                       BoundsCase{ "initialHistogram", kInitial, histogramBounds, { 5, 5, 588, 415 } },
                       BoundsCase{ "initialMain", kInitial, mainBounds, { 598, 5, 46, 415 } },
                       BoundsCase{ "initialHarsh", kInitial, harshBounds, { 649, 15, 46, 187 } },
                       BoundsCase{ "initialSub", kInitial, subBounds, { 649, 222, 46, 197 } },
                       BoundsCase{ "initialHarshLabel", kInitial, harshLabel, { 649, 3, 46, 10 } },
                       BoundsCase{ "initialSubLabel", kInitial, subLabel, { 649, 210, 46, 10 } },
                       BoundsCase{ "initialFirstButton", kInitial, button (0), { 5, 425, 80, 20 } },
                       BoundsCase{ "initialLastButton", kInitial, button (3), { 245, 425, 80, 20 } },
                       BoundsCase{ "smallestSpectrum", kSmallest, spectrumBounds, { 5, 5, 220, 165 } },
                       BoundsCase{ "smallestMain", kSmallest, mainBounds, { 230, 5, 30, 165 } },
                       BoundsCase{ "smallestHarsh", kSmallest, harshBounds, { 265, 15, 30, 62 } },
                       BoundsCase{ "smallestSub", kSmallest, subBounds, { 265, 97, 30, 72 } },
                       BoundsCase{ "smallestLastButton", kSmallest, button (3), { 245, 175, 80, 20 } }),
    CaseName{});

TEST (PanelLayout, SizesAtTheInitialEditorSize)
{
    Dravlin panel;
    panel.layoutPanel (kInitial);
    EXPECT_EQ (panel.meterWidth, 46.0f);
    EXPECT_EQ (panel.contentHeight, 425.0f);
    // Half the content height keeps its fraction: 425 / 2 is 212.5, while the part bounds are
    // whole pixels.
    EXPECT_EQ (panel.halfContentHeight, 212.5f);
}

// ---------------------------------------------------------------------------------------------
std::vector<bool> enabledStates (Dravlin& panel)
{
    std::vector<bool> states;
    for (auto& b : panel.modeButtons)
        states.push_back (b.isEnabled());
    return states;
}

TEST (ModeButtons, OnlyTheSelectedModesButtonIsDisabled)
{
    Dravlin panel;
    panel.prepare (48000.0f);
    // The disabled button marks the current mode, so a new panel starts in mode 0.
    EXPECT_EQ (enabledStates (panel), (std::vector<bool>{ false, true, true, true }));
    // Equal to the number of mode buttons: adding a meter or view as a child component would
    // change this count.
    EXPECT_EQ (panel.getNumChildComponents(), 4);
    EXPECT_EQ (panel.modeButtons[3].getButtonText(), "Amplitude");

    // Calling the handler directly runs it at once, without a message loop and whether or not the
    // button is enabled. It recognises the button by its address, so the panel's own button has to
    // be passed.
    panel.buttonClicked (&panel.modeButtons[1]);
    EXPECT_EQ (panel.displayMode.load(), Dravlin::low);
    EXPECT_EQ (enabledStates (panel), (std::vector<bool>{ true, false, true, true }));

    panel.buttonClicked (&panel.modeButtons[3]);
    EXPECT_EQ (panel.displayMode.load(), Dravlin::amplitude);
    EXPECT_EQ (enabledStates (panel), (std::vector<bool>{ true, true, true, false }));
}

struct PrepareCase
{
    const char* name;
    float rate;
    int mode;
    int order;
    float lowHz, highHz;
};

void PrintTo (const PrepareCase& c, std::ostream* os) { *os << c.name; }

class PanelPrepare : public ::testing::TestWithParam<PrepareCase>
{
};

TEST_P (PanelPrepare, SetsTheSpectrumUpForTheMode)
{
    const auto c = GetParam();
    Dravlin panel;
    panel.prepare (c.rate);

    // A fresh panel is already in spectrum mode, so those cases check prepare alone. The others
    // check that a click sets the spectrum up again for the new mode at the stored rate. The mode
    // number doubles as the button index.
    if (c.mode != Dravlin::spectrum)
        panel.buttonClicked (&panel.modeButtons[(size_t) c.mode]);

    EXPECT_EQ (panel.spectrumView.fftOrder, c.order);
    EXPECT_NEAR (panel.spectrumView.lowHz, c.lowHz, 0.01f);
    EXPECT_NEAR (panel.spectrumView.highHz, c.highHz, 0.01f);
}

// The FFT order for the spectrum is 12 at 48 kHz and grows by one per doubling of the rate; low
// mode adds 3 and high mode takes 1 off. So low at 192 kHz gives 14 + 3 = 17, and high at 384 kHz
// gives 15 - 1 = 14. The spectrum's upper limit is 20 kHz or half the rate, whichever is lower: 15
// kHz at 30 kHz. In high mode both limits scale with the rate: 950 * 44100 / 48000 = 872.8125.
INSTANTIATE_TEST_SUITE_P (
    ModesAndRates,
    PanelPrepare,
    ::testing::Values (PrepareCase{ "spectrumAt48k", 48000.0f, 0, 12, 20.0f, 20000.0f },
                       PrepareCase{ "lowAt48k", 48000.0f, 1, 15, 5.0f, 200.0f },
                       PrepareCase{ "highAt48k", 48000.0f, 2, 11, 950.0f, 24000.0f },
                       PrepareCase{ "amplitudeAt48k", 48000.0f, 3, 12, 20.0f, 20000.0f },
                       PrepareCase{ "highAt44k1", 44100.0f, 2, 11, 872.8125f, 22050.0f },
                       PrepareCase{ "spectrumAt30k", 30000.0f, 0, 11, 20.0f, 15000.0f },
                       PrepareCase{ "spectrumAt96k", 96000.0f, 0, 13, 20.0f, 20000.0f },
                       PrepareCase{ "lowAt192k", 192000.0f, 1, 17, 5.0f, 200.0f },
                       PrepareCase{ "highAt384k", 384000.0f, 2, 14, 7600.0f, 192000.0f }),
    CaseName{});

TEST (PanelPrepare, KeepsWholeHertzAndAClickPreparesAtThatRate)
{
    Dravlin panel;
    panel.prepare (95999.9f);
    // The fraction is cut off, not rounded: 95999.9 is stored as 95999, and the click below
    // prepares with that stored value.
    EXPECT_EQ (panel.sampleRateHz.load(), 95999);
    panel.buttonClicked (&panel.modeButtons[1]);
    EXPECT_EQ (panel.spectrumView.sampleRate, 95999.0f);
}

// The processor takes rates up to ten billion hertz; whole hertz beyond an int's range stay
// positive, and a click prepares at a positive rate with the Harsh low-pass on.
TEST (PanelPrepare, KeepsARateBeyondAnIntPositive)
{
    Dravlin panel;
    panel.prepare (5.0e9f);
    // Converting a float beyond the int range is undefined in C++, so the rate has to be limited
    // before it is stored.
    EXPECT_EQ (panel.sampleRateHz.load(), std::numeric_limits<int>::max());
    panel.buttonClicked (&panel.modeButtons[1]);
    // The click repeats the problem in a subtler form: the largest int, 2147483647, becomes
    // 2147483648 as a float, one too many for an int. The limit must therefore hold on the second
    // pass too.
    EXPECT_EQ (panel.sampleRateHz.load(), std::numeric_limits<int>::max());
    EXPECT_GT (panel.spectrumView.sampleRate, 2.0e9f);
}

TEST (PanelPrepare, AClickLeavesHeldPeaksAndTheirCountdowns)
{
    Dravlin panel;
    panel.prepare (48000.0f);
    panel.measureSample (0.8f, 0.4f);
    panel.refresh();
    panel.refresh();

    const auto held = panel.mainMeter.heldPeak;
    const auto countdown = panel.mainMeter.holdCountdown;
    // Without a held peak the comparisons after the click would pass on zeros and prove nothing.
    ASSERT_GT (held[0], 0.0f);

    panel.buttonClicked (&panel.modeButtons[2]);
    EXPECT_EQ (panel.mainMeter.heldPeak, held);
    EXPECT_EQ (panel.mainMeter.holdCountdown, countdown);
}

// A refresh tells whether the picture changed, so that a picture at rest is not painted again.
TEST (PanelRefresh, ReportsAChangedPictureOnlyUntilTheReadingsComeToRest)
{
    Dravlin panel;
    panel.prepare (48000.0f);
    panel.layoutPanel ({ 0, 0, 700, 450 });

    // A tenth of a second of sound, enough to move the meters before the first refresh.
    for (int i = 0; i < 4800; ++i)
        panel.measureSample (0.5f, -0.25f);

    EXPECT_TRUE (panel.refresh());

    // No audio arrives: the falling peaks reach the floor within 71 refreshes, the held peaks
    // stay, and the spectrum keeps its bins.
    int changes = 0;

    // Some of these refreshes must report a change while the peaks fall, but not all 100, since
    // the picture comes to rest along the way. The one after the loop must then report none.
    for (int i = 0; i < 100; ++i)
        changes += panel.refresh() ? 1 : 0;

    EXPECT_GT (changes, 0);
    EXPECT_LT (changes, 100);
    EXPECT_FALSE (panel.refresh());

    panel.measureSample (0.9f, 0.9f);
    EXPECT_TRUE (panel.refresh());

    for (int i = 0; i < 200; ++i)
        panel.refresh();

    // Confirms that the picture is at rest, so the change reported after the click can come from
    // the mode switch alone, with no new sample.
    ASSERT_FALSE (panel.refresh());
    panel.buttonClicked (&panel.modeButtons[Dravlin::amplitude]);
    EXPECT_TRUE (panel.refresh());
}

// ---------------------------------------------------------------------------------------------
void feed (Dravlin& panel, int numSamples, const std::function<float (int)>& signal)
{
    // Both channels get the same value, and the signal is a function of the sample index counted
    // from 0 on each call.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = signal (i);
        panel.measureSample (x, x);
    }
}

TEST (MeasureSample, DirectCurrentReachesSubAndMainButNotHarsh)
{
    Dravlin panel;
    panel.prepare (48000.0f);
    // Twenty seconds give the 1 Hz low-pass and the averaging time to settle at 0.5 * 0.5 = 0.25.
    // The high-pass in the harsh path removes a constant, so its reading goes to zero.
    feed (panel, 48000 * 20, [] (int) { return 0.5f; });

    // Two seconds and more of averaging: each mean square has settled at 0.25.
    EXPECT_NEAR (panel.subMeter.meanSquare[0].load(), 0.25f, 0.002f);
    EXPECT_NEAR (panel.mainMeter.meanSquare[1].load(), 0.25f, 0.002f);
    EXPECT_NEAR (panel.harshMeter.meanSquare[0].load(), 0.0f, 1.0e-4f);
    // Exact equality holds because the peak is taken from the unfiltered sample, and no refresh
    // has run since the start.
    EXPECT_EQ (panel.mainMeter.peakSinceUpdate[0].load(), 0.5f);
}

TEST (MeasureSample, FullScaleSineSettlesTheMeanSquareNearAHalf)
{
    Dravlin panel;
    panel.prepare (48000.0f);
    feed (panel,
          48000 * 10,
          [] (int i)
          { return (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0); });
    // The square of a full-scale sine averages one half. At 48 samples per cycle, sample 12 falls
    // on the crest, so the peak comes out at 1 to within rounding.
    EXPECT_NEAR (panel.mainMeter.meanSquare[0].load(), 0.5f, 0.01f);
    EXPECT_NEAR (panel.mainMeter.peakSinceUpdate[0].load(), 1.0f, 1.0e-4f);
}

TEST (MeasureSample, TheTwentyKilohertzLowPassJoinsTheHarshPathFrom64kHz)
{
    // A tone at 18 kHz: the first-order low-pass takes it down only where it is applied.
    for (const float rate : { 44100.0f, 63999.0f, 64000.0f, 96000.0f })
    {
        Dravlin panel;
        panel.prepare (rate);
        feed (panel,
              (int) rate * 5,
              [rate] (int i)
              { return (float) std::sin (2.0 * juce::MathConstants<double>::pi * 18000.0 * i / rate); });
        const auto harsh = panel.harshMeter.meanSquare[0].load();
        const auto lowPassed = rate >= 64000.0f;
        // Passed almost untouched, the tone has a mean square near 0.5. With the low-pass, whose
        // corner lies at about 15.8 kHz at 64 kHz and 17.7 kHz at 96 kHz, at least half the power
        // goes, leaving 0.25 or less. The limit of 0.4 separates the two, and comparing two
        // booleans checks both directions.
        EXPECT_EQ (harsh < 0.4f, lowPassed) << rate << " Hz: " << harsh;
    }
}

TEST (MeasureSample, OnlyTheShownViewIsFed)
{
    for (int mode = 0; mode < Dravlin::kNumModes; ++mode)
    {
        SCOPED_TRACE (mode);
        Dravlin panel;
        panel.prepare (48000.0f);
        panel.buttonClicked (&panel.modeButtons[(size_t) mode]);
        // Read after the click, because preparing for the mode may itself set the index. A single
        // sample is then enough to show whether the spectrum is fed.
        const auto startIndex = panel.spectrumView.writeIndex;

        panel.measureSample (0.5f, 0.5f);

        const auto spectrumFed = panel.spectrumView.writeIndex != startIndex;
        auto histogramFed = false;
        for (auto& bin : panel.amplitudeHistogram.bins)
            histogramFed = histogramFed || bin.load() > 0.0f;

        // Every mode but amplitude feeds the spectrum, and amplitude feeds the histogram instead.
        // The two checks together rule out both views, or neither, being fed.
        EXPECT_EQ (spectrumFed, mode != Dravlin::amplitude);
        EXPECT_EQ (histogramFed, mode == Dravlin::amplitude);
    }
}

TEST (MeasureSample, OppositeChannelsGiveASilentMonoSampleButFullPeaks)
{
    Dravlin panel;
    panel.prepare (48000.0f);
    panel.buttonClicked (&panel.modeButtons[3]);
    panel.measureSample (1.0f, -1.0f);

    // The histogram takes the mix of the channels, and 1 and -1 cancel to 0. The meters work per
    // channel on the magnitude, so both peaks read 1.
    EXPECT_GT (panel.amplitudeHistogram.bins[0].load(), 0.0f); // bin 0: silence
    EXPECT_EQ (panel.mainMeter.peakSinceUpdate[0].load(), 1.0f);
    EXPECT_EQ (panel.mainMeter.peakSinceUpdate[1].load(), 1.0f);
}
TEST (PanelPrepare, ARestartOnTheAudioThreadAtTheSameRateAndModeAllocatesNothing)
{
    Dravlin panel;
    panel.prepare (48000.0f);

    for (size_t mode = 0; mode < (size_t) Dravlin::kNumModes; ++mode)
    {
        panel.buttonClicked (&panel.modeButtons[mode]);
        panel.measureSample (0.5f, 0.5f);

        // Counting starts after the click and the first sample, so memory obtained while switching
        // modes is not counted. What is measured is the restart alone.
        const AllocationCounter allocations;
        EXPECT_TRUE (panel.tryPrepareFromAudioThread (48000.0f));
        EXPECT_EQ (allocations.count(), 0u) << "mode " << mode;
        EXPECT_TRUE (panel.spectrumView.prepared);
    }
}

TEST (MeasureSample, AllocatesNothingInAnyMode)
{
    Dravlin panel;
    panel.prepare (48000.0f);

    for (size_t mode = 0; mode < (size_t) Dravlin::kNumModes; ++mode)
    {
        panel.buttonClicked (&panel.modeButtons[mode]);
        const AllocationCounter allocations;

        // The longest block at 48 kHz is that of low mode, 2^15 = 32768 samples, so 70000 samples
        // pass its end twice.
        for (int i = 0; i < 70000; ++i) // past a block hand-over in every mode
            panel.measureSample (0.5f, -0.25f);

        EXPECT_EQ (allocations.count(), 0u) << "mode " << mode;
    }
}
} // namespace
