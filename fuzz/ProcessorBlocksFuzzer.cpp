// The processor driven by a script of what a host may do, in any order and with any values: prepare
// at any rate (0, negative, NaN, huge), a mono or stereo layout, blocks of 0 to 8,192 samples of
// any float, play-head positions that jump, loop, stop and record, the editor opened, resized,
// painted and closed, modes clicked and refreshes run. Every output sample must be the clamped
// input; the sanitizers and JUCE's assertions catch the rest.

#include "FuzzJuceRuntime.h"

#include "editor/QuorlixDravlinAudioProcessorEditor.h"
#include "processor/QuorlixDravlinAudioProcessor.h"
#include "tests/support/TestHost.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
constexpr int kMaxBlock = 8192;

// What one input may cost, so that the fuzzer tries many: the 65,536 samples after which the
// frame's periodic call comes round again and two blocks more, and two paints of at most 1200 x
// 800 points.
constexpr int kMaxSamplesPerInput = 65536 + 2 * kMaxBlock;
constexpr int kMaxPaintsPerInput = 2;
constexpr int kMaxPaintWidth = 1200;
constexpr int kMaxPaintHeight = 800;

/** A double a host might hand over, the troublesome ones as likely as the ordinary. */
double pickDouble (FuzzedDataProvider& script)
{
    static constexpr double kSpecial[] = { 0.0,
                                           -0.0,
                                           -1.0,
                                           std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity(),
                                           std::numeric_limits<double>::max(),
                                           std::numeric_limits<double>::lowest(),
                                           std::numeric_limits<double>::denorm_min(),
                                           999.0,
                                           1000.0,
                                           8000.0,
                                           22050.0,
                                           44100.0,
                                           48000.0,
                                           96000.0,
                                           192000.0,
                                           768000.0,
                                           1.0e10,
                                           10000000001.0,
                                           1.0e300 };

    if (script.ConsumeBool())
        return script.ConsumeFloatingPoint<double>();

    return script.PickValueInArray (kSpecial);
}

/** A float sample: any bit pattern, or one of the values that trouble arithmetic. */
float pickSample (FuzzedDataProvider& script)
{
    static constexpr float kSpecial[] = { 0.0f,
                                          -0.0f,
                                          1.0f,
                                          -1.0f,
                                          std::numeric_limits<float>::quiet_NaN(),
                                          -std::numeric_limits<float>::quiet_NaN(),
                                          std::numeric_limits<float>::infinity(),
                                          -std::numeric_limits<float>::infinity(),
                                          std::numeric_limits<float>::denorm_min(),
                                          -std::numeric_limits<float>::denorm_min(),
                                          std::numeric_limits<float>::min(),
                                          std::numeric_limits<float>::max(),
                                          std::numeric_limits<float>::lowest(),
                                          20.0f,
                                          -30.0f,
                                          1.0e-20f };

    if (script.ConsumeBool())
        return script.PickValueInArray (kSpecial);

    const auto bits = script.ConsumeIntegral<juce::uint32>();
    float sample;
    std::memcpy (&sample, &bits, sizeof (sample));
    return sample;
}

/** Fills a channel: raw samples from the script, one value throughout, or a sine at some level. */
void fillChannel (FuzzedDataProvider& script, float* samples, int numSamples)
{
    switch (script.ConsumeIntegralInRange (0, 2))
    {
        case 0:
        {
            // The script runs out long before 8,192 samples: its samples repeat.
            const auto period = script.ConsumeIntegralInRange (1, 64);

            for (int i = 0; i < juce::jmin (period, numSamples); ++i)
                samples[i] = pickSample (script);

            for (int i = period; i < numSamples; ++i)
                samples[i] = samples[i - period];

            break;
        }
        case 1:
            juce::FloatVectorOperations::fill (samples, pickSample (script), numSamples);
            break;
        default:
        {
            const auto amplitude = pickSample (script);
            const auto step = (double) script.ConsumeIntegralInRange (1, 4000) / 8000.0;

            for (int i = 0; i < numSamples; ++i)
                samples[i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * step * i);

            break;
        }
    }
}

void fail (const char* side, int channel, int index, float input, float output, float lowerBound)
{
    const auto expected = juce::AudioProcessorQuorlix::clampSample (input,
                                                                    lowerBound,
                                                                    juce::AudioProcessorQuorlix::kUpperBound);
    std::fprintf (stderr,
                  "ProcessorBlocks: %s: channel %d sample %d: input %a gave %a, not the clamped %a\n",
                  side,
                  channel,
                  index,
                  (double) input,
                  (double) output,
                  (double) expected);
    std::abort();
}

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

/**
    Whether an output sample is the clamped input. The frame runs with denormals flushed, so a
    subnormal input may also come out as a zero: only input free of denormal numbers is promised
    to pass bit for bit.
*/
bool isClamped (float input, float output, float lowerBound)
{
    using Frame = juce::AudioProcessorQuorlix;

    if (sameBits (output, Frame::clampSample (input, lowerBound, Frame::kUpperBound)))
        return true;

    return std::fpclassify (input) == FP_SUBNORMAL && std::fpclassify (output) == FP_ZERO;
}

/** The host: one processor, its play head, an editor while one is open. */
class ScriptedHost
{
public:
    ScriptedHost() { processor.setPlayHead (&playHead); }

    ~ScriptedHost()
    {
        closeEditor();
        processor.releaseResources();
        processor.setPlayHead (nullptr);
    }

    void prepare (FuzzedDataProvider& script)
    {
        rate = pickDouble (script);
        preparedBlock = script.ConsumeIntegralInRange (0, kMaxBlock);
        processor.setRateAndBufferSizeDetails (rate, preparedBlock);
        processor.prepareToPlay (rate, preparedBlock);
    }

    void changeLayout (FuzzedDataProvider& script)
    {
        const auto set =
            script.ConsumeBool() ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);

        // As a wrapper does: a new layout is followed by a prepare.
        processor.releaseResources();

        if (processor.setBusesLayout (layout))
        {
            processor.setRateAndBufferSizeDetails (rate, preparedBlock);
            processor.prepareToPlay (rate, preparedBlock);
        }
    }

    void runBlock (FuzzedDataProvider& script)
    {
        const auto numSamples = script.ConsumeIntegralInRange (0, juce::jmin (kMaxBlock, samplesLeft));
        samplesLeft -= numSamples;
        const auto ins = processor.getTotalNumInputChannels();
        const auto outs = processor.getTotalNumOutputChannels();
        const auto numChannels = juce::jmax (ins, outs);

        buffer.setSize (numChannels, numSamples, false, false, true);
        input.setSize (numChannels, numSamples, false, false, true);

        for (int c = 0; c < ins; ++c)
            fillChannel (script, input.getWritePointer (c), numSamples);

        for (int c = ins; c < numChannels; ++c)
            fillChannel (script, input.getWritePointer (c), numSamples); // what a host leaves there

        for (int c = 0; c < numChannels; ++c)
            buffer.copyFrom (c, 0, input, c, 0, numSamples);

        processor.processBlock (buffer, midi);
        checkOutput (numSamples, ins, outs);

        if (playHead.playing || playHead.recording)
            playHead.timeSeconds += numSamples / (std::isfinite (rate) && rate > 0.0 ? rate : 48000.0);
    }

    void movePlayHead (FuzzedDataProvider& script)
    {
        playHead.hasPosition = script.ConsumeIntegralInRange (0, 7) != 0;
        playHead.hasTime = script.ConsumeIntegralInRange (0, 7) != 0;
        playHead.playing = script.ConsumeBool();
        playHead.recording = script.ConsumeIntegralInRange (0, 3) == 0;

        switch (script.ConsumeIntegralInRange (0, 3))
        {
            case 0:
                break; // stays where it is
            case 1:
                playHead.timeSeconds = 0.0;
                break; // a loop back to the start
            case 2:
                playHead.timeSeconds += (double) script.ConsumeIntegralInRange (-100000, 100000) / 1000.0;
                break;
            default:
                playHead.timeSeconds = pickDouble (script);
                break;
        }
    }

    void openOrCloseEditor()
    {
        if (editor != nullptr)
        {
            closeEditor();
            return;
        }

        editor.reset (dynamic_cast<QuorlixDravlinAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    }

    /** As JUCE's wrappers close a window: the processor is told before the editor goes. */
    void closeEditor()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());

        editor.reset();
    }

    void clickMode (FuzzedDataProvider& script)
    {
        auto& panel = processor.meterPanel;
        panel.buttonClicked (
            &panel.modeButtons[(size_t) script.ConsumeIntegralInRange (0, Dravlin::kNumModes - 1)]);
    }

    void refresh (FuzzedDataProvider& script)
    {
        clockNanos += script.ConsumeIntegralInRange<juce::int64> (0, 1000000000);

        // The display clock drives refreshes only while there is a display.
        if (editor != nullptr)
            editor->refreshDisplays (clockNanos);
    }

    void resizeAndPaint (FuzzedDataProvider& script)
    {
        if (editor == nullptr || paintsLeft == 0)
            return;

        --paintsLeft;
        using Editor = QuorlixDravlinAudioProcessorEditor;
        const auto width = script.ConsumeIntegralInRange (Editor::kMinWidth, kMaxPaintWidth);
        const auto height = script.ConsumeIntegralInRange (Editor::kMinHeight, kMaxPaintHeight);
        editor->setSize (width, height);

        juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (script.ConsumeBool() ? 1.0f : 2.0f));
        editor->paintEntireComponent (g, true);
    }

    void release() { processor.releaseResources(); }

private:
    void checkOutput (int numSamples, int ins, int outs) const
    {
        using Frame = juce::AudioProcessorQuorlix;

        if (outs < 1 || numSamples < 1)
            return;

        const auto* inLeft = input.getReadPointer (0);
        const auto* outLeft = buffer.getReadPointer (0);

        for (int i = 0; i < numSamples; ++i)
            if (! isClamped (inLeft[i], outLeft[i], Frame::kLeftLowerBound))
                fail ("left", 0, i, inLeft[i], outLeft[i], Frame::kLeftLowerBound);

        if (outs < 2)
            return;

        // Stereo in, each side clamped to its own range; mono in, the clamped left on both sides.
        const auto stereo = ins >= 2;
        const auto* inRight = input.getReadPointer (stereo ? 1 : 0);
        const auto* outRight = buffer.getReadPointer (1);
        const auto lower = stereo ? Frame::kRightLowerBound : Frame::kLeftLowerBound;

        for (int i = 0; i < numSamples; ++i)
            if (! isClamped (inRight[i], outRight[i], lower))
                fail ("right", 1, i, inRight[i], outRight[i], lower);
    }

    QuorlixDravlinAudioProcessor processor;
    TestPlayHead playHead; // set by the script: no position, or a time that need not be finite
    std::unique_ptr<QuorlixDravlinAudioProcessorEditor> editor;
    juce::AudioBuffer<float> buffer{ 2, kMaxBlock };
    juce::AudioBuffer<float> input{ 2, kMaxBlock };
    juce::MidiBuffer midi;
    double rate = 48000.0;
    int preparedBlock = 512;
    juce::int64 clockNanos = 0;
    int samplesLeft = kMaxSamplesPerInput;
    int paintsLeft = kMaxPaintsPerInput;
};
} // namespace

// libFuzzer's entry points.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzJuceRuntime::get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzedDataProvider script (data, size);
    ScriptedHost host;

    // A host prepares before its first block; what follows is up to the script.
    host.prepare (script);

    for (int step = 0; step < 64 && script.remaining_bytes() > 0; ++step)
    {
        switch (script.ConsumeIntegralInRange (0, 8))
        {
            case 0:
                host.prepare (script);
                break;
            case 1:
                host.changeLayout (script);
                break;
            case 2:
                host.movePlayHead (script);
                break;
            case 3:
                host.openOrCloseEditor();
                break;
            case 4:
                host.clickMode (script);
                break;
            case 5:
                host.refresh (script);
                break;
            case 6:
                host.resizeAndPaint (script);
                break;
            case 7:
                host.release();
                break;
            default:
                host.runBlock (script);
                break;
        }
    }

    return 0;
}
