#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The scale along the bottom edge of the large view, one rule for the spectrum's frequencies
    and the histogram's levels: ticks rising from the labels, which sit in two alternating rows,
    at candidate places a whole number of pitches of about 23 pixels apart. Each view says what a
    place means and which places get a tick.

    Threads: [message thread] everything.
*/
class BottomScale
{
public:
    /** One labelled tick, in the view's parent's coordinates. */
    struct Tick
    {
        juce::String text;
        float tickX = 0.0f;            // the tick's centre line, the middle of a pixel column
        float tickTop = 0.0f;          // where the tick starts
        float tickBottom = 0.0f;       // where it ends, just above its label
        juce::Rectangle<int> labelBox; // where the label is fitted, centred
    };

    /** The pitch of the candidates in a view width wide: the width over a whole number of
        pitches of about 23 pixels. */
    static float pitchFor (float width) noexcept;

    /** Where ticks may stand in a view width wide, as offsets from its left edge: from 11.5
        pixels in, a pitch apart, to at least 5.75 pixels before its right edge. */
    static std::vector<float> candidates (float width);

    /** The tick at offset from the left edge of view, its label in row 0 (the lowest) or 1, with
        labels fontHeight high in boxes labelBoxHeight high and two pitches wide. */
    static Tick tickAt (juce::Rectangle<int> view,
                        float offset,
                        int row,
                        float fontHeight,
                        int labelBoxHeight,
                        juce::String text);

    /** Where the scale of a view can paint: everything its ticks and labels touch. */
    static juce::Rectangle<int> area (juce::Rectangle<int> view, float fontHeight);

    /** Draws the ticks and their labels, in font. */
    static void draw (juce::Graphics& g, const std::vector<Tick>& ticks, const juce::Font& font);

    /** The labels' font: the design's bold "Arial", or a face that stands in for it. */
    static juce::Font font (float height);
};
