#pragma once

#include "raster/PixelKernels.h"

#include <vector>

/**
    Where each pixel column of a box meets one curve, as columns of numbers: the geometry of an
    area's antialiased edge, apart from the pixels it is written into.

    The curve runs through points with whole x, so within one pixel column it is one straight
    piece. Above the rows that piece crosses a pixel is not covered, below them it is covered
    completely, and in between a pixel's share is the one JUCE's EdgeTable gives it. JUCE cuts a
    piece into steps of at most a row, each standing upright at its middle; where a piece falls
    or rises about one row per column, that differs from the exact area under it by up to an
    eighth of a pixel, so there the piece is cut into the same steps. Where a piece is steep (over
    eight rows a column) or flat (over sixteen columns a row), JUCE's steps come within a
    sixty-fourth of the exact area, and the exact area is taken.

    Threads: [message thread] everything. The buffers are kept between measurements.
*/
class CurveEdges
{
public:
    /** The columns are kept in whole groups of this many, so that a group is read whole; the
        columns beyond the box are covered nowhere. */
    static constexpr int kColumnGroup = 16;

    /** Measures the curve through numPoints heights (in the caller's coordinates, whose top row
        is boxTop) over a box of boxWidth by boxHeight pixels, scale pixels a unit. Point i lies at
        x = (i * logical width) / (numPoints - 1), so the first one is on the box's left side and
        the last one on its right side; the area reaches down to the box's bottom. */
    void measure (const float* heights, int numPoints, int scale, int boxWidth, int boxHeight, float boxTop);

    /** Column c as the kernels read it. */
    PixelKernels::EdgeColumn column (size_t c) const noexcept
    {
        return { band[c], solid[c],          top[c],
                 drop[c], halfReciprocal[c], stepped[c] != 0 ? shares.data() + offset[c] : nullptr };
    }

    /** Rows [band, solid) of a column are partly covered, rows from solid down completely. */
    std::vector<int> band, solid;

private:
    /** The straight piece within a column: its highest end, how far down its lowest end lies
        (at least a sliver), and 1 / (2 * that), for the exact area under it. */
    std::vector<float> top, drop, halfReciprocal;
    /** For a column whose piece is cut into JUCE's steps, all ones, and where its shares (alphas
        0..256 for its rows from band on) start in shares; 0 for the others. Each column's shares
        have kSharePadding rows' worth of 0 before them and of 256 after them, the shares of the
        rows above and below its edge, so that the shares of eight rows that reach into its edge
        are read at once. */
    std::vector<int> stepped, offset;
    std::vector<int> shares;
    static constexpr int kSharePadding = 7;

    /** One upright step of a piece, as JUCE cuts it: its row, where it stands (in 1/256 pixel)
        and how tall it is (in 1/256 row). */
    struct Step
    {
        int row, x, height;
    };

    std::vector<Step> steps;
    std::vector<int> firstStepOfRow;

    void cutIntoSteps (int xa, int xb, float ya, float yb, int boxHeight);

    JUCE_LEAK_DETECTOR (CurveEdges)
};
