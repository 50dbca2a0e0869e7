#include "PanelReading.h"

#include "panel/Dravlin.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();
} // namespace

PanelReading::Meter PanelReading::readMeter (const VuMeter& meter)
{
    // A meter's display value is the amplitude to the power of its exponent.
    const auto toDb = [&meter] (float displayValue)
    {
        return displayValue > 0.0f
                   ? 20.0 * std::log10 ((double) displayValue) / (double) meter.displayExponent
                   : kMinusInfinity;
    };

    Meter reading;

    for (size_t c = 0; c < 2; ++c)
    {
        reading.heldPeakDb[c] = toDb (meter.heldPeak[c]);
        reading.rmsDb[c] = toDb (meter.rmsLevel[c]);
    }

    return reading;
}

PanelReading PanelReading::take (const Dravlin& panel)
{
    PanelReading reading;
    reading.meters[mainMeter] = readMeter (panel.mainMeter);
    reading.meters[harshMeter] = readMeter (panel.harshMeter);
    reading.meters[subMeter] = readMeter (panel.subMeter);

    const auto& view = panel.spectrumView;
    auto best = 0.0f;

    for (size_t i = 1; i < (size_t) SpectrumView::kNumBins; ++i)
    {
        if (view.bins[i] > best)
        {
            best = view.bins[i];
            reading.topFrequencyHz = (double) view.getBinSpans()[i].frequencyHz;
            reading.hasTopBin = true;
        }
    }

    // The view draws a bin's value as the square root of its magnitude: 0.5 is 12 dB down.
    reading.topLevelDb = reading.hasTopBin ? 40.0 * std::log10 ((double) best) : kMinusInfinity;
    return reading;
}
