#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Picks an installed typeface for a face the design asks for by name.

    JUCE 7 on Linux has no font fallback of its own: a font whose face is not installed draws
    nothing at all. The design's faces ("Arial", "Microsoft Sans Serif") are Windows faces, so
    where one is missing we draw with a metric-compatible face that is installed, or else with
    JUCE's default sans-serif face.

    Threads: [message thread] (the first call scans the installed faces once).
*/
class FontFallback
{
public:
    /** The face to use for the preferred one, among the faces installed on this machine. */
    static juce::String typefaceNameFor (const juce::String& preferredName);

    /** The same choice among the given installed face names; an empty result means JUCE's default face. */
    static juce::String typefaceNameFor (const juce::String& preferredName,
                                         const juce::StringArray& installed);

    /** A font of the preferred face, or of its substitute where the face is not installed. */
    static juce::Font font (const juce::String& preferredName, float height, int styleFlags);
};
