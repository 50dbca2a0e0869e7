/*
 * Tests the spectrum view from the samples pushed in to the pixels drawn. pushSample fills a ring
 * buffer and, at each half block, copies the latest fftSize samples in time order to workArea and
 * sets frameReady; update analyses workArea into 320 display bins and their peaks, and draw paints
 * them. prepare has to come first, since it sets the FFT size, the rate and the frequency range.
 * The tests play both sides of the hand-over, clearing frameReady themselves, and read the view's
 * public state directly.
 */
#include "views/SpectrumView.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace
{
constexpr double kTwoPi = 6.283185307179586;
// A fraction of the sample rate, not a frequency: it gives 950 Hz at 48 kHz and 1900 Hz at 96 kHz.
constexpr float kHighModeLowFactor = 0.019791666f; // the panel's lowest frequency in "High"

// A recognisable sample for each position in time; 0 stands only for the buffer's initial zeros.
float sampleNumber (int i) { return (float) (i + 1); }

// The end is exclusive, so calls that follow one another can share a bound and leave no gap in the
// numbering.
void pushNumberedSamples (SpectrumView& view, int from, int to)
{
    for (int i = from; i < to; ++i)
        view.pushSample (sampleNumber (i));
}

/** A test name from a case's name: its letters and digits, in words. */
struct CaseName
{
    // Works for any case type with a name field that is a C string, so the parameterised suites
    // here can share it.
    template <typename Case>
    std::string operator() (const ::testing::TestParamInfo<Case>& param) const
    {
        std::string result;
        auto newWord = true;

        for (const auto* ch = param.param.name; *ch != 0; ++ch)
        {
            // The cast matters: passing a negative char to isalnum or toupper is undefined.
            if (std::isalnum ((unsigned char) *ch))
            {
                result += newWord ? (char) std::toupper ((unsigned char) *ch) : *ch;
                newWord = false;
            }
            else
            {
                newWord = true;
            }
        }

        // GoogleTest accepts only letters, digits and underscores in these names and needs them to
        // be unique. The index keeps two cases apart whose names reduce to the same letters:
        // "fresh view, rate 50" as the first case becomes FreshViewRate50_0.
        return result + "_" + std::to_string (param.index);
    }
};

// Stands in for the display side having taken the block. Until the flag is cleared, pushSample
// drops further offers and leaves workArea alone.
void consume (SpectrumView& view) { view.frameReady.store (false, std::memory_order_release); }

/** Expects workArea to hold, in time order, the fftSize samples ending just before endSample
    (zeros for positions before the first sample). */
void expectBlockEndingAt (const SpectrumView& view, int endSample)
{
    // The acquire load makes the block's contents visible once the flag is seen. A failure here
    // returns from this helper only, so the calling test carries on.
    ASSERT_TRUE (view.frameReady.load (std::memory_order_acquire));

    for (int k = 0; k < view.fftSize; ++k)
    {
        // For a block of 4096 ending at sample 2048, positions 0 to 2047 map to negative indices
        // and must be zero, and position 2048 holds sample 0, whose value is 1.
        const auto i = endSample - view.fftSize + k;
        ASSERT_EQ (view.workArea[k], i < 0 ? 0.0f : sampleNumber (i)) << "block position " << k;
    }
}

//==============================================================================================
TEST (SpectrumViewIntake, OffersHalfOverlappingBlocksInTimeOrder)
{
    SpectrumView view;
    view.prepare (48000.0f, 20.0f, 20000.0f, 12); // 4096 points

    // 2048 samples fill half the buffer exactly, and that is not yet enough: the offer waits for
    // the next sample.
    pushNumberedSamples (view, 0, 2048);
    EXPECT_FALSE (view.frameReady.load());

    // Each block is offered as the sample that completes a half arrives, before it is stored.
    for (const auto offerAt : { 2048, 4096, 6144 })
    {
        SCOPED_TRACE ("offer at sample " + std::to_string (offerAt));
        pushNumberedSamples (view, offerAt, offerAt + 1);
        expectBlockEndingAt (view, offerAt);
        consume (view);
        // Pushes the rest of the half, stopping one short of the next offer, to show that nothing
        // is offered in between.
        pushNumberedSamples (view, offerAt + 1, offerAt + 2048);
        EXPECT_FALSE (view.frameReady.load());
    }
}

TEST (SpectrumViewIntake, DropsAnOfferWhileThePreviousBlockIsUnconsumed)
{
    SpectrumView view;
    view.prepare (48000.0f, 20.0f, 20000.0f, 12);

    pushNumberedSamples (view, 0, 2049);
    consume (view);
    pushNumberedSamples (view, 2049, 6145); // the block of 4096 stays unconsumed past 6144

    // The offer due at sample 6144 found the flag still set, so it must be lost and workArea must
    // keep the older block untouched.
    expectBlockEndingAt (view, 4096);
    consume (view);

    // A dropped offer is not made up for once the flag clears. The next one comes at the regular
    // half-block boundary, sample 8192.
    pushNumberedSamples (view, 6145, 8192);
    EXPECT_FALSE (view.frameReady.load());
    pushNumberedSamples (view, 8192, 8193);
    expectBlockEndingAt (view, 8192);
}

TEST (SpectrumViewIntake, TakesNothingBeforePrepare)
{
    SpectrumView view;
    pushNumberedSamples (view, 0, 10000);
    // With no FFT set up yet, update also has to return without touching the bins.
    view.update();

    EXPECT_FALSE (view.frameReady.load());
    EXPECT_EQ (view.writeIndex, 0);
    EXPECT_EQ (view.bins, (std::array<float, SpectrumView::kNumBins>{}));
}

TEST (SpectrumViewIntake, WrapsWithoutOverrunAfterPrepareToASmallerSize)
{
    SpectrumView view;
    view.prepare (48000.0f, 20.0f, 20000.0f, 13); // 8192 points
    pushNumberedSamples (view, 0, 6000);

    view.prepare (48000.0f, 20.0f, 20000.0f, 11); // 2048 points
    // prepare leaves the write position alone, so it now lies far beyond the new size of 2048.
    EXPECT_EQ (view.writeIndex, 6000);
    // The offer made at sample 4096 is still pending, since prepare keeps it. Clearing it lets the
    // next push go through the offer as well as the wrap.
    consume (view);

    view.pushSample (42.0f);
    // The sample has to go to index 0 and not to 6000, which would be outside the new block.
    EXPECT_EQ (view.writeIndex, 1);
    EXPECT_EQ (view.sampleBuffer[0], 42.0f);
}

TEST (SpectrumViewIntake, PushSampleAllocatesNothing)
{
    SpectrumView view;
    view.prepare (48000.0f, 20.0f, 20000.0f, 12);

    const AllocationCounter allocations;

    // Several offers, taken and dropped, and the wrap of the buffer.
    for (int i = 0; i < 20000; ++i)
    {
        view.pushSample (std::sin ((float) i * 0.01f));

        // Offers come every 2048 samples and the flag is cleared every 5000, so after each block
        // taken at least one is dropped: the block at 6144 is copied, for example, and the one at
        // 8192 is not.
        if (i % 5000 == 0)
            consume (view);
    }

    EXPECT_EQ (allocations.count(), 0u);
}

/** Every FFT order the panel uses. */
class SpectrumViewUpdateAllocation : public ::testing::TestWithParam<int>
{
};

TEST_P (SpectrumViewUpdateAllocation, UpdateAllocatesNothing)
{
    const auto order = GetParam();

#if ! JUCE_DSP_USE_STATIC_FFTW
    if (order >= 15)
        GTEST_SKIP() << "JUCE's own FFT takes its scratch space from the heap from 32768 points on";
#endif

    SpectrumView view;
    view.prepare (48000.0f, 20.0f, 20000.0f, order);

    // Runs one sample past the half, because the offer is made when the following sample arrives.
    for (int i = 0; i <= view.fftSize / 2; ++i)
        view.pushSample (std::sin ((float) i * 0.01f));

    // Created after prepare and the intake, so that what prepare allocates is not counted against
    // update.
    const AllocationCounter allocations;
    view.update();
    EXPECT_EQ (allocations.count(), 0u);
}

// The upper bound is exclusive: orders 10 to 18, or 1024 to 262144 points.
INSTANTIATE_TEST_SUITE_P (Spectrum, SpectrumViewUpdateAllocation, ::testing::Range (10, 19));

//==============================================================================================
struct PrepareCase
{
    const char* name;
    float earlierRateHz; // rate of an earlier prepare; 0 for a fresh view
    float rateHz, lowHz, highHz;
    // What the view must hold after the last prepare, once the values passed in have been
    // repaired.
    float expectedRateHz, expectedLowHz, expectedHighHz;
};

void PrintTo (const PrepareCase& c, std::ostream* os) { *os << c.name; }

class SpectrumViewPrepare : public ::testing::TestWithParam<PrepareCase>
{
};

TEST_P (SpectrumViewPrepare, RepairsRateAndRange)
{
    const auto c = GetParam();
    SpectrumView view;

    if (c.earlierRateHz > 0.0f)
        view.prepare (c.earlierRateHz, 20.0f, 20000.0f, 12);

    view.prepare (c.rateHz, c.lowHz, c.highHz, 12);

    EXPECT_TRUE (view.prepared);
    EXPECT_EQ (view.sampleRate, c.expectedRateHz);
    EXPECT_EQ (view.lowHz, c.expectedLowHz);
    EXPECT_EQ (view.highHz, c.expectedHighHz);
}

const auto kNaN = std::numeric_limits<float>::quiet_NaN();

// A rejected rate falls back to the one in use, which is 48000 on a fresh view. The top of the
// range is limited to half the rate, 16000 at 32 kHz, and the bottom is raised to 1 Hz. NaN
// frequencies must end as a usable range too, here 1 to 1 Hz.
INSTANTIATE_TEST_SUITE_P (
    Spectrum,
    SpectrumViewPrepare,
    ::testing::Values (
        PrepareCase{ "fresh view, rate 50", 0.0f, 50.0f, 20.0f, 20000.0f, 48000.0f, 20.0f, 20000.0f },
        PrepareCase{ "rate 50 keeps the earlier rate",
                     44100.0f,
                     50.0f,
                     20.0f,
                     20000.0f,
                     44100.0f,
                     20.0f,
                     20000.0f },
        PrepareCase{ "NaN rate keeps the earlier rate",
                     96000.0f,
                     kNaN,
                     20.0f,
                     20000.0f,
                     96000.0f,
                     20.0f,
                     20000.0f },
        PrepareCase{ "high above half the rate", 0.0f, 32000.0f, 20.0f, 20000.0f, 32000.0f, 20.0f, 16000.0f },
        PrepareCase{ "low below 1 Hz", 0.0f, 32000.0f, 0.5f, 200.0f, 32000.0f, 1.0f, 200.0f },
        PrepareCase{ "NaN frequencies", 0.0f, 48000.0f, kNaN, kNaN, 48000.0f, 1.0f, 1.0f }),
    CaseName());

TEST (SpectrumViewPrepare, RestartsPeakHoldsAndKeepsTheDisplayAndTheHandOver)
{
    SpectrumView view;
    view.prepare (48000.0f, 20.0f, 20000.0f, 12);
    view.bins[7] = 0.25f;
    view.peakCells[7].push (0.5f, 200);
    // Passes the offer at sample 2048, so a block is waiting when prepare is called again.
    pushNumberedSamples (view, 0, 3000);

    view.prepare (48000.0f, 5.0f, 200.0f, 15);

    EXPECT_EQ (view.fftSize, 32768);
    EXPECT_EQ (view.holdUpdates, 200);
    EXPECT_EQ (view.bins[7], 0.25f);
    // The shown peak survives while the four held values behind it are emptied and their
    // countdowns restarted, so a change of range does not make the display jump at once.
    EXPECT_EQ (view.peakCells[7].peak, 0.5f);
    EXPECT_EQ (view.peakCells[7].value, (std::array<float, 4>{}));
    EXPECT_EQ (view.peakCells[7].countdown, (std::array<int, 4>{ 10, 10, 10, 10 }));
    EXPECT_EQ (view.writeIndex, 3000);
    EXPECT_TRUE (view.frameReady.load());
}

//==============================================================================================
struct SpanCase
{
    const char* name;
    float rateHz, lowHz, highHz;
    int order, displayBin;
    // Not checked when the bin interpolates, so such cases give 0, 0.
    int expectedFirst, expectedEnd; // FFT bins summed: [first, end)
    bool expectedInterpolates;
};

void PrintTo (const SpanCase& c, std::ostream* os) { *os << c.name; }

class SpectrumViewReduction : public ::testing::TestWithParam<SpanCase>
{
};

TEST_P (SpectrumViewReduction, DisplayBinReadsItsFftBins)
{
    const auto c = GetParam();
    SpectrumView view;
    view.prepare (c.rateHz, c.lowHz, c.highHz, c.order);

    const auto& span = view.getBinSpans()[(size_t) c.displayBin];
    EXPECT_EQ (span.interpolates, c.expectedInterpolates);

    if (! c.expectedInterpolates)
    {
        EXPECT_EQ (span.firstFftBin, c.expectedFirst);
        EXPECT_EQ (span.endFftBin, c.expectedEnd);
    }
}

// A display bin's place among the FFT bins is n * f / rate. When it lies at least 1 above the
// previous bin's place, the bin sums the FFT bins between the two; otherwise it interpolates. At
// 48 kHz with 4096 points, bin 153 lies at 46.88 and bin 152 at 45.88, so 153 is the first after
// bin 0 to sum, over [45, 46). In "High", bin 0 lies at 950 * 2048 / 48000 = 40.5 and sums [0,
// 40).
INSTANTIATE_TEST_SUITE_P (
    Spectrum,
    SpectrumViewReduction,
    ::testing::Values (
        SpanCase{ "Spectrum @48k bin 0: DC alone", 48000.0f, 20.0f, 20000.0f, 12, 0, 0, 1, false },
        SpanCase{ "Spectrum @48k bin 1 interpolates", 48000.0f, 20.0f, 20000.0f, 12, 1, 0, 0, true },
        SpanCase{ "Spectrum @48k bin 152 interpolates", 48000.0f, 20.0f, 20000.0f, 12, 152, 0, 0, true },
        SpanCase{ "Spectrum @48k bin 153 sums", 48000.0f, 20.0f, 20000.0f, 12, 153, 45, 46, false },
        SpanCase{ "Spectrum @48k bin 319", 48000.0f, 20.0f, 20000.0f, 12, 319, 1670, 1706, false },
        SpanCase{ "High @48k bin 0: all below 950 Hz",
                  48000.0f,
                  48000.0f * kHighModeLowFactor,
                  48000.0f,
                  11,
                  0,
                  0,
                  40,
                  false }),
    CaseName());

/**
    The display values of one block worked out step by step, the plain way: the window, JUCE's
    frequency-only transform over every bin, then each display bin's share of it.
*/
std::vector<float> referenceDisplayValues (const SpectrumView& view, std::vector<float> block)
{
    const auto n = view.fftSize;
    // JUCE's frequency-only transform works in place and needs room for twice the FFT size. The
    // block is passed by value because it is overwritten here.
    block.resize ((size_t) n * 2);
    view.window->multiplyWithWindowingTable (block.data(), (size_t) n);
    juce::dsp::FFT (view.fftOrder).performFrequencyOnlyForwardTransform (block.data(), false);
    const auto* m = block.data();

    const auto a = std::log (view.lowHz);
    const auto b = std::log (view.highHz);
    // s is the FFT bin where the next sum starts, and q the previous display bin's unrounded
    // place. Both start at 0, so display bin 0 gathers what lies below the range.
    auto s = 0;
    auto q = 0.0f;
    std::vector<float> values;

    for (int i = 0; i < SpectrumView::kNumBins; ++i)
    {
        // 0.0031347962 is 1 / 319, so i runs evenly in log frequency from lowHz at bin 0 to highHz
        // at bin 319.
        const auto f = std::exp ((float) i * 0.0031347962f * (b - a) + a);
        const auto g = (float) n * f / view.sampleRate;
        const auto j = (int) std::floor (g);
        const auto e = juce::jlimit (0, n - 1, j);
        auto sum = 0.0f;
        auto count = 0;

        // The test uses the unrounded distance. Comparing whole FFT bins instead would let a bin
        // sum as soon as its place crossed an integer, even if it lay close to the one before.
        if (g - q >= 1.0f)
        {
            for (auto k = s; k < e; ++k)
                sum += m[k] * m[k];

            count = std::max (0, e - s);
        }
        else
        {
            const auto u = g - (float) j;
            const auto v = (1.0f - u) * m[j] + u * m[j + 1];
            sum = v * v;
            count = 1;
        }

        // The root mean square of the magnitudes, raised towards low frequencies by lowBoostHz / f
        // + 1 and in proportion to the place g, which counts as at least 1. The outer square root
        // compresses the result: four times the amplitude shows twice as high, until the limit of
        // 1.
        const auto d = std::sqrt (std::sqrt (sum / (float) count) * (view.lowBoostHz / f + 1.0f)
                                  * (std::max (g, 1.0f) * view.magnitudeScale) / (float) n);
        // The comparison is false for a NaN, which therefore shows as 0.
        values.push_back (d >= 0.0f ? std::min (d, 1.0f) : 0.0f);
        q = g;
        // Moves on after an interpolating bin too, so the first sum afterwards starts at the place
        // just below it and not back at the last sum.
        s = e;
    }

    return values;
}

struct RangeCase
{
    const char* name;
    float rateHz, lowHz, highHz;
    int order;
};

void PrintTo (const RangeCase& c, std::ostream* os) { *os << c.name; }

class SpectrumViewAnalysis : public ::testing::TestWithParam<RangeCase>
{
};

// The analysis takes only the magnitudes that its display bins read; a bin read but not worked
// out would show a raw part of the transform instead.
TEST_P (SpectrumViewAnalysis, GivesThePlainStepsDisplayValues)
{
    const auto c = GetParam();
    SpectrumView view;
    view.prepare (c.rateHz, c.lowHz, c.highHz, c.order);

    // Quiet enough noise that no display value reaches the top and hides a wrong sum there.
    juce::Random random (7);
    std::vector<float> block ((size_t) view.fftSize);
    for (auto& x : block)
        x = (random.nextFloat() * 2.0f - 1.0f) * 0.1f;

    const auto expected = referenceDisplayValues (view, block);
    // Written straight into workArea with no sample pushed; update analyses what lies there, so
    // this checks the analysis apart from the intake.
    std::copy (block.begin(), block.end(), view.workArea.get());
    view.update();

    for (size_t i = 0; i < (size_t) SpectrumView::kNumBins; ++i)
        ASSERT_NEAR (view.bins[i], expected[i], 1.0e-6f) << "display bin " << i;
}

INSTANTIATE_TEST_SUITE_P (
    Spectrum,
    SpectrumViewAnalysis,
    ::testing::Values (RangeCase{ "Spectrum @48k", 48000.0f, 20.0f, 20000.0f, 12 },
                       RangeCase{ "Low @48k", 48000.0f, 5.0f, 200.0f, 15 },
                       RangeCase{ "Low @96k", 96000.0f, 5.0f, 200.0f, 16 },
                       // Up to half the rate: the top bin interpolates towards the bin above it.
                       RangeCase{ "High @48k", 48000.0f, 48000.0f * kHighModeLowFactor, 48000.0f, 11 }),
    CaseName());

/** Frequency of display bin i for a range, as the display's log axis places it. */
double displayFrequency (double lowHz, double highHz, double i)
{
    // i may be fractional, which the tone tests use to aim between two bins: for 20 to 20000 Hz,
    // 249.5 gives about 4440 Hz.
    return lowHz * std::pow (highHz / lowHz, i / (SpectrumView::kNumBins - 1));
}

/** Feeds a full block of a sine and analyses it once. */
void analyseTone (SpectrumView& view, double frequencyHz, double amplitude)
{
    // Expects a freshly prepared view, whose write position is still 0. One sample beyond fftSize
    // is needed, as its arrival offers the full block.
    for (int i = 0; i <= view.fftSize; ++i)
    {
        if (i == view.fftSize)
            consume (view); // the first offer is half zeros; take the full one

        view.pushSample ((float) (amplitude * std::sin (kTwoPi * frequencyHz * i / view.sampleRate)));
    }

    ASSERT_TRUE (view.frameReady.load());
    view.update();
    consume (view);
}

int loudestDrawnBin (const SpectrumView& view)
{
    // Bin 0 is never drawn.
    return (int) (std::max_element (view.bins.begin() + 1, view.bins.end()) - view.bins.begin());
}

struct ToneCase
{
    const char* name;
    float rateHz, lowHz, highHz;
    int order, displayBin;
};

void PrintTo (const ToneCase& c, std::ostream* os) { *os << c.name; }

class SpectrumViewTone : public ::testing::TestWithParam<ToneCase>
{
};

TEST_P (SpectrumViewTone, LandsOnTheDisplayBinOfItsFrequency)
{
    const auto c = GetParam();
    SpectrumView view;
    view.prepare (c.rateHz, c.lowHz, c.highHz, c.order);

    // Midway (in log frequency) between the display bin and the one below: inside its share.
    const auto hz = displayFrequency (view.lowHz, view.highHz, c.displayBin - 0.5);
    // The amplitude is low enough to stay under the display's limit. At full scale several
    // neighbouring bins could all show 1, and the loudest would no longer be a single bin.
    analyseTone (view, hz, 0.01);

    EXPECT_EQ (loudestDrawnBin (view), c.displayBin);
    EXPECT_GT (view.bins[(size_t) c.displayBin], 0.0f);
    EXPECT_LT (view.bins[(size_t) c.displayBin], 1.0f);
    // After a single update the peak has seen nothing but this value, so the two must match
    // exactly.
    EXPECT_EQ (view.peakCells[(size_t) c.displayBin].peak, view.bins[(size_t) c.displayBin]);
}

INSTANTIATE_TEST_SUITE_P (
    Spectrum,
    SpectrumViewTone,
    ::testing::Values (
        ToneCase{ "Spectrum @48k, 4.5 kHz", 48000.0f, 20.0f, 20000.0f, 12, 250 },
        ToneCase{ "Spectrum @44.1k, 1.1 kHz", 44100.0f, 20.0f, 20000.0f, 12, 200 },
        ToneCase{ "High @48k, 7.2 kHz", 48000.0f, 48000.0f * kHighModeLowFactor, 48000.0f, 11, 200 },
        ToneCase{ "High @96k, 21 kHz", 96000.0f, 96000.0f * kHighModeLowFactor, 48000.0f, 12, 250 }),
    CaseName());

TEST (SpectrumViewTone, LoudToneShowsFullScaleInBinsAndPeak)
{
    SpectrumView view;
    view.prepare (48000.0f, 20.0f, 20000.0f, 12);
    // The same place as bin 250 in the cases above, at 100 times the amplitude. Both results must
    // be exactly 1, so the limit has to apply before the value reaches the peak cell.
    analyseTone (view, displayFrequency (20.0, 20000.0, 249.5), 1.0);

    EXPECT_EQ (view.bins[250], 1.0f);
    EXPECT_EQ (view.peakCells[250].peak, 1.0f);
}

TEST (SpectrumViewTone, NotANumberInShowsAsZero)
{
    SpectrumView view;
    view.prepare (48000.0f, 20.0f, 20000.0f, 11);
    // A NaN amplitude makes the whole block NaN, and the transform spreads it over the magnitudes.
    analyseTone (view, 1000.0, std::numeric_limits<double>::quiet_NaN());

    for (auto v : view.bins)
        ASSERT_EQ (v, 0.0f);
}

//==============================================================================================
struct LabelCase
{
    const char* name;
    int width;
    float rateHz, lowHz, highHz;
    std::vector<std::string> expectedTexts;
};

void PrintTo (const LabelCase& c, std::ostream* os) { *os << c.name; }

class SpectrumViewLabels : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P (SpectrumViewLabels, ReadLeftToRight)
{
    const auto& c = GetParam();
    SpectrumView view;
    view.prepare (c.rateHz, c.lowHz, c.highHz, 12);
    // The ticks depend on both the range from prepare and the bounds, so both are set before
    // asking for them.
    view.setBounds (5, 5, c.width, 200);

    std::vector<std::string> texts;

    for (const auto& tick : view.frequencyTicks())
        texts.push_back (tick.text.toStdString());

    EXPECT_EQ (texts, c.expectedTexts);
}

// The texts change form with the scale: one decimal up to 29.0 Hz, whole hertz from 30 to 1000 Hz,
// then kilohertz with one decimal, and without it at 20k and 22k. Widths 17 and 18 lie on either
// side of the step from no tick to one.
INSTANTIATE_TEST_SUITE_P (
    Spectrum,
    SpectrumViewLabels,
    ::testing::Values (
        LabelCase{ "Spectrum, 600 px",
                   600,
                   48000.0f,
                   20.0f,
                   20000.0f,
                   { "23.0 Hz", "30 Hz",  "40 Hz",  "50 Hz",  "65 Hz",  "85 Hz",  "110 Hz",
                     "145 Hz",  "190 Hz", "250 Hz", "325 Hz", "425 Hz", "550 Hz", "725 Hz",
                     "950 Hz",  "1.2k",   "1.6k",   "2.1k",   "2.7k",   "3.5k",   "4.6k",
                     "6.0k",    "7.9k",   "10.2k",  "13.4k",  "17.5k" } },
        LabelCase{ "Low, 600 px", 600, 48000.0f, 5.0f, 200.0f, { "5.0 Hz",  "6.0 Hz",  "7.0 Hz",  "8.0 Hz",
                                                                 "9.0 Hz",  "11.0 Hz", "13.0 Hz", "14.0 Hz",
                                                                 "17.0 Hz", "19.0 Hz", "22.0 Hz", "26.0 Hz",
                                                                 "29.0 Hz", "35 Hz",   "40 Hz",   "45 Hz",
                                                                 "50 Hz",   "60 Hz",   "70 Hz",   "80 Hz",
                                                                 "90 Hz",   "105 Hz",  "120 Hz",  "140 Hz",
                                                                 "160 Hz",  "185 Hz" } },
        LabelCase{ "High @48k, 600 px",
                   600,
                   48000.0f,
                   48000.0f * kHighModeLowFactor,
                   48000.0f,
                   { "1000 Hz", "1.2k",  "1.3k",  "1.5k",  "1.7k",  "1.9k",  "2.1k", "2.4k", "2.7k",
                     "3.1k",    "3.5k",  "4.0k",  "4.5k",  "5.1k",  "5.8k",  "6.5k", "7.4k", "8.4k",
                     "9.5k",    "10.8k", "12.1k", "13.8k", "15.5k", "17.6k", "20k",  "22k" } },
        LabelCase{ "Spectrum, 300 px",
                   300,
                   48000.0f,
                   20.0f,
                   20000.0f,
                   { "26.0 Hz",
                     "45 Hz",
                     "75 Hz",
                     "130 Hz",
                     "220 Hz",
                     "375 Hz",
                     "625 Hz",
                     "1.1k",
                     "1.8k",
                     "3.1k",
                     "5.2k",
                     "9.0k",
                     "15.4k" } },
        // Candidates counted up by repeated addition drifted here: the 54th read "16.6k".
        LabelCase{ "Spectrum, 1269 px",
                   1269,
                   48000.0f,
                   20.0f,
                   20000.0f,
                   { "21.0 Hz", "24.0 Hz", "27.0 Hz", "31 Hz",  "35 Hz",  "40 Hz",  "45 Hz",  "50 Hz",
                     "60 Hz",   "65 Hz",   "75 Hz",   "85 Hz",  "95 Hz",  "110 Hz", "125 Hz", "140 Hz",
                     "160 Hz",  "180 Hz",  "205 Hz",  "230 Hz", "260 Hz", "300 Hz", "325 Hz", "375 Hz",
                     "425 Hz",  "500 Hz",  "550 Hz",  "625 Hz", "725 Hz", "825 Hz", "925 Hz", "1.1k",
                     "1.2k",    "1.4k",    "1.5k",    "1.7k",   "1.9k",   "2.2k",   "2.5k",   "2.9k",
                     "3.2k",    "3.6k",    "4.1k",    "4.8k",   "5.4k",   "6.1k",   "6.9k",   "7.8k",
                     "8.9k",    "10.0k",   "11.4k",   "12.9k",  "14.6k",  "16.5k",  "18.8k" } },
        LabelCase{ "17 px: too narrow for a tick", 17, 48000.0f, 20.0f, 20000.0f, {} },
        LabelCase{ "18 px: one tick", 18, 48000.0f, 20.0f, 20000.0f, { "1.7k" } }),
    CaseName());

TEST (SpectrumViewLabels, AlternateRowsAndSitBesideTheirTicks)
{
    SpectrumView view;
    view.prepare (48000.0f, 20.0f, 20000.0f, 12);
    view.setBounds (10, 20, 600, 200); // bottom edge at 220, pitch 600 / 26

    const auto ticks = view.frequencyTicks();
    ASSERT_GE (ticks.size(), 2u);

    // 23 Hz lies 12.14 pixels into the view, 30 Hz 35.22.
    EXPECT_EQ (ticks[0].tickX, 22.5f);
    // Text rows are 10.105 high here, and a tick ends 2 above the row of its own label: one row up
    // for even ticks, two for odd ones.
    EXPECT_FLOAT_EQ (ticks[0].tickBottom, 220.0f - 10.105f - 2.0f);
    EXPECT_EQ (ticks[0].labelBox, juce::Rectangle<int> (3, 209, 46, 10));

    EXPECT_EQ (ticks[1].tickX, 45.5f);
    EXPECT_FLOAT_EQ (ticks[1].tickBottom, 220.0f - 20.21f - 2.0f);
    EXPECT_EQ (ticks[1].labelBox, juce::Rectangle<int> (26, 199, 46, 10));

    // Rounding the frequencies shifts ticks unevenly, so the distance is checked for each pair.
    // The boxes are 46 wide at a pitch of about 23, which is why neighbours must not share a row.
    for (size_t i = 1; i < ticks.size(); ++i)
    {
        EXPECT_GT (ticks[i].tickX, ticks[i - 1].tickX + 9.0f) << "tick " << i;
        EXPECT_NE (ticks[i].labelBox.getY(), ticks[i - 1].labelBox.getY()) << "tick " << i;
    }
}

//==============================================================================================
constexpr juce::uint32 kSentinel = 0xff123456;
constexpr juce::uint32 kBlack = 0xff000000;
constexpr juce::uint32 kPeakGreen = 0xff003020;
constexpr juce::uint32 kOlive = 0xff609000;

// The view sits at (4, 2), 60 x 120, in a 70 x 130 image: inner area (5, 3, 58, 118). Rows from
// 81 down hold ticks and labels, so the pixels checked lie above them. The guide lines fall on
// rows 32 (three quarters) and 62 (half).
juce::Image drawView (SpectrumView& view)
{
    juce::Image image (juce::Image::ARGB, 70, 130, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // The sentinel colour shows where the view painted nothing, inside its bounds as well as
    // outside.
    g.fillAll (juce::Colour (kSentinel));
    view.setBounds (4, 2, 60, 120);
    view.draw (g);
    return image;
}

/** The colour the renderer gives a translucent colour laid on an opaque one. */
juce::uint32 over (juce::uint32 colour, juce::uint32 background)
{
    juce::Image image (juce::Image::ARGB, 1, 1, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // Blending through the renderer itself gives the same rounding as the view's own drawing, so
    // the guide colours can be compared exactly.
    g.fillAll (juce::Colour (background));
    g.setColour (juce::Colour (colour));
    g.fillRect (0, 0, 1, 1);
    return image.getPixelAt (0, 0).getARGB();
}

struct PixelCase
{
    const char* name;
    float bins, bin0, peaks; // display values: bins 1 and up, bin 0, every peak
    int x, y;
    juce::uint32 expected;
};

void PrintTo (const PixelCase& c, std::ostream* os) { *os << c.name; }

class SpectrumViewPixels : public ::testing::TestWithParam<PixelCase>
{
};

TEST_P (SpectrumViewPixels, ShowAreasAndBox)
{
    const auto c = GetParam();
    SpectrumView view;
    view.prepare (48000.0f, 20.0f, 20000.0f, 12);
    // The display values are set directly, bypassing intake and analysis, so these cases depend on
    // draw alone.
    view.bins.fill (c.bins);
    view.bins[0] = c.bin0;

    for (auto& cell : view.peakCells)
        cell.peak = c.peaks;

    const auto image = drawView (view);
    EXPECT_EQ (image.getPixelAt (c.x, c.y).getARGB(), c.expected)
        << std::hex << image.getPixelAt (c.x, c.y).getARGB();
}

// Heights are linear here: a value v lies at 3 + (1 - v) * 118, so 0.75 falls at 32.5 and 0.5 at
// 62. Rows 20, 45 and 70 then lie above the peak, between the two curves and inside the current
// area. In the last case bin 0 is at 1 and the rest at 0, and the first column must stay empty.
INSTANTIATE_TEST_SUITE_P (
    Spectrum,
    SpectrumViewPixels,
    ::testing::Values (PixelCase{ "outline, top left", 0, 0, 0, 4, 2, kBlack },
                       PixelCase{ "outline, right edge", 0, 0, 0, 63, 40, kBlack },
                       PixelCase{ "outside the bounds untouched", 0, 0, 0, 3, 40, kSentinel },
                       PixelCase{ "empty box", 0, 0, 0, 30, 20, kBlack },
                       PixelCase{ "full scale fills the inner top left", 1, 1, 1, 5, 3, kOlive },
                       PixelCase{ "full scale fills the inner top right", 1, 1, 1, 62, 3, kOlive },
                       PixelCase{ "current area covers the guide", 1, 1, 1, 30, 32, kOlive },
                       PixelCase{ "above the peak", 0.5f, 0.5f, 0.75f, 30, 20, kBlack },
                       PixelCase{ "between peak and current", 0.5f, 0.5f, 0.75f, 30, 45, kPeakGreen },
                       PixelCase{ "below the current value", 0.5f, 0.5f, 0.75f, 30, 70, kOlive },
                       PixelCase{ "bin 0's own value is not drawn", 0, 1, 0, 5, 20, kBlack }),
    CaseName());

TEST (SpectrumViewPixels, GuideLinesAtThreeQuartersAndHalf)
{
    SpectrumView view;
    view.prepare (48000.0f, 20.0f, 20000.0f, 12);
    const auto image = drawView (view);

    EXPECT_EQ (image.getPixelAt (30, 32).getARGB(), over (0x80ff4000, kBlack));
    EXPECT_EQ (image.getPixelAt (30, 62).getARGB(), over (0x40ffa000, kBlack));
    // The rows next to the lines must be pure black, which shows that each line fills one whole
    // pixel row instead of blurring over two.
    EXPECT_EQ (image.getPixelAt (30, 31).getARGB(), kBlack);
    EXPECT_EQ (image.getPixelAt (30, 63).getARGB(), kBlack);
}

TEST (SpectrumViewPixels, NothingBeforePrepare)
{
    SpectrumView view;
    const auto image = drawView (view);

    // The corners (4, 2) and (63, 121) belong to the outline, so an unprepared view must not draw
    // even its box.
    for (const auto& [x, y] : { std::pair{ 4, 2 }, { 30, 20 }, { 30, 100 }, { 63, 121 } })
        EXPECT_EQ (image.getPixelAt (x, y).getARGB(), kSentinel) << x << ", " << y;
}
} // namespace
