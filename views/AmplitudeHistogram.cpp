#include "views/AmplitudeHistogram.h"

#include "views/Palette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

constexpr int kLabelBoxHeight = 9;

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

std::array<AmplitudeHistogram::Curve, 2> AmplitudeHistogram::curves() const
{
    const auto inner = innerArea();
    return { curveOf (inner, [this] (std::size_t i) { return peakCells[i].peak; }),
             curveOf (inner, [this] (std::size_t i) { return bins[i].load (relaxed); }) };
}

bool AmplitudeHistogram::showsSomethingNew()
{
    const auto [held, current] = curves();
    return shown.differs ({ getBounds(), Canvas::placed (held), Canvas::placed (current) });
}

void AmplitudeHistogram::draw (juce::Graphics& g)
{
    Canvas canvas (g);
    const auto bounds = getBounds();

    canvas.drawOutline (bounds, juce::Colour (Palette::viewBox));

    const auto [heldCurve, currentCurve] = curves();

    canvas.fillCurves (areas,
                       { innerArea(),
                         juce::Colour (Palette::viewBox),
                         heldCurve,
                         juce::Colour (Palette::heldArea),
                         {},
                         currentCurve,
                         juce::Colour (Palette::currentArea) });

    // The scale changes only with the bounds.
    const std::array<int, 4> scaleKey{ bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight() };
    const auto font = BottomScale::font (kLabelFontHeight);
    canvas.drawLayer (scaleLayer,
                      BottomScale::area (bounds, kLabelFontHeight),
                      scaleKey,
                      [bounds, &font] (juce::Graphics& target)
                      { BottomScale::draw (target, levelScaleLabels (bounds), font); });

    // Drawn or composited, the scale leaves g with its font, as a cached layer's painting cannot.
    g.setFont (font);
}

template <typename ValueOfBin>
AmplitudeHistogram::Curve AmplitudeHistogram::curveOf (juce::Rectangle<int> inner, ValueOfBin valueOfBin)
{
    Curve curve;

    for (std::size_t i = 0; i < kNumBins; ++i)
    {
        // Bin 0 is silence: the first two points both carry bin 1, so silence draws nothing.
        const auto value = valueOfBin (std::max (i, (std::size_t) 1));
        curve[i] =
            (float) inner.getY() + (1.0f - std::pow (value, kDrawingExponent)) * (float) inner.getHeight();
    }

    return curve;
}

std::vector<BottomScale::Tick> AmplitudeHistogram::levelScaleLabels (juce::Rectangle<int> viewBounds)
{
    std::vector<BottomScale::Tick> labels;
    const auto width = (float) viewBounds.getWidth();
    auto row = 0;

    for (const auto candidate : BottomScale::candidates (width))
    {
        // The level of the amplitude that the histogram shows at this horizontal position.
        const auto u = candidate * (1.0f / width);
        const auto levelDb = 20.0f * std::log10 (u * u * u);

        // Rows alternate, the first one lowest.
        labels.push_back (BottomScale::tickAt (viewBounds,
                                               candidate,
                                               row,
                                               kLabelFontHeight,
                                               kLabelBoxHeight,
                                               levelText (levelDb)));
        row = 1 - row;
    }

    return labels;
}
