#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

// Code that writes pixels itself does it four at a time with SSE2, which every processor the
// plug-in runs on has; elsewhere it leaves the drawing to JUCE.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define DRAVLIN_PIXELS_SSE2 1
#include <emmintrin.h>
#else
#define DRAVLIN_PIXELS_SSE2 0
#endif

/**
    Where a juce::Graphics context's drawing lands, for code that writes many pixels itself
    rather than drawing them one call at a time: JUCE's software renderer's image, its clip in
    that image's pixels, and the transform from the context's coordinates to those pixels. A
    patch of ours to JUCE hands them out; other renderers keep them to themselves.

    Threads: [message thread] as the context is.
*/
struct PixelTarget
{
    juce::Image image;
    /** The clip, in the image's pixels, within the area asked for. */
    juce::RectangleList<int> clip;
    juce::AffineTransform transform;
    /** The whole number of pixels a unit of the context's coordinates spans. */
    int scale = 0;
    /** The area asked for, in the image's pixels. */
    juce::Rectangle<int> deviceArea;

    /** The image's pixels within the clip's bounds, to write; nullptr where the clip is empty. */
    std::unique_ptr<juce::Image::BitmapData> pixels;

    /**
        g's target for drawing within area (in g's coordinates), or nothing where g is another
        renderer, its clip is not rectangles, its transform does not map whole units onto whole
        pixels (a translation by whole pixels, times a whole-number scale), or its image does not
        keep each pixel in 32 bits with blue first, as ARGB does. (An RGB image of the platform's
        own kind may: a whole ARGB pixel written there is the same colour.)
    */
    static std::optional<PixelTarget> of (juce::Graphics& g, juce::Rectangle<int> area);

    /**
        Fills area (in g's coordinates) within g's clip with an opaque colour, as g.fillRect does:
        straight into the software renderer's image, sixteen bytes a store, where of() gives it
        (JUCE's own fill writes a pixel at a time), else through g.fillRect.
    */
    static void fillOpaque (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour);

    /** A rectangle to fill, in the context's coordinates, and its colour. */
    struct Fill
    {
        juce::Rectangle<float> area;
        juce::Colour colour;
    };

    /**
        Fills area (in g's coordinates) with an opaque background, then each non-empty one of
        fills over it in turn, giving the pixels that g.fillRect gives for each (JUCE's software
        renderer's antialiased edges, blended as it blends them), but writing the rows of area
        one after another, each once. Returns false, having drawn nothing, unless of() gives a
        target whose clip holds all of area and every fill lies within area; the caller then
        draws through g.
    */
    static bool fillInRows (juce::Graphics& g,
                            juce::Rectangle<int> area,
                            juce::Colour background,
                            const Fill* fills,
                            int numFills);
};
