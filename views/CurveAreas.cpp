#include "views/CurveAreas.h"

#include "views/LayerCache.h"

#include <algorithm>
#include <cmath>

namespace
{
// About this wide, a strip's curve spans few rows, and the strips are few enough for the cost
// of painting each to stay small.
constexpr int kStripPixels = 48;

/** Rows of a strip where a curve lies: from just above its highest point to just below its
    lowest, limited to the box. Rows from solidTop down are inside the area completely. */
struct CurveRows
{
    int edgeTop;
    int solidTop;
};

CurveRows rowsOf (const CurveAreas::Curve& curve, int first, int last, int top, int bottom) noexcept
{
    const auto [highest, lowest] = std::minmax_element (curve.begin() + first, curve.begin() + last + 1);

    // A row of margin on either side keeps JUCE's rounding of the edge inside the rows.
    return { juce::jlimit (top, bottom, (int) std::floor (*highest) - 1),
             juce::jlimit (top, bottom, (int) std::ceil (*lowest) + 1) };
}

void fillRows (juce::Graphics& g, int left, int right, int top, int bottom)
{
    if (bottom > top)
        g.fillRect (juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom));
}

void fillEdge (juce::Graphics& g, const juce::Path& area, int left, int right, int top, int bottom)
{
    if (bottom <= top)
        return;

    // JUCE works the edge out only within the clip, and moves a path's edges that lie beyond
    // the clip's right side into its last column. One column more keeps the strip's own right
    // side out of its last column; the area paints nothing in the column added.
    const juce::Graphics::ScopedSaveState saved (g);

    if (g.reduceClipRegion (juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom)))
        g.fillPath (area);
}
} // namespace

juce::Path CurveAreas::area (const Curve& curve, int x1, int w1, float bottomY, int first, int last)
{
    juce::Path path;
    path.preallocateSpace (3 * (last - first + 4));
    path.startNewSubPath ((float) pointX (x1, w1, first), bottomY);

    for (int i = first; i <= last; ++i)
        path.lineTo ((float) pointX (x1, w1, i), curve[(size_t) i]);

    path.lineTo ((float) pointX (x1, w1, last), bottomY);
    path.closeSubPath();
    return path;
}

bool CurveAreas::canPaintQuickly (juce::Graphics& g,
                                  juce::Rectangle<int> inner,
                                  const Curve& held,
                                  const Curve& current)
{
    const auto finite = [] (const Curve& curve)
    { return std::all_of (curve.begin(), curve.end(), [] (float y) { return std::isfinite (y); }); };

    return inner.getWidth() >= 1 && inner.getHeight() >= 1 && finite (held) && finite (current)
           && LayerCache::canComposite (g);
}

void CurveAreas::paintOutline (juce::Graphics& g, juce::Rectangle<int> box)
{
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

void CurveAreas::paintGuides (juce::Graphics& g, juce::Rectangle<int> inner, juce::Span<const Guide> guides)
{
    for (const auto& guide : guides)
    {
        const auto y = (float) guide.y + 0.5f;
        g.setColour (guide.colour);
        g.drawLine ((float) inner.getX(), y, (float) inner.getRight(), y);
    }
}

void CurveAreas::paint (juce::Graphics& g, const Picture& picture, bool quick)
{
    const auto& [inner, boxColour, held, heldColour, guides, current, currentColour] = picture;

    if (! quick || ! canPaintQuickly (g, inner, held, current))
    {
        const auto x1 = inner.getX();
        const auto w1 = inner.getWidth();
        const auto bottom = (float) inner.getBottom();
        const auto lastPoint = kNumPoints - 1;

        g.setColour (boxColour);
        g.fillRect (inner);
        g.setColour (heldColour);
        g.fillPath (area (held, x1, w1, bottom, 0, lastPoint));
        paintGuides (g, inner, guides);
        g.setColour (currentColour);
        g.fillPath (area (current, x1, w1, bottom, 0, lastPoint));
        return;
    }

    if (rasteriser.paint (g,
                          inner,
                          boxColour,
                          { held.data(), kNumPoints, heldColour },
                          guides.data(),
                          (int) guides.size(),
                          { current.data(), kNumPoints, currentColour }))
        return;

    paintInStrips (g, picture);
}

void CurveAreas::paintInStrips (juce::Graphics& g, const Picture& picture)
{
    // Named one by one rather than bound as a whole: lambdas below take them.
    const auto inner = picture.inner;
    const auto& held = picture.held;
    const auto& current = picture.current;
    const auto x1 = inner.getX();
    const auto w1 = inner.getWidth();
    const auto bottom = inner.getBottom();
    const auto lastPoint = kNumPoints - 1;

    const auto pointsPerStrip = juce::jlimit (1, lastPoint, (kStripPixels * lastPoint) / w1);

    // Each strip runs from one point to another, so its edges are worked out from the same
    // points as the whole curve's; strips of no width hold no pixels.
    const auto forEachStrip = [&] (auto&& paintStrip)
    {
        for (int first = 0; first < lastPoint; first += pointsPerStrip)
        {
            const auto last = std::min (first + pointsPerStrip, lastPoint);
            const auto left = pointX (x1, w1, first);
            const auto right = pointX (x1, w1, last);

            if (right > left)
                paintStrip (first, last, left, right);
        }
    };

    const auto top = inner.getY();

    forEachStrip (
        [&] (int first, int last, int left, int right)
        {
            const auto heldRows = rowsOf (held, first, last, top, bottom);
            const auto currentRows = rowsOf (current, first, last, top, bottom);
            // Below this, one of the areas covers every pixel completely.
            const auto covered = std::min (heldRows.solidTop, currentRows.solidTop);

            g.setColour (picture.boxColour);
            fillRows (g, left, right, top, covered);
            g.setColour (picture.heldColour);
            fillEdge (g,
                      area (held, x1, w1, (float) bottom, first, last),
                      left,
                      right,
                      heldRows.edgeTop,
                      covered);
            fillRows (g, left, right, heldRows.solidTop, currentRows.solidTop);
        });

    paintGuides (g, inner, picture.guides);

    g.setColour (picture.currentColour);
    forEachStrip (
        [&] (int first, int last, int left, int right)
        {
            const auto rows = rowsOf (current, first, last, top, bottom);
            fillEdge (g,
                      area (current, x1, w1, (float) bottom, first, last),
                      left,
                      right,
                      rows.edgeTop,
                      rows.solidTop);
            fillRows (g, left, right, rows.solidTop, bottom);
        });
}
