#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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
    juce::RectangleList<int> clip;
    juce::AffineTransform transform;

    /** g's target, or nothing where g is another renderer or its clip is not rectangles. */
    static std::optional<PixelTarget> of (juce::Graphics& g);

    /** The whole number of pixels a unit of the context's coordinates spans, where the transform
        maps whole units onto whole pixels (a translation by whole pixels, times that scale);
        0 otherwise. */
    int wholePixelScale() const noexcept;

    /** Whether the image keeps each pixel in 32 bits with blue first, as ARGB does (an RGB image
        of the platform's own kind may): a whole ARGB pixel written there is the same colour. */
    static bool hasWholePixels (const juce::Image::BitmapData& pixels) noexcept;
};
