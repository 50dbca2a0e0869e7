#include "views/BottomScale.h"

#include "views/FontFallback.h"
#include "views/Palette.h"

#include <cmath>

namespace
{
constexpr float kPitchFactor = 0.04347826f; // 1 / 23 in single precision: labels about 23 pixels apart
constexpr float kFirstCandidate = 11.5f;
constexpr float kRightMargin = 5.75f;
constexpr float kLabelShift = 4.0f; // label boxes sit this far right of their tick
constexpr float kTickRows = 4.0f;   // ticks start this many font heights above the bottom edge
} // namespace

float BottomScale::pitchFor (float width) noexcept { return width / std::round (width * kPitchFactor); }

std::vector<float> BottomScale::candidates (float width)
{
    std::vector<float> offsets;
    const auto last = width - kRightMargin;

    if (last < kFirstCandidate)
        return offsets;

    const auto pitch = pitchFor (width);

    // Each from its index, not by adding the pitch again and again: rounding would otherwise
    // creep in with every step.
    for (int n = 0;; ++n)
    {
        const auto offset = kFirstCandidate + (float) n * pitch;

        if (offset > last)
            break;

        offsets.push_back (offset);
    }

    return offsets;
}

BottomScale::Tick BottomScale::tickAt (juce::Rectangle<int> view,
                                       float offset,
                                       int row,
                                       float fontHeight,
                                       int labelBoxHeight,
                                       juce::String text)
{
    const auto x = (float) view.getX();
    const auto bottom = (float) view.getBottom();
    const auto pitch = pitchFor ((float) view.getWidth());
    const auto labelTop = bottom - (float) (row + 1) * fontHeight;

    Tick tick;
    tick.text = std::move (text);
    tick.tickX = std::round (x + offset) + 0.5f;
    tick.tickTop = bottom - kTickRows * fontHeight;
    tick.tickBottom = labelTop - 2.0f;
    tick.labelBox = { (int) (x + offset - pitch + kLabelShift),
                      (int) labelTop,
                      (int) (2.0f * pitch),
                      labelBoxHeight };
    return tick;
}

juce::Rectangle<int> BottomScale::area (juce::Rectangle<int> view, float fontHeight)
{
    // The widest box reaches 11.5 - 34.5 + 4 left of the view and -5.75 + 34.5 + 4 right of it
    // (the pitch never exceeds 34.5 pixels); two pixels more on every side hold the antialiased
    // edges.
    const auto top = view.getBottom() - (int) std::ceil (kTickRows * fontHeight) - 2;
    return juce::Rectangle<int>::leftTopRightBottom (view.getX() - 21,
                                                     top,
                                                     view.getRight() + 35,
                                                     view.getBottom() + 2);
}

void BottomScale::draw (juce::Graphics& g, const std::vector<Tick>& ticks, const juce::Font& font)
{
    g.setFont (font);

    for (const auto& tick : ticks)
    {
        g.setColour (juce::Colour (Palette::scaleTick));
        g.drawLine (tick.tickX, tick.tickTop, tick.tickX, tick.tickBottom);

        g.setColour (juce::Colour (Palette::scaleLabel));
        g.drawFittedText (tick.text, tick.labelBox, juce::Justification::centred, 0, 0.0f);
    }
}

juce::Font BottomScale::font (float height) { return FontFallback::font ("Arial", height, juce::Font::bold); }
