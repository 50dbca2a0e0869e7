/*
 * Forwards the corner resizer's painting to a PixelReplay, passing LookAndFeel_V4's strokes as the
 * callback and plainDrawing as the switch.
 */
#include "editor/CornerResizerLookAndFeel.h"

#include <array>

CornerResizerLookAndFeel::CornerResizerLookAndFeel() = default;
CornerResizerLookAndFeel::~CornerResizerLookAndFeel() = default;

void CornerResizerLookAndFeel::drawCornerResizer (juce::Graphics& g,
                                                  int w,
                                                  int h,
                                                  bool isMouseOver,
                                                  bool isMouseDragging)
{
    // The mouse flags are part of the key because LookAndFeel_V4 is passed both; anything new that
    // changes the strokes must join it.
    const std::array<int, 4> key{ w, h, isMouseOver ? 1 : 0, isMouseDragging ? 1 : 0 };
    replay.draw (
        g,
        { 0, 0, w, h },
        key,
        [&] (juce::Graphics& target)
        { juce::LookAndFeel_V4::drawCornerResizer (target, w, h, isMouseOver, isMouseDragging); },
        plainDrawing);
}
