// dravlin-spectrum-check: the spectrum's analysis of one handed-over block, at every FFT order the
// panel uses, on the FFT engine this build links. Built with the tools and for the Windows
// modules' targets, where no unit tests run; the tests run it there under Wine. The same program
// on both sides puts the Windows timings beside the Linux ones.
//
//   dravlin-spectrum-check                 heap allocations made by update() per order; exit 1
//                                          if any order allocates
//   dravlin-spectrum-check --time [RUNS]   also the median time of update() per order, over RUNS
//                                          analyses (default 50)

#include "tests/support/AllocationCounter.h"
#include "views/SpectrumView.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr int kLowestOrder = 10;  // the panel's FFT orders
constexpr int kHighestOrder = 18;

void fillBlock (SpectrumView& view, const std::vector<float>& block)
{
    std::copy (block.begin(), block.end(), view.workArea.get());
}

double medianUpdateMilliseconds (SpectrumView& view, const std::vector<float>& block, int runs)
{
    std::vector<double> times;
    times.reserve ((size_t) runs);

    for (int i = 0; i < runs; ++i)
    {
        fillBlock (view, block); // update() transforms the block in place
        const auto start = std::chrono::steady_clock::now();
        view.update();
        const auto end = std::chrono::steady_clock::now();
        times.push_back (std::chrono::duration<double, std::milli> (end - start).count());
    }

    std::nth_element (times.begin(), times.begin() + runs / 2, times.end());
    return times[(size_t) runs / 2];
}

int usage (const char* message)
{
    std::fprintf (stderr, "dravlin-spectrum-check: %s\nusage: dravlin-spectrum-check [--time [RUNS]]\n", message);
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    auto runs = 0;

    if (argc >= 2)
    {
        if (std::strcmp (argv[1], "--time") != 0)
            return usage ("unknown option");

        runs = 50;

        if (argc >= 3)
        {
            char* end = nullptr;
            const auto value = std::strtol (argv[2], &end, 10);

            if (*argv[2] == '\0' || *end != '\0' || value < 1 || value > 100000)
                return usage ("RUNS must be a whole number from 1 to 100000");

            runs = (int) value;
        }

        if (argc > 3)
            return usage ("too many arguments");
    }

    auto allocatingOrders = 0;

    for (auto order = kLowestOrder; order <= kHighestOrder; ++order)
    {
        SpectrumView view;
        view.prepare (48000.0f, 20.0f, 20000.0f, order);

        juce::Random random (1);
        std::vector<float> block ((size_t) view.fftSize);
        std::generate (block.begin(), block.end(), [&] { return random.nextFloat() * 2.0f - 1.0f; });

        // The first analysis of a fresh view, as the refresh runs it after a prepare.
        fillBlock (view, block);
        std::size_t allocations = 0;
        {
            const AllocationCounter counter;
            view.update();
            allocations = counter.count();
        }

        if (allocations != 0)
            ++allocatingOrders;

        std::printf ("order %d (%d points): update allocates %zu time%s", order, view.fftSize, allocations,
                     allocations == 1 ? "" : "s");

        if (runs > 0)
            std::printf (", median %.3f ms over %d runs", medianUpdateMilliseconds (view, block, runs), runs);

        std::printf ("\n");
    }

    if (allocatingOrders != 0)
    {
        std::fprintf (stderr, "dravlin-spectrum-check: update allocates at %d of %d orders\n", allocatingOrders,
                      kHighestOrder - kLowestOrder + 1);
        return 1;
    }

    return 0;
}
