#include "RenderReport.h"

#include "RenderOptions.h"
#include "panel/Dravlin.h"

#include <cmath>

namespace
{
/** Rounded to a number of decimals; minus infinity and NaN stay, and the writer makes them null. */
juce::var rounded (double value, int decimals)
{
    // With two decimals, -12.3456 becomes -1234.56, rounds to -1235 and returns as -12.35.
    const auto scale = std::pow (10.0, decimals);
    return std::isfinite (value) ? std::round (value * scale) / scale : value;
}

juce::var decibels (double value) { return rounded (value, 2); }

juce::var bothBars (const std::array<double, 2>& values)
{
    return juce::Array<juce::var>{ decibels (values[0]), decibels (values[1]) };
}

const char* const kMeterNames[PanelReading::kNumMeters] = { "main", "harsh", "sub" };

// The most decimals a number of the report has: the times'.
constexpr int kMostDecimals = 6;
} // namespace

RenderReport::RenderReport (const AudioInput& input, juce::Range<juce::int64> part)
{
    const auto rate = input.getSampleRate();
    const auto seconds = [rate] (juce::int64 samples)
    { return rounded ((double) samples / rate, kMostDecimals); };

    root->setProperty ("input", input.getName());
    root->setProperty ("format", input.getFormatName());
    // A whole rate as an integer, as it is usually written.
    root->setProperty ("sampleRateHz",
                       juce::exactlyEqual (rate, std::floor (rate)) ? juce::var ((juce::int64) rate)
                                                                    : juce::var (rate));
    root->setProperty ("channels", input.getNumSourceChannels());
    root->setProperty ("channelsAnalysed", input.getNumChannels());
    root->setProperty ("durationSeconds", seconds (input.getLengthInSamples()));
    root->setProperty ("startSeconds", seconds (part.getStart()));
    root->setProperty ("playedSeconds", seconds (part.getLength()));

    // Every key from the start, in the order docs/render.md lists them.
    root->setProperty ("meters", {});
    root->setProperty ("spectrum", juce::var (spectra.get()));
    root->setProperty ("pictures", juce::Array<juce::var>());
}

void RenderReport::addReading (int mode, const PanelReading& reading)
{
    // The meters do not depend on the view: every render measures them alike.
    if (! hasMeters)
    {
        juce::DynamicObject::Ptr meters (new juce::DynamicObject());

        for (int m = 0; m < PanelReading::kNumMeters; ++m)
        {
            const auto& meter = reading.meters[(size_t) m];
            juce::DynamicObject::Ptr entry (new juce::DynamicObject());
            entry->setProperty ("heldPeakDb", bothBars (meter.heldPeakDb));
            entry->setProperty ("rmsDb", bothBars (meter.rmsDb));
            meters->setProperty (kMeterNames[m], juce::var (entry.get()));
        }

        root->setProperty ("meters", juce::var (meters.get()));
        hasMeters = true;
    }

    // The amplitude mode gets no entry under "spectrum", but if its reading came first, the meters
    // above have been taken from it.
    if (mode == Dravlin::amplitude)
        return;

    juce::DynamicObject::Ptr top (new juce::DynamicObject());
    // Without a top bin the reading's frequency is just its initial 0, so an empty value, written
    // as null, takes its place and both keys remain.
    top->setProperty ("frequencyHz", reading.hasTopBin ? rounded (reading.topFrequencyHz, 1) : juce::var());
    top->setProperty ("levelDb", reading.hasTopBin ? decibels (reading.topLevelDb) : juce::var());
    spectra->setProperty (RenderOptions::modeName (mode), juce::var (top.get()));
}

void RenderReport::addPicture (const juce::File& picture)
{
    pictures.add (picture.getFullPathName());
    // The array is copied into the property, unlike spectra, so it must be set again after each
    // addition.
    root->setProperty ("pictures", pictures);
}

juce::var RenderReport::failure (const juce::String& inputName, const juce::String& error)
{
    juce::DynamicObject::Ptr entry (new juce::DynamicObject());
    entry->setProperty ("input", inputName);
    entry->setProperty ("error", error);
    return juce::var (entry.get());
}

juce::String RenderReport::toJson (const juce::var& report)
{
    // JUCE's own JSON::toString() would end its lines as Windows does. Every number is rounded
    // to at most six decimals already; written with no more, a rounded value reads as its
    // decimals (-123.17), not as the nearest double's seventeen digits.
    juce::MemoryOutputStream text;
    text.setNewLineString ("\n");
    juce::JSON::writeToStream (text,
                               report,
                               juce::JSON::FormatOptions{}.withMaxDecimalPlaces (kMostDecimals));
    text << "\n";
    return text.toUTF8();
}
