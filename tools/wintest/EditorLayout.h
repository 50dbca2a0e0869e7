#pragma once

/**
    Where the editor puts its parts for a given size, worked out from the editor's layout rules on
    our side rather than read from the module, so that a picture of the editor can be checked
    against it: the large view, the three meters, the two meter captions and the mode buttons.

    [any thread]
*/
class EditorLayout
{
public:
    struct Box
    {
        int x = 0, y = 0, width = 0, height = 0;

        int getRight() const noexcept { return x + width; }
        int getBottom() const noexcept { return y + height; }
    };

    EditorLayout (int editorWidth, int editorHeight);

    int width, height;

    /** The spectrum's and the histogram's shared box. */
    Box view;
    Box mainMeter, harshMeter, subMeter;
    /** The boxes the "Harsh" and "Sub" captions are centred in. */
    Box harshLabel, subLabel;
    /** "Spectrum", "Low", "High", "Amplitude", left to right. */
    Box buttons[4];

    static constexpr int kNumButtons = 4;
};
