#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    Writes a view's box straight into the image of JUCE's software renderer, each pixel once:
    the box's colour, the area under a held curve over it, guide rows over that, and the area
    under a current curve on top. It is what the plain drawing paints through juce::Graphics
    (fill the box, fill each area's path, draw each guide as a one-pixel line), at a fraction of
    the cost: that drawing works each area's antialiased edge out over the whole box and writes
    most pixels three times.

    Each curve runs through points with whole x, so within one pixel column it is one straight
    piece. Above the rows that piece crosses a pixel is not covered, below them it is covered
    completely, and in between a pixel's share is the one JUCE's EdgeTable gives it. JUCE cuts a
    piece into steps of at most a row, each standing upright at its middle; where a piece falls
    or rises about one row per column, that differs from the exact area under it by up to an
    eighth of a pixel, so there the rasteriser cuts the piece into the same steps. Where a piece
    is steep (over eight rows a column) or flat (over sixteen columns a row), JUCE's steps come
    within a sixty-fourth of the exact area, and the rasteriser takes the exact area.

    The picture is written in bands of rows. Each row of a band first takes the colours its pixels
    have away from the edges: one of the row's colours, worked out once with JUCE's own pixel
    arithmetic, so they match the plain drawing to the bit; a run of sixty-four columns that all
    take one colour is written as such, the rest by where the areas cover each pixel completely.
    Then each column's edge pixels within the band are written over them, while the band is still
    in the processor's cache: only the rows where an area's share shows, not every row where some
    neighbouring column has an edge. Edge pixels are blended from their shares, rounded a little
    differently from JUCE's blending: a channel there differs from the plain drawing by a few
    steps. Both steps work out eight pixels at once where the processor has AVX2 (chosen at run
    time), four with SSE2 elsewhere, the same arithmetic in every lane.

    paint() declines (returns false, having written nothing) unless the context is JUCE's
    software renderer giving access to its image, with a clip that is a list of rectangles, a
    transform that maps whole pixels onto whole pixels (a translation by whole pixels, perhaps a
    whole-number scale), 32-bit pixels, and a processor with SSE2. The caller then draws
    through juce::Graphics.

    Threads: [message thread] everything. The buffers are kept between paints.
*/
class CurveRasteriser
{
public:
    CurveRasteriser();
    ~CurveRasteriser();

    /** The heights of a curve's points, in the caller's coordinates. Point i lies at
        x = box.getX() + (i * box.getWidth()) / (numPoints - 1), so the first one is on the box's
        left side and the last one on its right side; the area reaches down to the box's bottom. */
    struct Area
    {
        const float* heights;
        int numPoints;
        juce::Colour colour;
    };

    /** A row of the box (in the caller's coordinates) covered by a colour, as a one-unit-thick
        horizontal line through the row's middle across the box covers it. */
    struct GuideRow
    {
        int y;
        juce::Colour colour;
    };

    /**
        Fills box (in g's coordinates) with boxColour, then the area under held, then the guide
        rows in order, then the area under current, within g's clip. The colours of the box and
        of both areas must be opaque, and every height finite.
    */
    bool paint (juce::Graphics& g,
                juce::Rectangle<int> box,
                juce::Colour boxColour,
                const Area& held,
                const GuideRow* guideRows,
                int numGuideRows,
                const Area& current);

    /** Whether this build can write pixels itself at all (a processor with SSE2). */
    static bool isAvailable() noexcept;

    /**
        How many pixels of a row, or of a column's edge, are worked out at once: 8 where the
        processor has AVX2 (chosen once, at the first paint), else 4. Both give the same pixels.
    */
    static int lanes() noexcept;

    /** [message thread, for tests] Works 4 or 8 pixels out at once from now on, if the processor
        can; returns whether it can. */
    static bool useLanesOf (int pixels) noexcept;

private:
    /** Where each pixel column of the box meets one curve, as columns of numbers. */
    struct Edges
    {
        /** Rows [band, solid) of a column are partly covered, rows from solid down completely. */
        std::vector<int> band, solid;
        /** The straight piece within a column: its highest end, how far down its lowest end
            lies (at least a sliver), and 1 / (2 * that), for the exact area under it. */
        std::vector<float> top, drop, halfReciprocal;
        /** For a column whose piece is cut into JUCE's steps, all ones, and where its shares
            (alphas 0..256 for its rows from band on) start in shares; 0 for the others. Each
            column's shares have kSharePadding rows' worth of 0 before them and of 256 after
            them, the shares of the rows above and below its edge, so that the shares of eight
            rows that reach into its edge are read at once. */
        std::vector<int> stepped, offset;
        std::vector<int> shares;
        static constexpr int kSharePadding = 7;

        /** One upright step of a piece, as JUCE cuts it: its row, where it stands (in 1/256
            pixel) and how tall it is (in 1/256 row). */
        struct Step
        {
            int row, x, height;
        };

        std::vector<Step> steps;
        std::vector<int> firstStepOfRow;

        void measure (const Area& area, int scale, int boxWidth, int boxHeight, float boxTop);

    private:
        void cutIntoSteps (int xa, int xb, float ya, float yb, int boxHeight);
    };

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
                    const GuideRow* guideRows,
                    int numGuideRows,
                    int scale,
                    int boxTop);

    Edges heldEdges, currentEdges;
    std::vector<Group> groups, blocks; // of sixteen columns (for the edges), of sixty-four
    juce::PixelARGB boxPixel, heldPixel, currentPixel;
    /** The box's and the held area's pixel value in each row, with the guide rows over them. */
    std::vector<juce::uint32> rowBox, rowHeld;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveRasteriser)
};
