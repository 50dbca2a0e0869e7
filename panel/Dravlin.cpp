#include "panel/Dravlin.h"

#include <cmath>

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
    // The intake is this thread's own; only the message thread's reading must be kept out.
    const juce::SpinLock::ScopedTryLockType display (displayLock);

    if (! display.isLocked())
        return false;

    prepareLocked (sampleRate);
    return true;
}

void Dravlin::prepareLocked (float sampleRate)
{
    sampleRateHz.store (sampleRate >= 100.0f ? (int) sampleRate : 96000, std::memory_order_relaxed);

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
        panel.intakeLock.exit();

    panel.blockIntake = BlockIntake::none;
}

void Dravlin::measureSample (float left, float right) noexcept
{
    if (blockIntake == BlockIntake::held)
    {
        analyseSample (left, right);
        return;
    }

    // Busy only while a prepare off the audio thread rebuilds what this sample would use.
    if (blockIntake == BlockIntake::busy)
        return;

    const juce::SpinLock::ScopedTryLockType intake (intakeLock);

    if (intake.isLocked())
        analyseSample (left, right);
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

void Dravlin::refresh()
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

    g.setFont (labelHeight + 2.5f);
    g.setColour (juce::Colour (0xffffffff));
    g.drawFittedText ("Harsh", harshLabelBox(), juce::Justification::centred, 0, 0.0f);
    g.drawFittedText ("Sub", subLabelBox(), juce::Justification::centred, 0, 0.0f);

    mainMeter.draw (g);
    harshMeter.draw (g);
    subMeter.draw (g);

    if (displayMode.load (std::memory_order_relaxed) == amplitude)
        amplitudeHistogram.draw (g);
    else
        spectrumView.draw (g);
}
