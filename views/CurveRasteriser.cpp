#include "views/CurveRasteriser.h"

#include "views/PixelTarget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{
constexpr int kGroupColumns = 16;
// Four groups: a run this long of one colour takes one test rather than four.
constexpr int kBlockColumns = 4 * kGroupColumns;
// Rows written before their edges are, in bands of about this many bytes, and of 32 to 128 rows:
// tall enough for a column's edge to be written in long runs (each band costs every column with
// an edge in it a run of its own), small enough to stay in the processor's cache while its edges
// are written. Against bands of 32 rows at every width, the worst paint at 700 x 450 took 4 % less
// time; bands of 128 rows at 3840 x 2160 took up to 12 % more in some modes.
constexpr int kBandBytes = 512 * 1024;
constexpr int kLeastBandRows = 32;
constexpr int kMostBandRows = 128;

// Pieces are cut into JUCE's steps where they run between these many columns a row; steeper
// and flatter ones take the exact area under them. JUCE's steps stand upright at their middles:
// on a steeper piece a step spans under an eighth of a pixel across, on a flatter one it is under
// a seventeenth of a row tall, and either way a pixel's share is within about four steps of 255
// of the exact one.
constexpr float kSteepColumns = 1.0f / 8.0f;
constexpr float kFlatColumns = 16.0f;

} // namespace

#if DRAVLIN_PIXELS_SSE2
// GCC and clang compile a function for AVX2 alone when asked, for a choice at run time.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define DRAVLIN_EDGES_AVX2 1
#include <immintrin.h>
#else
#define DRAVLIN_EDGES_AVX2 0
#endif

namespace
{
/** Four pixels, each (x * (256 - a) + y * a) / 256 per channel, as JUCE blends a colour over
    another; x and y split into their blue-red and green-alpha bytes, a in 0..256, one per pixel. */
inline __m128i
    blend (__m128i xBlueRed, __m128i xGreenAlpha, __m128i yBlueRed, __m128i yGreenAlpha, __m128i a) noexcept
{
    const auto a16 = _mm_or_si128 (a, _mm_slli_epi32 (a, 16));
    const auto rest = _mm_sub_epi16 (_mm_set1_epi16 (256), a16);
    const auto blueRed =
        _mm_srli_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (xBlueRed, rest), _mm_mullo_epi16 (yBlueRed, a16)), 8);
    const auto greenAlpha = _mm_and_si128 (
        _mm_add_epi16 (_mm_mullo_epi16 (xGreenAlpha, rest), _mm_mullo_epi16 (yGreenAlpha, a16)),
        _mm_set1_epi32 ((int) 0xff00ff00u));
    return _mm_or_si128 (blueRed, greenAlpha);
}

inline __m128i select (__m128i mask, __m128i ifSet, __m128i ifClear) noexcept
{
    return _mm_or_si128 (_mm_and_si128 (mask, ifSet), _mm_andnot_si128 (mask, ifClear));
}

inline __m128i load (const int* p) noexcept { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)); }

/** One pixel column of an area's edge: the rows [bandRow, solidRow) its piece crosses, the piece
    (its highest end, how far down its lowest end lies, 1 / (2 * that)), and for a piece cut into
    JUCE's steps, the shares of those rows. */
struct EdgeColumn
{
    int bandRow, solidRow;
    float top, drop, halfReciprocal;
    // From the row bandRow on, with seven rows of 0 before it and of 256 after solidRow;
    // nullptr for an exact piece.
    const int* stepShares;
};

/** Rows [from, to) of one pixel column, which lie on an edge: each row's box colour under the
    held area blended by its share, the current area's colour over that by its share. */
struct EdgeRun
{
    const EdgeColumn& held;
    const EdgeColumn& current;
    const juce::uint32* rowBox;  // the box's colour in each row, and seven rows past to
    const juce::uint32* rowHeld; // the held area's
    juce::uint32 currentPixel;
    juce::uint8* firstPixel; // of row from
    size_t stride;
    int from, to;
};

// Both widths below do the same arithmetic in every lane, so they write the same pixels.

/** Alphas 0..256 for the rows in rowNumbers of one column: 256 where the area covers the pixel
    completely, 0 where it misses it, its share in between on its edge. */
inline __m128i sharesOf (const EdgeColumn& column, int row, __m128i rowNumbers) noexcept
{
    const auto notFull = _mm_cmpgt_epi32 (_mm_set1_epi32 (column.solidRow), rowNumbers);
    const auto edge =
        _mm_andnot_si128 (_mm_cmpgt_epi32 (_mm_set1_epi32 (column.bandRow), rowNumbers), notFull);
    const auto full = _mm_andnot_si128 (notFull, _mm_set1_epi32 (256));

    if (_mm_movemask_epi8 (edge) == 0)
        return full;

    // Cut into JUCE's steps: the shares worked out for its rows. The rows reach into the edge,
    // so they lie within the padding on either side of it.
    if (column.stepShares != nullptr)
        return load (column.stepShares + (row - column.bandRow));

    // The share of the row [row, row + 1) below the piece: A (row + 1) - A (row), where A (y) is
    // the area between the piece and the line at height y, per unit of width.
    const auto zero = _mm_setzero_ps();
    const auto drop = _mm_set1_ps (column.drop);
    const auto above = _mm_sub_ps (_mm_cvtepi32_ps (rowNumbers), _mm_set1_ps (column.top));
    const auto below = _mm_add_ps (above, _mm_set1_ps (1.0f));
    const auto t0 = _mm_min_ps (_mm_max_ps (above, zero), drop);
    const auto t1 = _mm_min_ps (_mm_max_ps (below, zero), drop);
    const auto curved = _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (t1, t1), _mm_mul_ps (t0, t0)),
                                    _mm_set1_ps (column.halfReciprocal));
    const auto straight =
        _mm_sub_ps (_mm_max_ps (_mm_sub_ps (below, drop), zero), _mm_max_ps (_mm_sub_ps (above, drop), zero));
    const auto exact = _mm_cvtps_epi32 (_mm_mul_ps (_mm_add_ps (curved, straight), _mm_set1_ps (256.0f)));
    return _mm_or_si128 (_mm_and_si128 (edge, exact), full);
}

/** Four rows at a time. */
void writeEdgeFourRows (const EdgeRun& run) noexcept
{
    const auto lowBytes = _mm_set1_epi32 (0x00ff00ff);
    const auto current = _mm_set1_epi32 ((int) run.currentPixel);
    const auto currentBlueRed = _mm_and_si128 (current, lowBytes);
    const auto currentGreenAlpha = _mm_srli_epi16 (current, 8);
    auto* pixel = run.firstPixel;

    for (int row = run.from; row < run.to; row += 4)
    {
        const auto rowNumbers = _mm_add_epi32 (_mm_set1_epi32 (row), _mm_setr_epi32 (0, 1, 2, 3));
        const auto boxes = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (run.rowBox + row));
        const auto helds = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (run.rowHeld + row));
        const auto under = blend (_mm_and_si128 (boxes, lowBytes),
                                  _mm_srli_epi16 (boxes, 8),
                                  _mm_and_si128 (helds, lowBytes),
                                  _mm_srli_epi16 (helds, 8),
                                  sharesOf (run.held, row, rowNumbers));
        auto four = blend (_mm_and_si128 (under, lowBytes),
                           _mm_srli_epi16 (under, 8),
                           currentBlueRed,
                           currentGreenAlpha,
                           sharesOf (run.current, row, rowNumbers));

        for (int j = 0; j < std::min (4, run.to - row); ++j)
        {
            *reinterpret_cast<juce::uint32*> (pixel) = (juce::uint32) _mm_cvtsi128_si32 (four);
            four = _mm_srli_si128 (four, 4);
            pixel += run.stride;
        }
    }
}

/** Columns [from, to) of a row where the areas' edges may lie: each pixel the box's, the held
    area's or the current area's colour by where the areas cover it completely. An edge pixel's
    colour here is written over afterwards. */
struct MixedRun
{
    const int* heldSolid;    // from this row down, the held area covers a column completely
    const int* currentSolid; // the current area
    juce::uint32* line;
    int from, to, row;
    juce::uint32 box, held, current; // the row's colours
};

/** Four columns at a time, without a test the processor could foresee no better than the curves. */
void writeMixedFourColumns (const MixedRun& run) noexcept
{
    const auto rowNumber = _mm_set1_epi32 (run.row);
    const auto box = _mm_set1_epi32 ((int) run.box);
    const auto held = _mm_set1_epi32 ((int) run.held);
    const auto current = _mm_set1_epi32 ((int) run.current);

    for (auto c = run.from - run.from % 4; c < run.to; c += 4)
    {
        const auto heldNotFull = _mm_cmpgt_epi32 (load (run.heldSolid + c), rowNumber);
        const auto currentNotFull = _mm_cmpgt_epi32 (load (run.currentSolid + c), rowNumber);
        const auto four = select (currentNotFull, select (heldNotFull, box, held), current);

        if (c >= run.from && c + 4 <= run.to)
        {
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (run.line + c), four);
            continue;
        }

        alignas (16) juce::uint32 values[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (values), four);

        for (auto x = std::max (c, run.from); x < std::min (c + 4, run.to); ++x)
            run.line[x] = values[x - c];
    }
}

#if DRAVLIN_EDGES_AVX2
// Eight rows at a time, on processors with AVX2 (chosen at run time): most of a small editor's
// paint is its curves' edges.
#define DRAVLIN_AVX2 __attribute__ ((target ("avx2")))

DRAVLIN_AVX2 inline __m256i
    sharesOfEightRowsAvx2 (const EdgeColumn& column, int row, __m256i rowNumbers) noexcept
{
    const auto notFull = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (column.solidRow), rowNumbers);
    const auto edge =
        _mm256_andnot_si256 (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (column.bandRow), rowNumbers), notFull);
    const auto full = _mm256_andnot_si256 (notFull, _mm256_set1_epi32 (256));

    if (_mm256_movemask_epi8 (edge) == 0)
        return full;

    if (column.stepShares != nullptr)
        return _mm256_loadu_si256 (
            reinterpret_cast<const __m256i*> (column.stepShares + (row - column.bandRow)));

    const auto zero = _mm256_setzero_ps();
    const auto drop = _mm256_set1_ps (column.drop);
    const auto above = _mm256_sub_ps (_mm256_cvtepi32_ps (rowNumbers), _mm256_set1_ps (column.top));
    const auto below = _mm256_add_ps (above, _mm256_set1_ps (1.0f));
    const auto t0 = _mm256_min_ps (_mm256_max_ps (above, zero), drop);
    const auto t1 = _mm256_min_ps (_mm256_max_ps (below, zero), drop);
    const auto curved = _mm256_mul_ps (_mm256_sub_ps (_mm256_mul_ps (t1, t1), _mm256_mul_ps (t0, t0)),
                                       _mm256_set1_ps (column.halfReciprocal));
    const auto straight = _mm256_sub_ps (_mm256_max_ps (_mm256_sub_ps (below, drop), zero),
                                         _mm256_max_ps (_mm256_sub_ps (above, drop), zero));
    const auto exact =
        _mm256_cvtps_epi32 (_mm256_mul_ps (_mm256_add_ps (curved, straight), _mm256_set1_ps (256.0f)));
    return _mm256_or_si256 (_mm256_and_si256 (edge, exact), full);
}

DRAVLIN_AVX2 inline __m256i blendEightAvx2 (__m256i x, __m256i y, __m256i a) noexcept
{
    const auto lowBytes = _mm256_set1_epi32 (0x00ff00ff);
    const auto a16 = _mm256_or_si256 (a, _mm256_slli_epi32 (a, 16));
    const auto rest = _mm256_sub_epi16 (_mm256_set1_epi16 (256), a16);
    const auto blueRed =
        _mm256_srli_epi16 (_mm256_add_epi16 (_mm256_mullo_epi16 (_mm256_and_si256 (x, lowBytes), rest),
                                             _mm256_mullo_epi16 (_mm256_and_si256 (y, lowBytes), a16)),
                           8);
    const auto greenAlpha =
        _mm256_and_si256 (_mm256_add_epi16 (_mm256_mullo_epi16 (_mm256_srli_epi16 (x, 8), rest),
                                            _mm256_mullo_epi16 (_mm256_srli_epi16 (y, 8), a16)),
                          _mm256_set1_epi32 ((int) 0xff00ff00u));
    return _mm256_or_si256 (blueRed, greenAlpha);
}

DRAVLIN_AVX2 void writeEdgeEightRowsAvx2 (const EdgeRun& run) noexcept
{
    const auto current = _mm256_set1_epi32 ((int) run.currentPixel);
    auto* pixel = run.firstPixel;

    for (int row = run.from; row < run.to; row += 8)
    {
        const auto rowNumbers =
            _mm256_add_epi32 (_mm256_set1_epi32 (row), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
        const auto boxes = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (run.rowBox + row));
        const auto helds = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (run.rowHeld + row));
        const auto under = blendEightAvx2 (boxes, helds, sharesOfEightRowsAvx2 (run.held, row, rowNumbers));
        const auto eight =
            blendEightAvx2 (under, current, sharesOfEightRowsAvx2 (run.current, row, rowNumbers));
        auto four = _mm256_castsi256_si128 (eight);
        const auto rows = std::min (8, run.to - row);

        for (int j = 0; j < rows; ++j)
        {
            if (j == 4)
                four = _mm256_extracti128_si256 (eight, 1);

            *reinterpret_cast<juce::uint32*> (pixel) = (juce::uint32) _mm_cvtsi128_si32 (four);
            four = _mm_srli_si128 (four, 4);
            pixel += run.stride;
        }
    }
}

DRAVLIN_AVX2 void writeMixedEightColumnsAvx2 (const MixedRun& run) noexcept
{
    const auto rowNumber = _mm256_set1_epi32 (run.row);
    const auto box = _mm256_set1_epi32 ((int) run.box);
    const auto held = _mm256_set1_epi32 ((int) run.held);
    const auto current = _mm256_set1_epi32 ((int) run.current);

    for (auto c = run.from - run.from % 8; c < run.to; c += 8)
    {
        const auto heldNotFull =
            _mm256_cmpgt_epi32 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (run.heldSolid + c)),
                                rowNumber);
        const auto currentNotFull =
            _mm256_cmpgt_epi32 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (run.currentSolid + c)),
                                rowNumber);
        const auto eight =
            _mm256_blendv_epi8 (current, _mm256_blendv_epi8 (held, box, heldNotFull), currentNotFull);

        if (c >= run.from && c + 8 <= run.to)
        {
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (run.line + c), eight);
            continue;
        }

        alignas (32) juce::uint32 values[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (values), eight);

        for (auto x = std::max (c, run.from); x < std::min (c + 8, run.to); ++x)
            run.line[x] = values[x - c];
    }
}

#undef DRAVLIN_AVX2
#endif

/** What writes the edges and the rows around them: four pixels at a time, or eight. */
struct LaneWriters
{
    void (*edge) (const EdgeRun&) noexcept;
    void (*mixed) (const MixedRun&) noexcept;
    int lanes;
};

constexpr LaneWriters kFourLanes{ writeEdgeFourRows, writeMixedFourColumns, 4 };
#if DRAVLIN_EDGES_AVX2
constexpr LaneWriters kEightLanes{ writeEdgeEightRowsAvx2, writeMixedEightColumnsAvx2, 8 };
#endif

bool avx2Runs() noexcept
{
#if DRAVLIN_EDGES_AVX2
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#else
    return false;
#endif
}

/** The writers in use: the widest this processor runs, chosen once, unless a test chose. */
LaneWriters& laneWriters() noexcept
{
#if DRAVLIN_EDGES_AVX2
    static LaneWriters writers = avx2Runs() ? kEightLanes : kFourLanes;
#else
    static LaneWriters writers = kFourLanes;
#endif
    return writers;
}
} // namespace
#endif

//==============================================================================================
CurveRasteriser::CurveRasteriser() = default;
CurveRasteriser::~CurveRasteriser() = default;

bool CurveRasteriser::isAvailable() noexcept { return DRAVLIN_PIXELS_SSE2 != 0; }

bool CurveRasteriser::useLanesOf (int pixels) noexcept
{
#if DRAVLIN_PIXELS_SSE2
    if (pixels == 4)
    {
        laneWriters() = kFourLanes;
        return true;
    }

#if DRAVLIN_EDGES_AVX2
    if (pixels == 8 && avx2Runs())
    {
        laneWriters() = kEightLanes;
        return true;
    }
#endif
#endif
    juce::ignoreUnused (pixels);
    return false;
}

int CurveRasteriser::lanes() noexcept { return DRAVLIN_PIXELS_SSE2 != 0 ? laneWriters().lanes : 0; }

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

        for (int i = 0; i < numGuideRows; ++i)
        {
            if ((guideRows[i].y - boxTop) * scale <= row && row < (guideRows[i].y - boxTop + 1) * scale)
            {
                const auto guide = guideRows[i].colour.getPixelARGB();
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

    const auto writeEdgeRun = laneWriters().edge;
    const auto writeMixed = laneWriters().mixed;

    const auto columnOf = [] (const Edges& e, size_t c)
    {
        return EdgeColumn{
            e.band[c], e.solid[c],          e.top[c],
            e.drop[c], e.halfReciprocal[c], e.stepped[c] != 0 ? e.shares.data() + e.offset[c] : nullptr
        };
    };

    // Rows [from, to) of column c, which lie on an edge.
    const auto writeEdge = [&] (size_t c, int from, int to)
    {
        const auto held = columnOf (heldEdges, c);
        const auto currentColumn = columnOf (currentEdges, c);
        writeEdgeRun ({ held,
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
        for (int row = bandTop; row < bandBottom; ++row)
        {
            auto* line = lineOf (row);

            for (auto blockStart = left - left % kBlockColumns; blockStart < right;
                 blockStart += kBlockColumns)
            {
                const auto b0 = std::max (blockStart, left);
                const auto b1 = std::min (blockStart + kBlockColumns, right);

                if (const auto value = uniformValue (blocks[(size_t) (blockStart / kBlockColumns)], row))
                {
                    if (b0 == blockStart && b1 == blockStart + kBlockColumns)
                    {
                        const auto run = _mm_set1_epi32 ((int) *value);
                        auto* p = reinterpret_cast<__m128i*> (line + blockStart);

                        for (int k = 0; k < kBlockColumns / 4; ++k)
                            _mm_storeu_si128 (p + k, run);
                    }
                    else
                    {
                        std::fill (line + b0, line + b1, *value);
                    }

                    continue;
                }

                writeMixed ({ heldEdges.solid.data(),
                              currentEdges.solid.data(),
                              line,
                              b0,
                              b1,
                              row,
                              rowBox[(size_t) row],
                              rowHeld[(size_t) row],
                              currentValue });
            }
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
#else
    juce::ignoreUnused (pixels, boxOrigin, area, guideRows, numGuideRows, scale, boxTop);
    jassertfalse; // paint() declines without SSE2
#endif
}
