#pragma once

#include "CheckList.h"
#include "EditorLayout.h"
#include "support/MeterConstants.h"

#include <cstdint>
#include <string>

class Picture;

/**
    Checks a picture of the editor as a user would look at it: colours at places the layout rules
    give, ink where text must be, the level meter's bar and the large view's curves. Text is
    checked by the ink it leaves in its colour, never pixel by pixel, since the typeface depends on
    the fonts the system has; edges get tolerance bands for anti-aliasing.

    [one thread]
*/
class EditorPictureCheck
{
public:
    /** Checks of `picture`, an editor of the picture's size; `name` prefixes every message. */
    EditorPictureCheck (CheckList& checks, const Picture& picture, const std::string& name);

    /** The editor's grey shows at points between and around the parts. */
    void checkBackground();

    /** All four button captions show; the selected mode's in white, the others in light grey. */
    void checkCaptions (int selectedMode);

    /** "Harsh", "Sub" and every meter's scale labels leave white ink. */
    void checkMeterLabels();

    /** The large view shows the spectrum: its guide line and its frequency labels. */
    void checkSpectrumShown();

    /** The large view shows the histogram, with the bins of a sine of this peak amplitude drawn. */
    void checkHistogramShown (float sinePeak);

    /**
        A meter's bar (left channel) reaches the height of a steady sine of this peak amplitude in
        the meter's path, as the meter's constants put it.
    */
    void checkMeterBar (const EditorLayout::Box& meter, const MeterConstants& constants, float peakAmplitude);

    /** A meter's bar (left channel) stays below this fraction of its height. */
    void
        checkMeterNearEmpty (const EditorLayout::Box& meter, const MeterConstants& constants, float fraction);

    /** The meter's held peak shows as text, in its colour below full scale, above its marker. */
    void checkHeldPeakText (const EditorLayout::Box& meter,
                            const MeterConstants& constants,
                            float peakAmplitude);

    /** The spectrum's current curve is highest at this frequency, in a view from lowHz to highHz. */
    void checkSpectrumPeak (double frequencyHz, double lowHz, double highHz);

private:
    struct Area
    {
        int left, top, right, bottom; // right and bottom exclusive
    };

    template <typename Predicate>
    int countPixels (Area area, Predicate&& isCounted) const;

    /** The row of the spectrum's guide line at three quarters of full scale. */
    int getGuideLineRow() const noexcept;
    int countGuideLinePixels() const;

    /** The row of the first lit pixel of a meter's left bar, from its bottom up. */
    int findBarTop (const EditorLayout::Box& meter) const;

    std::string describe (const std::string& what) const { return name + ": " + what; }

    CheckList& checks;
    const Picture& picture;
    const std::string name;
    const EditorLayout layout;
};
