/*
 * Checks a stereo filter in three ways: by the coefficients its design step computes, by the gain
 * measured on sines and constants, and by the state it keeps or clears when designed again. A test
 * usually calls design first and then feeds samples in place through processStereo. The design
 * arguments are rate, cutoff, high-pass or low-pass, number of second-order sections, and whether
 * a first-order stage is added. Expected figures follow from the bilinear formulas of Butterworth
 * filters.
 */
#include "panel/ButterworthFilter.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

/** RMS of the output over the RMS of the input for a sine, measured after the filter settled. */
template <typename T>
double gainAt (ButterworthFilter<T>& filter, double rateHz, double frequencyHz)
{
    // Settling and measuring each last one second. A probe at a whole number of hertz completes
    // whole cycles in that window, so no partial cycle biases the sums.
    const auto settle = (int) rateHz; // one second
    const auto measure = (int) rateHz;
    double inSquares = 0.0, outSquares = 0.0;

    for (int i = 0; i < settle + measure; ++i)
    {
        const auto x = (T) std::sin (kTwoPi * frequencyHz * i / rateHz);
        // The filter overwrites its arguments, so x is kept apart for the input sum. Both channels
        // get the same signal, and the left one is measured.
        auto left = x, right = x;
        filter.processStereo (left, right);

        if (i >= settle)
        {
            inSquares += (double) x * (double) x;
            outSquares += (double) left * (double) left;
        }
    }

    return std::sqrt (outSquares / inSquares);
}

// Feeds the same value numSamples times and returns the last left output. The inputs are set again
// on each pass because the filter replaces them with its output; with numSamples at 0 the value
// itself would come back. Equal inputs must leave both channels exactly equal.
template <typename T>
T runConstant (ButterworthFilter<T>& filter, T value, int numSamples)
{
    T left = value, right = value;

    for (int i = 0; i < numSamples; ++i)
    {
        left = right = value;
        filter.processStereo (left, right);
    }

    EXPECT_EQ (left, right);
    return left;
}

// ---------------------------------------------------------------------------------------------
TEST (ButterworthFilter, SubLowPassDesignAt48kHz)
{
    ButterworthFilter<double> sub;
    sub.design (48000.0, 1.0, false, 1, false);

    // With K = tan(pi * 1 / 48000) = 6.545e-5, the gain is K * K / (1 + sqrt(2) * K + K * K) =
    // 4.2837e-9 / 1.0000926 = 4.2833e-9. The feedback values carry the sign with which they are
    // added, hence the negative second one.
    EXPECT_NEAR (sub.warpedK, 6.545e-5, 0.001e-5);
    EXPECT_NEAR (sub.sectionGain[0], 4.2833e-9, 0.0001e-9);
    EXPECT_NEAR (sub.sectionFeedback1[0], 1.9998149, 1.0e-7);
    EXPECT_NEAR (sub.sectionFeedback2[0], -0.9998149, 1.0e-7);
    EXPECT_EQ (sub.tapSign, 2.0);

    // One section is in use, so the coefficients of all the others must be zero.
    for (unsigned int i = 1; i < ButterworthFilter<double>::kMaxSections; ++i)
    {
        EXPECT_EQ (sub.sectionGain[i], 0.0);
        EXPECT_EQ (sub.sectionFeedback1[i], 0.0);
        EXPECT_EQ (sub.sectionFeedback2[i], 0.0);
    }
}

struct FirstOrderCase
{
    const char* name;
    float rateHz, cutoffHz;
    bool highPass;
    double expectedB, expectedA; // NaN: not listed for this case
};

void PrintTo (const FirstOrderCase& c, std::ostream* os) { *os << c.name; }

class FirstOrderStage : public ::testing::TestWithParam<FirstOrderCase>
{
};

TEST_P (FirstOrderStage, MatchesDesign)
{
    const auto c = GetParam();
    ButterworthFilter<float> filter;
    filter.design (c.rateHz, c.cutoffHz, c.highPass, 0, true);

    EXPECT_EQ (filter.sectionCount, 0u);
    EXPECT_TRUE (filter.firstOrderEnabled);

    // A comparison with NaN fails whatever the filter holds, so cases without a listed B skip it.
    if (! std::isnan (c.expectedB))
    {
        EXPECT_NEAR (filter.firstOrderB, c.expectedB, 1.0e-6);
    }

    EXPECT_NEAR (filter.firstOrderA, c.expectedA, 1.0e-6);
}

// With h = pi * cutoff / rate, the figures are B = h / (1 + h) and A = (1 - h) / (1 + h). For 632
// Hz at 48 kHz, h = 0.0413643, B = 0.0397213 and A = 0.9205575. For 20 kHz at 44.1 kHz, h is
// 1.4248, above 1, which makes A negative.
INSTANTIATE_TEST_SUITE_P (
    MeasuringStages,
    FirstOrderStage,
    ::testing::Values (
        FirstOrderCase{ "harshHighPassAt48k", 48000.0f, 632.0f, true, 0.0397213, 0.9205575 },
        FirstOrderCase{ "harshHighPassAt44k1", 44100.0f, 632.0f, true, 0.0430827, 0.9138346 },
        FirstOrderCase{ "harshLowPassAt96k", 96000.0f, 20000.0f, false, 0.3955872, 0.2088255 },
        FirstOrderCase{ "harshLowPassAt44k1", 44100.0f, 20000.0f, false, std::nan (""), -0.1751756 }),
    CaseName{});

// ---------------------------------------------------------------------------------------------
TEST (ButterworthFilter, DirectCurrentSettlesThroughTheSubAndVanishesThroughTheHarsh)
{
    ButterworthFilter<double> sub;
    sub.design (48000.0, 1.0, false, 1, false);
    // A 1 Hz low-pass needs seconds to settle: after 5 s its transient has shrunk by about e to
    // the power -22. The 632 Hz high-pass below has a time constant near 0.25 ms, so 0.1 s is
    // ample.
    EXPECT_NEAR (runConstant (sub, 0.5, 48000 * 5), 0.5, 1.0e-6);

    ButterworthFilter<float> harsh;
    harsh.design (48000.0f, 632.0f, true, 0, true);
    EXPECT_NEAR (runConstant (harsh, 0.5f, 4800), 0.0f, 1.0e-6f);
}

struct ResponseCase
{
    const char* name;
    double rateHz, cutoffHz;
    bool highPass;
    unsigned int sections;
    bool firstOrder;
    double probeHz, expectedGain, tolerance;
};

void PrintTo (const ResponseCase& c, std::ostream* os) { *os << c.name; }

class Response : public ::testing::TestWithParam<ResponseCase>
{
};

TEST_P (Response, GainAtProbeFrequency)
{
    const auto c = GetParam();
    ButterworthFilter<double> filter;
    filter.design (c.rateHz, c.cutoffHz, c.highPass, c.sections, c.firstOrder);
    EXPECT_NEAR (gainAt (filter, c.rateHz, c.probeHz), c.expectedGain, c.tolerance);
}

constexpr double kHalfPower = 0.70710678;

INSTANTIATE_TEST_SUITE_P (
    Filters,
    Response,
    ::testing::Values (
        // Sections are prewarped: the half-power point is exactly at the cutoff.
        ResponseCase{ "fourthOrderLowPassAtCutoff", 48000, 1000, false, 2, false, 1000, kHalfPower, 0.002 },
        ResponseCase{ "secondOrderHighPassAtCutoff", 48000, 1000, true, 1, false, 1000, kHalfPower, 0.002 },
        ResponseCase{ "fourthOrderLowPassOctaveAbove", 48000, 1000, false, 2, false, 2000, 0.0624, 0.003 },
        // The first-order corner is not prewarped, so it sits below the nominal cutoff.
        ResponseCase{ "harshHighPassCorner", 48000, 632, true, 0, true, 631.6, kHalfPower, 0.002 },
        ResponseCase{ "harshLowPassCornerAt96k", 96000, 20000, false, 0, true, 17700, kHalfPower, 0.01 },
        ResponseCase{ "harshLowPassCornerAt64k", 64000, 20000, false, 0, true, 15800, kHalfPower, 0.01 }),
    CaseName{});

// ---------------------------------------------------------------------------------------------
TEST (ButterworthFilter, FreshFilterPassesItsInput)
{
    // No design call comes first: an undesigned filter must hand samples through unchanged, bit
    // for bit.
    ButterworthFilter<float> filter;
    float left = 0.25f, right = -3.5f;
    filter.processStereo (left, right);
    EXPECT_EQ (left, 0.25f);
    EXPECT_EQ (right, -3.5f);
}

TEST (ButterworthFilter, RedesignKeepsTheRunningStateOfSectionsInUse)
{
    ButterworthFilter<double> sub;
    sub.design (48000.0, 1.0, false, 1, false);
    const auto before = runConstant (sub, 1.0, 48000);
    // Makes sure the filter has charged up; with a state near zero, keeping it and clearing it
    // would look alike.
    ASSERT_GT (before, 0.5);

    const auto w1 = sub.sectionW1;
    sub.design (44100.0, 1.0, false, 1, false);
    EXPECT_EQ (sub.sectionW1, w1);

    // The next output carries on from where the filter was; a reset filter would give ~4e-9.
    // (The direct form's state is scaled by the old design, so the new rate shifts it somewhat.)
    const auto after = runConstant (sub, 1.0, 1);
    EXPECT_GT (after, 0.5 * before);
    EXPECT_LT (after, 1.5 * before);
}

TEST (ButterworthFilter, RedesignWithFewerSectionsClearsTheRest)
{
    ButterworthFilter<double> filter;
    filter.design (48000.0, 1000.0, false, 4, false);
    runConstant (filter, 1.0, 100);
    // The first index is the channel, the second the section. This guards the zero checks below,
    // which would prove nothing if the last section had never run.
    ASSERT_NE (filter.sectionW1[0][3], 0.0);

    filter.design (48000.0, 1000.0, false, 2, false);
    // Going from four sections to two keeps the state of sections 0 and 1 and zeroes that of 2 and
    // 3 in both channels, so a later design with more sections does not start from old state.
    EXPECT_NE (filter.sectionW1[0][1], 0.0);
    EXPECT_EQ (filter.sectionW1[0][2], 0.0);
    EXPECT_EQ (filter.sectionW1[1][3], 0.0);
    EXPECT_EQ (filter.sectionGain[3], 0.0);
}
} // namespace
