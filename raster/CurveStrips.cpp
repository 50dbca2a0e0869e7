#include "raster/CurveStrips.h"

#include <algorithm>
#include <cmath>

namespace
{
// About this wide, a strip's curve spans few rows, and the strips are few enough for the cost
// of painting each to stay small.
constexpr int kStripPixels = 48;

/** Rows of a strip where a curve lies: from just above its highest point to just below its
    lowest, limited to the box. Rows from solidTop down are inside the area completely. */
struct StripRows
{
    int edgeTop;
    int solidTop;
};

StripRows rowsOf (juce::Span<const float> curve, int first, int last, int top, int bottom) noexcept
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

juce::Path
    CurveStrips::area (juce::Span<const float> curve, int x1, int w1, float bottomY, int first, int last)
{
    const auto numPoints = (int) curve.size();
    juce::Path path;
    path.preallocateSpace (3 * (last - first + 4));
    path.startNewSubPath ((float) pointX (x1, w1, first, numPoints), bottomY);

    for (int i = first; i <= last; ++i)
        path.lineTo ((float) pointX (x1, w1, i, numPoints), curve[(size_t) i]);

    path.lineTo ((float) pointX (x1, w1, last, numPoints), bottomY);
    path.closeSubPath();
    return path;
}

void CurveStrips::paintGuides (juce::Graphics& g, const Canvas::CurveBox& box)
{
    for (const auto& guide : box.guides)
    {
        const auto y = (float) guide.y + 0.5f;
        g.setColour (guide.colour);
        g.drawLine ((float) box.inner.getX(), y, (float) box.inner.getRight(), y);
    }
}

void CurveStrips::paintPlainly (juce::Graphics& g, const Canvas::CurveBox& box)
{
    const auto inner = box.inner;
    const auto bottom = (float) inner.getBottom();

    g.setColour (box.boxColour);
    g.fillRect (inner);

    if (box.held.size() >= 2)
    {
        g.setColour (box.heldColour);
        g.fillPath (area (box.held, inner.getX(), inner.getWidth(), bottom, 0, (int) box.held.size() - 1));
    }

    paintGuides (g, box);

    if (box.current.size() >= 2)
    {
        g.setColour (box.currentColour);
        g.fillPath (
            area (box.current, inner.getX(), inner.getWidth(), bottom, 0, (int) box.current.size() - 1));
    }
}

void CurveStrips::paintInStrips (juce::Graphics& g, const Canvas::CurveBox& picture)
{
    // Named one by one rather than bound as a whole: lambdas below take them.
    const auto inner = picture.inner;
    const auto& held = picture.held;
    const auto& current = picture.current;
    const auto x1 = inner.getX();
    const auto w1 = inner.getWidth();
    const auto bottom = inner.getBottom();
    const auto numPoints = (int) held.size();
    const auto lastPoint = numPoints - 1;
    jassert (current.size() == held.size());

    const auto pointsPerStrip = juce::jlimit (1, lastPoint, (kStripPixels * lastPoint) / w1);

    // Each strip runs from one point to another, so its edges are worked out from the same
    // points as the whole curve's; strips of no width hold no pixels.
    const auto forEachStrip = [&] (auto&& paintStrip)
    {
        for (int first = 0; first < lastPoint; first += pointsPerStrip)
        {
            const auto last = std::min (first + pointsPerStrip, lastPoint);
            const auto left = pointX (x1, w1, first, numPoints);
            const auto right = pointX (x1, w1, last, numPoints);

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

    paintGuides (g, picture);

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
