#pragma once

/**
    The constants the panel gives each of its three meters, as the tests expect them: the Linux
    tests prepare meters with them, and the Windows test host reads where the editor's bars must
    stand. Plain C++, no JUCE, so that both can include it.
*/
struct MeterConstants
{
    const char* name;
    float decayPerUpdate, displayExponent, scaleGain;
    int holdUpdates;
    float averagingPerSecond; // divided by the sample rate for the averaging coefficient
};

// Scale gains are 10 ^ (-top * exponent / 20), with the bar's top at +8.5, +1.5 and +1.5 dB.
inline constexpr MeterConstants kMainMeterConstants{ "main", 0.0141f, 0.3f, 0.74558991f, 5000, 0.705f };
inline constexpr MeterConstants kHarshMeterConstants{ "Harsh", 0.01f, 0.5f, 0.91727597f, 300, 0.5f };
inline constexpr MeterConstants kSubMeterConstants{ "Sub", 0.00707f, 0.2f, 0.96605086f, 100, 0.3535f };

/** Where the filters of the Harsh and Sub meters turn. */
inline constexpr double kHarshCutoffHz = 632.0;
inline constexpr double kSubCutoffHz = 1.0;
