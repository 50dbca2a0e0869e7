#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

namespace
{
/** A play head that answers with a position it keeps, made once per block: what JUCE's VST2 and
    LV2 wrappers do, and its VST3 wrapper with our patch. */
class KeptAnswer final : public juce::AudioPlayHead
{
public:
    KeptAnswer()
    {
        PositionInfo info;
        info.setTimeInSamples (48000);
        info.setTimeInSeconds (1.0);
        info.setIsPlaying (true);
        info.setBpm (120.0);
        info.setPpqPosition (2.0);
        position = info;
    }

    juce::Optional<PositionInfo> getPosition() const override { return position; }

    juce::Optional<PositionInfo> position;
};

// One question to the play head, as the processor asks it once per analysed sample: through the
// base class, reading the time and whether the transport plays.
void BM_PlayHeadKeptAnswer (benchmark::State& state)
{
    KeptAnswer kept;
    juce::AudioPlayHead* playHead = &kept;
    benchmark::DoNotOptimize (playHead);

    for (auto _ : state)
    {
        auto seconds = 0.0;
        auto playing = false;

        if (const auto position = playHead->getPosition())
        {
            seconds = position->getTimeInSeconds().orFallback (0.0);
            playing = position->getIsPlaying() || position->getIsRecording();
        }

        benchmark::DoNotOptimize (seconds);
        benchmark::DoNotOptimize (playing);
    }

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_PlayHeadKeptAnswer);
} // namespace
