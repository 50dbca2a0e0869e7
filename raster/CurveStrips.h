#pragma once

#include "raster/Canvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A curve box (Canvas::CurveBox) painted through juce::Graphics, plainly or in strips.

    Painted plainly, the box is covered three times, and JUCE works out the antialiased edge of
    each area over the box's whole height. Where the engine cannot write the box's pixels itself
    (a clip that is not rectangles, a scale that puts pixels between the image's pixels), it is
    painted in strips a few points wide instead: in each strip the box's colour goes only where no
    area covers the pixels completely, JUCE works an area's edge out only between the curve's
    highest and lowest points there, and the rest of the area is filled as plain rectangles. Every
    pixel comes out as the plain way paints it.

    Threads: [message thread] everything.
*/
class CurveStrips
{
public:
    static void paintPlainly (juce::Graphics& g, const Canvas::CurveBox& box);
    static void paintInStrips (juce::Graphics& g, const Canvas::CurveBox& box);

    /** The x of point i of numPoints in a box from x1, w1 wide. */
    static int pointX (int x1, int w1, int i, int numPoints) noexcept
    {
        return x1 + (i * w1) / (numPoints - 1);
    }

    /** The area under points first to last of a curve, closed along bottomY. */
    static juce::Path
        area (juce::Span<const float> curve, int x1, int w1, float bottomY, int first, int last);

private:
    static void paintGuides (juce::Graphics& g, const Canvas::CurveBox& box);
};
