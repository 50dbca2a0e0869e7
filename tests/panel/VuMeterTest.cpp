/*
 * Checks a level meter in three stages: how its display values move from update to update, which
 * pixels it paints, and which texts stand beside its bars. The ballistics tests feed samples
 * through accumulate() and then call update(), which turns whatever has gathered into display
 * values. Several drawing tests skip that route, write the display values straight into the
 * meter's fields and read back pixels. A meter must be marked prepared before it draws anything.
 * Most tests are tables of cases run by one body, and one test runs accumulate() and update() on
 * two threads at once.
 */
#include "panel/VuMeter.h"
#include "support/MeterConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

// The case structs below hold references as well, so a case must name an object that outlives the
// whole test run, as these do, and never a temporary.
const MeterConstants& kMain = kMainMeterConstants;
const MeterConstants& kHarsh = kHarshMeterConstants;
const MeterConstants& kSub = kSubMeterConstants;

// Copies one meter's constants into its fields. Only the averaging depends on the sample rate:
// dividing the per-second figure by the rate keeps the time constant the same in seconds.
// Coefficient and retention must add up to 1, or a steady signal would settle at a wrong mean
// square.
void prepare (VuMeter& meter, const MeterConstants& c, float sampleRateHz = 48000.0f)
{
    meter.decayPerUpdate = c.decayPerUpdate;
    meter.displayExponent = c.displayExponent;
    meter.scaleGain = c.scaleGain;
    meter.holdUpdates = c.holdUpdates;
    meter.averagingCoefficient = c.averagingPerSecond / sampleRateHz;
    meter.averagingRetention = 1.0f - meter.averagingCoefficient;
    // Without this flag draw() leaves the image untouched, whatever the levels are.
    meter.prepared = true;
}

// ---------------------------------------------------------------------------------------------
// Ballistics

/** Updates in a row, each after one sample of these amplitudes. */
struct Updates
{
    float left, right;
    // Silence is written as amplitudes of 0, so { 1, 1, 1 } followed by { 0, 0, 70 } makes 71
    // updates.
    int count;
};

// Expected peaks are amplitudes raised to the meter's display exponent. On the Harsh meter that is
// a square root: 0.64 shows as 0.8, and three silent updates at 0.01 each bring the falling peak
// to 0.77 while the held peak stays at 0.8.
struct BallisticsCase
{
    const char* name;
    const MeterConstants& meter;
    std::vector<Updates> sequence;
    float fallingPeak, heldPeak; // left channel, display values
    // Updates left before the held peak drops. A higher or equal peak sets it back to the full
    // hold, and a lower one takes one off: 300 becomes 297 after three silent updates.
    int holdCountdown;
    // Follows the louder channel, unlike the peaks above, and is taken from the amplitude: 0.64
    // reads 20 * log10 (0.64) = -3.876. A held peak of zero has no finite logarithm and reads
    // -1000.
    float heldPeakDb;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// its type. Without it a failing case would be printed as raw bytes.
void PrintTo (const BallisticsCase& c, std::ostream* os) { *os << c.name << " (" << c.meter.name << ")"; }

class VuMeterBallistics : public ::testing::TestWithParam<BallisticsCase>
{
};

// The update that sets a peak does not count against its hold. On the Sub meter, with a hold of
// 100, 99 lower updates leave the countdown at 1 and the hundredth drops the held peak to that
// update's own level. The countdown then rests at 0, and further lower updates leave the dropped
// value where it is.
TEST_P (VuMeterBallistics, FollowsTheSequence)
{
    const auto& c = GetParam();
    VuMeter meter;
    prepare (meter, c.meter);

    for (const auto& step : c.sequence)
    {
        // Decay and hold both advance once per update, not per sample, so gathering several
        // samples before one update would change the expected figures.
        for (int i = 0; i < step.count; ++i)
        {
            meter.accumulate (step.left, step.right);
            meter.update();
        }
    }

    EXPECT_NEAR (meter.fallingPeak[0], c.fallingPeak, 1.0e-5f);
    EXPECT_NEAR (meter.heldPeak[0], c.heldPeak, 1.0e-5f);
    EXPECT_EQ (meter.holdCountdown[0], c.holdCountdown);
    EXPECT_NEAR (meter.heldPeakDb, c.heldPeakDb, 1.0e-3f);
}

// 0.03125 = 0.5^5 and 0.00032 = 0.2^5 read as display values 0.5 and 0.2 on the Sub meter.
// clang-format off
INSTANTIATE_TEST_SUITE_P (
    Sequences,
    VuMeterBallistics,
    ::testing::Values (
        BallisticsCase { "falls by its decay per update", kHarsh, { { 0.64f, 0.64f, 1 }, { 0, 0, 3 } }, 0.77f, 0.8f, 297, -3.876f },
        BallisticsCase { "full-scale burst not yet empty after 70", kMain, { { 1, 1, 1 }, { 0, 0, 70 } }, 0.013f, 1.0f, 4930, 0.0f },
        BallisticsCase { "full-scale burst empty after 71", kMain, { { 1, 1, 1 }, { 0, 0, 71 } }, 0.0f, 1.0f, 4929, 0.0f },
        BallisticsCase { "higher peak takes over at once", kHarsh, { { 0.25f, 0.25f, 1 }, { 0.64f, 0.64f, 1 } }, 0.8f, 0.8f, 300, -3.876f },
        BallisticsCase { "negative samples count by magnitude", kHarsh, { { -0.64f, 0.0f, 1 } }, 0.8f, 0.8f, 300, -3.876f },
        BallisticsCase { "dB follows the louder channel", kHarsh, { { 0.25f, -0.64f, 1 } }, 0.5f, 0.5f, 300, -3.876f },
        BallisticsCase { "held through the hold", kSub, { { 1, 1, 1 }, { 0.03125f, 0.03125f, 99 } }, 0.5f, 1.0f, 1, 0.0f },
        BallisticsCase { "drops to that update's peak", kSub, { { 1, 1, 1 }, { 0.03125f, 0.03125f, 100 } }, 0.5f, 0.5f, 0, -30.103f },
        BallisticsCase { "dropped peak stays with no countdown", kSub, { { 1, 1, 1 }, { 0.03125f, 0.03125f, 100 }, { 0.00032f, 0.00032f, 50 } }, 0.2f, 0.5f, 0, -30.103f },
        BallisticsCase { "equal peak restarts the hold", kSub, { { 1, 1, 1 }, { 0, 0, 50 }, { 1, 1, 1 }, { 0, 0, 99 } }, 0.30007f, 1.0f, 1, 0.0f },
        BallisticsCase { "silence after the hold reads -1000", kSub, { { 1, 1, 1 }, { 0, 0, 100 } }, 0.293f, 0.0f, 0, -1000.0f },
        BallisticsCase { "nothing ever held reads -1000", kMain, { { 0, 0, 3 } }, 0.0f, 0.0f, 5000, -1000.0f },
        BallisticsCase { "main meter holds for 5000 updates", kMain, { { 1, 1, 1 }, { 0, 0, 4999 } }, 0.0f, 1.0f, 1, 0.0f },
        BallisticsCase { "main meter's hold then runs out", kMain, { { 1, 1, 1 }, { 0, 0, 5000 } }, 0.0f, 0.0f, 0, -1000.0f }));
// clang-format on

struct SineCase
{
    const MeterConstants& meter;
    float leftAmplitude, rightAmplitude;
};

void PrintTo (const SineCase& c, std::ostream* os)
{
    *os << c.meter.name << " " << c.leftAmplitude << "/" << c.rightAmplitude;
}

class VuMeterSteadySine : public ::testing::TestWithParam<SineCase>
{
};

// A sine of amplitude A has a mean square of A * A / 2, so reading the peak amplitude takes a
// factor of 2 under the root: 0.5 gives 0.125, doubled 0.25, whose root is 0.5. The factor comes
// in between meanSquare and rmsLevel, since the threaded test below expects meanSquare to hold the
// plain average.
TEST_P (VuMeterSteadySine, RmsReadsThePeakAmplitude)
{
    const auto& c = GetParam();
    constexpr float rateHz = 48000.0f;
    VuMeter meter;
    prepare (meter, c.meter, rateHz);

    // 20 s: seven time constants of the slowest (Sub) averaging. The tolerance allows for the
    // single-precision averaging, whose retention sits within a few ulps of 1.
    for (int i = 0; i < 20 * (int) rateHz; ++i)
    {
        // With 48 samples to a period, i = 12 lands on the crest, so the sampled peak equals the
        // amplitude. The phase is worked out in double because it grows past 125,000 radians,
        // where neighbouring floats lie almost 0.008 apart.
        const auto s = (float) std::sin (kTwoPi * 1000.0 * i / rateHz);
        meter.accumulate (c.leftAmplitude * s, c.rightAmplitude * s);
    }

    // A single update for the whole run takes the highest peak of all samples, before any decay
    // could lower it.
    meter.update();
    // The inverse exponent undoes the display curve, so the first check below allows 0.5 percent
    // of the plain amplitude, while the second compares two display values as they are.
    const auto inverse = 1.0f / c.meter.displayExponent;
    const float amplitudes[] = { c.leftAmplitude, c.rightAmplitude };

    for (size_t ch = 0; ch < 2; ++ch)
    {
        EXPECT_NEAR (std::pow (meter.rmsLevel[ch], inverse), amplitudes[ch], 0.005f * amplitudes[ch]) << ch;
        EXPECT_NEAR (meter.rmsLevel[ch], meter.fallingPeak[ch], 0.005f) << ch;
    }
}

// Left and right differ in each case, so swapped channels cannot pass.
INSTANTIATE_TEST_SUITE_P (Meters,
                          VuMeterSteadySine,
                          ::testing::Values (SineCase{ kMain, 1.0f, 0.5f },
                                             SineCase{ kHarsh, 0.5f, 0.25f },
                                             SineCase{ kSub, 0.25f, 1.0f }));

// The mean square depends on the samples alone, so its final value is known however the threads
// interleave. Which update picks up which peak is left to chance, so the held peaks are only
// checked against upper bounds.
TEST (VuMeter, AccumulatorsCrossFromAudioToMessageThread)
{
    VuMeter meter;
    prepare (meter, kMain);

    std::thread audio (
        [&meter]
        {
            // The sign flips with each sample while the square stays at 0.25, which gives the
            // averaging a constant input.
            for (int i = 0; i < 200000; ++i)
                meter.accumulate ((i & 1) != 0 ? 0.5f : -0.5f, 0.25f);
        });

    for (int i = 0; i < 2000; ++i)
        meter.update();

    audio.join();
    // Comes after join(), so no sample can arrive later and this update collects what the loop
    // above left behind.
    meter.update();

    // Starting from zero and keeping the share r at each step, a constant input of 0.25 gives 0.25
    // * (1 - r^n) after n samples. This holds only as long as update() reads the average without
    // resetting it.
    const auto expectedMs = 0.25f * (1.0f - std::pow (meter.averagingRetention, 200000.0f));
    EXPECT_NEAR (meter.meanSquare[0].load(), expectedMs, 1.0e-3f);
    // These are display values, about 0.812 on the left and 0.660 on the right. As the right bound
    // is the lower one, a left peak that landed in the right channel would fail it.
    EXPECT_LE (meter.heldPeak[0], std::pow (0.5f, 0.3f));
    EXPECT_LE (meter.heldPeak[1], std::pow (0.25f, 0.3f));
}

// ---------------------------------------------------------------------------------------------
// Drawing. A 46 x 102 meter: bar height 100, bottom row 101, left bar columns 1-21, right bar
// 23-44. Pixels are read in columns 1 and 44, which no label reaches.

constexpr juce::uint32 kBlack = 0xff000000;
// Fills the bar up to the lower of the two levels. The next two colours are for the segment from
// there to the higher level, depending on whether that is the peak or the RMS.
constexpr juce::uint32 kBar = 0xff709800;
constexpr juce::uint32 kPeakAbove = 0xff587000;
constexpr juce::uint32 kRmsAbove = 0xff183000;
constexpr juce::uint32 kMarker = 0xffff4000;
constexpr int kLeftColumn = 1, kRightColumn = 44;

// The image starts out transparent, so a pixel that was never painted reads 0, while painted black
// background reads 0xff000000. The meter is drawn at its bounds within the image, which must be
// large enough to hold them.
juce::Image render (const VuMeter& meter, int imageWidth, int imageHeight)
{
    juce::Image image (juce::Image::ARGB, imageWidth, imageHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    meter.draw (g);
    return image;
}

juce::uint32 pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }

struct SizeCase
{
    const char* name;
    int width, height;
    bool prepared, draws;
};

void PrintTo (const SizeCase& c, std::ostream* os) { *os << c.name; }

class VuMeterDrawsOnlyWhenUsable : public ::testing::TestWithParam<SizeCase>
{
};

// The meter sits one pixel in from each edge of the image, which leaves a border where stray
// painting would show. Two rows of the height are not bar, so a height of 2 leaves no bar at all
// and a height of 3 leaves one row.
TEST_P (VuMeterDrawsOnlyWhenUsable, FillsItsBoundsOrNothing)
{
    const auto& c = GetParam();
    VuMeter meter;
    meter.prepared = c.prepared;
    meter.fallingPeak = { 1.0f, 1.0f };
    meter.heldPeak = { 1.0f, 1.0f };
    meter.setBounds (1, 1, c.width, c.height);

    const auto image = render (meter, c.width + 2, c.height + 2);

    // A meter that draws nothing leaves every pixel alone; a drawn one is opaque all over. Outside
    // a drawn meter only those without room for label boxes (under 4 pixels wide) are checked:
    // the top scale labels may reach a few pixels above the others.
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto inside = meter.getBounds().contains (x, y);

            if (inside && c.draws)
            {
                // Only the alpha is compared, because the colour here may come from background,
                // bar, marker or label.
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0xff) << x << ", " << y;
            }
            else if (! c.draws || c.width < 4)
            {
                ASSERT_EQ (pixel (image, x, y), 0u) << x << ", " << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Sizes,
                          VuMeterDrawsOnlyWhenUsable,
                          ::testing::Values (SizeCase{ "unprepared", 46, 102, false, false },
                                             SizeCase{ "1 pixel wide", 1, 102, true, false },
                                             SizeCase{ "2 pixels high", 46, 2, true, false },
                                             SizeCase{ "2 x 3, the smallest drawn", 2, 3, true, true },
                                             SizeCase{ "prepared", 46, 102, true, true }));

// In this meter a level L has its top row at 101 - 100 * L: 0.5 starts at row 51 and 0.2 at row
// 81, both reaching down to row 100. The listed rows lie on either side of such edges, so a bar
// that is one pixel off fails.
struct BarCase
{
    const char* name;
    float fallingPeak, rmsLevel;
    std::vector<std::pair<int, juce::uint32>> rows; // row, colour in both bars
};

void PrintTo (const BarCase& c, std::ostream* os) { *os << c.name; }

class VuMeterBarColours : public ::testing::TestWithParam<BarCase>
{
};

// Setting the levels by hand keeps them exact, with no decay or averaging in between. Row 85 lies
// inside the coloured part in all four cases, so black in the edge columns there shows that the
// bars keep to their width.
TEST_P (VuMeterBarColours, ShowTheLowerLevelAndTheSegmentAboveIt)
{
    const auto& c = GetParam();
    VuMeter meter;
    meter.prepared = true;
    meter.fallingPeak = { c.fallingPeak, c.fallingPeak };
    meter.rmsLevel = { c.rmsLevel, c.rmsLevel };
    meter.setBounds (0, 0, 46, 102);

    const auto image = render (meter, 46, 102);

    for (const auto& [row, colour] : c.rows)
    {
        EXPECT_EQ (pixel (image, kLeftColumn, row), colour) << "left, row " << row;
        EXPECT_EQ (pixel (image, kRightColumn, row), colour) << "right, row " << row;
    }

    // The edges and the gap between the bars stay background.
    for (auto column : { 0, 22, 45 })
        EXPECT_EQ (pixel (image, column, 85), kBlack) << "column " << column;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (
    Levels,
    VuMeterBarColours,
    ::testing::Values (
        BarCase { "peak above RMS", 0.5f, 0.2f, { { 50, kBlack }, { 51, kPeakAbove }, { 80, kPeakAbove }, { 81, kBar }, { 100, kBar }, { 101, kBlack } } },
        BarCase { "RMS above peak", 0.2f, 0.5f, { { 50, kBlack }, { 51, kRmsAbove }, { 80, kRmsAbove }, { 81, kBar }, { 100, kBar }, { 101, kBlack } } },
        BarCase { "equal: no segment", 0.5f, 0.5f, { { 50, kBlack }, { 51, kBar }, { 100, kBar } } },
        BarCase { "above the top: clamped to the bar", 2.0f, 0.0f, { { 0, kBlack }, { 1, kPeakAbove }, { 100, kPeakAbove } } }));
// clang-format on

struct MarkerCase
{
    const char* name;
    float heldPeak, scaleGain;
    // A row named in neither list is not checked. With the scale gain 0.74558991 the marker
    // belongs at 101 - 74.559 = 26.441, between two rows, and that case names only row 26 as
    // marked and row 29 as clear.
    std::vector<int> markerRows, clearRows;
};

void PrintTo (const MarkerCase& c, std::ostream* os) { *os << c.name; }

class VuMeterHeldPeakMarker : public ::testing::TestWithParam<MarkerCase>
{
};

// The marker is two rows thick: a held peak of 0.5 belongs at 101 - 50 = 51 and covers rows 50 and
// 51. At the top it is kept inside the bar, so 3.0 covers rows 1 and 2. No other level is set, so
// the rows around it read as background.
TEST_P (VuMeterHeldPeakMarker, SitsAtTheHeldPeakAboveOneTenth)
{
    const auto& c = GetParam();
    VuMeter meter;
    meter.prepared = true;
    meter.scaleGain = c.scaleGain;
    meter.heldPeak = { c.heldPeak, c.heldPeak };
    meter.setBounds (0, 0, 46, 102);

    const auto image = render (meter, 46, 102);

    for (auto row : c.markerRows)
    {
        EXPECT_EQ (pixel (image, kLeftColumn, row), kMarker) << "left, row " << row;
        EXPECT_EQ (pixel (image, kRightColumn, row), kMarker) << "right, row " << row;
    }

    for (auto row : c.clearRows)
    {
        EXPECT_EQ (pixel (image, kLeftColumn, row), kBlack) << "left, row " << row;
        EXPECT_EQ (pixel (image, kRightColumn, row), kBlack) << "right, row " << row;
    }
}

// The threshold is compared in double: 0.1f lies just above 0.1, the float below it just under.
INSTANTIATE_TEST_SUITE_P (
    HeldPeaks,
    VuMeterHeldPeakMarker,
    ::testing::Values (MarkerCase{ "half scale", 0.5f, 1.0f, { 50, 51 }, { 49, 52 } },
                       MarkerCase{ "scaled by the scale gain", 1.0f, 0.74558991f, { 26 }, { 29 } },
                       MarkerCase{ "clamped to the top", 3.0f, 1.0f, { 1, 2 }, { 0 } },
                       MarkerCase{ "0.1f, just above 0.1", 0.1f, 1.0f, { 90 }, { 87, 93 } },
                       MarkerCase{ "just below 0.1", 0.099999994f, 1.0f, {}, { 88, 89, 90, 91 } }));

// ---------------------------------------------------------------------------------------------
// Texts, through the functions draw() takes them from.

std::vector<juce::String> scaleLabelTexts (const VuMeter& meter, float barHeight)
{
    std::vector<juce::String> texts;
    // The scale is 5.5 pixels shorter than the bar, which is why the case named S = 400 has a bar
    // height of 405.5. The position arguments further down are arbitrary, as only the text is
    // kept.
    const auto scaleHeight = barHeight - 5.5f;

    for (auto decibels : meter.scaleLabelDecibels (barHeight, scaleHeight))
        texts.push_back (meter.scaleLabel (decibels, 0, 200, scaleHeight, 45.0f, 11).text);

    return texts;
}

struct LabelSetCase
{
    const char* name;
    const MeterConstants& meter;
    float barHeight;
    std::vector<juce::String> texts;
};

void PrintTo (const LabelSetCase& c, std::ostream* os) { *os << c.name; }

class VuMeterScaleLabels : public ::testing::TestWithParam<LabelSetCase>
{
};

// Comparing whole vectors checks the order too, which matters because a label drawn later can
// cover an earlier one. As the main scale shrinks, labels go from the front of the list: S = 121
// loses +6 and -3, and S = 90 keeps only +8, 0 and -inf.
TEST_P (VuMeterScaleLabels, ListTheMarksInDrawingOrder)
{
    const auto& c = GetParam();
    VuMeter meter;
    prepare (meter, c.meter);
    EXPECT_EQ (scaleLabelTexts (meter, c.barHeight), c.texts);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (
    Meters,
    VuMeterScaleLabels,
    ::testing::Values (
        LabelSetCase { "main, S = 400", kMain, 405.5f, { "+6 dB", "-3 dB", "+3 dB", "-6 dB", "-20 dB", "-50 dB", "-12 dB", "-30 dB", "+8 dB", "0 dB", "-inf" } },
        LabelSetCase { "main, S = 121", kMain, 126.5f, { "+3 dB", "-6 dB", "-20 dB", "-50 dB", "-12 dB", "-30 dB", "+8 dB", "0 dB", "-inf" } },
        LabelSetCase { "main, S = 100", kMain, 105.5f, { "-12 dB", "-30 dB", "+8 dB", "0 dB", "-inf" } },
        LabelSetCase { "main, S = 90", kMain, 95.5f, { "+8 dB", "0 dB", "-inf" } },
        LabelSetCase { "Harsh, H = 185", kHarsh, 185.0f, { "-inf", "-34 dB", "-22 dB", "-15 dB", "-10 dB", "-6 dB", "-3 dB", "0 dB" } },
        LabelSetCase { "Sub, H = 100", kSub, 100.0f, { "-inf", "-58 dB", "-28 dB", "-10 dB" } }));
// clang-format on

struct LabelPlaceCase
{
    const char* name;
    double decibels;
    float scaleGain;
    int y; // with base 200 and scale height 100
};

void PrintTo (const LabelPlaceCase& c, std::ostream* os) { *os << c.name; }

class VuMeterScaleLabelPlace : public ::testing::TestWithParam<LabelPlaceCase>
{
};

// The box starts at 200 - 100 * level, cut down to a whole row, where the level is the scale gain
// times the amplitude to the power 0.3, limited to 1. For +8 dB the amplitude 2.512 becomes 1.318,
// times 0.74559 is 0.983, and 101.7 gives row 101. With a gain of 1 the limit applies and the row
// is 100.
TEST_P (VuMeterScaleLabelPlace, StandsAtItsLevelOnTheScale)
{
    const auto& c = GetParam();
    VuMeter meter;
    prepare (meter, kMain);
    meter.scaleGain = c.scaleGain;

    EXPECT_EQ (meter.scaleLabel (c.decibels, 7, 200, 100.0f, 45.0f, 11).box,
               juce::Rectangle<int> (7, c.y, 42, 11));
}

INSTANTIATE_TEST_SUITE_P (
    Levels,
    VuMeterScaleLabelPlace,
    ::testing::Values (LabelPlaceCase{ "-inf at the base", -10000.0, 0.74558991f, 200 },
                       LabelPlaceCase{ "0 dB at the scale gain", 0.0, 0.74558991f, 125 },
                       LabelPlaceCase{ "+8 dB below the top", 8.0, 0.74558991f, 101 },
                       LabelPlaceCase{ "+8 dB clamped to the top", 8.0, 1.0f, 100 }));

struct HeldTextCase
{
    const char* name;
    float amplitude, scaleGain;
    int meterY;
    const char* text; // nullptr: no text
    juce::uint32 colour;
    int boxY;
};

void PrintTo (const HeldTextCase& c, std::ostream* os) { *os << c.name; }

class VuMeterHeldPeakText : public ::testing::TestWithParam<HeldTextCase>
{
};

// The held peak and its decibels both come out of update(), so the sample takes the normal route
// instead of being written into the fields. The right channel gets the negated amplitude, which
// must count the same.
TEST_P (VuMeterHeldPeakText, ShowsTheHeldPeakInDecibels)
{
    const auto& c = GetParam();
    VuMeter meter;
    prepare (meter, kMain);
    meter.scaleGain = c.scaleGain;
    meter.setBounds (0, c.meterY, 46, 415);
    meter.accumulate (c.amplitude, -c.amplitude);
    meter.update();

    const auto text = meter.heldPeakText();

    if (c.text == nullptr)
    {
        // With no text expected, the colour and box of the case have no meaning, so the body ends
        // here.
        EXPECT_FALSE (text.has_value());
        return;
    }

    // Has to be an ASSERT, which leaves the test on failure, because the lines below dereference
    // the optional.
    ASSERT_TRUE (text.has_value());
    EXPECT_EQ (text->text, c.text);
    EXPECT_EQ (text->colour.getARGB(), c.colour);
    EXPECT_EQ (text->box, juce::Rectangle<int> (2, c.boxY, 43, 11));
}

// An amplitude of 0.0004 to the power 0.3 is about 0.096, below the 0.1 that a marker needs, so
// there is no text either. 0.9999 is about -0.0009 dB: it rounds to zero but keeps its minus sign
// and the colour for levels below full scale. With the meter at y = 20 the box stops at 23, three
// rows below the top.
INSTANTIATE_TEST_SUITE_P (
    Peaks,
    VuMeterHeldPeakText,
    ::testing::Values (
        HeldTextCase{ "exactly full scale", 1.0f, 0.74558991f, 0, "+0.00 dB", 0xffff3010, 93 },
        HeldTextCase{ "just below full scale", 0.9999f, 0.74558991f, 0, "-0.00 dB", 0xffbbff00, 93 },
        HeldTextCase{ "half scale", 0.5f, 0.74558991f, 0, "-6.02 dB", 0xffbbff00, 150 },
        HeldTextCase{ "above full scale", 2.0f, 0.74558991f, 0, "+6.02 dB", 0xffff3010, 22 },
        HeldTextCase{ "kept below the meter's top", 1.0f, 1.0f, 20, "+0.00 dB", 0xffff3010, 23 },
        HeldTextCase{ "no marker, no text", 0.0004f, 0.74558991f, 0, nullptr, 0, 0 }));

// The first update sets the countdown to 5000 and 4999 silent ones bring it down to 1, the last
// update at which the peak still shows. One more drops the held peak to zero, and marker and text
// must go together.
TEST (VuMeterHeldPeakText, MarkerAndTextGoWhenTheMainMetersHoldRunsOut)
{
    VuMeter meter;
    prepare (meter, kMain);
    meter.setBounds (0, 0, 46, 415);

    // Searches the whole column, since the question is whether there is a marker and not where it
    // stands.
    const auto markerShown = [&meter]
    {
        const auto image = render (meter, 46, 415);

        for (int row = 0; row < 415; ++row)
            if (pixel (image, kLeftColumn, row) == kMarker)
                return true;

        return false;
    };

    meter.accumulate (1.0f, 1.0f);
    meter.update();

    for (int i = 0; i < 4999; ++i)
        meter.update();

    EXPECT_TRUE (meter.heldPeakText().has_value());
    EXPECT_TRUE (markerShown());

    meter.update();
    EXPECT_FALSE (meter.heldPeakText().has_value());
    EXPECT_FALSE (markerShown());
}
} // namespace
