#include "HostedPlugin.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <iostream>
#include <thread>

namespace
{
const char* const kModes[] = { "Spectrum", "Low", "High", "Amplitude" };
constexpr int kIdle = -1;

/** Runs f on the message thread and waits for it: the editor lives there. */
void onMessageThread (std::function<void()> f)
{
    juce::WaitableEvent done;
    juce::MessageManager::callAsync (
        [&]
        {
            f();
            done.signal();
        });
    done.wait();
}

/** Opens the editor and selects the mode; false when the editor does not show it selected. */
bool showMode (HostedPlugin& plugin, int mode)
{
    onMessageThread ([&] { plugin.openEditor(); });

    for (int attempt = 0; attempt < 60; ++attempt)
    {
        if (attempt % 20 == 0)
            onMessageThread ([&] { plugin.clickModeButton (mode); });

        juce::Thread::sleep (50);
        auto selected = false;
        onMessageThread ([&] { selected = plugin.modeButtonIsSelected (mode); });

        if (selected)
            return true;
    }

    return false;
}

// processBlock through the plug-in's VST3 wrapper, as a host's audio thread calls it, at 48 kHz in
// 512-sample blocks of noise, with a play head that plays. The editor meanwhile refreshes on the
// message thread as it would in a host. Idle runs first, before any editor was ever open.
void BM_HostedProcessBlock (benchmark::State& state, HostedPlugin* plugin, int mode)
{
    if (mode != kIdle && ! showMode (*plugin, mode))
    {
        state.SkipWithError ("the editor did not show the mode selected");
        return;
    }

    for (auto _ : state)
    {
        plugin->processBlock();
        benchmark::ClobberMemory();
    }

    // Both counters are time per item, printed with a seconds suffix: ns_per_stereo_sample reads
    // in nanoseconds, core_share_at_48k as the share of one core (160u = 0.016 %).
    const auto stereoSamples = (double) state.iterations() * HostedPlugin::kBlockSize;
    state.SetItemsProcessed ((int64_t) stereoSamples);
    state.counters["ns_per_stereo_sample"] =
        benchmark::Counter (stereoSamples * 1.0e-9,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["core_share_at_48k"] =
        benchmark::Counter (stereoSamples / HostedPlugin::kSampleRate,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel (mode == kIdle ? "idle" : kModes[mode]);
}
/** The CPU time the calling thread has used, in seconds. */
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

// The message thread's share of one core while the editor is open at a size in "Spectrum" and
// the audio arrives in real time: digital silence from a plug-in that has measured nothing yet,
// so its meters are at rest, or noise. The editor refreshes from the display and paints into
// its window on the virtual display; the share covers all of that, JUCE's own work included.
void BM_MessageThreadShare (benchmark::State& state,
                            HostedPlugin* plugin,
                            int width,
                            int height,
                            bool playing)
{
    onMessageThread ([&] { plugin->openEditor(); });
    onMessageThread ([&] { plugin->setEditorSize (width, height); });

    const auto blockSeconds = HostedPlugin::kBlockSize / HostedPlugin::kSampleRate;
    const auto play = [&] (double seconds)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (int block = 0; block * blockSeconds < seconds; ++block)
        {
            playing ? plugin->processBlock() : plugin->processSilentBlock();
            const auto due = start + (block + 1) * blockSeconds * 1000.0;
            const auto wait = due - juce::Time::getMillisecondCounterHiRes();

            if (wait > 0.0)
                juce::Thread::sleep ((int) wait);
        }
    };

    // Settle first: the window appears and the first pictures are painted.
    play (1.0);

    for (auto _ : state)
    {
        double cpuBefore = 0.0, cpuAfter = 0.0;
        onMessageThread ([&] { cpuBefore = threadCpuSeconds(); });
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        play (4.0);
        onMessageThread ([&] { cpuAfter = threadCpuSeconds(); });
        const auto wallSeconds = (juce::Time::getMillisecondCounterHiRes() - wallBefore) * 0.001;
        state.counters["message_thread_share_pct"] = 100.0 * (cpuAfter - cpuBefore) / wallSeconds;
    }

    onMessageThread ([&] { plugin->closeEditor(); });
    state.SetLabel ((juce::String (width) + "x" + juce::String (height) + (playing ? " noise" : " silence"))
                        .toStdString());
}
} // namespace

int main (int argc, char** argv)
{
    HostedPlugin::setUpXlibAsAHost();

    if (! HostedPlugin::canReachTheDisplay())
    {
        std::cerr << "dravlin-hosted-benchmarks: no X display to open the editor on; run it under "
                     "xvfb-run, as scripts/bench does"
                  << std::endl;
        return 1;
    }

    const juce::ScopedJuceInitialiser_GUI juce;

    ::benchmark::Initialize (&argc, argv);

    if (::benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    juce::String error;
    auto plugin = HostedPlugin::load (juce::File (DRAVLIN_VST3_BUNDLE), error);

    if (plugin == nullptr)
    {
        std::cerr << "dravlin-hosted-benchmarks: " << error << std::endl;
        return 1;
    }

    ::benchmark::RegisterBenchmark ("BM_HostedProcessBlock/idle", BM_HostedProcessBlock, plugin.get(), kIdle)
        ->UseRealTime();

    // Silence first, while the plug-in has measured nothing.
    for (const auto playing : { false, true })
        for (const auto [width, height] : { std::pair{ 700, 450 }, std::pair{ 1920, 1080 } })
            ::benchmark::RegisterBenchmark ("BM_MessageThreadShare",
                                            BM_MessageThreadShare,
                                            plugin.get(),
                                            width,
                                            height,
                                            playing)
                ->Iterations (1)
                ->UseRealTime();

    for (int mode = 0; mode < 4; ++mode)
        ::benchmark::RegisterBenchmark ((std::string ("BM_HostedProcessBlock/") + kModes[mode]).c_str(),
                                        BM_HostedProcessBlock,
                                        plugin.get(),
                                        mode)
            ->UseRealTime();

    // The benchmarks play the audio thread; this thread stays the message thread.
    std::thread audioThread (
        []
        {
            ::benchmark::RunSpecifiedBenchmarks();
            juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        });

    juce::MessageManager::getInstance()->runDispatchLoop();
    audioThread.join();

    plugin.reset();
    ::benchmark::Shutdown();
    return 0;
}
