#include "panel/VuMeter.h"

#include "views/Palette.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int kTextHeight = 11;
constexpr float kLabelSpacingPixels = 26.5f;  // the Harsh and Sub meters' label pitch
constexpr double kMinusInfinityDb = -10000.0; // the main meter's bottom label
constexpr double kMarkerThreshold = 0.1;      // held peaks at or below this get no marker or text

/**
    v limited to 0 to limit, checking the lower end first, so a NaN gives 0 rather than
    reaching an int conversion, and a limit below 0 (a meter only a few pixels high) wins.
*/
float clampTo (float v, float limit) noexcept
{
    if (! (v > 0.0f))
        return 0.0f;

    return v > limit ? limit : v;
}

/** Where the parts of a meter go, from its bounds. */
struct Geometry
{
    explicit Geometry (juce::Rectangle<int> bounds)
        : x (bounds.getX())
        , y (bounds.getY())
        , w (bounds.getWidth())
        , innerWidth ((float) w - 1.0f)
        , barWidth (std::floor (innerWidth * 0.5f - 1.0f))
        , bottom ((float) (y + bounds.getHeight()) - 1.0f)
        , barHeight ((float) bounds.getHeight() - 2.0f)
        , scaleHeight (barHeight - 5.5f)
        , base (bottom - 9.0f)
    {
    }

    bool isDrawable() const noexcept { return innerWidth >= 1.0f && barHeight >= 1.0f; }

    float barX (int channel) const noexcept
    {
        return channel == 0 ? (float) x + 1.0f : (float) x + barWidth + 2.0f;
    }

    // An even width leaves one spare pixel, which goes to the right bar.
    float barW (int channel) const noexcept
    {
        return channel == 1 && w % 2 == 0 ? barWidth + 1.0f : barWidth;
    }

    float clampToBar (float v) const noexcept { return clampTo (v, barHeight); }
    float clampToScale (float v) const noexcept { return clampTo (v, scaleHeight); }

    int x, y, w;
    float innerWidth, barWidth, bottom, barHeight, scaleHeight, base;
};

juce::uint32 floatBits (float value) noexcept
{
    juce::uint32 bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}
} // namespace

VuMeter::VuMeter() = default;

VuMeter::~VuMeter() = default;

void VuMeter::update() noexcept
{
    const auto e = displayExponent;
    float p[2];

    for (int c = 0; c < 2; ++c)
    {
        p[c] = std::pow (peakSinceUpdate[(size_t) c].load (std::memory_order_relaxed), e);
        fallingPeak[(size_t) c] =
            juce::jmax (p[c], juce::jmax (fallingPeak[(size_t) c] - decayPerUpdate, 0.0f));
    }

    // A peak arriving since the read above is lost; the next update shows whatever follows.
    peakSinceUpdate[0].store (0.0f, std::memory_order_relaxed);
    peakSinceUpdate[1].store (0.0f, std::memory_order_relaxed);

    for (size_t c = 0; c < 2; ++c)
    {
        if (p[c] >= heldPeak[c])
        {
            holdCountdown[c] = holdUpdates;
            heldPeak[c] = p[c];
        }
        else if (holdCountdown[c] > 0)
        {
            // When the hold runs out the marker drops at once, to this update's peak.
            if (--holdCountdown[c] == 0)
                heldPeak[c] = juce::jmax (p[c], 0.0f);
        }
    }

    const auto m = juce::jmax (heldPeak[0], heldPeak[1]);
    heldPeakDb = m > 0.0f ? (float) (20.0 * std::log10 (std::pow ((double) m, 1.0 / (double) e))) : -1000.0f;

    for (size_t c = 0; c < 2; ++c)
    {
        const auto ms = meanSquare[c].load (std::memory_order_relaxed);
        // Twice the mean square: a steady sine then reads its peak amplitude.
        rmsLevel[c] = std::pow (std::sqrt (ms + ms), e);
    }
}

bool VuMeter::drawsAnything() const noexcept { return prepared && Geometry (getBounds()).isDrawable(); }

bool VuMeter::Shown::operator== (const Shown& other) const noexcept
{
    const auto same = [] (const std::array<float, 2>& a, const std::array<float, 2>& b)
    { return juce::exactlyEqual (a[0], b[0]) && juce::exactlyEqual (a[1], b[1]); };

    return drawn == other.drawn && bounds == other.bounds && same (rms, other.rms)
           && same (falling, other.falling) && same (held, other.held)
           && juce::exactlyEqual (heldDb, other.heldDb) && juce::exactlyEqual (exponent, other.exponent)
           && juce::exactlyEqual (gain, other.gain);
}

bool VuMeter::showsSomethingNew()
{
    return shown.differs ({ drawsAnything(),
                            getBounds(),
                            rmsLevel,
                            fallingPeak,
                            heldPeak,
                            heldPeakDb,
                            displayExponent,
                            scaleGain });
}

void VuMeter::draw (juce::Graphics& g) const
{
    const Geometry geo (getBounds());

    if (! drawsAnything())
        return;

    Canvas canvas (g);

    // Each channel's bar: the part between its two readings, then the rest down to the bottom;
    // then the held peaks' markers over them. A meter only a few pixels wide has bars of no
    // width, which are passed over.
    std::array<Canvas::Fill, 6> fills;
    size_t numFills = 0;

    for (int c = 0; c < 2; ++c)
    {
        const auto i = (size_t) c;
        const auto yFall = geo.bottom - geo.clampToBar (geo.barHeight * fallingPeak[i] * scaleGain);
        const auto yRms = geo.bottom - geo.clampToBar (geo.barHeight * rmsLevel[i] * scaleGain);
        const auto peakIsHigher = yRms >= yFall;
        const auto top = peakIsHigher ? yFall : yRms;
        const auto lowerEdge = peakIsHigher ? yRms : yFall;

        fills[numFills++] = { { geo.barX (c), top, geo.barW (c), juce::jmax (lowerEdge - top, 0.0f) },
                              juce::Colour (peakIsHigher ? Palette::peakAboveRms : Palette::rmsAbovePeak) };
        fills[numFills++] = { { geo.barX (c), lowerEdge, geo.barW (c), geo.bottom - lowerEdge },
                              juce::Colour (Palette::meterBar) };
    }

    for (int c = 0; c < 2; ++c)
    {
        const auto held = heldPeak[(size_t) c];

        if ((double) held > kMarkerThreshold)
        {
            const auto top = geo.bottom - geo.clampToBar ((geo.barHeight - 2.0f) * held * scaleGain + 2.0f);
            fills[numFills++] = { { geo.barX (c), top, geo.barW (c), 2.0f },
                                  juce::Colour (Palette::heldPeakMarker) };
        }
    }

    canvas.fillRectangles (getBounds(), juce::Colour (Palette::meterBackground), { fills.data(), numFills });

    g.setFont ((float) kTextHeight);

    // The labels change only with the bounds and the constants; the top label's box starts above
    // the meter's top edge.
    const auto bounds = getBounds();
    const std::array<float, 6> labelKey{ (float) bounds.getX(),     (float) bounds.getY(),
                                         (float) bounds.getWidth(), (float) bounds.getHeight(),
                                         displayExponent,           scaleGain };
    canvas.drawLayer (labelLayer,
                      bounds.expanded (2, 8),
                      labelKey,
                      [this, geo] (juce::Graphics& target)
                      {
                          target.setColour (juce::Colour (Palette::meterLabel));

                          for (auto decibels : scaleLabelDecibels (geo.barHeight, geo.scaleHeight))
                              drawScaleLabel (target,
                                              decibels,
                                              geo.x,
                                              (int) geo.base,
                                              geo.scaleHeight,
                                              geo.innerWidth,
                                              kTextHeight);
                      });

    if (const auto text = heldPeakText())
    {
        // The text follows the held peak, which changes far less often than the picture.
        const auto box = text->box;
        const std::array<juce::uint32, 6> textKey{
            (juce::uint32) box.getX(),      (juce::uint32) box.getY(), (juce::uint32) box.getWidth(),
            (juce::uint32) box.getHeight(), text->colour.getARGB(),    floatBits (heldPeakDb)
        };
        canvas.drawLayer (
            heldTextLayer,
            box.expanded (2, 4),
            textKey,
            [&text] (juce::Graphics& target)
            {
                target.setColour (text->colour);
                target.drawFittedText (text->text, text->box, juce::Justification::left, 1, 0.0f);
            });
    }
}

void VuMeter::drawScaleLabel (juce::Graphics& g,
                              double decibels,
                              int x,
                              int baseY,
                              float scaleHeight,
                              float width,
                              int textHeight) const
{
    const auto label = scaleLabel (decibels, x, baseY, scaleHeight, width, textHeight);
    g.drawFittedText (label.text, label.box, juce::Justification::right, 1, 0.0f);
}

std::vector<double> VuMeter::scaleLabelDecibels (float barHeight, float scaleHeight) const
{
    // Only the main meter's exponent falls in this window: it gets the fixed marks.
    if (displayExponent > 0.28f && displayExponent < 0.36f)
    {
        std::vector<double> marks;

        if (scaleHeight > 350.0f)
            marks.insert (marks.end(), { 6.0, -3.0 });

        if (scaleHeight > 120.0f)
            marks.insert (marks.end(), { 3.0, -6.0, -20.0, -50.0 });

        if (scaleHeight > 90.0f)
            marks.insert (marks.end(), { -12.0, -30.0 });

        marks.insert (marks.end(), { 8.0, 0.0, kMinusInfinityDb });
        return marks;
    }

    std::vector<double> steps;
    const auto lastPosition = barHeight / scaleGain;

    // A scale gain of zero would ask for labels without end.
    jassert (std::isfinite (lastPosition));

    if (lastPosition >= 0.0f && std::isfinite (lastPosition))
    {
        for (auto pos = 0.0f; pos <= lastPosition; pos += kLabelSpacingPixels)
        {
            // pos 0 gives minus infinity, which shows as "-inf".
            const auto fraction = (double) (pos / barHeight);
            steps.push_back (
                std::round (20.0 * std::log10 (std::pow (fraction, 1.0 / (double) displayExponent))));
        }
    }

    return steps;
}

VuMeter::Text VuMeter::scaleLabel (double decibels,
                                   int x,
                                   int baseY,
                                   float scaleHeight,
                                   float width,
                                   int textHeight) const
{
    juce::String text;

    if (! (decibels >= -1000.0)) // also NaN
        text = "-inf";
    else if (decibels > -0.0001 && decibels < 0.0001)
        text = "0 dB";
    else
        text = juce::String::formatted ("%+.0f dB", decibels);

    const auto displayValue = std::pow (10.0f, (float) decibels * 0.05f * displayExponent);
    const auto height = clampTo (displayValue * scaleHeight * scaleGain, scaleHeight);
    const auto labelY = (int) ((float) baseY - height);

    return { text, { x, labelY, (int) width - 3, textHeight }, juce::Colour (Palette::meterLabel) };
}

std::optional<VuMeter::Text> VuMeter::heldPeakText() const
{
    const auto mp = markerPeak();

    if (mp < 0.0f)
        return std::nullopt;

    const Geometry geo (getBounds());
    const auto top = (int) (geo.base - geo.clampToScale (geo.scaleHeight * mp * scaleGain) - 8.0f);

    return Text{ juce::String::formatted ("%+.2f dB", (double) heldPeakDb),
                 { geo.x + 2, juce::jmax (top, geo.y + 3), geo.w - 3, kTextHeight },
                 juce::Colour (heldPeakDb < 0.0f ? Palette::heldTextBelowFullScale
                                                 : Palette::heldTextAtFullScale) };
}

float VuMeter::markerPeak() const noexcept
{
    auto mp = -1.0f;

    for (auto held : heldPeak)
        if ((double) held > kMarkerThreshold)
            mp = juce::jmax (mp, held);

    return mp;
}
