#pragma once

#include "AudioInput.h"
#include "PanelReading.h"

#include <juce_core/juce_core.h>

/**
    The report of one input, as JSON: what the input is, which part of it played, and what the
    panel measured at the end, as the editor shows it (docs/render.md lists every field).

    dB values are rounded to 0.01 dB, as the editor shows its held peak; minus infinity (silence)
    is written as null, which JSON has in place of infinities.

    Threads: [one thread] everything.
*/
class RenderReport
{
public:
    /** Starts the report of an input and the part of it (samples) that is played. */
    RenderReport (const AudioInput& input, juce::Range<juce::int64> part);

    /** Adds what a render in a mode (a Dravlin::DisplayMode) measured. */
    void addReading (int mode, const PanelReading& reading);

    /** Adds a picture that was written. */
    void addPicture (const juce::File& picture);

    /** The report as a JSON object. */
    juce::var toVar() const { return juce::var (root.get()); }

    /** A report, or a list of them, as JSON text with Unix line ends, ending in one. */
    static juce::String toJson (const juce::var& report);

    /** The entry of an input that could not be rendered, as reports to standard output list it. */
    static juce::var failure (const juce::String& inputName, const juce::String& error);

private:
    juce::DynamicObject::Ptr root{ new juce::DynamicObject() };
    juce::DynamicObject::Ptr spectra{ new juce::DynamicObject() };
    juce::Array<juce::var> pictures;
    bool hasMeters = false;
};
