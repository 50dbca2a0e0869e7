#include "raster/CurveRows.h"

#include "raster/RendererTarget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{
constexpr int kGroupColumns = CurveEdges::kColumnGroup;
// Four groups: a run this long of one colour takes one test rather than four.
constexpr int kBlockColumns = 4 * kGroupColumns;
// Rows written before their edges are, in bands of about this many bytes, and of 32 to 128 rows:
// tall enough for a column's edge to be written in long runs (each band costs every column with
// an edge in it a run of its own), small enough to stay in the CPU's cache while its edges are
// written.
constexpr int kBandBytes = 512 * 1024;
constexpr int kLeastBandRows = 32;
constexpr int kMostBandRows = 128;
} // namespace

CurveRows::CurveRows() = default;
CurveRows::~CurveRows() = default;

bool CurveRows::paint (juce::Graphics& g, const Canvas::CurveBox& curves)
{
    const auto box = curves.inner;
    jassert (curves.boxColour.isOpaque() && curves.heldColour.isOpaque() && curves.currentColour.isOpaque());

    if (box.isEmpty() || curves.held.size() < 2 || curves.current.size() < 2)
        return false;

    const auto target = RendererTarget::of (g, box);

    if (! target)
        return false;

    if (target->pixels == nullptr)
        return true; // nothing of it can be seen

    const auto& pixels = *target->pixels;
    const auto scale = target->scale;
    const auto deviceBox = target->deviceArea;
    const auto bounds = target->clip.getBounds();
    const auto columns = (size_t) deviceBox.getWidth();

    const auto measure = [&] (CurveEdges& edges, juce::Span<const float> heights)
    {
        edges.measure (heights.data(),
                       (int) heights.size(),
                       scale,
                       deviceBox.getWidth(),
                       deviceBox.getHeight(),
                       (float) box.getY());
    };

    measure (heldEdges, curves.held);
    measure (currentEdges, curves.current);

    // What each sixteen columns hold, and each sixty-four: a row of sixty-four is written as one
    // run where it can, and the edges pass over the sixteen they do not reach.
    const auto summarise = [&] (std::vector<Group>& summaries, size_t width)
    {
        summaries.resize ((columns + width - 1) / width);

        for (size_t i = 0; i < summaries.size(); ++i)
        {
            auto& group = summaries[i];
            group = { deviceBox.getHeight(), 0, deviceBox.getHeight(), 0 };

            for (auto c = i * width; c < std::min (columns, (i + 1) * width); ++c)
            {
                group.firstBand = std::min ({ group.firstBand, heldEdges.band[c], currentEdges.band[c] });
                group.lastHeldSolid = std::max (group.lastHeldSolid, heldEdges.solid[c]);
                group.firstCurrentBand = std::min (group.firstCurrentBand, currentEdges.band[c]);
                group.lastCurrentSolid = std::max (group.lastCurrentSolid, currentEdges.solid[c]);
            }
        }
    };

    summarise (groups, kGroupColumns);
    summarise (blocks, kBlockColumns);

    boxPixel = curves.boxColour.getPixelARGB();
    heldPixel = curves.heldColour.getPixelARGB();
    currentPixel = curves.currentColour.getPixelARGB();

    for (const auto& r : target->clip)
        writeRows (pixels,
                   deviceBox.getPosition() - bounds.getPosition(),
                   r - deviceBox.getPosition(),
                   curves.guides,
                   scale,
                   box.getY());

    return true;
}

void CurveRows::writeRows (const juce::Image::BitmapData& pixels,
                           juce::Point<int> boxOrigin,
                           juce::Rectangle<int> area,
                           juce::Span<const Canvas::Guide> guideRows,
                           int scale,
                           int boxTop)
{
    const auto left = area.getX();
    const auto right = area.getRight();
    const auto top = area.getY();
    const auto bottom = area.getBottom();

    if (left >= right || top >= bottom)
        return;

    // The box's and the held area's colour in each row: a guide row blends over both, the way
    // JUCE blends a line over them. Seven more rows keep the reads of up to eight rows at once
    // in bounds.
    const auto rows = (size_t) bottom + 7;
    rowBox.assign (rows, boxPixel.getNativeARGB());
    rowHeld.assign (rows, heldPixel.getNativeARGB());

    for (int row = top; row < bottom; ++row)
    {
        auto boxHere = boxPixel;
        auto heldHere = heldPixel;

        for (const auto& guideRow : guideRows)
        {
            if ((guideRow.y - boxTop) * scale <= row && row < (guideRow.y - boxTop + 1) * scale)
            {
                const auto guide = guideRow.colour.getPixelARGB();
                boxHere.blend (guide);
                heldHere.blend (guide);
            }
        }

        rowBox[(size_t) row] = boxHere.getNativeARGB();
        rowHeld[(size_t) row] = heldHere.getNativeARGB();
    }

    const auto currentValue = currentPixel.getNativeARGB();
    const auto stride = (size_t) pixels.lineStride;
    auto* const firstLine =
        reinterpret_cast<juce::uint8*> (pixels.getLinePointer (boxOrigin.y + top)) + 4 * boxOrigin.x;
    const auto lineOf = [&] (int row)
    { return reinterpret_cast<juce::uint32*> (firstLine + (size_t) (row - top) * stride); };

    // The one colour all of a block's pixels in a row take, if they take one.
    const auto uniformValue = [&] (const Group& block, int row) -> std::optional<juce::uint32>
    {
        if (row >= block.lastCurrentSolid)
            return currentValue;

        if (row < block.firstBand)
            return rowBox[(size_t) row];

        if (row >= block.lastHeldSolid && row < block.firstCurrentBand)
            return rowHeld[(size_t) row];

        return std::nullopt;
    };

    const auto& kernels = PixelKernels::chosen();

    // Rows [from, to) of column c, which lie on an edge.
    const auto writeEdge = [&] (size_t c, int from, int to)
    {
        const auto held = heldEdges.column (c);
        const auto currentColumn = currentEdges.column (c);
        kernels.writeEdge ({ held,
                             currentColumn,
                             rowBox.data(),
                             rowHeld.data(),
                             currentValue,
                             reinterpret_cast<juce::uint8*> (lineOf (from) + c),
                             stride,
                             from,
                             to });
    };

    // Bands of rows, each written row by row, then its edges column by column while its rows are
    // still in the cache.
    const auto bandRows = juce::jlimit (kLeastBandRows, kMostBandRows, kBandBytes / (4 * (right - left)));

    for (auto bandTop = top; bandTop < bottom; bandTop += bandRows)
    {
        const auto bandBottom = std::min (bottom, bandTop + bandRows);

        // Every pixel takes the colour it has away from the edges; the edges are written after.
        // Neighbouring blocks of one colour are written as one run.
        for (int row = bandTop; row < bandBottom; ++row)
        {
            auto* line = lineOf (row);
            auto runStart = left;
            juce::uint32 runValue = 0;

            const auto endRun = [&] (int end)
            {
                if (end > runStart)
                    kernels.fillLine (line + runStart, end - runStart, runValue);
            };

            for (auto blockStart = left - left % kBlockColumns; blockStart < right;
                 blockStart += kBlockColumns)
            {
                const auto b0 = std::max (blockStart, left);
                const auto b1 = std::min (blockStart + kBlockColumns, right);

                if (const auto value = uniformValue (blocks[(size_t) (blockStart / kBlockColumns)], row))
                {
                    if (*value != runValue)
                    {
                        endRun (b0);
                        runStart = b0;
                        runValue = *value;
                    }

                    continue;
                }

                endRun (b0);
                runStart = b1;
                kernels.writeMixed ({ heldEdges.solid.data(),
                                      currentEdges.solid.data(),
                                      line,
                                      b0,
                                      b1,
                                      row,
                                      rowBox[(size_t) row],
                                      rowHeld[(size_t) row],
                                      currentValue });
            }

            endRun (right);
        }

        // The edges: where the held area's share shows above the current area's solid part, and
        // the current area's own edge.
        for (auto groupStart = left - left % kGroupColumns; groupStart < right; groupStart += kGroupColumns)
        {
            const auto& group = groups[(size_t) (groupStart / kGroupColumns)];

            if (group.firstBand >= bandBottom || group.lastCurrentSolid <= bandTop)
                continue;

            for (auto c = (size_t) std::max (groupStart, left);
                 c < (size_t) std::min (groupStart + kGroupColumns, right);
                 ++c)
            {
                const auto currentTo = std::min (bandBottom, currentEdges.solid[c]);
                const auto currentFrom = std::max (bandTop, currentEdges.band[c]);
                const auto heldFrom = std::max (bandTop, heldEdges.band[c]);
                const auto heldTo = std::min (heldEdges.solid[c], currentTo);

                if (heldFrom < heldTo && currentFrom < currentTo && heldFrom <= currentTo
                    && currentFrom <= heldTo)
                {
                    writeEdge (c, std::min (heldFrom, currentFrom), currentTo); // one run covers both
                    continue;
                }

                if (heldFrom < heldTo)
                    writeEdge (c, heldFrom, heldTo);

                if (currentFrom < currentTo)
                    writeEdge (c, currentFrom, currentTo);
            }
        }
    }
}
