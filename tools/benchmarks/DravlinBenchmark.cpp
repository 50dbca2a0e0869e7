#include "panel/Dravlin.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// ns per stereo sample of the per-sample analysis, in each mode.
void BM_DravlinMeasureSample (benchmark::State& state)
{
    const auto mode = (size_t) state.range (0);
    Dravlin panel;
    panel.prepare (48000.0f);
    panel.buttonClicked (&panel.modeButtons[mode]);

    constexpr int kBlock = 512;
    std::vector<float> left (kBlock), right (kBlock);
    juce::Random random (1);

    for (int i = 0; i < kBlock; ++i)
    {
        left[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
        right[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
    }

    const juce::ScopedNoDenormals noDenormals; // as the processing frame runs it

    for (auto _ : state)
    {
        // As the processor does: the intake is taken once per block.
        const Dravlin::IntakeScope intake (panel);

        for (size_t i = 0; i < (size_t) kBlock; ++i)
            panel.measureSample (left[i], right[i]);

        // Consume offered blocks, as the refresh would, so the intake keeps copying.
        panel.spectrumView.frameReady.store (false);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * kBlock);
    state.SetLabel (panel.modeButtons[mode].getButtonText().toStdString());
}

BENCHMARK (BM_DravlinMeasureSample)->DenseRange (0, 3);
} // namespace
