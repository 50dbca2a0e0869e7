// Times one opaque fill of an editor-sized area through JUCE's software renderer, at the sizes
// `dravlin-wintest vst3-paint-time` paints the editor at: the floor of a paint that writes every
// pixel once. The benchmarks measure the same (BM_EditorAreaFill) where they run; this is for the
// Windows builds, under Wine. A measurement: it takes no arguments and checks nothing.
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

int main (int argc, char**)
{
    if (argc > 1)
    {
        std::fprintf (stderr, "dravlin-paint-floor: takes no arguments\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI initialised;

    for (const auto& [width, height] :
         { std::pair{ 700, 450 }, std::pair{ 1920, 1080 }, std::pair{ 3840, 2160 } })
    {
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        constexpr int kFillsPerRun = 50;
        auto best = 1.0e9;
        auto shade = 0u;

        // The best of several runs: what the machine gives when nothing else gets in the way.
        for (int run = 0; run < 5; ++run)
        {
            const auto started = std::chrono::steady_clock::now();

            for (int i = 0; i < kFillsPerRun; ++i)
            {
                juce::Graphics g (image);
                g.fillAll (juce::Colour (0xff000000u | (++shade & 0xffu)));
            }

            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
            best = std::min (best, took.count() / kFillsPerRun);
        }

        std::printf ("floor: %d x %d: %.3f ms per opaque fill of the whole area\n", width, height, best);
    }

    return 0;
}
