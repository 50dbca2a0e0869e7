#include "raster/Canvas.h"

#include "raster/CurveRows.h"
#include "raster/CurveStrips.h"
#include "raster/LayerCache.h"
#include "raster/PixelKernels.h"
#include "raster/RendererTarget.h"

#include <algorithm>
#include <cmath>

namespace
{
bool plainDrawing = false;

/** Fills area within g's clip with an opaque colour straight into the software renderer's image,
    a lane of pixels a store (JUCE's own fill writes a pixel at a time); false where g gives no
    such access. */
bool fillStraight (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    const auto target = RendererTarget::of (g, area);

    if (! target)
        return false;

    if (target->pixels == nullptr)
        return true; // nothing of it can be seen

    const auto value = colour.getPixelARGB().getNativeARGB();
    const auto fillLine = PixelKernels::chosen().fillLine;

    for (const auto& r : target->clip)
        for (int y = r.getY(); y < r.getBottom(); ++y)
            fillLine (target->pixelsAt (r.getX(), y), r.getWidth(), value);

    return true;
}
} // namespace

void Canvas::setPlainDrawing (bool shouldDrawPlainly) noexcept { plainDrawing = shouldDrawPlainly; }

bool Canvas::isQuick() const { return ! plainDrawing && RendererTarget::isSoftwareRenderer (g); }

void Canvas::fillBackground (juce::Colour colour, juce::Span<const juce::Rectangle<int>> coveredLater)
{
    const juce::Graphics::ScopedSaveState saved (g);

    // Other renderers may clip at a cost of their own.
    if (isQuick() && colour.isOpaque())
    {
        for (const auto& box : coveredLater)
            g.excludeClipRegion (box);

        fillOpaque (g.getClipBounds(), colour);
        return;
    }

    g.fillAll (colour);
}

void Canvas::fillOpaque (juce::Rectangle<int> area, juce::Colour colour)
{
    jassert (colour.isOpaque());

    if (plainDrawing || ! colour.isOpaque() || ! fillStraight (g, area, colour))
    {
        g.setColour (colour);
        g.fillRect (area);
    }
}

void Canvas::fillRectangles (juce::Rectangle<int> area, juce::Colour background, juce::Span<const Fill> fills)
{
    fillOpaque (area, background);

    for (const auto& fill : fills)
    {
        if (! fill.area.isEmpty())
        {
            g.setColour (fill.colour);
            g.fillRect (fill.area);
        }
    }
}

void Canvas::drawOutline (juce::Rectangle<int> box, juce::Colour colour)
{
    g.setColour (colour);

    if (box.getWidth() <= 2 || box.getHeight() <= 2)
    {
        g.fillRect (box); // no inside: the outline covers it all
        return;
    }

    g.fillRect (box.withHeight (1));
    g.fillRect (box.withTop (box.getBottom() - 1));
    g.fillRect (box.withTrimmedTop (1).withTrimmedBottom (1).withWidth (1));
    g.fillRect (box.withTrimmedTop (1).withTrimmedBottom (1).withLeft (box.getRight() - 1));
}

Canvas::Curves::Curves()
    : rows (std::make_unique<CurveRows>())
{
}

Canvas::Curves::~Curves() = default;

void Canvas::fillCurves (Curves& kept, const CurveBox& box)
{
    const auto finite = [] (juce::Span<const float> curve)
    { return std::all_of (curve.begin(), curve.end(), [] (float y) { return std::isfinite (y); }); };

    // The quick ways need a box with an inside, and heights they can place.
    if (! isQuick() || box.inner.isEmpty() || box.held.size() < 2 || box.current.size() < 2
        || ! finite (box.held) || ! finite (box.current))
    {
        CurveStrips::paintPlainly (g, box);
        return;
    }

    if (! kept.rows->paint (g, box))
        CurveStrips::paintInStrips (g, box);
}

Canvas::Layer::Layer()
    : cache (std::make_unique<LayerCache>())
{
}

Canvas::Layer::~Layer() = default;

void Canvas::drawLayer (Layer& layer,
                        juce::Rectangle<int> area,
                        const void* key,
                        size_t keySize,
                        void (*call) (const void* paint, juce::Graphics& target),
                        const void* paint)
{
    if (plainDrawing || ! layer.cache->draw (g, area, key, keySize, { call, paint }))
        call (paint, g);
}
