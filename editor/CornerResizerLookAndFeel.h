#pragma once

#include "views/PixelReplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look of the editor's corner resizer alone: JUCE's own strokes, which it draws over the
    same background at every paint, written again from the first paint's pixels where they are
    the same (PixelReplay). Stroking them costs a small editor's paint about a twentieth.

    Threads: [message thread] only, like all painting.
*/
class CornerResizerLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    CornerResizerLookAndFeel();
    ~CornerResizerLookAndFeel() override;

    void drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    /** [message thread] Strokes the resizer at every paint: the plain drawing the quick one is
        held against. */
    bool plainDrawing = false;

private:
    PixelReplay replay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CornerResizerLookAndFeel)
};
