#pragma once

#include "raster/Canvas.h"
#include "views/LastShown.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cmath>
#include <optional>
#include <vector>

/**
    One stereo level meter: per channel a bar with the RMS level and a falling peak, a held-peak
    marker, a column of dB scale labels and the held peak as a number.

    Levels are kept as display values: a linear amplitude a becomes a to the power
    displayExponent, so 0 dBFS is 1. A display value v fills v * scaleGain of the bar height.

    The component is never shown or added to a parent; its bounds only say where draw() draws.
    The panel sets the constants and `prepared`, feeds accumulate() per sample and calls
    update() and draw() from the editor's refresh.

    Threads:
    - [audio thread] accumulate(): writes meanSquare, raises peakSinceUpdate. No lock, no
      allocation.
    - [message thread] update(), draw(), showsSomethingNew() and the label functions; update() takes and
   resets peakSinceUpdate. The two sides share only the relaxed atomics, so a peak that arrives between
   update()'s read and its reset may be lost; the display tolerates that.
    - [any thread, not concurrently with accumulate() or update()] the constants and `prepared`.
*/
class VuMeter : public juce::Component
{
public:
    static_assert (std::atomic<float>::is_always_lock_free, "the audio thread must never wait");

    VuMeter();
    ~VuMeter() override;

    /** [audio thread] Takes one sample of this meter's path into the peaks and mean squares. */
    void accumulate (float left, float right) noexcept;

    /** One sample into a peak and a mean square, on one value or on lanes of values: the
        meter's arithmetic, written once for accumulate() and Lanes. */
    template <typename V>
    static void accumulateStep (V x, V& peak, V& meanSquare, V k, V r) noexcept
    {
        peak = larger (magnitude (x), peak);
        meanSquare = x * x * k + r * meanSquare;
    }

    /**
        [audio thread] The accumulation of both channels at once, channel c in lane c of V (a
        juce::dsp::SIMDRegister<float>; its other lanes carry nothing), held in V over a run of
        samples and stored back when the run ends. The peaks start from 0 and join the stored
        peaks at the end, which the message thread may have taken and cleared meanwhile.
    */
    template <typename V>
    class Lanes
    {
    public:
        explicit Lanes (VuMeter& m) noexcept
            : meter (m)
            , k (V::expand (m.averagingCoefficient))
            , r (V::expand (m.averagingRetention))
            , meanSquare (V::expand (0.0f))
            , peak (V::expand (0.0f))
        {
            for (size_t c = 0; c < 2; ++c)
                meanSquare.set (c, m.meanSquare[c].load (std::memory_order_relaxed));
        }

        ~Lanes()
        {
            for (size_t c = 0; c < 2; ++c)
            {
                auto& stored = meter.peakSinceUpdate[c];
                stored.store (larger (peak.get (c), stored.load (std::memory_order_relaxed)),
                              std::memory_order_relaxed);
                meter.meanSquare[c].store (meanSquare.get (c), std::memory_order_relaxed);
            }
        }

        void accumulate (V x) noexcept { accumulateStep (x, peak, meanSquare, k, r); }

    private:
        VuMeter& meter;
        const V k, r;
        V meanSquare, peak;
    };

    /** [message thread] Takes the accumulators into the display values and the held peaks. */
    void update() noexcept;

    /** [message thread] Whether draw() draws: when it does, it covers its bounds opaquely. */
    bool drawsAnything() const noexcept;

    /** [message thread] Whether draw() would draw another picture than at the last call: a
        reading, a constant or the bounds changed, or it started or stopped drawing anything. */
    bool showsSomethingNew();

    /** [message thread] Draws the meter at its bounds; draws nothing while not prepared or too small. */
    void draw (juce::Graphics& g) const;

    /** [message thread] Draws one scale label through scaleLabel(). */
    void drawScaleLabel (juce::Graphics& g,
                         double decibels,
                         int x,
                         int baseY,
                         float scaleHeight,
                         float width,
                         int textHeight) const;

    /** A text that draw() draws, with its box. */
    struct Text
    {
        juce::String text;
        juce::Rectangle<int> box;
        juce::Colour colour;
    };

    /**
        [message thread] The dB values of the scale labels, in drawing order, for a bar height
        and scale height. Minus infinity (or -10000) stands for the bottom label "-inf".
    */
    std::vector<double> scaleLabelDecibels (float barHeight, float scaleHeight) const;

    /** [message thread] Text and box of the scale label for a dB value. */
    Text scaleLabel (double decibels, int x, int baseY, float scaleHeight, float width, int textHeight) const;

    /** [message thread] The held peak as text, placed over the higher marker; none without a marker. */
    std::optional<Text> heldPeakText() const;

    // ---------------------------------------------------------------------------------------------
    // Constants, set by the panel's prepare.

    /** How far the falling peak drops per update, in display units. */
    float decayPerUpdate = 0.02f;
    /** Exponent from linear amplitude to display value. */
    float displayExponent = 1.0f / 3.0f;
    /** Fraction of the bar height per display unit; below 1 leaves headroom above 0 dBFS. */
    float scaleGain = 1.0f;
    /** Updates for which a held peak stays up. */
    int holdUpdates = 200;
    /** Weight of the newest squared sample in meanSquare. */
    float averagingCoefficient = 0.00001f;
    /** Weight of the previous meanSquare; 1 - averagingCoefficient. */
    float averagingRetention = 0.99999f;

    // ---------------------------------------------------------------------------------------------
    // Readings. Index 0 is the left channel, 1 the right.

    /** [audio thread writes] Exponentially averaged square of the path signal. */
    std::array<std::atomic<float>, 2> meanSquare{ { { 0.0f }, { 0.0f } } };
    /** [audio thread raises, update() resets] Largest magnitude since the last update. */
    std::array<std::atomic<float>, 2> peakSinceUpdate{ { { 0.0f }, { 0.0f } } };
    /** Display value of the RMS. */
    std::array<float, 2> rmsLevel{};
    /** Display value of the falling peak. */
    std::array<float, 2> fallingPeak{};
    /** Display value of the held peak. */
    std::array<float, 2> heldPeak{};
    /** The larger held peak in dB; -1000 when neither is above 0. */
    float heldPeakDb = 0.0f;
    /** Updates left before a held peak may drop. */
    std::array<int, 2> holdCountdown{};
    /** The meter draws nothing until the panel has prepared it. */
    bool prepared = false;

private:
    static float magnitude (float x) noexcept { return std::abs (x); }
    static float larger (float a, float b) noexcept { return a > b ? a : b; }

    /** Each lane without its sign bit. */
    static juce::dsp::SIMDRegister<float> magnitude (juce::dsp::SIMDRegister<float> x) noexcept
    {
        return x & (juce::dsp::SIMDRegister<float>::MaskType) 0x7fffffffu;
    }

    template <typename T>
    static juce::dsp::SIMDRegister<T> larger (juce::dsp::SIMDRegister<T> a,
                                              juce::dsp::SIMDRegister<T> b) noexcept
    {
        return juce::dsp::SIMDRegister<T>::max (a, b);
    }

    /** The larger of the held peaks that get a marker, or -1 when none does. */
    float markerPeak() const noexcept;

    /** The scale labels, painted once per bounds and constants. */
    mutable Canvas::Layer labelLayer;
    /** The held peak's text, painted once per value and place. */
    mutable Canvas::Layer heldTextLayer;

    /** What showsSomethingNew() compares: whether it draws, the bounds, the readings and the
        constants the labels move with. */
    struct Shown
    {
        bool drawn;
        juce::Rectangle<int> bounds;
        std::array<float, 2> rms, falling, held;
        float heldDb, exponent, gain;

        bool operator== (const Shown& other) const noexcept;
    };

    LastShown<Shown> shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuMeter)
};

// In the header so that the per-sample caller can inline it.
inline void VuMeter::accumulate (float left, float right) noexcept
{
    const float x[2] = { left, right };

    for (size_t c = 0; c < 2; ++c)
    {
        auto peak = peakSinceUpdate[c].load (std::memory_order_relaxed);
        auto ms = meanSquare[c].load (std::memory_order_relaxed);
        accumulateStep (x[c], peak, ms, averagingCoefficient, averagingRetention);
        peakSinceUpdate[c].store (peak, std::memory_order_relaxed);
        meanSquare[c].store (ms, std::memory_order_relaxed);
    }
}
