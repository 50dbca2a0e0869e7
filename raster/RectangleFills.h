#pragma once

#include "raster/Canvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Rectangles written straight into the image of JUCE's software renderer, with the pixels that
    g.fillRect gives: an opaque fill a lane of pixels a store (JUCE's own fill writes a pixel at a
    time), and a meter's rectangles row by row, each row once (JUCE fills a narrow column of
    fractional edges as a strip of its own, and the background around it in many narrow strips).
    Each declines, having drawn nothing, where the context is another renderer or the clip does not
    let it; the caller then draws through juce::Graphics.

    Threads: [message thread] as painting is.
*/
class RectangleFills
{
public:
    /** Fills area (in g's coordinates) within g's clip with an opaque colour. */
    static bool fillOpaque (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour);

    /** A rectangle to fill, in the context's coordinates, and its colour. */
    using Fill = Canvas::Fill;

    /**
        Fills area (in g's coordinates) with an opaque background, then each non-empty one of
        fills over it in turn, blending their antialiased edges as JUCE's software renderer
        blends them. Declines unless g's clip holds all of area and every fill lies within it.
    */
    static bool fillInRows (juce::Graphics& g,
                            juce::Rectangle<int> area,
                            juce::Colour background,
                            juce::Span<const Fill> fills);
};
