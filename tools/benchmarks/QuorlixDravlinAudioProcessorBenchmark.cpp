#include "editor/QuorlixDravlinAudioProcessorEditor.h"
#include "processor/QuorlixDravlinAudioProcessor.h"
#include "raster/Canvas.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr int kIdle = -1;

/** A host's transport that plays; the benchmark moves its time on after every block, as hosts do. */
class PlayingTransport final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSeconds (seconds);
        info.setIsPlaying (true);
        return info;
    }

    double seconds = 0.0;
};

void prepare (QuorlixDravlinAudioProcessor& processor, PlayingTransport& transport)
{
    processor.setPlayHead (&transport);
    processor.setRateAndBufferSizeDetails (kSampleRate, kBlockSize);
    processor.prepareToPlay (kSampleRate, kBlockSize);
}

juce::AudioBuffer<float> noise (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (3);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, random.nextFloat() * 1.6f - 0.8f);

    return buffer;
}

/** One block through the processor, then what the host and the editor's refresh do between blocks. */
void runBlock (QuorlixDravlinAudioProcessor& processor,
               PlayingTransport& transport,
               juce::AudioBuffer<float>& buffer,
               juce::MidiBuffer& midi)
{
    processor.processBlock (buffer, midi);
    transport.seconds += buffer.getNumSamples() / kSampleRate;

    // The refresh takes every block the spectrum hands over (it runs more often than blocks come),
    // so the audio thread's copy into the hand-over is always part of the figure.
    processor.meterPanel.spectrumView.frameReady.store (false, std::memory_order_release);
}

// processBlock at 48 kHz in 512-sample blocks of noise, with the editor never opened (the
// analysis gate closed) or open in one of the four modes. The processor passes audio through in
// place, so the same buffer serves every block.
void BM_ProcessBlock (benchmark::State& state)
{
    const auto mode = (int) state.range (0);

    QuorlixDravlinAudioProcessor processor;
    PlayingTransport transport;
    prepare (processor, transport);

    if (mode != kIdle)
    {
        auto& panel = processor.meterPanel;
        panel.buttonClicked (&panel.modeButtons[(size_t) mode]);
        // What the editor's constructor sets; no window is needed for the audio side.
        processor.editorOpen.store (true);
    }

    auto buffer = noise (kBlockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        runBlock (processor, transport, buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto stereoSamples = (double) state.iterations() * kBlockSize;
    state.SetItemsProcessed ((int64_t) stereoSamples);
    // Both counters are time per item, so Google Benchmark prints them with a seconds suffix:
    // ns_per_stereo_sample counts items of 1e-9 samples, so its number reads in nanoseconds, and
    // core_share_at_48k counts seconds of 48 kHz audio, so it reads as the share of one core
    // (160u = 0.016 %).
    state.counters["ns_per_stereo_sample"] =
        benchmark::Counter (stereoSamples * 1.0e-9,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["core_share_at_48k"] =
        benchmark::Counter (stereoSamples / kSampleRate,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel ((mode == kIdle ? juce::String ("idle")
                                   : processor.meterPanel.modeButtons[(size_t) mode].getButtonText())
                        .toStdString());
}
BENCHMARK (BM_ProcessBlock)->Arg (kIdle)->DenseRange (0, 3);

// One whole refresh of the editor and one paint of all of it into an image, at a size, in a mode
// and at a display scale (2: every pixel of the editor is four on the screen). The panel first
// measures a second of noise; before every refresh the spectrum gets a new block to analyse, the
// most a refresh ever does. With plain 1 the editor paints everything afresh, the way it did
// before its drawing had quick ways: the figure to compare with.
void BM_EditorRefreshAndPaint (benchmark::State& state)
{
    const auto width = (int) state.range (0);
    const auto height = (int) state.range (1);
    const auto mode = (int) state.range (2);
    const auto scale = (int) state.range (3);
    const auto plain = state.range (4) != 0;

    QuorlixDravlinAudioProcessor processor;
    PlayingTransport transport;
    prepare (processor, transport);

    auto& panel = processor.meterPanel;
    std::unique_ptr<juce::AudioProcessorEditor> editorOwner (processor.createEditorIfNeeded());
    auto& editor = dynamic_cast<QuorlixDravlinAudioProcessorEditor&> (*editorOwner);
    editor.setSize (width, height);
    panel.buttonClicked (&panel.modeButtons[(size_t) mode]);

    auto block = noise (kBlockSize);
    juce::MidiBuffer midi;
    juce::int64 nowNanos = 1000000000;

    for (int i = 0; i < (int) kSampleRate / kBlockSize; ++i)
    {
        processor.processBlock (block, midi);
        transport.seconds += kBlockSize / kSampleRate;
        editor.refreshDisplays (nowNanos += 20000000);
    }

    // Run on until the spectrum hands over its next block, and keep that block to offer it again
    // before every refresh.
    auto& spectrum = panel.spectrumView;
    const auto usesSpectrum = mode != Dravlin::amplitude;
    std::vector<float> spectrumBlock;

    if (usesSpectrum)
    {
        spectrum.frameReady.store (false, std::memory_order_release);

        // A hand-over comes every half FFT; the bound only keeps a broken intake from hanging here.
        for (int i = 0; i < 10000 && ! spectrum.frameReady.load (std::memory_order_acquire); ++i)
            processor.processBlock (block, midi);

        if (! spectrum.frameReady.load (std::memory_order_acquire))
        {
            state.SkipWithError ("the spectrum handed no block over");
            return;
        }

        spectrumBlock.assign (spectrum.workArea.get(), spectrum.workArea.get() + spectrum.fftSize);
    }

    Canvas::setPlainDrawing (plain);
    juce::Image image (juce::Image::ARGB, width * scale, height * scale, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        if (usesSpectrum)
        {
            std::copy (spectrumBlock.begin(), spectrumBlock.end(), spectrum.workArea.get());
            spectrum.frameReady.store (true, std::memory_order_release);
        }

        // 20 ms apart: every call refreshes.
        editor.refreshDisplays (nowNanos += 20000000);

        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        editor.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }

    state.SetLabel ((juce::String (width) + "x" + juce::String (height)
                     + (scale != 1 ? " x" + juce::String (scale) : "") + " "
                     + panel.modeButtons[(size_t) mode].getButtonText() + (plain ? " plain" : ""))
                        .toStdString());
    Canvas::setPlainDrawing (false);
}
BENCHMARK (BM_EditorRefreshAndPaint)
    ->ArgsProduct ({ { 700 }, { 450 }, { 0, 1, 2, 3 }, { 1 }, { 0, 1 } })
    ->ArgsProduct ({ { 1920 }, { 1080 }, { 0, 1, 2, 3 }, { 1, 2 }, { 0, 1 } })
    ->ArgsProduct ({ { 3840 }, { 2160 }, { 0, 1, 2, 3 }, { 1 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond);

// The floor the refresh and paint above is held against: one opaque fill of the editor's whole
// area through the same renderer, into an image of the same size and scale.
void BM_EditorAreaFill (benchmark::State& state)
{
    const auto width = (int) state.range (0);
    const auto height = (int) state.range (1);
    const auto scale = (int) state.range (2);

    juce::Image image (juce::Image::ARGB, width * scale, height * scale, true, juce::SoftwareImageType());
    auto shade = 0u;

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        // Another colour every time, so that nothing could skip a fill that changes nothing.
        g.fillAll (juce::Colour (0xff000000u | (++shade & 0xffu)));
        benchmark::ClobberMemory();
    }

    state.SetLabel (
        (juce::String (width) + "x" + juce::String (height) + (scale != 1 ? " x" + juce::String (scale) : ""))
            .toStdString());
}
BENCHMARK (BM_EditorAreaFill)
    ->Args ({ 700, 450, 1 })
    ->Args ({ 1920, 1080, 1 })
    ->Args ({ 1920, 1080, 2 })
    ->Args ({ 3840, 2160, 1 })
    ->Unit (benchmark::kMicrosecond);
} // namespace
