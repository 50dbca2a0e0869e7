#include "EditorPictureCheck.h"

#include "Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// The editor's colours (opaque, 0xRRGGBB).
constexpr uint32_t kBackground = 0x606060;
constexpr uint32_t kButtonFace = 0x505050;
constexpr uint32_t kCaptionEnabled = 0xa0a0a0;
constexpr uint32_t kCurrentCurve = 0x609000;
// The guide line, orange at half opacity, over the view's black.
constexpr uint32_t kGuideLineOverBlack = 0x802000;

// The held peak's text below full scale, yellow-green.
constexpr uint32_t kHeldTextBelowFullScale = 0xbbff00;

// The histogram's axis: bin i holds the magnitudes whose cube root times 319 rounds to i.
constexpr float kHistogramBinsPerUnit = 319.0f;

// How far an anti-aliased or blended pixel may stray from a colour and still count as it.
constexpr int kColourTolerance = 24;
// A text must leave at least this many pixels of its colour: a few strokes of one short word.
constexpr int kLeastInk = 8;

int channel (uint32_t rgb, int shift) { return (int) ((rgb >> shift) & 0xff); }

bool isNear (uint32_t rgb, uint32_t target, int tolerance = kColourTolerance)
{
    for (int shift : { 0, 8, 16 })
        if (std::abs (channel (rgb, shift) - channel (target, shift)) > tolerance)
            return false;

    return true;
}

bool isWhite (uint32_t rgb)
{
    return channel (rgb, 0) >= 0xe0 && channel (rgb, 8) >= 0xe0 && channel (rgb, 16) >= 0xe0;
}

bool isLit (uint32_t rgb)
{
    return std::max ({ channel (rgb, 0), channel (rgb, 8), channel (rgb, 16) }) > 0x28;
}

std::string hex (uint32_t rgb)
{
    char text[16];
    std::snprintf (text, sizeof (text), "%06X", (unsigned) rgb);
    return text;
}
} // namespace

EditorPictureCheck::EditorPictureCheck (CheckList& checksToUse,
                                        const Picture& pictureToCheck,
                                        const std::string& nameToUse)
    : checks (checksToUse)
    , picture (pictureToCheck)
    , name (nameToUse)
    , layout (pictureToCheck.getWidth(), pictureToCheck.getHeight())
{
}

template <typename Predicate>
int EditorPictureCheck::countPixels (Area area, Predicate&& isCounted) const
{
    int count = 0;

    for (int y = std::max (area.top, 0); y < std::min (area.bottom, picture.getHeight()); ++y)
        for (int x = std::max (area.left, 0); x < std::min (area.right, picture.getWidth()); ++x)
            if (isCounted (picture.getPixel (x, y)))
                ++count;

    return count;
}

void EditorPictureCheck::checkBackground()
{
    const auto& l = layout;
    const auto& lastButton = l.buttons[EditorLayout::kNumButtons - 1];
    // Midway across each gap that the layout leaves between parts; none near the corner resizer.
    const struct
    {
        const char* where;
        int x, y;
    } points[] = {
        { "top-left corner", 2, 2 },
        { "between the view and the main meter", (l.view.getRight() + l.mainMeter.x) / 2, l.height / 3 },
        { "between the main meter and the Harsh meter",
          (l.mainMeter.getRight() + l.harshMeter.x) / 2,
          l.height / 4 },
        { "between the Harsh and Sub meters",
          l.subMeter.x + l.subMeter.width / 2,
          (l.harshMeter.getBottom() + l.subLabel.y) / 2 },
        { "between the view and the buttons",
          l.view.x + l.view.width / 2,
          (l.view.getBottom() + l.buttons[0].y) / 2 },
        { "right of the buttons",
          (lastButton.getRight() + l.mainMeter.x) / 2,
          lastButton.y + lastButton.height / 2 },
    };

    for (const auto& p : points)
    {
        const auto pixel = picture.getPixel (p.x, p.y);
        checks.expect (isNear (pixel, kBackground, 2),
                       describe ("background grey " + hex (kBackground) + " " + p.where + " ("
                                 + std::to_string (p.x) + ", " + std::to_string (p.y) + "), read "
                                 + hex (pixel)));
    }
}

void EditorPictureCheck::checkCaptions (int selectedMode)
{
    static const char* const captions[EditorLayout::kNumButtons] = { "Spectrum", "Low", "High", "Amplitude" };

    for (int i = 0; i < EditorLayout::kNumButtons; ++i)
    {
        const auto& b = layout.buttons[i];
        // The face, without the 2-pixel shadow at its right and bottom.
        const Area face{ b.x, b.y, b.getRight() - 2, b.getBottom() - 2 };
        const auto facePixels = countPixels (face, [] (uint32_t p) { return isNear (p, kButtonFace, 2); });
        const auto white = countPixels (face, isWhite);
        const auto lightGrey =
            countPixels (face, [] (uint32_t p) { return isNear (p, kCaptionEnabled, 16); });
        const auto caption = std::string ("\"") + captions[i] + "\"";

        checks.expect (facePixels > (face.right - face.left) * (face.bottom - face.top) / 2,
                       describe (caption + " button shows its grey face"));

        if (i == selectedMode)
            checks.expect (white >= kLeastInk,
                           describe (caption + " caption is white, its button disabled ("
                                     + std::to_string (white) + " white pixels)"));
        else
            checks.expect (lightGrey >= kLeastInk && white == 0,
                           describe (caption + " caption is light grey, its button enabled ("
                                     + std::to_string (lightGrey) + " light grey pixels, "
                                     + std::to_string (white) + " white)"));
    }
}

void EditorPictureCheck::checkMeterLabels()
{
    // The captions' font is taller than their boxes and overflows them by a few pixels.
    const struct
    {
        const char* what;
        Area area;
    } places[] = {
        { "\"Harsh\" caption leaves",
          { layout.harshLabel.x,
            layout.harshLabel.y - 3,
            layout.harshLabel.getRight(),
            layout.harshMeter.y } },
        { "\"Sub\" caption leaves",
          { layout.subLabel.x, layout.subLabel.y - 3, layout.subLabel.getRight(), layout.subMeter.y } },
        { "main meter's scale labels leave",
          { layout.mainMeter.x,
            layout.mainMeter.y,
            layout.mainMeter.getRight(),
            layout.mainMeter.getBottom() } },
        { "Harsh meter's scale labels leave",
          { layout.harshMeter.x,
            layout.harshMeter.y,
            layout.harshMeter.getRight(),
            layout.harshMeter.getBottom() } },
        { "Sub meter's scale labels leave",
          { layout.subMeter.x, layout.subMeter.y, layout.subMeter.getRight(), layout.subMeter.getBottom() } },
    };

    for (const auto& place : places)
    {
        const auto white = countPixels (place.area, isWhite);
        checks.expect (
            white >= kLeastInk,
            describe (std::string (place.what) + " white ink (" + std::to_string (white) + " pixels)"));
    }
}

int EditorPictureCheck::getGuideLineRow() const noexcept
{
    const auto innerHeight = layout.view.height - 2;
    return layout.view.y + 1 + (int) ((float) innerHeight * 0.25f);
}

int EditorPictureCheck::countGuideLinePixels() const
{
    const auto row = getGuideLineRow();
    // Within a pixel of its row, since a typeface-independent check should not hang on rounding.
    return countPixels ({ layout.view.x + 1, row - 1, layout.view.getRight() - 1, row + 2 },
                        [] (uint32_t p) { return isNear (p, kGuideLineOverBlack, 32); });
}

void EditorPictureCheck::checkSpectrumShown()
{
    const auto innerWidth = layout.view.width - 2;
    const auto guide = countGuideLinePixels();
    checks.expect (guide >= innerWidth / 2,
                   describe ("the spectrum's orange guide line crosses the view (" + std::to_string (guide)
                             + " of " + std::to_string (innerWidth) + " pixels)"));

    // Frequency labels: white at half opacity over black, in the two rows along the bottom.
    const Area labels{ layout.view.x + 1,
                       layout.view.getBottom() - 22,
                       layout.view.getRight() - 1,
                       layout.view.getBottom() };
    const auto ink = countPixels (labels, [] (uint32_t p) { return isNear (p, 0x808080, 16); });
    checks.expect (ink >= kLeastInk * 10,
                   describe ("the frequency labels leave grey ink (" + std::to_string (ink) + " pixels)"));
}

void EditorPictureCheck::checkHistogramShown (float sinePeak)
{
    const auto guide = countGuideLinePixels();
    checks.expect (guide < 10,
                   describe ("no spectrum guide line in the view (" + std::to_string (guide) + " pixels)"));

    // A sine's samples near its peak land in the bins around the peak's; a 1 kHz sine at 48 kHz
    // has a sample on its crest. Allow for the samples just below it and a pixel either side.
    const auto x1 = layout.view.x + 1, w1 = layout.view.width - 2;
    const auto peakBin = (int) std::lround (std::cbrt (sinePeak) * kHistogramBinsPerUnit);
    const auto columnOf = [&] (int bin) { return x1 + (bin * w1) / 319; };
    // Above the level labels and their ticks along the bottom.
    const Area crest{ columnOf (peakBin - 3) - 1,
                      layout.view.y + 1,
                      columnOf (peakBin) + 2,
                      layout.view.getBottom() - 40 };
    const auto olive = countPixels (crest, [] (uint32_t p) { return isNear (p, kCurrentCurve, 40); });
    checks.expect (olive >= 10,
                   describe ("the histogram is drawn in olive above bin " + std::to_string (peakBin) + " (x "
                             + std::to_string (crest.left) + " to " + std::to_string (crest.right - 1) + ", "
                             + std::to_string (olive) + " pixels)"));
}

int EditorPictureCheck::findBarTop (const EditorLayout::Box& m) const
{
    // The left bar's first column: the scale labels are right-aligned and the held-peak value
    // starts a pixel further right.
    const auto column = m.x + 1;
    auto top = m.getBottom() - 4;

    while (top > m.y && isLit (picture.getPixel (column, top - 1)))
        --top;

    return top;
}

void EditorPictureCheck::checkMeterBar (const EditorLayout::Box& m,
                                        const MeterConstants& c,
                                        float peakAmplitude)
{
    const auto barHeight = (float) (m.height - 2);
    const auto bottom = (float) (m.y + m.height - 1);
    const auto display = std::pow (peakAmplitude, c.displayExponent);
    // The held-peak marker sits on the falling peak, its top 2 pixels higher per the meter's own
    // drawing, so the bar's visible top is the marker's.
    const auto fallingTop = bottom - barHeight * display * c.scaleGain;
    const auto markerTop = bottom - ((barHeight - 2.0f) * display * c.scaleGain + 2.0f);
    const auto expectedTop = (int) std::floor (std::min (fallingTop, markerTop));
    // Two pixels either way for rounding; below, also the fall of two refreshes that met no new
    // audio, as can happen on a busy machine (the marker, held, then stands apart from the bar).
    const auto fallOfTwoRefreshes = (int) std::ceil (2.0f * barHeight * c.decayPerUpdate * c.scaleGain);
    const auto lowestTop = expectedTop + 2 + fallOfTwoRefreshes;
    const auto top = findBarTop (m);

    char amplitude[32];
    std::snprintf (amplitude, sizeof (amplitude), "%.3f", (double) peakAmplitude);
    checks.expect (top >= expectedTop - 2 && top <= lowestTop,
                   describe (std::string ("the ") + c.name + " meter's bar reaches y "
                             + std::to_string (expectedTop) + " (-2, +"
                             + std::to_string (lowestTop - expectedTop) + ") for a peak of " + amplitude
                             + " (read y " + std::to_string (top) + ")"));
}

void EditorPictureCheck::checkMeterNearEmpty (const EditorLayout::Box& m,
                                              const MeterConstants& c,
                                              float fraction)
{
    const auto barHeight = (float) (m.height - 2);
    const auto bottom = m.y + m.height - 1;
    const auto lowestTop = bottom - (int) std::ceil (barHeight * fraction);
    const auto top = findBarTop (m);

    checks.expect (top >= lowestTop,
                   describe (std::string ("the ") + c.name + " meter's bar stays below y "
                             + std::to_string (lowestTop) + ", "
                             + std::to_string ((int) std::lround (fraction * 100))
                             + " % of its height (read y " + std::to_string (top) + ")"));
}

void EditorPictureCheck::checkHeldPeakText (const EditorLayout::Box& m,
                                            const MeterConstants& c,
                                            float peakAmplitude)
{
    // Where the meter puts its text: 8 pixels above the held peak on the labels' scale, which
    // leaves room for the labels' bottom row.
    constexpr int kTextHeight = 11;
    const auto barHeight = (float) m.height - 2.0f;
    const auto scaleHeight = barHeight - 5.5f;
    const auto base = (float) (m.y + m.height - 1) - 9.0f;
    const auto held = std::pow (peakAmplitude, c.displayExponent);
    const auto top =
        std::max ((int) (base - std::min (scaleHeight * held * c.scaleGain, scaleHeight) - 8.0f), m.y + 3);
    // Two pixels either way for anti-aliasing and the typeface's own placing.
    const Area box{ m.x, top - 2, m.getRight(), top + kTextHeight + 2 };
    // Small text is mostly anti-aliased edge: the band is wider than for the labels' white, still
    // far from the bar's darker green.
    constexpr int kTolerance = 60;
    const auto isHeldText = [] (uint32_t p) { return isNear (p, kHeldTextBelowFullScale, kTolerance); };
    const auto ink = countPixels (box, isHeldText);
    const auto elsewhere = countPixels ({ m.x, m.y, m.getRight(), box.top }, isHeldText)
                           + countPixels ({ m.x, box.bottom, m.getRight(), m.getBottom() }, isHeldText);

    checks.expect (ink >= kLeastInk && elsewhere < kLeastInk,
                   describe (std::string ("the ") + c.name
                             + " meter's held peak shows as yellow-green text at y " + std::to_string (top)
                             + " (" + std::to_string (ink) + " pixels there, " + std::to_string (elsewhere)
                             + " elsewhere in the meter)"));
}

void EditorPictureCheck::checkSpectrumPeak (double frequencyHz, double lowHz, double highHz)
{
    const auto x1 = layout.view.x + 1, y1 = layout.view.y + 1, w1 = layout.view.width - 2;
    // Above the frequency labels and their ticks.
    const auto lowestRow = layout.view.getBottom() - 45;
    std::vector<int> tops ((size_t) w1, lowestRow);

    for (int i = 0; i < w1; ++i)
        for (int y = y1; y < lowestRow; ++y)
            if (isNear (picture.getPixel (x1 + i, y), kCurrentCurve, 40))
            {
                tops[(size_t) i] = y;
                break;
            }

    const auto highest = *std::min_element (tops.begin(), tops.end());
    double sum = 0;
    int count = 0;

    for (int i = 0; i < w1; ++i)
        if (tops[(size_t) i] <= highest + 1)
        {
            sum += i;
            ++count;
        }

    // Display bins are spaced evenly in log frequency across the inner width.
    const auto position = sum / count / w1;
    const auto foundHz = std::exp (std::log (lowHz) + position * std::log (highHz / lowHz));
    char text[160];
    std::snprintf (text,
                   sizeof (text),
                   "the spectrum is highest at %.0f Hz +/- 5 %% (read %.0f Hz, top at y %d)",
                   frequencyHz,
                   foundHz,
                   highest);
    checks.expect (highest < lowestRow - 100 && std::abs (std::log (foundHz / frequencyHz)) < std::log (1.05),
                   describe (text));
}
