#pragma once

#include <jack/jack.h>

#include <array>
#include <string>

/**
    A JACK client for the tests: plays a sine on out_1 and out_2 and measures what comes back on
    in_1 and in_2 (extremes, frequency), so that a test can feed a program and check its outputs.

    Threads: [JACK's process thread] process(); [main thread] everything else, with the
    measurements read only after stop().
*/
class ToneClient
{
public:
    static constexpr int kNumChannels = 2;

    /** What one input heard. */
    struct Capture
    {
        float minimum = 0.0f;
        float maximum = 0.0f;
        long long risingZeroCrossings = 0;
        long long nonFinite = 0;   // infinities and NaNs
        long long soundFrames = 0; // non-zero samples
        float previous = 0.0f;
    };

    /** Opens the client under exactly this name and starts playing; error() says why not. */
    ToneClient (const std::string& name, double frequencyHz, float level);
    ~ToneClient();

    const std::string& error() const noexcept { return errorText; }

    /** Stops the client; the captures are complete from then on. */
    void stop();

    const Capture& capture (int channel) const noexcept { return captures[(size_t) channel]; }

    /**
        Frequency of a capture from its rising zero crossings per second of sound, 0 when it heard
        too little. Silence does not count as time, so blocks a loaded server dropped (or that
        came before the connection) do not lower it.
    */
    double frequencyOf (int channel) const noexcept;

private:
    static int processCallback (jack_nframes_t numFrames, void* self);
    void process (jack_nframes_t numFrames) noexcept;

    jack_client_t* client = nullptr;
    std::array<jack_port_t*, kNumChannels> outputs{};
    std::array<jack_port_t*, kNumChannels> inputs{};
    std::array<Capture, kNumChannels> captures{};
    double phase = 0.0;
    double phaseStep = 0.0;
    double sampleRate = 0.0;
    float level = 0.0f;
    bool active = false;
    std::string errorText;
};
