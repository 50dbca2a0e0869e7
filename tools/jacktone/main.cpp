// dravlin-jack-tone: a JACK client for the tests. Plays a sine on out_1 and out_2 until it gets
// SIGTERM or SIGINT (or its time limit passes), then prints what in_1 and in_2 heard:
//
//     dravlin-jack-tone --name NAME [--frequency HZ] [--level L] [--limit SECONDS]
//
// It prints "ready" once its ports exist, and per input a line
// "in_1 min -0.500000 max 0.500000 frequency 1000.00 non-finite 0" at the end.

#include "ToneClient.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace
{
int usage (const char* problem)
{
    std::fprintf (stderr,
                  "dravlin-jack-tone: %s\n"
                  "usage: dravlin-jack-tone --name NAME [--frequency HZ] [--level L] [--limit SECONDS]\n",
                  problem);
    return 2;
}

bool parseNumber (const char* text, double low, double high, double& value)
{
    char* end = nullptr;
    value = std::strtod (text, &end);
    return end != text && *end == '\0' && value >= low && value <= high;
}
} // namespace

int main (int argc, char** argv)
{
    std::string name;
    double frequencyHz = 1000.0, level = 0.5, limitSeconds = 60.0;

    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];

        if (i + 1 >= argc)
            return usage (("missing value after " + option).c_str());

        const char* value = argv[++i];

        if (option == "--name")
            name = value;
        else if (option == "--frequency" ? ! parseNumber (value, 1.0, 100000.0, frequencyHz)
                 : option == "--level"   ? ! parseNumber (value, 0.0, 1000.0, level)
                 : option == "--limit"   ? ! parseNumber (value, 0.1, 3600.0, limitSeconds)
                                         : true)
            return usage (("bad option or value: " + option + " " + value).c_str());
    }

    if (name.empty())
        return usage ("--name is required");

    // Blocked before the client's threads start, so that only sigtimedwait() below takes them.
    sigset_t stopSignals;
    sigemptyset (&stopSignals);
    sigaddset (&stopSignals, SIGTERM);
    sigaddset (&stopSignals, SIGINT);
    pthread_sigmask (SIG_BLOCK, &stopSignals, nullptr);

    ToneClient tone (name, frequencyHz, (float) level);

    if (! tone.error().empty())
    {
        std::fprintf (stderr, "dravlin-jack-tone: %s\n", tone.error().c_str());
        return 1;
    }

    std::printf ("ready\n");
    std::fflush (stdout);

    timespec limit{};
    limit.tv_sec = (time_t) limitSeconds;
    limit.tv_nsec = (long) ((limitSeconds - (double) limit.tv_sec) * 1.0e9);
    const auto timedOut = sigtimedwait (&stopSignals, nullptr, &limit) < 0;

    tone.stop();

    for (int channel = 0; channel < ToneClient::kNumChannels; ++channel)
    {
        const auto& c = tone.capture (channel);
        std::printf ("in_%d min %.6f max %.6f frequency %.2f non-finite %lld\n",
                     channel + 1,
                     (double) c.minimum,
                     (double) c.maximum,
                     tone.frequencyOf (channel),
                     c.nonFinite);
    }

    if (timedOut)
    {
        std::fprintf (stderr, "dravlin-jack-tone: stopped at its %.1f s limit\n", limitSeconds);
        return 1;
    }

    return 0;
}
