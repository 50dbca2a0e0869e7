#pragma once

#include "raster/Canvas.h"
#include "views/BottomScale.h"
#include "views/LastShown.h"
#include "views/PeakHoldCell.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

/**
    How often the signal reaches each amplitude: 320 bins on a cube-root amplitude axis, each
    with a peak-hold envelope, drawn as two filled areas with dB ticks and labels along the bottom.

    Bin i takes the samples whose magnitude a gives roundf (319 * cbrt (a)) == i: bin 319 is full
    scale and also takes everything above it, bin 0 is silence (below about -168 dB). A sample
    adds a weight that falls with the square of its bin index, so a magnitude spread evenly from
    0 to full scale raises every bin from 1 upward alike.

    The component only carries bounds; it is never shown on its own. The panel calls draw() with
    its own graphics context, and the drawing happens at getBounds() without translating.

    Threads:
    - [audio thread] pushSample(): no allocation, no lock, no wait.
    - [message thread] update(), draw(), levelScaleLabels(), showsSomethingNew().
    - [any thread, not concurrently with update() or the drawing] reset(). The owner keeps
      these apart (a lock the audio thread only tries); the class takes no lock itself.
    - bins cross between the threads as relaxed atomic floats, each loaded and stored whole. An
      increment and a decay of the same bin that coincide may lose one of the two; the display
      tolerates that.
*/
class AmplitudeHistogram : public juce::Component
{
public:
    static constexpr std::size_t kNumBins = 320;

    /** Bins per unit of cube-root amplitude: bin 319 is full scale. */
    static constexpr float kBinsPerUnit = 319.0f;

    /** Amplitude to bin position: 1/3 in single precision. */
    static constexpr float kIntakeExponent = 0.33333334f;

    /** Weight numerator: one unit in the last place above 0.96, so bin 1 adds 0.9216. */
    static constexpr float kWeightNumerator = 0.96000004f;

    /** A bin never exceeds this. */
    static constexpr float kBinCeiling = 1.0f;

    /** Every bin loses 1 % per refresh, after its peak hold: half its weight in 69 refreshes. */
    static constexpr float kDecayPerUpdate = 0.99f;

    /** Hold count before the first reset(). */
    static constexpr int kInitialHoldUpdates = 100;

    /** Hold count after reset(): 1201 refreshes, about 20 s at 60 refreshes a second. */
    static constexpr int kHoldUpdatesAfterReset = 1200;

    /** Countdown that reset() gives every peak-hold slot. */
    static constexpr int kRestartCountdown = 10;

    /** Display value to height: the vertical axis is cube-root too. */
    static constexpr float kDrawingExponent = 0.333333f;

    /** Label font height; the tick top and the label rows are multiples of it. */
    static constexpr float kLabelFontHeight = 9.46f;

    /**
        The intake's bin for a magnitude of at most full scale, found without a cube root.

        Up to full scale the bin rises with the magnitude, so 319 thresholds fix it: the least
        magnitude of each bin. A table over a float's upper bits (its exponent and 7 bits of its
        mantissa) gives the bin at the low end of each stretch of floats; no stretch holds more
        than one threshold, so one comparison with the next threshold settles the bin. Both
        tables come from the rule itself, once per process.
    */
    struct IntakeTable
    {
        static constexpr int kCellShift = 16;

        std::uint32_t firstCell = 0;                  // cells below it hold bin 0 only
        std::vector<std::uint16_t> cellBins;          // bin at the low end of each cell
        std::array<float, kNumBins + 1> thresholds{}; // least magnitude of each bin; infinity last
        std::array<float, kNumBins> weights{};        // what a sample adds to each bin

        /** [any thread] The bin of a magnitude in [0, 1]. */
        std::size_t binOf (float magnitude) const noexcept
        {
            std::uint32_t bits;
            std::memcpy (&bits, &magnitude, sizeof (bits));
            const auto cell = std::max (bits >> kCellShift, firstCell) - firstCell;
            const std::size_t bin = cellBins[cell];
            return magnitude >= thresholds[bin + 1] ? bin + 1 : bin;
        }
    };

    /** The intake's tables; built on the first call, which the constructor makes. */
    static const IntakeTable& intakeTable();

    /** The intake's rule: a magnitude's bin position, 319 at full scale, not yet limited. */
    static float intakePosition (float magnitude) noexcept
    {
        return std::round (std::pow (magnitude, kIntakeExponent) * kBinsPerUnit);
    }

    AmplitudeHistogram();
    ~AmplitudeHistogram() override;

    /** [any thread, not concurrently with update() or the drawing] Empties the bins and restarts
        every peak hold with a 1200-refresh hold; each cell's peak stays until the next update(). */
    void reset() noexcept;

    /** [audio thread] Adds one mono sample's weight to its bin, capped at 1. A NaN is ignored. */
    void pushSample (float sample) noexcept;

    /** [message thread] Takes every bin into its peak hold, then decays the bin by 1 %. */
    void update() noexcept;

    /** [message thread] Draws the box, the peak-hold area, the current histogram and the scale. */
    void draw (juce::Graphics& g);

    /** The heights of a curve's points, one a bin, in the panel's coordinates. */
    using Curve = std::array<float, kNumBins>;

    /** [message thread] Where draw() puts the points of the peak-hold curve and of the current one. */
    std::array<Curve, 2> curves() const;

    /** [message thread] Whether draw() would draw another picture than at the last call: the
        curves moved by 1/256 of a pixel or more (JUCE places a filled path's edges to that), or
        the bounds changed. */
    bool showsSomethingNew();

    /**
        The ticks and labels of the level scale for a view with these bounds, left to right, as
        draw() draws them. A view narrower than 17.25 pixels gets none.
    */
    static std::vector<BottomScale::Tick> levelScaleLabels (juce::Rectangle<int> viewBounds);

    /** [message thread, and reset()] Hold count handed to the peak holds. */
    int holdUpdates = kInitialHoldUpdates;

    /** [audio thread raises, message thread decays and draws] Weight of each bin, in 0..1. */
    std::array<std::atomic<float>, kNumBins> bins;

    /** [message thread, and reset()] Peak-hold state of each bin. */
    std::array<PeakHoldCell, kNumBins> peakCells{};

private:
    /** [audio thread] The intake of a sample above full scale or not a number, by the rule. */
    void pushBeyondFullScale (float sample) noexcept;

    const IntakeTable& intake;

    juce::Rectangle<int> innerArea() const;

    /** The level scale, painted once per bounds. */
    Canvas::Layer scaleLayer;
    Canvas::Curves areas;

    /** What showsSomethingNew() compares: the bounds and the curves as their box places them. */
    struct Shown
    {
        juce::Rectangle<int> bounds;
        std::array<int, kNumBins> held, current;

        bool operator== (const Shown& other) const noexcept
        {
            return bounds == other.bounds && held == other.held && current == other.current;
        }
    };

    LastShown<Shown> shown;

    /** Where the points of a curve lie in the inner box; bin 0 is never drawn with its own value. */
    template <typename ValueOfBin>
    static Curve curveOf (juce::Rectangle<int> inner, ValueOfBin valueOfBin);

    static_assert (std::atomic<float>::is_always_lock_free, "bins must never make the audio thread wait");

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmplitudeHistogram)
};

// In the header so that the per-sample caller can inline the common case.
inline void AmplitudeHistogram::pushSample (float sample) noexcept
{
    const auto magnitude = std::abs (sample);

    // Fails for a NaN too.
    if (! (magnitude <= 1.0f))
    {
        pushBeyondFullScale (sample);
        return;
    }

    const auto bin = intake.binOf (magnitude);
    auto& b = bins[bin];
    b.store (std::min (b.load (std::memory_order_relaxed) + intake.weights[bin], kBinCeiling),
             std::memory_order_relaxed);
}
