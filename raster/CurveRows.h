#pragma once

#include "raster/Canvas.h"
#include "raster/CurveEdges.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    Writes a box straight into the image of JUCE's software renderer, each pixel once: the box's
    colour, the area under a held curve over it, guide rows over that, and the area under a
    current curve on top. It is what the plain drawing paints through juce::Graphics (fill the
    box, fill each area's path, draw each guide as a one-pixel line), at a fraction of the cost:
    that drawing works each area's antialiased edge out over the whole box and writes most pixels
    three times.

    The picture is written in bands of rows. Each row of a band first takes the colours its pixels
    have away from the edges (CurveEdges): one of the row's colours, worked out once with JUCE's
    own pixel arithmetic, so they match the plain drawing to the bit; a run of sixty-four columns
    that all take one colour is written as such, the rest by where the areas cover each pixel
    completely. Then each column's edge pixels within the band are written over them, while the
    band is still in the CPU's cache: only the rows where an area's share shows, not every row
    where some neighbouring column has an edge. Edge pixels are blended from their shares, rounded
    a little differently from JUCE's blending: a channel there differs from the plain drawing by a
    few steps.

    paint() declines (returns false, having written nothing) unless the context is JUCE's
    software renderer giving access to its image, with a clip that is a list of rectangles, a
    transform that maps whole pixels onto whole pixels (a translation by whole pixels, perhaps a
    whole-number scale) and 32-bit pixels. The caller then draws through juce::Graphics.

    Threads: [message thread] everything. The buffers are kept between paints.
*/
class CurveRows
{
public:
    CurveRows();
    ~CurveRows();

    /**
        Paints the curve box (see Canvas::CurveBox, in g's coordinates) within g's clip; every
        height must be finite.
    */
    bool paint (juce::Graphics& g, const Canvas::CurveBox& box);

private:
    /** What a group of columns holds, to write rows of it as runs where it can. */
    struct Group
    {
        int firstBand;     // the highest row where either area begins
        int lastHeldSolid; // from this row down the held area covers every column
        int firstCurrentBand;
        int lastCurrentSolid; // from this row down the current area covers every column
    };

    void writeRows (const juce::Image::BitmapData& pixels,
                    juce::Point<int> boxOrigin,
                    juce::Rectangle<int> area,
                    juce::Span<const Canvas::Guide> guideRows,
                    int scale,
                    int boxTop);

    CurveEdges heldEdges, currentEdges;
    std::vector<Group> groups, blocks; // of sixteen columns (for the edges), of sixty-four
    juce::PixelARGB boxPixel, heldPixel, currentPixel;
    /** The box's and the held area's pixel value in each row, with the guide rows over them. */
    std::vector<juce::uint32> rowBox, rowHeld;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveRows)
};
