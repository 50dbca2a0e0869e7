#include "panel/Dravlin.h"

#include "views/Palette.h"

#include <cmath>
#include <limits>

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

using Floats = juce::dsp::SIMDRegister<float>;
using Doubles = juce::dsp::SIMDRegister<double>;

/** Two floats into lanes 0 and 1, the other lanes 0, without a trip through memory: a register
    loaded whole just after its lanes were stored one by one waits for the stores to land. */
class LanePair
{
public:
    LanePair() noexcept
        : first (laneMask (0))
        , second (laneMask (1))
    {
    }

    Floats operator() (float a, float b) const noexcept
    {
        // Adding a lane's 0 leaves its value, bar the sign of a zero, which no reading shows.
        return (Floats::expand (a) & first) + (Floats::expand (b) & second);
    }

private:
    static Floats::vMaskType laneMask (size_t lane) noexcept
    {
        auto mask = Floats::vMaskType::expand (0);
        mask.set (lane, ~0u);
        return mask;
    }

    const Floats::vMaskType first, second;
};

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
    // are kept as the largest int, where a conversion would be undefined.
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

    for (int i = 0; i < batchSize; ++i)
        analyseSample (batch[(size_t) i].stereo[0], batch[(size_t) i].stereo[1]);

    batchSize = 0;
}

template <bool harshLowPassOn, int mode>
void Dravlin::analyseBatchInOnePass() noexcept
{
    // Both channels at once, left in lane 0 and right in lane 1, through the same steps as
    // analyseSample(): the same results to the bit.
    ButterworthFilter<double>::Lanes<Doubles, 1, false> sub (subLowPass);
    ButterworthFilter<float>::Lanes<Floats, 0, true> harshHigh (harshHighPass), harshLow (harshLowPass);
    VuMeter::Lanes<Floats> subAccumulation (subMeter), harshAccumulation (harshMeter),
        mainAccumulation (mainMeter);
    std::array<float, kBatchCapacity> mono;
    const LanePair lanePair;

    for (int i = 0; i < batchSize; ++i)
    {
        const auto& sample = batch[(size_t) i];
        const auto x = Floats::fromRawArray (sample.stereo.data());

        const auto subOut = sub.process (Doubles::fromRawArray (sample.wide.data()));
        subAccumulation.accumulate (lanePair ((float) subOut.get (0), (float) subOut.get (1)));

        auto harsh = harshHigh.process (x);

        if constexpr (harshLowPassOn)
            harsh = harshLow.process (harsh);

        harshAccumulation.accumulate (harsh);
        mainAccumulation.accumulate (x);

        mono[(size_t) i] = (sample.stereo[0] + sample.stereo[1]) * 0.5f;

        if constexpr (mode == amplitude)
            amplitudeHistogram.pushSample (mono[(size_t) i]);
    }

    if constexpr (mode == spectrum)
        spectrumView.pushSamples (mono.data(), batchSize);
}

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
    auto changed = shownMode.differs (mode);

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
