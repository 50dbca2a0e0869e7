#include "panel/Dravlin.h"

#include "views/Palette.h"

#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
struct MeterConstants
{
    float decayPerUpdate, displayExponent, scaleGain;
    int holdUpdates;
    float averagingPerSecond; // times 1 / rate gives the weight of the newest squared sample
};

// Scale gains are 10 ^ (-top * exponent / 20), with the bar's top at +8.5, +1.5 and +1.5 dB.
constexpr MeterConstants kMainMeter{ 0.0141f, 0.3f, 0.74558991f, 5000, 0.705f };
constexpr MeterConstants kHarshMeter{ 0.01f, 0.5f, 0.91727597f, 300, 0.5f };
constexpr MeterConstants kSubMeter{ 0.00707f, 0.2f, 0.96605086f, 100, 0.3535f };

void setConstants (VuMeter& meter, const MeterConstants& c, float sampleRate)
{
    meter.decayPerUpdate = c.decayPerUpdate;
    meter.displayExponent = c.displayExponent;
    meter.scaleGain = c.scaleGain;
    meter.holdUpdates = c.holdUpdates;
    meter.averagingCoefficient = (1.0f / sampleRate) * c.averagingPerSecond;
    meter.averagingRetention = 1.0f - meter.averagingCoefficient;
    meter.prepared = true;
}

constexpr float kHarshCutoffHz = 632.0f;
constexpr float kHarshLowPassHz = 20000.0f;
constexpr int kHarshLowPassFromHz = 64000; // below this the low-pass would sit near Nyquist
constexpr float kSubCutoffHz = 1.0f;

// The low end of the "High" range as a fraction of the rate: 950 Hz at 48 kHz.
constexpr float kHighRangeStart = 0.019791666f;

const char* const kModeCaptions[Dravlin::kNumModes] = { "Spectrum", "Low", "High", "Amplitude" };

#if defined(__SSE2__)
// The audio path's state in registers over a batch of samples, left in lane 0 and right in lane 1.
// Each lane does the same operations in the same order as ButterworthFilter::processStereo() and
// VuMeter::accumulate(), so the results are the same to the bit; the state goes back when the
// batch ends.

/** A double-precision filter of one second-order section and no first-order stage. */
class SectionRun
{
public:
    explicit SectionRun (ButterworthFilter<double>& f) noexcept
        : filter (f)
        , feedback1 (_mm_set1_pd (f.sectionFeedback1[0]))
        , feedback2 (_mm_set1_pd (f.sectionFeedback2[0]))
        , tap (_mm_set1_pd (f.tapSign))
        , gain (_mm_set1_pd (f.sectionGain[0]))
        , w1 (_mm_setr_pd (f.sectionW1[0][0], f.sectionW1[1][0]))
        , w2 (_mm_setr_pd (f.sectionW2[0][0], f.sectionW2[1][0]))
    {
    }

    ~SectionRun()
    {
        // The newest intermediate value is also the one a sample back.
        for (auto* w : { &filter.sectionW0, &filter.sectionW1 })
        {
            _mm_storel_pd (&(*w)[0][0], w1);
            _mm_storeh_pd (&(*w)[1][0], w1);
        }

        _mm_storel_pd (&filter.sectionW2[0][0], w2);
        _mm_storeh_pd (&filter.sectionW2[1][0], w2);
    }

    __m128d process (__m128d x) noexcept
    {
        const auto w0 = _mm_add_pd (_mm_add_pd (_mm_mul_pd (feedback2, w2), _mm_mul_pd (feedback1, w1)), x);
        const auto y = _mm_mul_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (w1, tap), w0), w2), gain);
        w2 = w1;
        w1 = w0;
        return y;
    }

private:
    ButterworthFilter<double>& filter;
    const __m128d feedback1, feedback2, tap, gain;
    __m128d w1, w2;
};

/** Two floats in the low half of a register, and back. */
__m128 loadPair (const std::array<float, 2>& a) noexcept
{
    double both;
    std::memcpy (&both, a.data(), sizeof (both));
    return _mm_castpd_ps (_mm_set_sd (both));
}

void storePair (std::array<float, 2>& a, __m128 v) noexcept
{
    const auto both = _mm_cvtsd_f64 (_mm_castps_pd (v));
    std::memcpy (a.data(), &both, sizeof (both));
}

/** A single-precision filter of its first-order stage alone. */
class FirstOrderRun
{
public:
    explicit FirstOrderRun (ButterworthFilter<float>& f) noexcept
        : filter (f)
        , b (_mm_set1_ps (f.firstOrderB))
        , a (_mm_set1_ps (f.firstOrderA))
        , x1 (loadPair (f.firstOrderX1))
        , y (loadPair (f.firstOrderY))
    {
    }

    ~FirstOrderRun()
    {
        storePair (filter.firstOrderX1, x1);
        storePair (filter.firstOrderY, y);
    }

    __m128 lowPass (__m128 x) noexcept
    {
        y = _mm_add_ps (_mm_mul_ps (_mm_add_ps (x1, x), b), _mm_mul_ps (a, y));
        x1 = x;
        return y;
    }

    __m128 highPass (__m128 x) noexcept { return _mm_sub_ps (x, lowPass (x)); }

private:
    ButterworthFilter<float>& filter;
    const __m128 b, a;
    __m128 x1, y;
};

/** The accumulators of one meter in lanes 0 and 1, or of two meters, the second in lanes 2 and 3.
    The peaks start from 0 and join the stored peaks at the end, which the message thread may
    have taken and cleared meanwhile. */
class AccumulationRun
{
public:
    explicit AccumulationRun (VuMeter& first, VuMeter* second = nullptr) noexcept
        : meters{ &first, second }
        , k (lanes ([] (const VuMeter& m) { return m.averagingCoefficient; }))
        , r (lanes ([] (const VuMeter& m) { return m.averagingRetention; }))
        , meanSquare (stored ([] (const VuMeter& m, size_t c)
                              { return m.meanSquare[c].load (std::memory_order_relaxed); }))
    {
    }

    ~AccumulationRun()
    {
        constexpr auto relaxed = std::memory_order_relaxed;
        // Magnitudes are never NaN here, so the order of the comparisons does not matter.
        const auto raised = _mm_max_ps (
            peak,
            stored ([] (const VuMeter& m, size_t c) { return m.peakSinceUpdate[c].load (relaxed); }));
        float peaks[4], meanSquares[4];
        _mm_storeu_ps (peaks, raised);
        _mm_storeu_ps (meanSquares, meanSquare);

        for (size_t m = 0; m < 2; ++m)
        {
            if (meters[m] == nullptr)
                continue;

            for (size_t c = 0; c < 2; ++c)
            {
                meters[m]->peakSinceUpdate[c].store (peaks[2 * m + c], relaxed);
                meters[m]->meanSquare[c].store (meanSquares[2 * m + c], relaxed);
            }
        }
    }

    void accumulate (__m128 x) noexcept
    {
        peak = _mm_max_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), x), peak);
        meanSquare = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (x, x), k), _mm_mul_ps (r, meanSquare));
    }

private:
    template <typename Constant>
    __m128 lanes (Constant constant) const noexcept
    {
        const auto a = constant (*meters[0]);
        const auto b = meters[1] != nullptr ? constant (*meters[1]) : 0.0f;
        return _mm_setr_ps (a, a, b, b);
    }

    template <typename Value>
    __m128 stored (Value value) const noexcept
    {
        const auto b = [&] (size_t c) { return meters[1] != nullptr ? value (*meters[1], c) : 0.0f; };
        return _mm_setr_ps (value (*meters[0], 0), value (*meters[0], 1), b (0), b (1));
    }

    std::array<VuMeter*, 2> meters;
    const __m128 k, r;
    __m128 meanSquare;
    __m128 peak = _mm_setzero_ps();
};
#endif
} // namespace

Dravlin::Dravlin()
{
    modeButtons[(size_t) spectrum].setEnabled (false);

    for (size_t i = 0; i < modeButtons.size(); ++i)
        modeButtons[i].setButtonText (kModeCaptions[i]);

    for (auto& button : modeButtons)
    {
        addAndMakeVisible (button);
        button.addListener (this);
    }
}

Dravlin::~Dravlin()
{
    for (auto& button : modeButtons)
        button.removeListener (this);
}

Dravlin::SpectrumSetup Dravlin::spectrumSetupFor (float sampleRate, int mode) noexcept
{
    auto base = 11;

    for (auto threshold : { 30000.0f, 60000.0f, 120000.0f, 240000.0f })
        if (sampleRate > threshold)
            ++base;

    switch (mode)
    {
        case low:
            return { 5.0f, 200.0f, base + 3 };
        case high:
            return { sampleRate * kHighRangeStart, sampleRate, base - 1 };
        default:
            return { 20.0f, 20000.0f, base };
    }
}

void Dravlin::prepare (float sampleRate)
{
    // Always in this order, so two preparing threads cannot deadlock.
    const juce::SpinLock::ScopedLockType intake (intakeLock);
    const juce::SpinLock::ScopedLockType display (displayLock);
    prepareLocked (sampleRate);
}

bool Dravlin::tryPrepareFromAudioThread (float sampleRate)
{
    // The samples before this one were measured with what the prepare is about to replace.
    analyseBatch();

    // The intake is this thread's own; only the message thread's reading must be kept out.
    const juce::SpinLock::ScopedTryLockType display (displayLock);

    if (! display.isLocked())
        return false;

    prepareLocked (sampleRate);
    return true;
}

int Dravlin::wholeHertz (float sampleRate) noexcept
{
    // The processor takes rates up to ten billion hertz, more than an int holds: those beyond it
    // are kept as the largest int, where a conversion would be undefined (and gave a negative
    // rate, which a click then prepared the panel with).
    constexpr auto kBeyondInt = 2147483648.0f;

    if (! (sampleRate >= 100.0f))
        return 96000;

    return sampleRate < kBeyondInt ? (int) sampleRate : std::numeric_limits<int>::max();
}

void Dravlin::prepareLocked (float sampleRate)
{
    sampleRateHz.store (wholeHertz (sampleRate), std::memory_order_relaxed);

    subLowPass.design ((double) sampleRate, (double) kSubCutoffHz, false, 1, false);
    harshHighPass.design (sampleRate, kHarshCutoffHz, true, 0, true);
    harshLowPass.design (sampleRate, kHarshLowPassHz, false, 0, true);

    setConstants (mainMeter, kMainMeter, sampleRate);
    setConstants (harshMeter, kHarshMeter, sampleRate);
    setConstants (subMeter, kSubMeter, sampleRate);

    amplitudeHistogram.reset();

    const auto setup = spectrumSetupFor (sampleRate, displayMode.load (std::memory_order_relaxed));
    spectrumView.prepare (sampleRate, setup.lowHz, setup.highHz, setup.order);
}

Dravlin::IntakeScope::IntakeScope (Dravlin& panelToHold) noexcept
    : panel (panelToHold)
{
    jassert (panel.blockIntake == BlockIntake::none);
    panel.blockIntake = panel.intakeLock.tryEnter() ? BlockIntake::held : BlockIntake::busy;
}

Dravlin::IntakeScope::~IntakeScope()
{
    if (panel.blockIntake == BlockIntake::held)
    {
        panel.analyseBatch();
        panel.intakeLock.exit();
    }

    panel.blockIntake = BlockIntake::none;
}

void Dravlin::analyseSample (float left, float right) noexcept
{
    double subLeft = left, subRight = right;
    subLowPass.processStereo (subLeft, subRight);
    subMeter.accumulate ((float) subLeft, (float) subRight);

    auto harshLeft = left, harshRight = right;
    harshHighPass.processStereo (harshLeft, harshRight);

    if (sampleRateHz.load (std::memory_order_relaxed) >= kHarshLowPassFromHz)
        harshLowPass.processStereo (harshLeft, harshRight);

    harshMeter.accumulate (harshLeft, harshRight);
    mainMeter.accumulate (left, right);

    const auto mono = (left + right) * 0.5f;

    // Read once: a sample analysed while the mode changes goes to one view or the other.
    const auto mode = displayMode.load (std::memory_order_relaxed);

    if (mode <= high)
        spectrumView.pushSample (mono);
    else if (mode == amplitude)
        amplitudeHistogram.pushSample (mono);
}

void Dravlin::analyseBatch() noexcept
{
    if (batchSize == 0)
        return;

#if defined(__SSE2__)
    // The shapes that prepare() designs; before the first prepare the filters have none of them.
    const auto prepared = subLowPass.sectionCount == 1 && ! subLowPass.firstOrderEnabled
                          && harshHighPass.sectionCount == 0 && harshHighPass.firstOrderEnabled
                          && harshLowPass.sectionCount == 0 && harshLowPass.firstOrderEnabled;

    if (prepared)
    {
        // Read once per batch: a mode change or a new rate shows from the next batch on.
        const auto lowPassOn = sampleRateHz.load (std::memory_order_relaxed) >= kHarshLowPassFromHz;

        // As analyseSample() reads it: up to "High" the spectrum, "Amplitude" the histogram.
        const auto mode = displayMode.load (std::memory_order_relaxed);

        if (mode <= high)
            lowPassOn ? analyseBatchInOnePass<true, spectrum>() : analyseBatchInOnePass<false, spectrum>();
        else if (mode == amplitude)
            lowPassOn ? analyseBatchInOnePass<true, amplitude>() : analyseBatchInOnePass<false, amplitude>();
        else
            lowPassOn ? analyseBatchInOnePass<true, -1>() : analyseBatchInOnePass<false, -1>();

        batchSize = 0;
        return;
    }
#endif

    for (int i = 0; i < batchSize; ++i)
        analyseSample (batch[(size_t) (2 * i)], batch[(size_t) (2 * i + 1)]);

    batchSize = 0;
}

#if defined(__SSE2__)
template <bool harshLowPassOn, int mode>
void Dravlin::analyseBatchInOnePass() noexcept
{
    SectionRun sub (subLowPass);
    FirstOrderRun harshHigh (harshHighPass);
    FirstOrderRun harshLow (harshLowPass);
    AccumulationRun subAccumulation (subMeter), mainAndHarshAccumulation (mainMeter, &harshMeter);
    std::array<float, kBatchCapacity> mono;

    for (int i = 0; i < batchSize; ++i)
    {
        const auto left = batch[(size_t) (2 * i)];
        const auto right = batch[(size_t) (2 * i + 1)];
        const auto x = _mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right));

        subAccumulation.accumulate (_mm_cvtpd_ps (sub.process (_mm_cvtps_pd (x))));

        auto harsh = harshHigh.highPass (x);

        if constexpr (harshLowPassOn)
            harsh = harshLow.lowPass (harsh);

        mainAndHarshAccumulation.accumulate (_mm_movelh_ps (x, harsh));

        mono[(size_t) i] = (left + right) * 0.5f;

        if constexpr (mode == amplitude)
            amplitudeHistogram.pushSample (mono[(size_t) i]);
    }

    if constexpr (mode == spectrum)
        spectrumView.pushSamples (mono.data(), batchSize);
}
#endif

bool Dravlin::refresh()
{
    const juce::SpinLock::ScopedLockType display (displayLock);

    mainMeter.update();
    harshMeter.update();
    subMeter.update();

    if (spectrumView.frameReady.load (std::memory_order_acquire))
    {
        spectrumView.update();
        spectrumView.frameReady.store (false, std::memory_order_release);
    }

    amplitudeHistogram.update();

    // Each part, the one large view shown, says whether its picture changed; every part is
    // asked, so that each knows what it showed last.
    const auto mode = displayMode.load (std::memory_order_relaxed);
    auto changed = mode != shownMode;
    shownMode = mode;

    for (auto* meter : { &mainMeter, &harshMeter, &subMeter })
        changed = meter->showsSomethingNew() || changed;

    return (mode == amplitude ? amplitudeHistogram.showsSomethingNew() : spectrumView.showsSomethingNew())
           || changed;
}

void Dravlin::buttonClicked (juce::Button* button)
{
    for (size_t i = 0; i < modeButtons.size(); ++i)
    {
        if (button == &modeButtons[i])
        {
            modeButtons[i].setEnabled (false);
            displayMode.store ((int) i, std::memory_order_relaxed);
            prepare ((float) sampleRateHz.load (std::memory_order_relaxed));
        }
        else
        {
            modeButtons[i].setEnabled (true);
        }
    }
}

void Dravlin::layoutPanel (juce::Rectangle<int> bounds)
{
    setBounds (bounds);

    const auto w = getWidth();
    const auto h = getHeight();
    const auto m = margin;

    contentHeight = (float) h - buttonRowHeight - m;
    halfContentHeight = contentHeight * 0.5f;
    meterWidth = (float) juce::roundToInt (std::sqrt (3.0f * (float) w));
    panelWidth = (float) w;

    const auto viewWidth = panelWidth - (2.0f * meterWidth + 2.0f * m) - 2.0f * m;
    const auto viewHeight = contentHeight - 2.0f * m;
    spectrumView.setBounds ((int) m, (int) m, (int) viewWidth, (int) viewHeight);
    amplitudeHistogram.setBounds ((int) m, (int) m, (int) viewWidth, (int) viewHeight);

    mainMeter.setBounds ((int) (panelWidth - (2.0f * meterWidth + 2.0f * m)),
                         (int) m,
                         (int) meterWidth,
                         (int) viewHeight);

    const auto columnX = (int) (panelWidth - meterWidth - m);
    harshMeter.setBounds (columnX,
                          (int) (labelHeight + m),
                          (int) meterWidth,
                          (int) (halfContentHeight - 3.0f * m - labelHeight));
    subMeter.setBounds (columnX,
                        (int) (labelHeight + halfContentHeight),
                        (int) meterWidth,
                        (int) (halfContentHeight - m - labelHeight));

    for (size_t i = 0; i < modeButtons.size(); ++i)
        modeButtons[i].setBounds ((int) (m + (float) (kButtonWidth * (int) i)),
                                  (int) contentHeight,
                                  kButtonWidth,
                                  (int) buttonRowHeight);
}

juce::Rectangle<int> Dravlin::harshLabelBox() const noexcept
{
    return { (int) (panelWidth - meterWidth - margin),
             (int) (margin - 2.0f),
             (int) meterWidth,
             (int) labelHeight };
}

juce::Rectangle<int> Dravlin::subLabelBox() const noexcept
{
    return { (int) (panelWidth - meterWidth - margin),
             (int) (halfContentHeight - 2.0f),
             (int) meterWidth,
             (int) labelHeight };
}

void Dravlin::paintPanel (juce::Graphics& g)
{
    const juce::SpinLock::ScopedLockType display (displayLock);
    paintParts (g);
}

void Dravlin::paintPanel (juce::Graphics& g, juce::Colour background)
{
    const juce::SpinLock::ScopedLockType display (displayLock);

    // The boxes drawn opaquely would only paint over the background.
    const auto covered = opaqueBoxes();
    Canvas (g).fillBackground (background, { covered.begin(), (size_t) covered.size() });
    paintParts (g);
}

juce::Array<juce::Rectangle<int>> Dravlin::opaqueBoxes() const
{
    juce::Array<juce::Rectangle<int>> boxes;

    for (const auto* meter : { &mainMeter, &harshMeter, &subMeter })
        if (meter->drawsAnything())
            boxes.add (meter->getBounds());

    // The histogram's outline and inside cover its bounds once it has an inside.
    if (displayMode.load (std::memory_order_relaxed) == amplitude)
    {
        if (amplitudeHistogram.getWidth() > 2 && amplitudeHistogram.getHeight() > 2)
            boxes.add (amplitudeHistogram.getBounds());
    }
    else if (spectrumView.drawsAnything() && spectrumView.getWidth() > 2 && spectrumView.getHeight() > 2)
    {
        boxes.add (spectrumView.getBounds());
    }

    return boxes;
}

void Dravlin::paintParts (juce::Graphics& g)
{
    g.setFont (labelHeight + 2.5f);

    const auto harsh = harshLabelBox();
    const auto sub = subLabelBox();
    const std::array<int, 8> labelKey{ harsh.getX(), harsh.getY(), harsh.getWidth(), harsh.getHeight(),
                                       sub.getX(),   sub.getY(),   sub.getWidth(),   sub.getHeight() };
    Canvas (g).drawLayer (labelLayer,
                          harsh.getUnion (sub).expanded (4),
                          labelKey,
                          [harsh, sub] (juce::Graphics& target)
                          {
                              target.setColour (juce::Colour (Palette::panelLabel));
                              target.drawFittedText ("Harsh", harsh, juce::Justification::centred, 0, 0.0f);
                              target.drawFittedText ("Sub", sub, juce::Justification::centred, 0, 0.0f);
                          });

    mainMeter.draw (g);
    harshMeter.draw (g);
    subMeter.draw (g);

    if (displayMode.load (std::memory_order_relaxed) == amplitude)
        amplitudeHistogram.draw (g);
    else
        spectrumView.draw (g);
}
