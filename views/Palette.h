#pragma once

#include <juce_core/juce_core.h>

/** Every colour the panel and its views draw, as 0xAARRGGBB, for juce::Colour. */
namespace Palette
{
// The large view: the spectrum and the histogram.
constexpr juce::uint32 viewBox = 0xff000000;
constexpr juce::uint32 heldArea = 0xff003020;
constexpr juce::uint32 currentArea = 0xff609000;
constexpr juce::uint32 threeQuarterGuide = 0x80ff4000; // the spectrum's guides: 5 dB down
constexpr juce::uint32 halfGuide = 0x40ffa000;         // 12 dB down
constexpr juce::uint32 scaleTick = 0x20ffffff;
constexpr juce::uint32 scaleLabel = 0x80ffffff;

// The level meters.
constexpr juce::uint32 meterBackground = 0xff000000;
constexpr juce::uint32 meterBar = 0xff709800;
constexpr juce::uint32 peakAboveRms = 0xff587000;
constexpr juce::uint32 rmsAbovePeak = 0xff183000;
constexpr juce::uint32 heldPeakMarker = 0xffff4000;
constexpr juce::uint32 meterLabel = 0xffffffff;
constexpr juce::uint32 heldTextBelowFullScale = 0xffbbff00;
constexpr juce::uint32 heldTextAtFullScale = 0xffff3010;

// The panel's "Harsh" and "Sub" labels.
constexpr juce::uint32 panelLabel = 0xffffffff;
} // namespace Palette
