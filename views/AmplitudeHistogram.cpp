#include "views/AmplitudeHistogram.h"
#include "views/FontFallback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// Level scale: labels about 23 pixels apart (1/23 in single precision), the first candidate
// 11.5 pixels in, the last at least 5.75 pixels before the right edge.
constexpr float kLabelPitchFactor = 0.04347826f;
constexpr float kFirstCandidate = 11.5f;
constexpr float kRightMargin = 5.75f;
constexpr float kLabelShift = 4.0f; // label boxes sit this far right of centre
constexpr int kLabelBoxHeight = 9;

const juce::Colour kBoxColour{ 0xff000000u };
const juce::Colour kPeakColour{ 0xff003020u };
const juce::Colour kCurrentColour{ 0xff609000u };
const juce::Colour kTickColour{ 0x20ffffffu };
const juce::Colour kLabelColour{ 0x80ffffffu };

juce::String levelText (float levelDb)
{
    // One decimal where the labels crowd near full scale.
    char text[32];
    std::snprintf (text,
                   sizeof (text),
                   levelDb > -8.0f && levelDb < 8.0f ? "%+.1f dB" : "%+.0f dB",
                   (double) levelDb);
    return text;
}
} // namespace

const AmplitudeHistogram::IntakeTable& AmplitudeHistogram::intakeTable()
{
    static const IntakeTable table = []
    {
        const auto floatOf = [] (std::uint32_t bits)
        {
            float f;
            std::memcpy (&f, &bits, sizeof (f));
            return f;
        };
        const auto binAt = [&] (std::uint32_t bits) { return (std::size_t) intakePosition (floatOf (bits)); };
        constexpr std::uint32_t kFullScaleBits = 0x3f800000u;

        IntakeTable t;
        std::array<std::uint32_t, kNumBins> thresholdBits{};

        // Each threshold by bisection over the bit patterns of [0, 1], which order as the floats do.
        for (std::size_t i = 1; i < kNumBins; ++i)
        {
            std::uint32_t lo = 0, hi = kFullScaleBits;

            while (lo < hi)
            {
                const auto mid = lo + (hi - lo) / 2;

                if (binAt (mid) >= i)
                    hi = mid;
                else
                    lo = mid + 1;
            }

            t.thresholds[i] = floatOf (lo);
            thresholdBits[i] = lo;
        }

        // One threshold per cell at most: two would need a second comparison.
        for (std::size_t i = 2; i < kNumBins; ++i)
            jassert ((thresholdBits[i] >> IntakeTable::kCellShift)
                     > (thresholdBits[i - 1] >> IntakeTable::kCellShift));

        t.thresholds[kNumBins] = std::numeric_limits<float>::infinity();

        t.firstCell = thresholdBits[1] >> IntakeTable::kCellShift;
        const auto lastCell = kFullScaleBits >> IntakeTable::kCellShift;

        for (auto cell = t.firstCell; cell <= lastCell; ++cell)
            t.cellBins.push_back ((std::uint16_t) binAt (cell << IntakeTable::kCellShift));

        for (std::size_t i = 0; i < kNumBins; ++i)
        {
            const auto root = kWeightNumerator / std::max ((float) i, 1.0f);
            t.weights[i] = root * root;
        }

        return t;
    }();

    return table;
}

AmplitudeHistogram::AmplitudeHistogram()
    : intake (intakeTable())
{
    // Before C++20 a default-constructed atomic holds no value.
    for (auto& bin : bins)
        bin.store (0.0f, relaxed);
}

AmplitudeHistogram::~AmplitudeHistogram() = default;

void AmplitudeHistogram::reset() noexcept
{
    holdUpdates = kHoldUpdatesAfterReset;

    for (auto& bin : bins)
        bin.store (0.0f, relaxed);

    for (auto& cell : peakCells)
        cell.restart (kRestartCountdown);
}

void AmplitudeHistogram::pushBeyondFullScale (float sample) noexcept
{
    // Not a level at all; the processing frame's clamp keeps these away, but a NaN must not
    // reach the float-to-int conversion below.
    if (std::isnan (sample))
        return;

    // Rounded half away from zero and kept as a float until it is limited: a huge or infinite
    // magnitude would overflow an int.
    const auto position = intakePosition (std::abs (sample));

    // The weight uses the position before the limit, so samples above full scale weigh less.
    const auto weightRoot = kWeightNumerator / std::max (position, 1.0f);
    const auto weight = weightRoot * weightRoot;

    const auto index = position < kBinsPerUnit ? (std::size_t) position : kNumBins - 1;
    auto& bin = bins[index];
    bin.store (std::min (bin.load (relaxed) + weight, kBinCeiling), relaxed);
}

void AmplitudeHistogram::update() noexcept
{
    for (std::size_t i = 0; i < kNumBins; ++i)
    {
        // The held peak follows the value before this refresh's decay.
        const auto value = bins[i].load (relaxed);
        peakCells[i].push (value, holdUpdates);
        bins[i].store (value * kDecayPerUpdate, relaxed);
    }
}

juce::Rectangle<int> AmplitudeHistogram::innerArea() const
{
    const auto bounds = getBounds();

    // A view too small for an inner area gets none, rather than one that reaches outside it.
    return { bounds.getX() + 1,
             bounds.getY() + 1,
             std::max (bounds.getWidth() - 2, 0),
             std::max (bounds.getHeight() - 2, 0) };
}

std::array<CurveAreas::Curve, 2> AmplitudeHistogram::curves() const
{
    const auto inner = innerArea();
    return { curveOf (inner, [this] (std::size_t i) { return peakCells[i].peak; }),
             curveOf (inner, [this] (std::size_t i) { return bins[i].load (relaxed); }) };
}

void AmplitudeHistogram::draw (juce::Graphics& g)
{
    const auto bounds = getBounds();
    const auto inner = innerArea();

    g.setColour (kBoxColour);
    CurveAreas::paintOutline (g, bounds);

    const auto [heldCurve, currentCurve] = curves();

    areas.paint (g,
                 { inner, kBoxColour, heldCurve, kPeakColour, {}, currentCurve, kCurrentColour },
                 ! plainDrawing);

    // The scale changes only with the bounds.
    const std::array<int, 4> scaleKey{ bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight() };
    scaleLayer.draw (
        g,
        LayerCache::bottomScaleArea (bounds, 4.0f * kLabelFontHeight),
        scaleKey,
        [this] (juce::Graphics& target) { drawLevelScale (target); },
        plainDrawing);

    g.setFont (labelFont());
}

juce::Font AmplitudeHistogram::labelFont()
{
    return FontFallback::font ("Arial", kLabelFontHeight, juce::Font::bold);
}

template <typename ValueOfBin>
CurveAreas::Curve AmplitudeHistogram::curveOf (juce::Rectangle<int> inner, ValueOfBin valueOfBin)
{
    CurveAreas::Curve curve;

    for (std::size_t i = 0; i < kNumBins; ++i)
    {
        // Bin 0 is silence: the first two points both carry bin 1, so silence draws nothing.
        const auto value = valueOfBin (std::max (i, (std::size_t) 1));
        curve[i] =
            (float) inner.getY() + (1.0f - std::pow (value, kDrawingExponent)) * (float) inner.getHeight();
    }

    return curve;
}

void AmplitudeHistogram::drawLevelScale (juce::Graphics& g)
{
    g.setFont (labelFont());

    for (const auto& label : levelScaleLabels (getBounds()))
    {
        g.setColour (kTickColour);
        g.drawLine (label.tickX, label.tickTop, label.tickX, label.tickBottom);

        g.setColour (kLabelColour);
        g.drawFittedText (label.text, label.box, juce::Justification::centred, 0, 0.0f);
    }
}

juce::Array<AmplitudeHistogram::LevelLabel>
    AmplitudeHistogram::levelScaleLabels (juce::Rectangle<int> viewBounds)
{
    juce::Array<LevelLabel> labels;

    const auto x = (float) viewBounds.getX();
    const auto width = (float) viewBounds.getWidth();
    const auto bottom = (float) viewBounds.getBottom();
    const auto lastCandidate = width - kRightMargin;

    if (lastCandidate < kFirstCandidate)
        return labels;

    // A whole number of pitches of about 23 pixels makes up the width; at least one pitch.
    const auto pitch = width / std::round (width * kLabelPitchFactor);
    const auto tickTop = bottom - 4.0f * kLabelFontHeight;

    for (int n = 0;; ++n)
    {
        const auto candidate = kFirstCandidate + (float) n * pitch;

        if (candidate > lastCandidate)
            break;

        // The level of the amplitude that the histogram shows at this horizontal position.
        const auto u = candidate * (1.0f / width);
        const auto levelDb = 20.0f * std::log10 (u * u * u);

        // Rows alternate, the first one lowest.
        const auto labelTop = bottom - kLabelFontHeight * (n % 2 == 0 ? 1.0f : 2.0f);

        LevelLabel label;
        label.text = levelText (levelDb);
        label.tickX = std::round (x + candidate) + 0.5f;
        label.tickTop = tickTop;
        label.tickBottom = labelTop - 2.0f;
        label.box = { (int) (x + candidate - pitch + kLabelShift),
                      (int) labelTop,
                      (int) (2.0f * pitch),
                      kLabelBoxHeight };
        labels.add (label);
    }

    return labels;
}
