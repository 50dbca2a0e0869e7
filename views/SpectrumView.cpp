#include "views/SpectrumView.h"

#include "views/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
static_assert (std::atomic<bool>::is_always_lock_free, "the audio thread must not wait on frameReady");

constexpr float kMinimumRateHz = 100.0f;
constexpr float kFallbackRateHz = 48000.0f;
constexpr float kMinimumFrequencyHz = 1.0f;
constexpr int kPreparedHoldUpdates = 200;
constexpr int kRestartCountdown = 10;

// Widest FFT we build: 2^24 points is far beyond the panel's 2^18 and still fits an int.
constexpr int kMinimumOrder = 1;
constexpr int kMaximumOrder = 24;

// 1 / (kNumBins - 1) in single precision: bin 0 sits at lowHz, the last bin at highHz.
constexpr float kBinStep = 0.0031347962f;

/**
    Turns what a real-only forward transform of n points leaves in data (the bins from 0 to n / 2,
    each a real and an imaginary part) into the magnitudes of bins 0 to count - 1, those above
    n / 2 mirroring the lower half as a real signal's bins do: what
    juce::dsp::FFT::performFrequencyOnlyForwardTransform gives there with negative frequencies.
    That calls std::abs for every one of the n bins, a call to hypotf each time; update() reads
    only the bins below its highest frequency (in "Low" at 48 kHz, 136 of 32768), so only those
    are worked out, and what lies beyond them is left as the transform left it. Each magnitude is
    worked out in double precision, as glibc's hypotf works it out, so the floats are the same.
*/
void toMagnitudes (float* data, int n, int count) noexcept
{
    const auto half = n / 2;
    const auto direct = std::min (count, half + 1);
    auto k = 0;

    // Each bin's parts are read before its magnitude is written, and every later bin's parts lie
    // beyond what has been written.
    for (; k < direct; ++k)
    {
        const auto re = (double) data[2 * k];
        const auto im = (double) data[2 * k + 1];
        data[k] = (float) std::sqrt (re * re + im * im);
    }

    // Bin n - k is bin k's complex conjugate: the same magnitude.
    for (k = half + 1; k < count; ++k)
        data[k] = data[n - k];
}

// The frequency scale.
constexpr float kLabelFontHeight = 10.105f;
constexpr int kLabelBoxHeight = 10;
constexpr float kMinimumTickSpacing = 10.0f;

juce::String formatFrequencyLabel (double hz)
{
    if (hz < 3.0)
        return juce::String::formatted ("%.2f Hz", hz);
    if (hz < 30.0)
        return juce::String::formatted ("%.1f Hz", hz);
    if (hz <= 1000.0)
        return juce::String::formatted ("%.0f Hz", hz);
    if (hz <= 19000.0)
        return juce::String::formatted ("%.1fk", hz * 0.001);
    return juce::String::formatted ("%.0fk", hz * 0.001);
}
} // namespace

SpectrumView::SpectrumView() = default;

SpectrumView::~SpectrumView() { releaseBuffers(); }

//==============================================================================================
void SpectrumView::prepare (float sampleRateHz, float lowFrequencyHz, float highFrequencyHz, int order)
{
    jassert (order >= kMinimumOrder && order <= kMaximumOrder);

    if (sampleRateHz >= kMinimumRateHz)
        sampleRate = sampleRateHz;
    if (! (sampleRate >= kMinimumRateHz))
        sampleRate = kFallbackRateHz;

    const auto newOrder = juce::jlimit (kMinimumOrder, kMaximumOrder, order);

    if (prepared && fft != nullptr && newOrder == fftOrder)
    {
        // Same size: the buffers, FFT and window it would build are the ones it has, so zero
        // them instead. A restart after a transport jump runs on the audio thread, where
        // building them would allocate.
        prepared = false;
        juce::FloatVectorOperations::clear (sampleBuffer.get(), fftSize);
        juce::FloatVectorOperations::clear (workArea.get(), fftSize * 2);
    }
    else
    {
        releaseBuffers();

        fftOrder = newOrder;
        fftSize = 1 << fftOrder;

        sampleBuffer.calloc ((size_t) fftSize);
        workArea.calloc ((size_t) fftSize * 2);
        fft = std::make_unique<juce::dsp::FFT> (fftOrder);
        window =
            std::make_unique<juce::dsp::WindowingFunction<float>> ((size_t) fftSize,
                                                                   juce::dsp::WindowingFunction<float>::hann,
                                                                   true);
    }

    prepared = true;

    // NaN fails both comparisons and falls back to 1 Hz.
    const auto limitFrequency = [this] (float hz)
    { return hz >= kMinimumFrequencyHz ? std::min (sampleRate * 0.5f, hz) : kMinimumFrequencyHz; };
    lowHz = limitFrequency (lowFrequencyHz);
    highHz = limitFrequency (highFrequencyHz);

    holdUpdates = kPreparedHoldUpdates;

    for (auto& cell : peakCells)
        cell.restart (kRestartCountdown);

    computeBinSpans();
}

void SpectrumView::releaseBuffers()
{
    prepared = false;
    workArea.free();
    sampleBuffer.free();
    fft.reset();
    window.reset();
}

//==============================================================================================
void SpectrumView::pushSamples (const float* samples, int numSamples) noexcept
{
    if (sampleBuffer == nullptr || ! prepared)
        return;

    // Copied a stretch at a time: up to the middle or the end of sampleBuffer, where pushSample()
    // would offer a block before its next sample.
    while (numSamples > 0)
    {
        if (writeIndex == fftSize / 2 || writeIndex >= fftSize)
            offerBlock();

        const auto stretch =
            std::min (numSamples, (writeIndex < fftSize / 2 ? fftSize / 2 : fftSize) - writeIndex);
        std::copy (samples, samples + stretch, sampleBuffer.get() + writeIndex);
        writeIndex += stretch;
        samples += stretch;
        numSamples -= stretch;
    }
}

void SpectrumView::offerBlock() noexcept
{
    const auto half = fftSize / 2;

    if (writeIndex == half && ! frameReady.load (std::memory_order_acquire))
    {
        // The newer half first was written last: rotate so the block is in time order.
        std::copy (sampleBuffer.get() + half, sampleBuffer.get() + fftSize, workArea.get());
        std::copy (sampleBuffer.get(), sampleBuffer.get() + half, workArea.get() + half);
        frameReady.store (true, std::memory_order_release);
    }

    // ">=" rather than "==": after a prepare() to a smaller size writeIndex may lie beyond it.
    if (writeIndex >= fftSize)
    {
        if (! frameReady.load (std::memory_order_acquire))
        {
            std::copy (sampleBuffer.get(), sampleBuffer.get() + fftSize, workArea.get());
            frameReady.store (true, std::memory_order_release);
        }

        writeIndex = 0;
    }
}

//==============================================================================================
void SpectrumView::computeBinSpans() noexcept
{
    const auto a = std::log (lowHz);
    const auto b = std::log (highHz);
    const auto n = (float) fftSize;

    auto start = 0;
    auto previousPosition = 0.0f;
    fftBinsRead = 0;

    for (int i = 0; i < kNumBins; ++i)
    {
        auto& span = binSpans[(size_t) i];
        span.frequencyHz = std::exp ((float) i * kBinStep * (b - a) + a);
        span.position = n * span.frequencyHz / sampleRate;

        const auto end = juce::jlimit (0, fftSize - 1, (int) std::floor (span.position));

        span.firstFftBin = start;
        span.endFftBin = end;
        span.interpolates = ! (span.position - previousPosition >= 1.0f);

        // update() reads bin j + 1 where it interpolates, bins below endFftBin where it sums.
        fftBinsRead =
            std::max (fftBinsRead, span.interpolates ? interpolationBin (span.position) + 2 : span.endFftBin);

        previousPosition = span.position;
        start = end;
    }
}

int SpectrumView::interpolationBin (float position) const noexcept
{
    // The limit only matters for a range beyond half the rate, which prepare() rules out.
    return juce::jlimit (0, fftSize - 2, (int) std::floor (position));
}

void SpectrumView::update() noexcept
{
    if (sampleBuffer == nullptr || sampleRate < kMinimumRateHz || ! prepared)
        return;

    auto* m = workArea.get();
    window->multiplyWithWindowingTable (m, (size_t) fftSize);
    fft->performRealOnlyForwardTransform (m, true);
    toMagnitudes (m, fftSize, fftBinsRead);

    const auto n = (float) fftSize;

    for (size_t i = 0; i < (size_t) kNumBins; ++i)
    {
        const auto& span = binSpans[i];
        auto squares = 0.0f;
        auto count = 0.0f;

        if (span.interpolates)
        {
            // Below one FFT bin per display bin: read between the two nearest FFT bins.
            const auto j = interpolationBin (span.position);
            const auto u = span.position - (float) j;
            const auto v = (1.0f - u) * m[j] + u * m[j + 1];
            squares = v * v;
            count = 1.0f;
        }
        else
        {
            for (auto k = span.firstFftBin; k < span.endFftBin; ++k)
                squares += m[k] * m[k];

            count = (float) std::max (0, span.endFftBin - span.firstFftBin);
        }

        // An empty span gives 0 / 0: NaN, shown as 0 below.
        const auto lift = lowBoostHz / span.frequencyHz + 1.0f;
        const auto d = std::sqrt (std::sqrt (squares / count) * lift
                                  * (std::max (span.position, 1.0f) * magnitudeScale) / n);
        const auto value = d >= 0.0f ? std::min (d, 1.0f) : 0.0f;

        bins[i] = value;
        peakCells[i].push (value, holdUpdates);
    }
}

//==============================================================================================
SpectrumView::Curve SpectrumView::curveOf (const std::array<float, kNumBins>& values, int y1, int h1)
{
    Curve curve;

    for (size_t i = 0; i < kNumBins; ++i)
    {
        // Bin 0 gathers everything below lowHz, so the curve starts at bin 1's value.
        const auto v = values[std::max (i, (size_t) 1)];
        curve[i] = (float) y1 + (1.0f - v) * (float) h1;
    }

    return curve;
}

std::array<SpectrumView::Curve, 2> SpectrumView::curves() const
{
    std::array<float, kNumBins> peaks;
    std::transform (peakCells.begin(),
                    peakCells.end(),
                    peaks.begin(),
                    [] (const PeakHoldCell& c) { return c.peak; });

    const auto y1 = getY() + 1;
    const auto h1 = getHeight() - 2;
    return { curveOf (peaks, y1, h1), curveOf (bins, y1, h1) };
}

bool SpectrumView::drawsAnything() const noexcept
{
    return sampleBuffer != nullptr && sampleRate >= kMinimumRateHz;
}

bool SpectrumView::showsSomethingNew()
{
    const auto [held, current] = curves();
    return shown.differs (
        { drawsAnything(), getBounds(), lowHz, highHz, Canvas::placed (held), Canvas::placed (current) });
}

void SpectrumView::draw (juce::Graphics& g)
{
    if (! drawsAnything())
        return;

    Canvas canvas (g);
    const auto bounds = getBounds();
    const auto x1 = bounds.getX() + 1;
    const auto y1 = bounds.getY() + 1;
    const auto w1 = bounds.getWidth() - 2;
    const auto h1 = bounds.getHeight() - 2;

    canvas.drawOutline (bounds, juce::Colour (Palette::viewBox));

    const auto [heldCurve, currentCurve] = curves();

    // Display values grow with the square root of the magnitude: these mark 5 dB and 12 dB down.
    const auto guideRow = [&] (float fraction) { return y1 + (int) ((float) h1 * fraction); };
    const std::array<Canvas::Guide, 2> guides{
        Canvas::Guide{ guideRow (0.25f), juce::Colour (Palette::threeQuarterGuide) },
        Canvas::Guide{ guideRow (0.5f), juce::Colour (Palette::halfGuide) }
    };

    canvas.fillCurves (areas,
                       { { x1, y1, w1, h1 },
                         juce::Colour (Palette::viewBox),
                         heldCurve,
                         juce::Colour (Palette::heldArea),
                         guides,
                         currentCurve,
                         juce::Colour (Palette::currentArea) });

    // The scale changes only with the bounds and the range.
    const std::array<float, 6> scaleKey{ (float) bounds.getX(),
                                         (float) bounds.getY(),
                                         (float) bounds.getWidth(),
                                         (float) bounds.getHeight(),
                                         lowHz,
                                         highHz };
    const auto font = BottomScale::font (kLabelFontHeight);
    canvas.drawLayer (scaleLayer,
                      BottomScale::area (bounds, kLabelFontHeight),
                      scaleKey,
                      [this, &font] (juce::Graphics& target)
                      { BottomScale::draw (target, frequencyTicks(), font); });

    // Drawn or composited, the scale leaves g with its font, as a cached layer's painting cannot.
    g.setFont (font);
}

std::vector<BottomScale::Tick> SpectrumView::frequencyTicks() const
{
    std::vector<BottomScale::Tick> ticks;

    const auto w = (float) getWidth();
    const auto a = std::log (lowHz);
    const auto r = std::log (highHz) - a;

    auto lastTickX = -100.0f;
    auto row = 0;

    for (const auto c : BottomScale::candidates (w))
    {
        const auto f = std::exp (c * r / w + a);
        const auto rounded = std::round (f);

        if (rounded < 1.0f) // below 0.5 Hz: no position on the axis
            continue;

        // Round to a step of 0.2, 1, 5, 25, ... Hz that suits the frequency's decade.
        const auto step = 0.2 * std::pow (5.0, (double) std::round (std::log10 (rounded)));
        const auto labelled = std::round ((double) rounded / step) * step;
        const auto tickOffset = (float) ((std::log (labelled) - (double) a) / (double) r * (double) w);

        // Also drops a candidate that labels the same frequency as the last tick.
        if (! (tickOffset > lastTickX + kMinimumTickSpacing))
            continue;

        lastTickX = tickOffset;

        // Alternate rows, lower first, so that neighbouring labels may overlap in width.
        ticks.push_back (BottomScale::tickAt (getBounds(),
                                              tickOffset,
                                              row,
                                              kLabelFontHeight,
                                              kLabelBoxHeight,
                                              formatFrequencyLabel (labelled)));
        row = 1 - row;
    }

    return ticks;
}
