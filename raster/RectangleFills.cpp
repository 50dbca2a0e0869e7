/*
 * Writes rectangles directly into the software renderer's image, by way of the target
 * RendererTarget::of() hands out. A result of false means that no pixel was changed and the caller
 * still has to draw; true means that nothing is left to draw. For this reason fillInRows() places
 * and checks its fills before it writes the first row. Opaque rows go through the chosen kernel's
 * fillLine, while antialiased edges are blended with JUCE's own pixel operations so that their
 * rounding agrees with the renderer's.
 */
#include "raster/RectangleFills.h"

#include "raster/PixelKernels.h"
#include "raster/RendererTarget.h"

#include <array>
#include <optional>

bool RectangleFills::fillOpaque (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    jassert (colour.isOpaque());
    // The assertion vanishes in release builds, so a translucent colour is also declined here;
    // fillLine would overwrite what lies beneath instead of blending.
    const auto target = colour.isOpaque() ? RendererTarget::of (g, area) : std::nullopt;

    if (! target)
        return false;

    if (target->pixels == nullptr)
        return true; // nothing of it can be seen

    const auto value = colour.getPixelARGB().getNativeARGB();
    const auto fillLine = PixelKernels::chosen().fillLine;

    // The clip is already cut to the area and the image, so these rectangles stay within the
    // pixels the target opened.
    for (const auto& r : target->clip)
        for (int y = r.getY(); y < r.getBottom(); ++y)
            fillLine (target->pixelsAt (r.getX(), y), r.getWidth(), value);

    return true;
}

bool RectangleFills::fillInRows (juce::Graphics& g,
                                 juce::Rectangle<int> area,
                                 juce::Colour background,
                                 juce::Span<const Fill> fills)
{
    jassert (background.isOpaque());
    // As many rectangles as a caller here draws, and a few more.
    constexpr int kMostFills = 8;
    using Rasterising = juce::RenderingHelpers::FloatRectangleRasterisingInfo;

    // The limit protects the fixed array below, which takes one entry for each non-empty fill.
    if (fills.size() > (size_t) kMostFills || area.isEmpty() || ! background.isOpaque())
        return false;

    const auto target = RendererTarget::of (g, area);

    // The row loop does no clipping, so the clip must be exactly the whole area. Comparing bounds
    // alone would not do: several rectangles can have the same bounds with gaps between them.
    if (! target || target->pixels == nullptr || target->clip.getNumRectangles() != 1
        || target->clip.getBounds() != target->deviceArea)
        return false;

    const auto device = target->deviceArea;
    const auto& t = target->transform;
    // One element is enough to tell, since RendererTarget::of() accepts only equal scales on both
    // axes and no rotation or shear.
    const auto onlyTranslated = juce::exactlyEqual (t.mat00, 1.0f);

    // Each fill in the image's pixels, as the renderer places it: translated, or else scaled.
    struct Placed
    {
        Rasterising edges;
        juce::PixelARGB colour;
    };

    // Only the first numPlaced entries hold a value, and the row loop dereferences no others.
    std::array<std::optional<Placed>, kMostFills> placed;
    auto numPlaced = 0;

    for (const auto& fill : fills)
    {
        if (fill.area.isEmpty())
            continue;

        const auto r =
            onlyTranslated ? fill.area + juce::Point<float> (t.mat02, t.mat12) : fill.area.transformedBy (t);
        const Rasterising edges (r);

        // The total edges include partly covered pixels, so a fill whose soft edge alone leaves
        // the area is declined too. Nothing has been written yet at this point.
        if (edges.totalLeft < device.getX() || edges.totalRight > device.getRight()
            || edges.totalTop < device.getY() || edges.totalBottom > device.getBottom())
            return false;

        placed[(size_t) numPlaced++] = Placed{ edges, fill.colour.getPixelARGB() };
    }

    // The renderer's ways of putting a colour on pixels: a single pixel blended by an alpha, a
    // run by the colour with its alpha multiplied, a run of the colour itself.
    const auto blendPixel = [] (juce::uint32* p, juce::PixelARGB c, int alpha)
    { reinterpret_cast<juce::PixelARGB*> (p)->blend (c, (juce::uint32) alpha); };
    const auto blendRun = [] (juce::uint32* p, int width, juce::PixelARGB c, int alpha)
    {
        // c is this lambda's own copy. An alpha of 255 leaves it unchanged, so an opaque colour
        // then takes the plain fill below.
        c.multiplyAlpha (alpha);

        if (c.getAlpha() >= 0xff)
        {
            std::fill (p, p + width, c.getNativeARGB());
            return;
        }

        for (int x = 0; x < width; ++x)
            reinterpret_cast<juce::PixelARGB*> (p + x)->blend (c);
    };

    const auto fillLine = PixelKernels::chosen().fillLine;
    const auto origin = device.getPosition();
    const auto backgroundValue = background.getPixelARGB().getNativeARGB();

    // The background goes down first in each row and the fills follow in the caller's order, so a
    // later fill lies over an earlier one where they overlap.
    for (int y = device.getY(); y < device.getBottom(); ++y)
    {
        // The row's pixels from the area's left edge.
        auto* line = target->pixelsAt (device.getX(), y);
        fillLine (line, device.getWidth(), backgroundValue);

        // Each fill's part of the row, as the renderer's iteration over a rectangle within one
        // clip rectangle writes it.
        for (int i = 0; i < numPlaced; ++i)
        {
            const auto& f = placed[(size_t) i]->edges;
            const auto c = placed[(size_t) i]->colour;

            if (y < f.totalTop || y >= f.totalBottom)
                continue;

            // Columns count from the image's left edge but line starts at the area's: with
            // origin.x = 40, column 43 is line + 3.
            const auto at = [&] (int column) { return line + (column - origin.x); };

            // Such a fill has no run between two sides: each row is one pixel, weighted by the
            // row's alpha alone.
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

                // The width may be 0: a fill from x = 0.5 to 1.5 has just its two side pixels, and
                // the run writes nothing.
                blendRun (at (f.left), f.right - f.left, c, alpha);

                if (f.rightAlpha != 0)
                    blendPixel (at (f.right), c, rightCorner);
            };

            // A topAlpha of 0 means there is no partly covered top row; the first row is then a
            // full one and falls to the next branch.
            if (f.topAlpha != 0 && y == f.totalTop)
            {
                edgeRow (f.topAlpha, f.getTopLeftCornerAlpha(), f.getTopRightCornerAlpha());
            }
            else if (y >= f.top && y < f.bottom)
            {
                // Blending by an alpha and blending a colour already multiplied by it can round
                // differently, so the choice between them has to follow the renderer's for the
                // pixels to match.
                if (f.bottom - f.top == 1)
                {
                    // A single full row takes the side pixels as single pixels.
                    edgeRow (255, f.leftAlpha, f.rightAlpha);
                }
                else
                {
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
}
