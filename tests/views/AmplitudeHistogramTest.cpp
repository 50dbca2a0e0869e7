/*
 * Checks that the amplitude histogram puts samples into the right bins with the right weight,
 * decays and holds them, and draws them as areas above a labelled level scale. Samples go in
 * through pushSample, which adds to the atomic bins; update then feeds the peak cells and decays
 * the bins, and draw paints both. The tests call these steps by hand and read the public bins and
 * peakCells, or pixels of an off-screen image. A histogram is reset before samples go in, except
 * where the state before a reset is itself under test.
 */
#include "views/AmplitudeHistogram.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <thread>
#include <vector>

namespace
{
constexpr auto kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr auto kInf = std::numeric_limits<float>::infinity();

// The bins are atomics because intake and refresh may run on two threads, so a plain comparison
// needs a load first. The index must be below kNumBins.
float binAt (const AmplitudeHistogram& h, std::size_t i) { return h.bins[i].load(); }

void setAllBins (AmplitudeHistogram& h, float value)
{
    for (auto& bin : h.bins)
        bin.store (value);
}

// ---------------------------------------------------------------------------------------------
struct IntakeCase
{
    const char* name;
    float sample;
    // The one bin expected to change: the cube root of the magnitude times 319, rounded, and
    // capped at 319.
    std::size_t bin;
    // Expected weight: 0.9216 divided by the square of the position before the cap, with silence
    // counted as position 1. It shrinks as the level rises, so loud samples need many repeats to
    // show.
    float weight;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be reported as a dump of the struct's bytes.
void PrintTo (const IntakeCase& c, std::ostream* os) { *os << c.name; }

class AmplitudeHistogramIntake : public ::testing::TestWithParam<IntakeCase>
{
};

TEST_P (AmplitudeHistogramIntake, OneSampleAddsItsWeightToItsBinAlone)
{
    const auto c = GetParam();
    AmplitudeHistogram histogram;
    histogram.reset();
    histogram.pushSample (c.sample);

    for (std::size_t i = 0; i < AmplitudeHistogram::kNumBins; ++i)
    {
        // The tolerance is relative, one part in 10^4, because the weights run from 0.9216 down to
        // about 6e-6. The other bins must hold exactly zero, and the first stray one ends the
        // test.
        if (i == c.bin)
            EXPECT_NEAR (binAt (histogram, i), c.weight, c.weight * 1.0e-4) << "bin " << i;
        else
            ASSERT_EQ (binAt (histogram, i), 0.0f) << "bin " << i;
    }
}

// Half amplitude: 0.5 has the cube root 0.7937, times 319 is 253.2, so bin 253 gains 0.9216 /
// 253^2 = 1.4398e-5. For 2.0 the position is 401.9, rounded to 402: the bin is capped at 319, but
// the weight still uses 402, giving 5.7028e-6. The negative rows show that the sign plays no part.
INSTANTIATE_TEST_SUITE_P (
    Samples,
    AmplitudeHistogramIntake,
    ::testing::Values (IntakeCase{ "silence weighs as bin 1", 0.0f, 0, 0.9216f },
                       IntakeCase{ "quietest sound, bin 1", 1.0e-7f, 1, 0.9216f },
                       IntakeCase{ "half amplitude", 0.5f, 253, 1.4398e-5f },
                       IntakeCase{ "negative half amplitude", -0.5f, 253, 1.4398e-5f },
                       IntakeCase{ "full scale", 1.0f, 319, 9.0565e-6f },
                       IntakeCase{ "+6 dBFS: top bin, weight of position 402", 2.0f, 319, 5.7028e-6f },
                       IntakeCase{ "-2.0: top bin", -2.0f, 319, 5.7028e-6f }));

// ---------------------------------------------------------------------------------------------
struct OddSampleCase
{
    const char* name;
    float sample;
};

void PrintTo (const OddSampleCase& c, std::ostream* os) { *os << c.name; }

class AmplitudeHistogramOddSample : public ::testing::TestWithParam<OddSampleCase>
{
};

// A NaN is ignored; infinities and huge magnitudes land in the top bin with no visible weight.
TEST_P (AmplitudeHistogramOddSample, LeavesEveryOtherBinAloneAndAddsNothingVisible)
{
    const auto c = GetParam();
    AmplitudeHistogram histogram;
    histogram.reset();
    // A start value of 0.5 catches both kinds of damage: a NaN let into the sum would replace it,
    // and a weight that is too large would move it. For 1e30 the position is about 3.19e12 and the
    // weight about 1e-25, far below the spacing of floats near 0.5, so the sum must come back
    // unchanged.
    histogram.bins[319].store (0.5f);
    histogram.pushSample (c.sample);

    for (std::size_t i = 0; i < 319; ++i)
        ASSERT_EQ (binAt (histogram, i), 0.0f) << "bin " << i;

    EXPECT_EQ (binAt (histogram, 319), 0.5f);
}

INSTANTIATE_TEST_SUITE_P (NonFiniteAndHuge,
                          AmplitudeHistogramOddSample,
                          ::testing::Values (OddSampleCase{ "NaN", kNaN },
                                             OddSampleCase{ "+infinity", kInf },
                                             OddSampleCase{ "-infinity", -kInf },
                                             OddSampleCase{ "1e30", 1.0e30f },
                                             OddSampleCase{ "largest float",
                                                            -std::numeric_limits<float>::max() }));

// ---------------------------------------------------------------------------------------------
struct CeilingCase
{
    const char* name;
    std::size_t bin;
    float startValue;
    float sample;
    // How many times the sample is pushed; it has to be enough for the uncapped sum to pass 1.
    int count;
};

void PrintTo (const CeilingCase& c, std::ostream* os) { *os << c.name; }

class AmplitudeHistogramCeiling : public ::testing::TestWithParam<CeilingCase>
{
};

TEST_P (AmplitudeHistogramCeiling, BinStopsAtOne)
{
    const auto c = GetParam();
    AmplitudeHistogram histogram;
    histogram.reset();
    histogram.bins[c.bin].store (c.startValue);

    for (int n = 0; n < c.count; ++n)
        histogram.pushSample (c.sample);

    // Exact equality is meant: the cap has to store 1 itself, not a sum that merely comes close.
    EXPECT_EQ (binAt (histogram, c.bin), 1.0f);
}

// Uncapped, the three sums would be 0.995 + 0.9216 = 1.9166, then 2 * 0.9216 = 1.8432, and 200000
// * 9.0565e-6 = 1.81. At 48 kHz, 200000 samples last a little over four seconds.
INSTANTIATE_TEST_SUITE_P (
    Samples,
    AmplitudeHistogramCeiling,
    ::testing::Values (CeilingCase{ "0.995 plus one silent sample", 0, 0.995f, 0.0f, 1 },
                       CeilingCase{ "digital silence fills bin 0 within two samples", 0, 0.0f, 0.0f, 2 },
                       CeilingCase{ "four seconds of full scale", 319, 0.0f, 1.0f, 200000 }));

// ---------------------------------------------------------------------------------------------
struct HoldCase
{
    const char* name;
    bool resetFirst;
    // Number of updates, counted from the one that first sees the sample, after which the peak
    // must still be the full weight. The update after that must let it go.
    int updatesHeld;
};

void PrintTo (const HoldCase& c, std::ostream* os) { *os << c.name; }

class AmplitudeHistogramHold : public ::testing::TestWithParam<HoldCase>
{
};

TEST_P (AmplitudeHistogramHold, SingleWeightIsHeldWhileTheBinDecays)
{
    const auto c = GetParam();
    AmplitudeHistogram histogram;

    if (c.resetFirst)
        histogram.reset();

    histogram.pushSample (0.0f);
    // The stored weight is read back rather than written as 0.9216, so that the peak can be
    // compared for exact equality below.
    const auto weight = binAt (histogram, 0);
    auto expectedBin = weight;

    for (int update = 1; update <= c.updatesHeld; ++update)
    {
        histogram.update();
        expectedBin *= 0.99f;
        // The cell takes the bin's value before the bin decays: after the first update the peak
        // equals the whole weight while the bin already holds 0.99 of it. The bin's tolerance is
        // relative, since rounding builds up over as many as 1201 multiplications.
        ASSERT_EQ (histogram.peakCells[0].peak, weight) << "update " << update;
        ASSERT_NEAR (binAt (histogram, 0), expectedBin, expectedBin * 1.0e-3f) << "update " << update;
    }

    // Gone: the cell falls back to what it took from the decaying bin in the next update.
    histogram.update();
    EXPECT_LT (histogram.peakCells[0].peak, weight);
    // The second update saw a bin that had decayed once, so 0.99 of the weight is the largest
    // value still held when the first one expires.
    EXPECT_NEAR (histogram.peakCells[0].peak, weight * 0.99f, 1.0e-6f);
}

// The hold depends on the state: 1201 updates once reset has run, but 101 on a histogram that was
// never reset.
INSTANTIATE_TEST_SUITE_P (States,
                          AmplitudeHistogramHold,
                          ::testing::Values (HoldCase{ "after reset", true, 1201 },
                                             HoldCase{ "before any reset", false, 101 }));

// The intake finds a bin up to full scale by table rather than by powf; it must agree with the
// rule for every float there is in [0, 1] (about 10^9 of them). The intake takes the magnitude,
// which is exact, so this covers [-1, 1].
TEST (AmplitudeHistogramIntakeTable, GivesTheRulesBinForEveryFloatUpToFullScale)
{
    const auto& table = AmplitudeHistogram::intakeTable();
    std::uint64_t mismatches = 0;
    std::uint32_t firstMismatch = 0;

    // Bit patterns of non-negative floats sort in the same order as their values, and 0x3f800000
    // is 1.0f. Counting up from 0 therefore visits zero, the denormals and each float up to full
    // scale once.
    for (std::uint32_t bits = 0; bits <= 0x3f800000u; ++bits)
    {
        float magnitude;
        std::memcpy (&magnitude, &bits, sizeof (magnitude));
        const auto expected = (std::size_t) std::round (std::pow (magnitude, 0.33333334f) * 319.0f);

        // The count goes up for each mismatch, because the right side of && runs only when the
        // bins differ. The old count is 0 just once, so firstMismatch keeps the lowest failing
        // pattern.
        if (table.binOf (magnitude) != expected && mismatches++ == 0)
            firstMismatch = bits;
    }

    EXPECT_EQ (mismatches, 0u) << "first at bit pattern " << firstMismatch;
}

TEST (AmplitudeHistogram, ResetEmptiesTheBinsAndClearsThePeaksAtTheNextUpdate)
{
    AmplitudeHistogram histogram;
    histogram.reset();
    histogram.pushSample (0.5f);
    histogram.pushSample (0.0f);
    histogram.update();

    // Bins and peaks clear at different times. The bins are empty as soon as reset returns, while
    // the peaks wait for the next update, which must drop them at once although their hold has
    // barely begun.
    histogram.reset();

    for (std::size_t i = 0; i < AmplitudeHistogram::kNumBins; ++i)
        ASSERT_EQ (binAt (histogram, i), 0.0f) << "bin " << i;

    EXPECT_FLOAT_EQ (histogram.peakCells[0].peak, 0.9216f) << "kept until the next update";

    histogram.update();

    for (std::size_t i = 0; i < AmplitudeHistogram::kNumBins; ++i)
        ASSERT_EQ (histogram.peakCells[i].peak, 0.0f) << "bin " << i;
}

TEST (AmplitudeHistogram, PushSampleAndResetAllocateNothing)
{
    AmplitudeHistogram histogram;
    const float samples[] = { 0.0f, 1.0e-7f, -0.25f, 0.5f, 1.0f, -2.0f, 20.0f, kNaN, kInf, -kInf };

    // The counter starts after the histogram is built, so memory taken by the constructor stays
    // out of the result. The sample list covers silence, normal levels, levels above full scale
    // and non-finite values, so that the unusual paths are counted too.
    const AllocationCounter allocations;

    histogram.reset();

    for (int n = 0; n < 10000; ++n)
        for (auto s : samples)
            histogram.pushSample (s);

    EXPECT_EQ (allocations.count(), 0u);
}

TEST (AmplitudeHistogram, IntakeAndRefreshOnTwoThreadsKeepBinsInRange)
{
    AmplitudeHistogram histogram;
    histogram.reset();
    histogram.setBounds (0, 0, 64, 48);
    juce::Image image (juce::Image::ARGB, 64, 48, true, juce::SoftwareImageType());

    std::thread audio (
        [&histogram]
        {
            // The 401 steps of 0.005 sweep from -1 to about 1, so that the intake touches bins
            // across the whole scale while the other thread decays and draws them.
            for (int n = 0; n < 400000; ++n)
                histogram.pushSample ((float) (n % 401) * 0.005f - 1.0f);
        });

    for (int refresh = 0; refresh < 200; ++refresh)
    {
        histogram.update();
        juce::Graphics g (image);
        histogram.draw (g);
    }

    // The join comes before the checks so that the bins have settled, and it must happen before
    // the thread object goes out of scope, which would otherwise end the program. An ASSERT in the
    // loop above would return past it.
    audio.join();

    for (std::size_t i = 0; i < AmplitudeHistogram::kNumBins; ++i)
    {
        const auto value = binAt (histogram, i);
        // Written as two comparisons that must hold, so a NaN fails as well.
        ASSERT_TRUE (value >= 0.0f && value <= 1.0f) << "bin " << i << " holds " << value;
    }
}

// ---------------------------------------------------------------------------------------------
struct LabelCase
{
    int width;
    std::vector<const char*> texts;
};

void PrintTo (const LabelCase& c, std::ostream* os) { *os << c.width << " pixels wide"; }

class AmplitudeHistogramLevelLabels : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P (AmplitudeHistogramLevelLabels, ReadFromLeftToRight)
{
    const auto c = GetParam();
    // The position and height given here should not affect the texts, which follow from the width.
    const auto labels = AmplitudeHistogram::levelScaleLabels ({ 7, 5, c.width, 120 });

    juce::StringArray texts;

    for (const auto& label : labels)
        texts.add (label.text);

    juce::StringArray expected;

    for (auto* text : c.texts)
        expected.add (text);

    EXPECT_EQ (texts, expected);
}

// A position across the width goes with the cube root of the magnitude, so a label reads 60 *
// log10 of its fraction of the width: 11.5 of 600 pixels gives -103 dB, 11.5 of 35 gives -29 dB.
// Widths 35 and 34 lie on either side of the step from two labels to one, 18 and 17 of the step
// from one to none.
INSTANTIATE_TEST_SUITE_P (
    Widths,
    AmplitudeHistogramLevelLabels,
    ::testing::Values (LabelCase{ 600, { "-103 dB", "-74 dB",  "-61 dB",  "-52 dB",  "-46 dB",  "-40 dB",
                                         "-36 dB",  "-32 dB",  "-29 dB",  "-26 dB",  "-24 dB",  "-21 dB",
                                         "-19 dB",  "-17 dB",  "-15 dB",  "-13 dB",  "-12 dB",  "-10 dB",
                                         "-9 dB",   "-7.5 dB", "-6.2 dB", "-5.0 dB", "-3.8 dB", "-2.6 dB",
                                         "-1.6 dB", "-0.5 dB" } },
                       LabelCase{ 300,
                                  { "-85 dB",
                                    "-56 dB",
                                    "-43 dB",
                                    "-34 dB",
                                    "-28 dB",
                                    "-22 dB",
                                    "-18 dB",
                                    "-14 dB",
                                    "-11 dB",
                                    "-8 dB",
                                    "-5.6 dB",
                                    "-3.2 dB",
                                    "-1.0 dB" } },
                       LabelCase{ 35, { "-29 dB", "-4.9 dB" } },
                       LabelCase{ 34, { "-28 dB" } },
                       LabelCase{ 18, { "-12 dB" } },
                       LabelCase{ 17, {} },
                       LabelCase{ 0, {} }));

TEST (AmplitudeHistogram, LevelLabelsSitOnAlternateRowsBelowTheirTicks)
{
    // 600 wide at (10, 20), 100 high: bottom edge 120, pitch 600 / 26.
    const auto labels = AmplitudeHistogram::levelScaleLabels ({ 10, 20, 600, 100 });
    // Fatal, because the lines below index the first three labels.
    ASSERT_EQ (labels.size(), 26u);

    EXPECT_EQ (labels[0].tickX, 22.5f);
    // A row of text is 9.46 high. The tick starts four rows above the bottom edge, 120 - 37.84 =
    // 82.16, and ends 2 above its label's row, 120 - 9.46 - 2 = 108.54.
    EXPECT_FLOAT_EQ (labels[0].tickTop, 82.16f);
    EXPECT_FLOAT_EQ (labels[0].tickBottom, 108.54f);
    EXPECT_EQ (labels[0].labelBox, juce::Rectangle<int> (2, 110, 46, 9));

    EXPECT_EQ (labels[1].tickX, 45.5f);
    EXPECT_FLOAT_EQ (labels[1].tickBottom, 99.08f);
    // The second label sits one row higher, and its box ends at 110, where the first one begins.
    // The boxes are 46 wide at a pitch of about 23, so neighbours in one row would overlap.
    EXPECT_EQ (labels[1].labelBox, juce::Rectangle<int> (25, 101, 46, 9));

    EXPECT_EQ (labels[2].labelBox.getY(), 110);
}

// ---------------------------------------------------------------------------------------------
// Pixels. The view sits at (2, 3), 321 x 202, so its inner area is (3, 4, 319, 200): point i of
// a curve lies at x = 3 + i, and a value v at height 4 + (1 - cbrt (v)) * 200. Ticks start at
// row 167; the rows above them hold no text.
constexpr juce::uint32 kUntouched = 0xff808080;
constexpr juce::uint32 kBlack = 0xff000000;
constexpr juce::uint32 kPeak = 0xff003020;
constexpr juce::uint32 kCurrent = 0xff609000;

struct Pixel
{
    int x, y;
    juce::uint32 argb;
};

struct PixelCase
{
    const char* name;
    void (*prepare) (AmplitudeHistogram&);
    std::vector<Pixel> pixels;
};

void PrintTo (const PixelCase& c, std::ostream* os) { *os << c.name; }

class AmplitudeHistogramPixels : public ::testing::TestWithParam<PixelCase>
{
};

// Draws into a software image, so the pixels can be read back without a window. The bounds must be
// set beforehand.
juce::Image render (AmplitudeHistogram& histogram, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (kUntouched));
    histogram.draw (g);
    return image;
}

TEST_P (AmplitudeHistogramPixels, DrawsTheBinsAtTheirHeights)
{
    const auto c = GetParam();
    AmplitudeHistogram histogram;
    histogram.setBounds (2, 3, 321, 202);
    c.prepare (histogram);

    const auto image = render (histogram, 330, 210);

    for (const auto& p : c.pixels)
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), p.argb) << "pixel (" << p.x << ", " << p.y << ")";
}

// The sampled points keep a few rows away from sloping or antialiased edges. In the first scene
// the current area ends at 4 + (1 - 0.5) * 200 = 104, so row 102 still shows the peak colour and
// row 106 the current one.
INSTANTIATE_TEST_SUITE_P (
    Scenes,
    AmplitudeHistogramPixels,
    ::testing::Values (
        PixelCase{ "held full bins over bins decayed to 1/8",
                   [] (AmplitudeHistogram& h)
                   {
                       // The reset comes first because it gives the long hold: the peaks are then
                       // still at 1 after 207 updates, while the bins have fallen to about 1/8.
                       h.reset();
                       setAllBins (h, 1.0f);

                       // 0.99^207 = 0.1249: the current area reaches half the height.
                       for (int n = 0; n < 207; ++n)
                           h.update();
                   },
                   { { 1, 1, kUntouched },
                     { 326, 207, kUntouched },
                     { 2, 3, kBlack },
                     { 322, 100, kBlack },
                     { 3, 4, kPeak },
                     { 160, 10, kPeak },
                     { 321, 102, kPeak },
                     { 160, 106, kCurrent },
                     { 3, 160, kCurrent },
                     { 321, 160, kCurrent } } },
        PixelCase{ "bin 1 drawn at the first two points",
                   [] (AmplitudeHistogram& h)
                   {
                       h.reset();
                       // No update follows, so the peaks stay empty and what shows is the current
                       // area alone. Column 3 would belong to bin 0, which is empty here, yet it
                       // must be filled from bin 1.
                       h.bins[1].store (1.0f);
                   },
                   { { 3, 4, kCurrent }, { 3, 160, kCurrent }, { 8, 100, kBlack }, { 160, 100, kBlack } } },
        PixelCase{ "bins before any intake",
                   [] (AmplitudeHistogram&) {},
                   { { 1, 1, kUntouched }, { 2, 3, kBlack }, { 3, 4, kBlack }, { 160, 160, kBlack } } }));

TEST (AmplitudeHistogram, DigitalSilenceDrawsOnlyTheEmptyBox)
{
    AmplitudeHistogram histogram;
    histogram.setBounds (2, 3, 321, 202);
    histogram.reset();

    for (int n = 0; n < 1000; ++n)
        histogram.pushSample (0.0f);

    histogram.update();
    // Confirms that bin 0 really is nearly full; otherwise the black picture below would prove
    // nothing.
    ASSERT_EQ (binAt (histogram, 0), 0.99f);

    const auto image = render (histogram, 330, 210);

    // Rows 3 to 166 are the box above the ticks, and columns 2 to 322 its full width with the
    // outline.
    for (int y = 3; y < 167; ++y)
        for (int x = 2; x < 323; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getARGB(), kBlack) << "pixel (" << x << ", " << y << ")";
}

TEST (AmplitudeHistogram, NarrowViewDrawsNoTicks)
{
    AmplitudeHistogram histogram;
    // At 17 pixels there is no label, so even the lower rows, where ticks would stand, have to be
    // black.
    histogram.setBounds (0, 0, 17, 60);
    histogram.reset();

    const auto image = render (histogram, 17, 60);

    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 17; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getARGB(), kBlack) << "pixel (" << x << ", " << y << ")";
}
} // namespace
