/*
 * Writes colours straight into the image behind a juce::Graphics context where its clip, transform
 * and pixel format allow. of() makes those checks and opens the pixels, and both fills build on
 * it. fillOpaque() falls back to g by itself, while fillInRows() returns false and leaves that to
 * its caller. The opened pixels start at the top left of the clip's bounds, not of the image, so
 * the fills subtract that origin from image coordinates.
 */
#include "views/PixelTarget.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace juce
{
// Defined by our patch to JUCE's software renderer: its image, clip (in the image's pixels) and
// transform, or false where the context is another renderer or the clip is not rectangles.
bool getSoftwareRendererPixelTarget (const LowLevelGraphicsContext& context,
                                     Image& target,
                                     RectangleList<int>& clip,
                                     AffineTransform& transform);
} // namespace juce

#if DRAVLIN_PIXELS_SSE2
namespace
{
/** width pixels of one value, sixteen bytes a store. */
void fillLine (juce::uint32* line, int width, juce::uint32 value) noexcept
{
    const auto four = _mm_set1_epi32 ((int) value);
    auto x = 0;

    // For a width of 10 the loop writes pixels 0 to 7 and std::fill the last two. The stores are
    // unaligned because a line may start at any pixel.
    for (; x + 4 <= width; x += 4)
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (line + x), four);

    std::fill (line + x, line + width, value);
}
} // namespace
#endif

std::optional<PixelTarget> PixelTarget::of (juce::Graphics& g, juce::Rectangle<int> area)
{
    PixelTarget target;

    if (! juce::getSoftwareRendererPixelTarget (g.getInternalContext(),
                                                target.image,
                                                target.clip,
                                                target.transform)
        || ! target.image.isValid())
        return std::nullopt;

    const auto& t = target.transform;
    const auto isWhole = [] (float v) { return juce::exactlyEqual (v, std::round (v)); };

    // Refuses rotation, shear, and unequal or fractional scales and offsets, so that the
    // conversions to int below lose nothing. A scale of 1.5 is refused; a scale of 2 with offsets
    // 10 and 20 turns an area at (3, 4) sized 5 by 6 into one at (16, 28) sized 10 by 12.
    if (! juce::exactlyEqual (t.mat01, 0.0f) || ! juce::exactlyEqual (t.mat10, 0.0f)
        || ! juce::exactlyEqual (t.mat00, t.mat11) || t.mat00 < 1.0f || t.mat00 > 64.0f || ! isWhole (t.mat00)
        || ! isWhole (t.mat02) || ! isWhole (t.mat12))
        return std::nullopt;

    target.scale = (int) t.mat00;
    target.deviceArea = area.transformedBy (t);
    // Limiting the clip to the image as well keeps the bitmap opened below inside it where area
    // hangs over an edge.
    target.clip.clipTo (target.deviceArea.getIntersection (target.image.getBounds()));

    // A target without pixels means there is nothing to draw; callers must tell it apart from no
    // target, where g has to draw.
    if (target.clip.isEmpty())
        return target;

    const auto bounds = target.clip.getBounds();
    target.pixels = std::make_unique<juce::Image::BitmapData> (target.image,
                                                               bounds.getX(),
                                                               bounds.getY(),
                                                               bounds.getWidth(),
                                                               bounds.getHeight(),
                                                               juce::Image::BitmapData::readWrite);

    // The fills store whole 32-bit values, which would run into neighbouring pixels at three bytes
    // a pixel.
    if (target.pixels->pixelStride != 4
        || (target.pixels->pixelFormat != juce::Image::ARGB
            && target.pixels->pixelFormat != juce::Image::RGB))
        return std::nullopt;

    return target;
}

void PixelTarget::fillOpaque (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    jassert (colour.isOpaque());
    // A translucent colour must be blended with what lies under it, which plain stores cannot do,
    // so it goes to g.
    const auto target = DRAVLIN_PIXELS_SSE2 != 0 && colour.isOpaque() ? of (g, area) : std::nullopt;

    if (! target)
    {
        g.setColour (colour);
        g.fillRect (area);
        return;
    }

    if (target->pixels == nullptr)
        return; // nothing of it can be seen

#if DRAVLIN_PIXELS_SSE2
    const auto value = colour.getPixelARGB().getNativeARGB();
    const auto origin = target->clip.getBounds().getPosition();

    for (const auto& r : target->clip)
        for (int y = r.getY(); y < r.getBottom(); ++y)
            fillLine (reinterpret_cast<juce::uint32*> (target->pixels->getLinePointer (y - origin.y))
                          + (r.getX() - origin.x),
                      r.getWidth(),
                      value);
#endif
}

bool PixelTarget::fillInRows (juce::Graphics& g,
                              juce::Rectangle<int> area,
                              juce::Colour background,
                              const Fill* fills,
                              int numFills)
{
    jassert (background.isOpaque());
#if DRAVLIN_PIXELS_SSE2
    // As many rectangles as a caller here draws, and a few more.
    constexpr int kMostFills = 8;
    using Rasterising = juce::RenderingHelpers::FloatRectangleRasterisingInfo;

    if (numFills > kMostFills || area.isEmpty() || ! background.isOpaque())
        return false;

    const auto target = of (g, area);

    // The rows below are written without clipping, so the clip has to be one rectangle equal to
    // the area.
    if (! target || target->pixels == nullptr || target->clip.getNumRectangles() != 1
        || target->clip.getBounds() != target->deviceArea)
        return false;

    const auto device = target->deviceArea;
    const auto& t = target->transform;
    const auto onlyTranslated = juce::exactlyEqual (t.mat00, 1.0f);

    // Each fill in the image's pixels, as the renderer places it: translated, or else scaled.
    struct Placed
    {
        Rasterising edges;
        juce::PixelARGB colour;
    };

    // Entries 0 to numPlaced - 1 are set, in the order of fills; empty fills leave no gap.
    std::array<std::optional<Placed>, kMostFills> placed;
    auto numPlaced = 0;

    for (int i = 0; i < numFills; ++i)
    {
        if (fills[i].area.isEmpty())
            continue;

        const auto r = onlyTranslated ? fills[i].area + juce::Point<float> (t.mat02, t.mat12)
                                      : fills[i].area.transformedBy (t);
        const Rasterising edges (r);

        // The total edges include partly covered pixels. Every fill passes this test before the
        // first write, so that false still means nothing was drawn.
        if (edges.totalLeft < device.getX() || edges.totalRight > device.getRight()
            || edges.totalTop < device.getY() || edges.totalBottom > device.getBottom())
            return false;

        placed[(size_t) numPlaced++] = Placed{ edges, fills[i].colour.getPixelARGB() };
    }

    // The renderer's ways of putting a colour on pixels: a single pixel blended by an alpha, a
    // run by the colour with its alpha multiplied, a run of the colour itself.
    const auto blendPixel = [] (juce::uint32* p, juce::PixelARGB c, int alpha)
    { reinterpret_cast<juce::PixelARGB*> (p)->blend (c, (juce::uint32) alpha); };
    const auto blendRun = [] (juce::uint32* p, int width, juce::PixelARGB c, int alpha)
    {
        // An alpha of 255 leaves the colour as it is, so an opaque one is stored outright below;
        // at 128 it is blended.
        c.multiplyAlpha (alpha);

        if (c.getAlpha() >= 0xff)
        {
            std::fill (p, p + width, c.getNativeARGB());
            return;
        }

        for (int x = 0; x < width; ++x)
            reinterpret_cast<juce::PixelARGB*> (p + x)->blend (c);
    };

    const auto origin = device.getPosition();
    const auto backgroundValue = background.getPixelARGB().getNativeARGB();

    // Finishing each row in turn gives the same pixels as finishing each fill in turn, because no
    // pixel depends on another row. Within a row, later fills must still go over earlier ones.
    for (int y = device.getY(); y < device.getBottom(); ++y)
    {
        // The row's pixels from the area's left edge.
        auto* line = reinterpret_cast<juce::uint32*> (target->pixels->getLinePointer (y - origin.y));
        fillLine (line, device.getWidth(), backgroundValue);

        // Each fill's part of the row, as the renderer's iteration over a rectangle within one
        // clip rectangle writes it.
        for (int i = 0; i < numPlaced; ++i)
        {
            const auto& f = placed[(size_t) i]->edges;
            const auto c = placed[(size_t) i]->colour;

            // A fill from y 2.25 to 5.5 has totalTop 2, top 3, bottom 5 and totalBottom 6: row 2
            // takes topAlpha, rows 3 and 4 are full, and row 5 takes bottomAlpha.
            if (y < f.totalTop || y >= f.totalBottom)
                continue;

            const auto at = [&] (int column) { return line + (column - origin.x); };

            if (f.isOnePixelWide())
            {
                if (f.topAlpha != 0 && y == f.totalTop)
                    blendPixel (at (f.left), c, f.topAlpha);
                else if (y >= f.top && y < f.bottom)
                    blendRun (at (f.left), 1, c, 255);
                else if (f.bottomAlpha != 0 && y == f.bottom)
                    blendPixel (at (f.left), c, f.bottomAlpha);

                continue;
            }

            const auto edgeRow = [&] (int alpha, int leftCorner, int rightCorner)
            {
                if (f.leftAlpha != 0)
                    blendPixel (at (f.totalLeft), c, leftCorner);

                // This run may be empty: a fill from x 3.5 to 4.5 has only two partly covered
                // columns, with left and right both 4.
                blendRun (at (f.left), f.right - f.left, c, alpha);

                if (f.rightAlpha != 0)
                    blendPixel (at (f.right), c, rightCorner);
            };

            if (f.topAlpha != 0 && y == f.totalTop)
            {
                // A corner pixel is cut by two edges, so it takes its own alpha rather than the
                // row's.
                edgeRow (f.topAlpha, f.getTopLeftCornerAlpha(), f.getTopRightCornerAlpha());
            }
            else if (y >= f.top && y < f.bottom)
            {
                if (f.bottom - f.top == 1)
                {
                    // A single full row takes the side pixels as single pixels.
                    edgeRow (255, f.leftAlpha, f.rightAlpha);
                }
                else
                {
                    // Here the side's alpha is multiplied into the colour first. blendPixel() need
                    // not round the same way, so the two branches are not interchangeable.
                    if (f.leftAlpha != 0)
                        blendRun (at (f.totalLeft), 1, c, f.leftAlpha);

                    blendRun (at (f.left), f.right - f.left, c, 255);

                    if (f.rightAlpha != 0)
                        blendRun (at (f.right), 1, c, f.rightAlpha);
                }
            }
            else if (f.bottomAlpha != 0 && y == f.bottom)
            {
                edgeRow (f.bottomAlpha, f.getBottomLeftCornerAlpha(), f.getBottomRightCornerAlpha());
            }
        }
    }

    return true;
#else
    juce::ignoreUnused (g, area, background, fills, numFills);
    return false;
#endif
}
