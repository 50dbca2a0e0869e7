/*
 * Derives whole-pixel boxes from the editor's size, once, in the constructor: the meter columns
 * are measured in from the right edge, the view takes the width left over, and the buttons run
 * along the bottom.
 */
#include "EditorLayout.h"

#include <cmath>

namespace
{
constexpr float kMargin = 5.0f;
constexpr float kLabelHeight = 10.25f;
constexpr float kButtonRowHeight = 20.0f;
constexpr int kButtonWidth = 80;
} // namespace

EditorLayout::EditorLayout (int editorWidth, int editorHeight)
    : width (editorWidth)
    , height (editorHeight)
{
    const auto m = kMargin;
    const auto contentHeight = (float) height - kButtonRowHeight - m;
    const auto halfContentHeight = contentHeight * 0.5f;
    // Grows with the square root of the width: 700 gives sqrt (2100) = 45.8, so 46 pixels.
    const auto meterWidth = std::round (std::sqrt (3.0f * (float) width));
    const auto panelWidth = (float) width;

    // Every edge is truncated to whole pixels, as the editor's own layout does.
    const auto box = [] (float x, float y, float w, float h) {
        // Position and size are truncated separately, so a box can end a pixel early: at height
        // 450 the Sub meter's 222.75 + 197.25 becomes 222 + 197 = 419, not 420.
        return Box{ (int) x, (int) y, (int) w, (int) h };
    };

    // Two meters and two margins from the right: 700 - (92 + 10) = 598.
    const auto meterColumn = panelWidth - (2.0f * meterWidth + 2.0f * m);
    view = box (m, m, meterColumn - 2.0f * m, contentHeight - 2.0f * m);
    mainMeter = box (meterColumn, m, meterWidth, contentHeight - 2.0f * m);

    const auto rightColumn = panelWidth - meterWidth - m;
    harshMeter = box (rightColumn, kLabelHeight + m, meterWidth, halfContentHeight - 3.0f * m - kLabelHeight);
    subMeter =
        box (rightColumn, kLabelHeight + halfContentHeight, meterWidth, halfContentHeight - m - kLabelHeight);
    harshLabel = box (rightColumn, m - 2.0f, meterWidth, kLabelHeight);
    subLabel = box (rightColumn, halfContentHeight - 2.0f, meterWidth, kLabelHeight);

    // Button widths stay fixed at every editor size; the four end at x 325.
    for (int i = 0; i < kNumButtons; ++i)
        buttons[i] =
            box (m + (float) (kButtonWidth * i), contentHeight, (float) kButtonWidth, kButtonRowHeight);
}
