#pragma once

#include "panel/ButterworthFilter.h"
#include "panel/VuMeter.h"
#include "views/AmplitudeHistogram.h"
#include "views/LastShown.h"
#include "views/SpectrumView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

/**
    The meter panel: every measurement of the plug-in, its layout and its drawing.

    Three level meters watch three versions of the input (unfiltered, "Harsh" through a 632 Hz
    high-pass, "Sub" through a 1 Hz low-pass); one large view shows the spectrum in one of three
    ranges or the amplitude histogram, chosen by four buttons. The panel belongs to the
    processor and outlives every editor, which adopts it as a child while open.

    Threads:
    - [audio thread] measureSample(); tryPrepareFromAudioThread() after a transport jump.
    - [message thread] buttonClicked(), layoutPanel(), paintPanel(), refresh().
    - [any thread but the audio thread] prepare(), e.g. from the host's prepare-to-play.

    How the threads are kept apart. A prepare replaces the spectrum's buffers, redesigns the
    filters and rewrites the meters' constants while the other thread may be using them, so:
    - intakeLock guards everything measureSample() touches. A prepare off the audio thread holds
      it; the audio thread only tries it, once per block through IntakeScope (or per sample
      without one), and skips the analysis while it is busy, which happens only while such a
      prepare runs (a click or a prepare-to-play).
    - displayLock guards what the refresh and the painting read. The message thread holds it
      around refresh() and paintPanel(); a prepare off the audio thread holds it too; the audio
      thread's prepare after a transport jump only tries it and, when it is busy, tells the
      caller to try again at a later sample.
    The audio thread therefore never waits. At an unchanged rate and mode its prepare rebuilds
    nothing, so it allocates nothing either.
*/
class Dravlin : public juce::Component, public juce::Button::Listener
{
public:
    /** What the large view shows; also the index of the button that selects it. */
    enum DisplayMode
    {
        spectrum = 0,
        low = 1,
        high = 2,
        amplitude = 3
    };

    static constexpr int kNumModes = 4;
    static constexpr int kButtonWidth = 80;

    Dravlin();
    ~Dravlin() override;

    /**
        [any thread but the audio thread] Sets the panel up for a sample rate and the current mode:
        redesigns the filters (their running state kept), gives the meters their constants (their
        readings kept), empties the histogram and sets the spectrum up afresh.
    */
    void prepare (float sampleRate);

    /**
        [audio thread] The same as prepare(), unless the message thread is refreshing or painting;
        then nothing happens and the result is false.
    */
    bool tryPrepareFromAudioThread (float sampleRate);

    /**
        [audio thread] Measures one stereo sample along the three paths and feeds the mode's view.
        Skips the sample while a prepare on another thread holds the intake.

        Within an IntakeScope the sample joins a batch that is analysed when it is full, before a
        prepare on the audio thread, and when the scope ends: one pass over many samples keeps
        the filters' and meters' state in registers. The results are the same to the bit as
        sample by sample; the meters' accumulators only show them up to a batch later.
    */
    void measureSample (float left, float right) noexcept;

    /**
        [audio thread] Holds the intake for a block of samples, so that measureSample() need not
        try it for every sample. If a prepare holds it, the block's samples are not analysed.
    */
    class IntakeScope
    {
    public:
        explicit IntakeScope (Dravlin& panelToHold) noexcept;
        ~IntakeScope();

    private:
        Dravlin& panel;
        JUCE_DECLARE_NON_COPYABLE (IntakeScope)
    };

    /** [message thread] Draws the labels, the three meters and the mode's large view. */
    void paintPanel (juce::Graphics& g);

    /**
        [message thread] Fills the panel's whole clip with the background colour, then draws as
        paintPanel (g) does. The boxes that the parts cover opaquely are left out of the fill.
    */
    void paintPanel (juce::Graphics& g, juce::Colour background);

    /** [message thread] Takes the rectangle as the panel's bounds and places its parts. */
    void layoutPanel (juce::Rectangle<int> bounds);

    /**
        [message thread] One display refresh: the meters take their accumulators, the spectrum
        analyses a block the audio thread has handed over, the histogram holds and decays.
        Returns whether the picture differs from the one after the previous refresh: false
        while no audio arrives and the meters and holds are at rest.
    */
    bool refresh();

    /** [message thread] A mode button was clicked: select its mode and prepare afresh. */
    void buttonClicked (juce::Button* button) override;

    /** The FFT order for a sample rate and mode, and the range asked of the spectrum. */
    struct SpectrumSetup
    {
        float lowHz, highHz;
        int order;
    };
    static SpectrumSetup spectrumSetupFor (float sampleRate, int mode) noexcept;

    /** The boxes of the "Harsh" and "Sub" labels at the last layout. */
    juce::Rectangle<int> harshLabelBox() const noexcept;
    juce::Rectangle<int> subLabelBox() const noexcept;

    // ---------------------------------------------------------------------------------------------
    float labelHeight = 10.25f; // the labels' font is 2.5 higher
    float margin = 5.0f;
    float panelWidth = 0.0f;
    float contentHeight = 0.0f; // also the top edge of the button row
    float halfContentHeight = 0.0f;
    float meterWidth = 0.0f;
    float buttonRowHeight = 20.0f;

    /** Written by the message thread (a click), read by the audio thread for every sample. */
    std::atomic<int> displayMode{ spectrum };
    /** The rate of the last prepare, in whole hertz; read by the audio thread for every sample. */
    std::atomic<int> sampleRateHz{ 96000 };

    ButterworthFilter<float> harshHighPass;
    ButterworthFilter<float> harshLowPass; // applied only from 64000 Hz on
    ButterworthFilter<double> subLowPass;

    VuMeter mainMeter;
    VuMeter harshMeter;
    VuMeter subMeter;

    SpectrumView spectrumView;
    AmplitudeHistogram amplitudeHistogram;

    std::array<juce::TextButton, kNumModes> modeButtons;

private:
    /** What paintPanel() draws after the background; the caller holds displayLock. */
    void paintParts (juce::Graphics& g);

    /** The bounds of the parts that the next paint covers opaquely. */
    juce::Array<juce::Rectangle<int>> opaqueBoxes() const;

    /** The "Harsh" and "Sub" labels, painted once per layout. */
    Canvas::Layer labelLayer;

    /** The mode at the last refresh. */
    LastShown<int> shownMode;

    /** The work of a prepare; the caller holds what keeps the other thread away. */
    void prepareLocked (float sampleRate);

    /** sampleRateHz for a rate: whole hertz from 100 Hz on, at most the largest int; else 96000. */
    static int wholeHertz (float sampleRate) noexcept;

    /** The work of measureSample() for one sample; the caller holds the intake. */
    void analyseSample (float left, float right) noexcept;

    /** [audio thread] Analyses the batch and empties it; the caller holds the intake. */
    void analyseBatch() noexcept;

    /** [audio thread] analyseBatch() with the filters of a prepared panel, in one pass. */
    template <bool harshLowPassOn, int mode>
    void analyseBatchInOnePass() noexcept;

    /** [audio thread] A sample measured and not yet analysed, laid out as the batch's lanes read
        it: left in lane 0 and right in lane 1, as floats (the other lanes stay 0) and as doubles. */
    struct BatchSample
    {
        alignas (16) std::array<float, 4> stereo;
        alignas (16) std::array<double, 2> wide;
    };

    /** A batch's start and end (the filters' and meters' state loaded and stored, the spectrum's
        copy) cost the same however long it is. */
    static constexpr int kBatchCapacity = 256;
    std::array<BatchSample, kBatchCapacity> batch{};
    int batchSize = 0;

    juce::SpinLock intakeLock;
    juce::SpinLock displayLock;

    /** [audio thread] Whether an IntakeScope is open, and whether it got the intake. */
    enum class BlockIntake
    {
        none,
        held,
        busy
    };
    BlockIntake blockIntake = BlockIntake::none;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Dravlin)
};

// In the header so that the per-sample caller can inline the common case.
inline void Dravlin::measureSample (float left, float right) noexcept
{
    if (blockIntake == BlockIntake::held)
    {
        auto& sample = batch[(size_t) batchSize];
        sample.stereo[0] = left;
        sample.stereo[1] = right;
        sample.wide[0] = left;
        sample.wide[1] = right;

        if (++batchSize == kBatchCapacity)
            analyseBatch();

        return;
    }

    // Busy only while a prepare off the audio thread rebuilds what this sample would use.
    if (blockIntake == BlockIntake::busy)
        return;

    const juce::SpinLock::ScopedTryLockType intake (intakeLock);

    if (intake.isLocked())
        analyseSample (left, right);
}
