#include "views/SpectrumView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
// One analysis of a handed-over block (window, FFT, reduction, peak hold) at every FFT order the
// panel uses. Which FFT engine runs depends on the build (DRAVLIN_USE_FFTW). Each iteration
// first refills the block, as the audio thread's hand-over does, since update() transforms it in
// place; that copy is a small part of the figure.
void BM_SpectrumViewUpdate (benchmark::State& state)
{
    const auto order = (int) state.range (0);

    SpectrumView view;
    view.prepare (48000.0f, 20.0f, 20000.0f, order);

    juce::Random random (1);
    std::vector<float> block ((size_t) view.fftSize);
    std::generate (block.begin(), block.end(), [&] { return random.nextFloat() * 2.0f - 1.0f; });

    for (auto _ : state)
    {
        std::copy (block.begin(), block.end(), view.workArea.get());
        view.update();
        benchmark::DoNotOptimize (view.bins.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations());
    state.counters["points"] = (double) view.fftSize;
}
BENCHMARK (BM_SpectrumViewUpdate)->DenseRange (10, 18)->Unit (benchmark::kMicrosecond);

// The intake's cost per sample, including the block copy every fftSize / 2 samples. The block
// is consumed at once so that every offer is taken.
void BM_SpectrumViewPushSample (benchmark::State& state)
{
    SpectrumView view;
    view.prepare (48000.0f, 20.0f, 20000.0f, 12);

    auto sample = 0.0f;

    for (auto _ : state)
    {
        view.pushSample (sample);
        sample += 1.0e-3f;
        view.frameReady.store (false, std::memory_order_release);
    }

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_SpectrumViewPushSample);
} // namespace
