#pragma once

#include "raster/PixelKernels.h"

/*
    The one body of each pixel kernel, written against a lane type L that holds L::width 32-bit
    lanes (one pixel, one int or one float each) and offers the few operations used below.
    Included only by the units that define a lane type and instantiate the kernels for it. Every
    function here is a template on L, and each lane type lies in an anonymous namespace, so every
    instantiation stays inside its own unit: the AVX2 unit's code is never called by a CPU
    without AVX2.
*/
namespace LaneKernels
{
/** Each pixel (x * (256 - a) + y * a) / 256 per channel, as JUCE blends a colour over another;
    a in 0..256, one per pixel. */
template <typename L>
forcedinline typename L::Ints blend (typename L::Ints x, typename L::Ints y, typename L::Ints a) noexcept
{
    const auto lowBytes = L::set (0x00ff00ff);
    const auto a16 = L::spreadLowHalf (a);
    const auto rest = L::sub16 (L::set (0x01000100), a16);
    const auto blueRed = L::highBytesDown (
        L::add16 (L::mul16 (L::bitAnd (x, lowBytes), rest), L::mul16 (L::bitAnd (y, lowBytes), a16)));
    const auto greenAlpha =
        L::bitAnd (L::add16 (L::mul16 (L::highBytesDown (x), rest), L::mul16 (L::highBytesDown (y), a16)),
                   L::set ((int) 0xff00ff00u));
    return L::bitOr (blueRed, greenAlpha);
}

/** Alphas 0..256 for the rows in rowNumbers of one column: 256 where the area covers the pixel
    completely, 0 where it misses it, its share in between on its edge. */
template <typename L>
typename L::Ints
    sharesOf (const PixelKernels::EdgeColumn& column, int row, typename L::Ints rowNumbers) noexcept
{
    const auto notFull = L::greater (L::set (column.solidRow), rowNumbers);
    const auto edge = L::andNot (L::greater (L::set (column.bandRow), rowNumbers), notFull);
    const auto full = L::andNot (notFull, L::set (256));

    if (L::noneSet (edge))
        return full;

    // Cut into JUCE's steps: the shares worked out for its rows. The rows reach into the edge,
    // so they lie within the padding on either side of it.
    if (column.stepShares != nullptr)
        return L::load (column.stepShares + (row - column.bandRow));

    // The share of the row [row, row + 1) below the piece: A (row + 1) - A (row), where A (y) is
    // the area between the piece and the line at height y, per unit of width.
    const auto zero = L::setF (0.0f);
    const auto drop = L::setF (column.drop);
    const auto above = L::subF (L::toFloats (rowNumbers), L::setF (column.top));
    const auto below = L::addF (above, L::setF (1.0f));
    const auto t0 = L::minF (L::maxF (above, zero), drop);
    const auto t1 = L::minF (L::maxF (below, zero), drop);
    const auto curved =
        L::mulF (L::subF (L::mulF (t1, t1), L::mulF (t0, t0)), L::setF (column.halfReciprocal));
    const auto straight =
        L::subF (L::maxF (L::subF (below, drop), zero), L::maxF (L::subF (above, drop), zero));
    const auto exact = L::roundToInts (L::mulF (L::addF (curved, straight), L::setF (256.0f)));
    return L::bitOr (L::bitAnd (edge, exact), full);
}

template <typename L>
void writeEdge (const PixelKernels::EdgeRun& run) noexcept
{
    const auto current = L::set ((int) run.currentPixel);
    auto* pixel = run.firstPixel;

    for (int row = run.from; row < run.to; row += L::width)
    {
        const auto rowNumbers = L::add (L::set (row), L::counting());
        const auto under = blend<L> (L::load (run.rowBox + row),
                                     L::load (run.rowHeld + row),
                                     sharesOf<L> (run.held, row, rowNumbers));
        const auto pixels = blend<L> (under, current, sharesOf<L> (run.current, row, rowNumbers));
        const auto rows = run.to - row < L::width ? run.to - row : L::width;
        L::storeDown (pixels, pixel, run.stride, rows);
        pixel += (size_t) rows * run.stride;
    }
}

/** Without a test the CPU could foresee no better than the curves. */
template <typename L>
void writeMixed (const PixelKernels::MixedRun& run) noexcept
{
    const auto rowNumber = L::set (run.row);
    const auto box = L::set ((int) run.box);
    const auto held = L::set ((int) run.held);
    const auto current = L::set ((int) run.current);

    for (auto c = run.from - run.from % L::width; c < run.to; c += L::width)
    {
        const auto heldNotFull = L::greater (L::load (run.heldSolid + c), rowNumber);
        const auto currentNotFull = L::greater (L::load (run.currentSolid + c), rowNumber);
        const auto pixels = L::select (currentNotFull, L::select (heldNotFull, box, held), current);

        if (c >= run.from && c + L::width <= run.to)
        {
            L::store (run.line + c, pixels);
            continue;
        }

        juce::uint32 values[L::width];
        L::store (values, pixels);

        for (auto x = c < run.from ? run.from : c; x < c + L::width && x < run.to; ++x)
            run.line[x] = values[x - c];
    }
}

template <typename L>
void fillLine (juce::uint32* line, int width, juce::uint32 value) noexcept
{
    if (width < L::width)
    {
        for (int x = 0; x < width; ++x)
            line[x] = value;

        return;
    }

    const auto pixels = L::set ((int) value);

    for (int x = 0; x + L::width <= width; x += L::width)
        L::store (line + x, pixels);

    // The last lanes' worth ends at the line's end, over pixels already written with the value.
    L::store (line + width - L::width, pixels);
}

/** Each channel becomes the upper pixel's plus the lower one's times (256 - the upper alpha) /
    256, at most 255: JUCE's blend of a premultiplied pixel. */
template <typename L>
void blendLine (const juce::uint8* from, juce::uint8* to, int width) noexcept
{
    const auto lowBytes = L::set (0x00ff00ff);
    const auto most = L::set (0x00ff00ff);
    auto x = 0;

    for (; x + L::width <= width; x += L::width)
    {
        const auto upper = L::load (from + 4 * x);
        const auto lower = L::load (to + 4 * x);
        const auto rest = L::spreadLowHalf (L::sub (L::set (256), L::alphaDown (upper)));
        const auto blueRed = L::add16 (L::bitAnd (upper, lowBytes),
                                       L::highBytesDown (L::mul16 (L::bitAnd (lower, lowBytes), rest)));
        const auto greenAlpha =
            L::add16 (L::highBytesDown (upper), L::highBytesDown (L::mul16 (L::highBytesDown (lower), rest)));
        L::store (to + 4 * x,
                  L::bitOr (L::min16 (blueRed, most), L::lowBytesUp (L::min16 (greenAlpha, most))));
    }

    // The last pixels one at a time, the same sum in JUCE's own arithmetic.
    for (; x < width; ++x)
        reinterpret_cast<juce::PixelARGB*> (to + 4 * x)
            ->blend (*reinterpret_cast<const juce::PixelARGB*> (from + 4 * x));
}

template <typename L>
constexpr PixelKernels kernels() noexcept
{
    return { &writeEdge<L>, &writeMixed<L>, &fillLine<L>, &blendLine<L>, L::width };
}
} // namespace LaneKernels
