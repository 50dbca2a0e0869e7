#include "raster/CurveEdges.h"

#include <algorithm>
#include <cmath>

namespace
{
// Pieces are cut into JUCE's steps where they run between these many columns a row; steeper
// and flatter ones take the exact area under them. JUCE's steps stand upright at their middles:
// on a steeper piece a step spans under an eighth of a pixel across, on a flatter one it is under
// a seventeenth of a row tall, and either way a pixel's share is within about four steps of 255
// of the exact one.
constexpr float kSteepColumns = 1.0f / 8.0f;
constexpr float kFlatColumns = 16.0f;
} // namespace

void CurveEdges::measure (const float* heights,
                          int numPoints,
                          int scale,
                          int boxWidth,
                          int boxHeight,
                          float boxTop)
{
    const auto last = numPoints - 1;
    const auto s = (float) scale;
    const auto logicalWidth = boxWidth / scale;
    // Room for the last group of columns to be read whole; the columns beyond the box read as
    // covered nowhere, and their rows are never written.
    const auto columns = (size_t) ((boxWidth + kColumnGroup - 1) / kColumnGroup * kColumnGroup);

    band.assign (columns, 0);
    solid.assign (columns, 0);
    top.assign (columns, 0.0f);
    drop.assign (columns, 1.0f);
    halfReciprocal.assign (columns, 0.5f);
    stepped.assign (columns, 0);
    offset.assign (columns, 0);
    shares.clear();

    for (int i = 0; i < last; ++i)
    {
        const auto xa = scale * ((i * logicalWidth) / last);
        const auto xb = scale * (((i + 1) * logicalWidth) / last);

        if (xb <= xa)
            continue; // points on the same column: the piece to the next column is what counts

        const auto ya = s * (heights[i] - boxTop);
        const auto yb = s * (heights[i + 1] - boxTop);
        const auto columnsPerRow = std::abs ((float) (xb - xa) / (yb - ya));

        if (columnsPerRow >= kSteepColumns && columnsPerRow < kFlatColumns)
        {
            cutIntoSteps (xa, xb, ya, yb, boxHeight);
            continue;
        }

        const auto slope = (yb - ya) / (float) (xb - xa);

        for (int x = xa; x < xb; ++x)
        {
            const auto left = ya + slope * (float) (x - xa);
            const auto right = ya + slope * (float) (x + 1 - xa);
            const auto high = std::min (left, right);
            const auto low = std::max (left, right);
            const auto c = (size_t) x;

            band[c] = juce::jlimit (0, boxHeight, (int) std::floor (high));
            solid[c] = juce::jlimit (band[c], boxHeight, (int) std::ceil (low));
            top[c] = high;
            // A level piece still has a share to work out, on the row it runs through.
            drop[c] = std::max (low - high, 1.0f / 1024.0f);
            halfReciprocal[c] = 0.5f / drop[c];
        }
    }
}

void CurveEdges::cutIntoSteps (int xa, int xb, float ya, float yb, int boxHeight)
{
    // Heights in 1/256 row, rounded as JUCE rounds them.
    const auto fixed = [] (float y) { return (juce::int64) (y * 256.0f + (y >= 0.0f ? 0.5f : -0.5f)); };
    const auto start = fixed (ya);
    const auto end = fixed (yb);
    const auto high = std::min (start, end);
    const auto low = std::max (start, end);
    const auto firstRow = (int) (high >> 8);
    // Going down to the right, a row's covered part lies left of where the piece crosses it;
    // going up, right of it.
    const auto coveredLeft = start < end;

    // The steps JUCE's EdgeTable cuts the piece into: at most stepSize tall, never across a
    // row's boundary, each standing at the x of its middle.
    steps.clear();
    firstStepOfRow.clear();

    if (high < low)
    {
        const auto startX = 256.0 * (double) xa;
        const double multiplier = (float) (xb - xa) / (yb - ya);
        const auto stepSize = (juce::int64) juce::jlimit (1, 256, 256 / (1 + (int) std::abs (multiplier)));

        for (auto y = high; y < low;)
        {
            const auto step = std::min ({ stepSize, low - y, 256 - (y & 255) });
            const auto row = (int) (y >> 8);

            while ((int) firstStepOfRow.size() <= row - firstRow)
                firstStepOfRow.push_back ((int) steps.size());

            // Field by field, so the compiler builds the step in place rather than on the stack.
            auto& added = steps.emplace_back();
            added.row = row;
            added.x = (int) (startX + multiplier * (double) ((y + (step >> 1)) - start));
            added.height = (int) step;
            y += step;
        }
    }

    firstStepOfRow.push_back ((int) steps.size());

    const auto slope = (yb - ya) / (float) (xb - xa);

    for (int x = xa; x < xb; ++x)
    {
        const auto left = ya + slope * (float) (x - xa);
        const auto right = ya + slope * (float) (x + 1 - xa);
        const auto c = (size_t) x;

        // The rows this column's part of the piece crosses, and a row more on either side for
        // JUCE's rounding of the heights.
        band[c] = juce::jlimit (0, boxHeight, (int) std::floor (std::min (left, right)) - 1);
        solid[c] = juce::jlimit (band[c], boxHeight, (int) std::ceil (std::max (left, right)) + 1);
        stepped[c] = -1;
        shares.insert (shares.end(), kSharePadding, 0);
        offset[c] = (int) shares.size();

        for (int row = band[c]; row < solid[c]; ++row)
        {
            // Below the piece the row is covered, above it not; each step in the row covers
            // its height on one side of where it stands.
            const auto rowTop = (juce::int64) row * 256;
            auto share =
                (int) juce::jlimit ((juce::int64) 0, (juce::int64) 256, rowTop + 256 - std::max (rowTop, low))
                * 256;
            const auto r = row - firstRow;

            if (r >= 0 && r + 1 < (int) firstStepOfRow.size())
            {
                for (auto k = firstStepOfRow[(size_t) r]; k < firstStepOfRow[(size_t) r + 1]; ++k)
                {
                    const auto& step = steps[(size_t) k];
                    const auto within = step.x - x * 256;
                    share += step.height * juce::jlimit (0, 256, coveredLeft ? within : 256 - within);
                }
            }

            shares.push_back (juce::jlimit (0, 256, share >> 8));
        }

        shares.insert (shares.end(), kSharePadding, 256);
    }
}
