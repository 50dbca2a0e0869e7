#pragma once

#include "raster/Canvas.h"
#include "views/BottomScale.h"
#include "views/LastShown.h"
#include "views/PeakHoldCell.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/**
    The panel's spectrum analyser and its drawing.

    The audio thread collects samples into sampleBuffer and, every half buffer, hands the last
    fftSize samples over in workArea (half overlap). The message thread windows and transforms
    that block and reduces the magnitudes to kNumBins display values on a logarithmic axis
    from lowHz to highHz, each with a peak-hold envelope, and draws both curves with a
    frequency scale.

    The view is a Component only to carry bounds: it is never shown, and draw() paints at its
    bounds on a context handed down from the editor.

    Threads:
    - [audio thread] pushSample(): no allocation, no lock, never waits.
    - [message thread] update(), draw(), frequencyTicks(), showsSomethingNew().
    - [any thread, not concurrently with pushSample(), update() or drawing] prepare(),
      releaseBuffers(). The owner keeps them apart (the audio thread only ever tries its lock);
      the view takes no lock of its own.

    workArea crosses between the threads with frameReady: the audio thread writes workArea only
    while frameReady is clear and then sets it (release); the message thread reads it only while
    frameReady is set (acquire) and clears it (release) after update().
*/
class SpectrumView : public juce::Component
{
public:
    /** Number of display values, from lowHz (bin 0) to highHz (bin kNumBins - 1). */
    static constexpr int kNumBins = 320;

    /** The heights of a curve's points, one a display value, in the panel's coordinates. */
    using Curve = std::array<float, kNumBins>;

    SpectrumView();

    /** Releases the buffers. */
    ~SpectrumView() override;

    //==========================================================================================
    /**
        [any thread, see above] Sets the analyser up and rebuilds its buffers, FFT and window.

        A rate below 100 Hz keeps the previous rate (48000 when there is none); frequencies below
        1 Hz become 1 Hz and frequencies above half the rate become half the rate. Restarts every
        peak hold but keeps bins, the held peaks, writeIndex and frameReady.
    */
    void prepare (float sampleRateHz, float lowFrequencyHz, float highFrequencyHz, int order);

    /** [any thread, see above] Frees what prepare() built; the view then ignores samples. */
    void releaseBuffers();

    /**
        [audio thread] Takes one mono sample. Every fftSize / 2 samples it offers the last
        fftSize samples, in time order, in workArea; the offer is dropped while the previous block
        has not been consumed (frameReady still set).
    */
    void pushSample (float sample) noexcept;

    /** [audio thread] pushSample() for each of a run of samples, in order. */
    void pushSamples (const float* samples, int numSamples) noexcept;

    /**
        [message thread] Analyses the block in workArea into bins and peakCells. Call only while
        frameReady is set, and clear frameReady afterwards. Transforms workArea in place.
    */
    void update() noexcept;

    //==========================================================================================
    /** [message thread] Draws the box, the peak-hold and current areas and the frequency scale
        at the view's bounds. Draws nothing until the first prepare(). */
    void draw (juce::Graphics& g);

    /** [message thread] Where draw() puts the points of the peak-hold curve and of the current one. */
    std::array<Curve, 2> curves() const;

    /** [message thread] Whether draw() draws: once set up, it covers its bounds opaquely. */
    bool drawsAnything() const noexcept;

    /** [message thread] Whether draw() would draw another picture than at the last call: the
        curves moved by 1/256 of a pixel or more (JUCE places a filled path's edges to that), the
        range or the bounds changed, or it started or stopped drawing anything. */
    bool showsSomethingNew();

    /** [message thread] The ticks and labels of the frequency scale for the current bounds and
        range, left to right, as draw() draws them. */
    std::vector<BottomScale::Tick> frequencyTicks() const;

    //==========================================================================================
    /**
        Where one display bin reads the spectrum: either the magnitudes of FFT bins
        [firstFftBin, endFftBin) combined as their RMS, or, where the display bin is narrower
        than one FFT bin, the magnitude interpolated at position.
    */
    struct BinSpan
    {
        float frequencyHz = 0.0f; // the display bin's frequency
        float position = 0.0f;    // that frequency in FFT bins
        int firstFftBin = 0;
        int endFftBin = 0; // one past the last FFT bin summed
        bool interpolates = false;
    };

    /** [message thread] The span of every display bin, worked out by prepare() and used by update(). */
    const std::array<BinSpan, kNumBins>& getBinSpans() const noexcept { return binSpans; }

    //==========================================================================================
    // The fields are public so that the panel and the editor's refresh can reach them, as
    // they do the level meters'. Who owns what is noted on each.

    int fftOrder = 0;        // base-2 logarithm of fftSize
    int fftSize = 0;         // FFT length in samples
    float sampleRate = 0.0f; // Hz
    float lowHz = 0.0f;      // frequency of display bin 0
    float highHz = 0.0f;     // frequency of the last display bin
    int holdUpdates = 100;   // updates a newly held value stays; prepare() sets 200
    float magnitudeScale = 0.125f;
    float lowBoostHz = 30.0f; // corner of the lift given to the lowest frequencies
    bool prepared = false;

    std::unique_ptr<juce::dsp::FFT> fft;
    std::unique_ptr<juce::dsp::WindowingFunction<float>> window; // Hann, normalised to mean 1
    juce::HeapBlock<float> sampleBuffer; // [audio thread] fftSize floats; drawing only tests presence
    juce::HeapBlock<float> workArea;     // 2 x fftSize floats, handed over by frameReady
    int writeIndex = 0;                  // [audio thread] next write position in sampleBuffer

    /** Set (release) by pushSample() when workArea holds a block not yet analysed; read
        (acquire) and cleared (release) by the editor's refresh around update(). */
    std::atomic<bool> frameReady{ false };

    std::array<float, kNumBins> bins{};             // [message thread] display values, 0..1
    std::array<PeakHoldCell, kNumBins> peakCells{}; // [message thread]

private:
    /** [audio thread] At the middle and the end of sampleBuffer: hands a block over, wraps. */
    void offerBlock() noexcept;

    void computeBinSpans() noexcept;
    /** The lower of the two FFT bins a display bin at position interpolates between. */
    int interpolationBin (float position) const noexcept;
    /** Where the points of a curve of display values lie, in a box from y1, h1 high. */
    static Curve curveOf (const std::array<float, kNumBins>& values, int y1, int h1);

    /** The frequency scale, painted once per bounds and range. */
    Canvas::Layer scaleLayer;
    Canvas::Curves areas;

    /** What showsSomethingNew() compares: whether it draws, the bounds, the range and the curves
        as their box places them. */
    struct Shown
    {
        bool drawn;
        juce::Rectangle<int> bounds;
        float lowHz, highHz;
        std::array<int, kNumBins> held, current;

        bool operator== (const Shown& other) const noexcept
        {
            return drawn == other.drawn && bounds == other.bounds && juce::exactlyEqual (lowHz, other.lowHz)
                   && juce::exactlyEqual (highHz, other.highHz) && held == other.held
                   && current == other.current;
        }
    };

    LastShown<Shown> shown;

    std::array<BinSpan, kNumBins> binSpans{};
    int fftBinsRead = 0; // update() reads the magnitudes of FFT bins 0 to fftBinsRead - 1

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumView)
};

// In the header so that the per-sample caller can inline the common case.
inline void SpectrumView::pushSample (float sample) noexcept
{
    if (sampleBuffer == nullptr || ! prepared)
        return;

    if (writeIndex == fftSize / 2 || writeIndex >= fftSize)
        offerBlock();

    sampleBuffer[writeIndex++] = sample;
}
