#include "views/CurveRasteriser.h"

#include "views/PixelTarget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kGroupColumns = 16;

// Pieces are cut into JUCE's steps where they run between these many columns a row; steeper
// and flatter ones take the exact area under them. JUCE's steps stand upright at their middles:
// on a steeper piece a step spans under an eighth of a pixel across, on a flatter one it is under
// a seventeenth of a row tall, and either way a pixel's share is within about four steps of 255
// of the exact one.
constexpr float kSteepColumns = 1.0f / 8.0f;
constexpr float kFlatColumns = 16.0f;

} // namespace

#if DRAVLIN_PIXELS_SSE2
namespace
{
/** One colour of a row: as a pixel value, and split into its blue-red and green-alpha bytes in
    16-bit lanes, for blending four pixels at once. */
struct LaneColour
{
    juce::uint32 value;
    __m128i pixels, blueRed, greenAlpha;

    explicit LaneColour (juce::PixelARGB p) noexcept
        : value (p.getNativeARGB())
        , pixels (_mm_set1_epi32 ((int) value))
        , blueRed (_mm_and_si128 (pixels, _mm_set1_epi32 (0x00ff00ff)))
        , greenAlpha (_mm_srli_epi16 (pixels, 8))
    {
    }
};

/** Four pixels, each (x * (256 - a) + y * a) / 256 per channel, as JUCE blends a colour over
    another; a in 0..256, one per pixel. */
inline __m128i blend (__m128i xBlueRed, __m128i xGreenAlpha, const LaneColour& y, __m128i a) noexcept
{
    const auto a16 = _mm_or_si128 (a, _mm_slli_epi32 (a, 16));
    const auto rest = _mm_sub_epi16 (_mm_set1_epi16 (256), a16);
    const auto blueRed =
        _mm_srli_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (xBlueRed, rest), _mm_mullo_epi16 (y.blueRed, a16)),
                        8);
    const auto greenAlpha = _mm_and_si128 (
        _mm_add_epi16 (_mm_mullo_epi16 (xGreenAlpha, rest), _mm_mullo_epi16 (y.greenAlpha, a16)),
        _mm_set1_epi32 ((int) 0xff00ff00u));
    return _mm_or_si128 (blueRed, greenAlpha);
}

inline __m128i select (__m128i mask, __m128i ifSet, __m128i ifClear) noexcept
{
    return _mm_or_si128 (_mm_and_si128 (mask, ifSet), _mm_andnot_si128 (mask, ifClear));
}

inline __m128i load (const int* p) noexcept { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)); }
} // namespace
#endif

//==============================================================================================
CurveRasteriser::CurveRasteriser() = default;
CurveRasteriser::~CurveRasteriser() = default;

bool CurveRasteriser::isAvailable() noexcept { return DRAVLIN_PIXELS_SSE2 != 0; }

void CurveRasteriser::Edges::measure (const Area& area, int scale, int boxWidth, int boxHeight, float boxTop)
{
    const auto last = area.numPoints - 1;
    const auto s = (float) scale;
    const auto logicalWidth = boxWidth / scale;
    // Room for the last group of columns to be read whole; the columns beyond the box read as
    // covered nowhere, and their rows are never written.
    const auto columns = (size_t) ((boxWidth + kGroupColumns - 1) / kGroupColumns * kGroupColumns);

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

        const auto ya = s * (area.heights[i] - boxTop);
        const auto yb = s * (area.heights[i + 1] - boxTop);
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

void CurveRasteriser::Edges::cutIntoSteps (int xa, int xb, float ya, float yb, int boxHeight)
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

            // Field by field: a whole Step built first and then copied in made the compiler
            // pass it through the stack, where each copy waited for the writes.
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

            shares.push_back ((juce::uint16) juce::jlimit (0, 256, share >> 8));
        }
    }
}

bool CurveRasteriser::paint (juce::Graphics& g,
                             juce::Rectangle<int> box,
                             juce::Colour boxColour,
                             const Area& held,
                             const GuideRow* guideRows,
                             int numGuideRows,
                             const Area& current)
{
    jassert (boxColour.isOpaque() && held.colour.isOpaque() && current.colour.isOpaque());

    if (! isAvailable() || box.isEmpty() || held.numPoints < 2 || current.numPoints < 2)
        return false;

    const auto target = PixelTarget::of (g, box);

    if (! target)
        return false;

    if (target->pixels == nullptr)
        return true; // nothing of it can be seen

    const auto& pixels = *target->pixels;
    const auto scale = target->scale;
    const auto deviceBox = target->deviceArea;
    const auto bounds = target->clip.getBounds();
    const auto columns = (size_t) deviceBox.getWidth();

    heldEdges.measure (held, scale, deviceBox.getWidth(), deviceBox.getHeight(), (float) box.getY());
    currentEdges.measure (current, scale, deviceBox.getWidth(), deviceBox.getHeight(), (float) box.getY());

    // What each four columns hold, and each sixteen: rows of them are written as runs where
    // they can, and only the rest pixel by pixel.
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

    summarise (quads, 4);
    summarise (groups, kGroupColumns);

    boxPixel = boxColour.getPixelARGB();
    heldPixel = held.colour.getPixelARGB();
    currentPixel = current.colour.getPixelARGB();

    for (const auto& r : target->clip)
        writeRows (pixels,
                   deviceBox.getPosition() - bounds.getPosition(),
                   r - deviceBox.getPosition(),
                   guideRows,
                   numGuideRows,
                   scale,
                   box.getY());

    return true;
}

void CurveRasteriser::writeRows (const juce::Image::BitmapData& pixels,
                                 juce::Point<int> boxOrigin,
                                 juce::Rectangle<int> area,
                                 const GuideRow* guideRows,
                                 int numGuideRows,
                                 int scale,
                                 int boxTop)
{
#if DRAVLIN_PIXELS_SSE2
    const auto left = area.getX();
    const auto right = area.getRight();
    const LaneColour current (currentPixel);

    for (int row = area.getY(); row < area.getBottom(); ++row)
    {
        // A guide row blends over whatever lies under it, the box or the held area: both
        // colours of the row change, the way JUCE blends a line over them.
        auto boxHere = boxPixel;
        auto heldHere = heldPixel;

        for (int i = 0; i < numGuideRows; ++i)
        {
            if ((guideRows[i].y - boxTop) * scale <= row && row < (guideRows[i].y - boxTop + 1) * scale)
            {
                const auto guide = guideRows[i].colour.getPixelARGB();
                boxHere.blend (guide);
                heldHere.blend (guide);
            }
        }

        const LaneColour box (boxHere), held (heldHere);
        auto* line =
            reinterpret_cast<juce::uint32*> (pixels.getLinePointer (boxOrigin.y + row)) + boxOrigin.x;
        const auto rowNumber = _mm_set1_epi32 (row);
        const auto rowTop = _mm_set1_ps ((float) row);

        // For four columns from c: where the area leaves the pixel not completely covered,
        // and where the pixel lies on its edge.
        const auto classify = [&] (const Edges& e, int c, __m128i& notFull, __m128i& edge)
        {
            notFull = _mm_cmpgt_epi32 (load (e.solid.data() + c), rowNumber);
            edge = _mm_andnot_si128 (_mm_cmpgt_epi32 (load (e.band.data() + c), rowNumber), notFull);
        };

        // Alphas 0..256 for four columns from c: 256 where the area covers the pixel
        // completely, 0 where it misses it, its share in between on its edge.
        const auto alphas = [&] (const Edges& e, int c, __m128i notFull, __m128i edge)
        {
            const auto full = _mm_andnot_si128 (notFull, _mm_set1_epi32 (256));

            if (_mm_movemask_epi8 (edge) == 0)
                return full;

            // The share of the row [row, row + 1) below the piece: A (row + 1) - A (row), where
            // A (y) is the area between the piece and the line at height y, per unit of width.
            const auto zero = _mm_setzero_ps();
            const auto drop = _mm_loadu_ps (e.drop.data() + c);
            const auto above = _mm_sub_ps (rowTop, _mm_loadu_ps (e.top.data() + c));
            const auto below = _mm_add_ps (above, _mm_set1_ps (1.0f));
            const auto t0 = _mm_min_ps (_mm_max_ps (above, zero), drop);
            const auto t1 = _mm_min_ps (_mm_max_ps (below, zero), drop);
            const auto curved = _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (t1, t1), _mm_mul_ps (t0, t0)),
                                            _mm_loadu_ps (e.halfReciprocal.data() + c));
            const auto straight = _mm_sub_ps (_mm_max_ps (_mm_sub_ps (below, drop), zero),
                                              _mm_max_ps (_mm_sub_ps (above, drop), zero));
            const auto exact =
                _mm_cvtps_epi32 (_mm_mul_ps (_mm_add_ps (curved, straight), _mm_set1_ps (256.0f)));
            auto shares = _mm_or_si128 (_mm_and_si128 (edge, exact), full);

            // Columns cut into steps read their shares.
            const auto stepped = _mm_and_si128 (edge, load (e.stepped.data() + c));

            if (_mm_movemask_epi8 (stepped) != 0)
            {
                alignas (16) int four[4];
                _mm_store_si128 (reinterpret_cast<__m128i*> (four), shares);

                for (size_t j = 0; j < 4; ++j)
                {
                    const auto p = (size_t) c + j;

                    if (e.stepped[p] != 0 && row >= e.band[p] && row < e.solid[p])
                        four[j] = e.shares[(size_t) (e.offset[p] + row - e.band[p])];
                }

                shares = _mm_load_si128 (reinterpret_cast<const __m128i*> (four));
            }

            return shares;
        };

        const auto fourPixels = [&] (int c)
        {
            __m128i heldNotFull, heldEdge, currentNotFull, currentEdge;
            classify (heldEdges, c, heldNotFull, heldEdge);
            classify (currentEdges, c, currentNotFull, currentEdge);

            // No edge among them: each pixel is one of the row's colours, as they are.
            if (_mm_movemask_epi8 (_mm_or_si128 (heldEdge, currentEdge)) == 0)
                return select (currentNotFull, select (heldNotFull, box.pixels, held.pixels), current.pixels);

            const auto under =
                blend (box.blueRed, box.greenAlpha, held, alphas (heldEdges, c, heldNotFull, heldEdge));
            return blend (_mm_and_si128 (under, _mm_set1_epi32 (0x00ff00ff)),
                          _mm_srli_epi16 (under, 8),
                          current,
                          alphas (currentEdges, c, currentNotFull, currentEdge));
        };

        // The one colour all of a group's pixels in this row take, if they take one.
        const auto uniformColour = [&] (const Group& group) -> const LaneColour*
        {
            if (row >= group.lastCurrentSolid)
                return &current;

            if (row < group.firstBand)
                return &box;

            if (row >= group.lastHeldSolid && row < group.firstCurrentBand)
                return &held;

            return nullptr;
        };

        for (int start = left; start < right;)
        {
            const auto groupIndex = start / kGroupColumns;
            const auto groupStart = groupIndex * kGroupColumns;
            const auto end = std::min (right, groupStart + kGroupColumns);
            const auto* uniform = uniformColour (groups[(size_t) groupIndex]);

            if (uniform != nullptr)
            {
                if (start == groupStart && end == groupStart + kGroupColumns)
                {
                    auto* p = reinterpret_cast<__m128i*> (line + start);

                    for (int k = 0; k < kGroupColumns / 4; ++k)
                        _mm_storeu_si128 (p + k, uniform->pixels);
                }
                else
                {
                    std::fill (line + start, line + end, uniform->value);
                }
            }
            else
            {
                for (auto c = start - start % 4; c < end; c += 4)
                {
                    const auto* quadColour = uniformColour (quads[(size_t) c / 4]);
                    const auto four = quadColour != nullptr ? quadColour->pixels : fourPixels (c);

                    if (c >= start && c + 4 <= end)
                    {
                        _mm_storeu_si128 (reinterpret_cast<__m128i*> (line + c), four);
                    }
                    else
                    {
                        alignas (16) juce::uint32 values[4];
                        _mm_store_si128 (reinterpret_cast<__m128i*> (values), four);

                        for (auto x = std::max (c, start); x < std::min (c + 4, end); ++x)
                            line[x] = values[x - c];
                    }
                }
            }

            start = end;
        }
    }
#else
    juce::ignoreUnused (pixels, boxOrigin, area, guideRows, numGuideRows, scale, boxTop);
    jassertfalse; // paint() declines without SSE2
#endif
}
