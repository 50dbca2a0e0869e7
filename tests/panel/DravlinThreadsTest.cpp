#include "panel/Dravlin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

namespace
{
/**
    The audio thread measures (and now and then restarts the analysis, as after a transport
    jump) while the message thread refreshes, paints, switches modes and re-prepares. Run under
    ThreadSanitizer this proves the two never touch the same data unguarded; anywhere it proves
    the audio side keeps going and every reading stays in range.
*/
TEST (DravlinThreads, AudioAndMessageThreadsNeverOverlapAPrepare)
{
    Dravlin panel;
    panel.prepare (48000.0f);
    panel.layoutPanel ({ 0, 0, 700, 450 });

    constexpr int kAudioSamples = 1500000;
    std::atomic<bool> audioDone{ false };
    std::atomic<int> audioPrepares{ 0 };

    std::thread audio (
        [&]
        {
            constexpr int kBlock = 256;
            auto restartPending = false;

            // On a busy machine the message thread may hold the display through every moment this
            // thread runs: measuring goes on past the planned samples until a restart got through.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
            const auto goOn = [&] (int start)
            {
                return start < kAudioSamples
                       || (audioPrepares.load() == 0 && std::chrono::steady_clock::now() < deadline);
            };

            for (int start = 0; goOn (start); start += kBlock)
            {
                // Half the blocks hold the intake for the whole block, as the processor does;
                // the rest try it for every sample.
                std::optional<Dravlin::IntakeScope> intake;

                if ((start / kBlock) % 2 == 0)
                    intake.emplace (panel);

                for (int i = start; i < start + kBlock; ++i)
                {
                    const auto x = 0.5f * (float) std::sin (0.05 * i);
                    panel.measureSample (x, -0.25f * x);

                    // A restart that finds the display busy stays pending, as after a transport jump.
                    restartPending = restartPending || i % 50000 == 0;

                    if (restartPending && panel.tryPrepareFromAudioThread (48000.0f))
                    {
                        restartPending = false;
                        ++audioPrepares;
                    }
                }
            }

            audioDone = true;
        });

    juce::Image image (juce::Image::ARGB, 700, 450, true, juce::SoftwareImageType());
    int round = 0;

    while (! audioDone.load())
    {
        panel.refresh();
        {
            juce::Graphics g (image);
            panel.paintPanel (g);
        }

        if (++round % 5 == 0)
            panel.buttonClicked (&panel.modeButtons[(size_t) ((round / 5) % Dravlin::kNumModes)]);

        std::this_thread::yield();

        if (round % 23 == 0)
            panel.prepare (round % 2 == 0 ? 44100.0f : 48000.0f);
    }

    audio.join();

    EXPECT_GT (round, 0);
    EXPECT_GT (audioPrepares.load(), 0);

    for (auto bin : panel.spectrumView.bins)
        ASSERT_TRUE (bin >= 0.0f && bin <= 1.0f);

    for (auto& bin : panel.amplitudeHistogram.bins)
        ASSERT_TRUE (bin.load() >= 0.0f && bin.load() <= 1.0f);

    for (auto* meter : { &panel.mainMeter, &panel.harshMeter, &panel.subMeter })
        for (auto& meanSquare : meter->meanSquare)
            ASSERT_TRUE (std::isfinite (meanSquare.load()));
}
} // namespace
