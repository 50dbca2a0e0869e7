#include "panel/VuMeter.h"

#include <benchmark/benchmark.h>

namespace
{
/** The main meter as the panel prepares it, at 48 kHz, with a held peak so that all texts show. */
void prepareMainMeter (VuMeter& meter)
{
    meter.decayPerUpdate = 0.0141f;
    meter.displayExponent = 0.3f;
    meter.scaleGain = 0.74558991f;
    meter.holdUpdates = 5000;
    meter.averagingCoefficient = 0.705f / 48000.0f;
    meter.averagingRetention = 1.0f - meter.averagingCoefficient;
    meter.prepared = true;
    meter.setBounds (0, 0, 46, 415);

    for (int i = 0; i < 800; ++i) // one display refresh's worth of samples
        meter.accumulate (0.7f, -0.5f);

    meter.update();
}

void VuMeterUpdate (benchmark::State& state)
{
    VuMeter meter;
    prepareMainMeter (meter);

    for (auto _ : state)
    {
        meter.accumulate (0.7f, -0.5f); // so that each update has a peak to take
        meter.update();
        benchmark::DoNotOptimize (meter.heldPeakDb);
    }
}
BENCHMARK (VuMeterUpdate);

void VuMeterDraw (benchmark::State& state)
{
    VuMeter meter;
    prepareMainMeter (meter);
    juce::Image image (juce::Image::ARGB, 46, 415, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        meter.draw (g);
    }
}
BENCHMARK (VuMeterDraw)->Unit (benchmark::kMicrosecond);
} // namespace
