#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

/**
    Where a juce::Graphics context's drawing lands, for code that writes many pixels itself rather
    than drawing them one call at a time: JUCE's software renderer's image, its clip in that
    image's pixels, and the transform from the context's coordinates to those pixels. A patch of
    ours to JUCE hands them out; other renderers keep them to themselves.

    Threads: [message thread] as the context is.
*/
struct RendererTarget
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
    /** Where pixels start in the image. */
    juce::Point<int> pixelsOrigin;

    /** The row y of the image (in its pixels) from column x on, within the clip's bounds. */
    juce::uint32* pixelsAt (int x, int y) const noexcept
    {
        return reinterpret_cast<juce::uint32*> (pixels->getLinePointer (y - pixelsOrigin.y))
               + (x - pixelsOrigin.x);
    }

    /**
        g's target for drawing within area (in g's coordinates), or nothing where g is another
        renderer, its clip is not rectangles, its transform does not map whole units onto whole
        pixels (a translation by whole pixels, times a whole-number scale), or its image does not
        keep each pixel in 32 bits with blue first, as ARGB does. (An RGB image of the platform's
        own kind may: a whole ARGB pixel written there is the same colour.)
    */
    static std::optional<RendererTarget> of (juce::Graphics& g, juce::Rectangle<int> area);

    /** Whether g is JUCE's software renderer at a whole pixel scale: where the engine writes
        pixels itself, and composites cached layers. */
    static bool isSoftwareRenderer (juce::Graphics& g);
};
