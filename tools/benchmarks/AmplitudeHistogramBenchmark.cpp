#include "views/AmplitudeHistogram.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// The intake's cost per sample over noise spread across the whole amplitude range, one audio
// block of 512 samples per iteration.
void BM_AmplitudeHistogramPushSample (benchmark::State& state)
{
    AmplitudeHistogram histogram;
    histogram.reset();

    juce::Random random (1);
    std::vector<float> block (512);

    for (auto& s : block)
        s = random.nextFloat() * 2.0f - 1.0f;

    for (auto _ : state)
    {
        for (auto s : block)
            histogram.pushSample (s);

        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * (int64_t) block.size());
}
BENCHMARK (BM_AmplitudeHistogramPushSample);

// One refresh: peak hold and decay of all 320 bins. The bins are raised again every 1000
// refreshes (0.99^1000 is 4e-5), so the figure never measures arithmetic on denormals.
void BM_AmplitudeHistogramUpdate (benchmark::State& state)
{
    AmplitudeHistogram histogram;
    histogram.reset();

    juce::Random random (1);
    std::vector<float> levels (AmplitudeHistogram::kNumBins);

    for (auto& level : levels)
        level = random.nextFloat();

    int refreshes = 0;

    for (auto _ : state)
    {
        if (refreshes++ % 1000 == 0)
        {
            state.PauseTiming();

            for (std::size_t i = 0; i < levels.size(); ++i)
                histogram.bins[i].store (levels[i], std::memory_order_relaxed);

            state.ResumeTiming();
        }

        histogram.update();
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_AmplitudeHistogramUpdate);
} // namespace
