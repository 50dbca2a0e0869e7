#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Picks an installed typeface for a face the design asks for by name.

    The design's faces ("Arial", "Microsoft Sans Serif") are Windows faces. JUCE 8 on Linux draws
    a face that is not installed in the default sans-serif face, but only while that one is
    installed: once the look and feel names "Microsoft Sans Serif" the default face on a machine
    without it, a missing face draws nothing and text measures 0 wide. So where a face is missing we ask for a
   metric-compatible face that is installed, which keeps text its width, or else for JUCE's default sans-serif
   face.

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
