#pragma once

#include "views/CurveRasteriser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/**
    The picture inside a view's box: the box filled black, then the area under the peak-hold
    curve, then whatever the view draws between the two (guide lines), then the area under the
    current curve. Each curve runs through 320 points spread evenly over the box's width, from the
    box's bottom-left corner back to its bottom-right one.

    Painted plainly, that covers most of the box three times, and JUCE works out the antialiased
    edge of each area over the box's whole height. The quick way has the rasteriser write each
    pixel of the box once, straight into the software renderer's image. Where it cannot (another
    renderer, a scale that puts pixels between the image's pixels, a clip that is not
    rectangles), the quick way paints the box in strips a few points wide. In each strip it
    paints black only where no area covers the pixels completely, lets JUCE work out an area's
    edge only between the curve's highest and lowest points there, and fills the rest of the
    area as plain rectangles: every pixel as the plain way paints it.

    Threads: [message thread] everything. The rasteriser's buffers are kept between paints.
*/
class CurveAreas
{
public:
    CurveAreas() = default;

    static constexpr int kNumPoints = 320;

    /** The height of each point of a curve, in the coordinates of the box. */
    using Curve = std::array<float, kNumPoints>;

    /** A row drawn across the box between the two areas, as a one-unit-thick line. */
    using Guide = CurveRasteriser::GuideRow;

    /** What a box shows: its inside (the box without its one-pixel outline) filled with
        boxColour, the area under held, the guides over it, and the area under current on top. */
    struct Picture
    {
        juce::Rectangle<int> inner;
        juce::Colour boxColour;
        const Curve& held;
        juce::Colour heldColour;
        juce::Span<const Guide> guides;
        const Curve& current;
        juce::Colour currentColour;
    };

    /**
        Paints the picture. With quick false, or where the quick way does not apply (a box too
        small, a point that is not a number, a renderer other than JUCE's software one), it paints
        everything plainly.
    */
    void paint (juce::Graphics& g, const Picture& picture, bool quick);

    /**
        Paints the one-pixel outline of a box (its whole bounds, in whole pixels) as four
        rectangles. Graphics::drawRect takes even whole-pixel rectangles as a path, and works out
        an edge table the size of the whole box for them.
    */
    static void paintOutline (juce::Graphics& g, juce::Rectangle<int> box);

    /** The x of point i in a box from x1, w1 wide: spread evenly, truncated to whole pixels. */
    static int pointX (int x1, int w1, int i) noexcept { return x1 + (i * w1) / (kNumPoints - 1); }

    /** The area under points first to last of a curve, closed along bottomY. */
    static juce::Path area (const Curve& curve, int x1, int w1, float bottomY, int first, int last);

private:
    static void paintGuides (juce::Graphics& g, juce::Rectangle<int> inner, juce::Span<const Guide> guides);
    static void paintInStrips (juce::Graphics& g, const Picture& picture);
    static bool canPaintQuickly (juce::Graphics& g,
                                 juce::Rectangle<int> inner,
                                 const Curve& held,
                                 const Curve& current);

    CurveRasteriser rasteriser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveAreas)
};
