/*
 * Plays one sine on both outputs of a JACK client and measures what its inputs receive. The
 * constructor opens the client, registers the ports and activates it, and leaves a reason in
 * errorText where one of these fails. From activation on, JACK's thread runs process(), which
 * advances phase and fills captures until stop() deactivates the client. Only then are the counts
 * settled for frequencyOf() to turn into hertz.
 */
#include "ToneClient.h"

#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586;
}

ToneClient::ToneClient (const std::string& name, double frequencyHz, float levelToPlay)
    : level (levelToPlay)
{
    jack_status_t status{};
    // The options make opening fail rather than launch a server or accept an altered name.
    client =
        jack_client_open (name.c_str(), (jack_options_t) (JackNoStartServer | JackUseExactName), &status);

    if (client == nullptr)
    {
        errorText = (status & JackServerFailed) != 0    ? "no JACK server is running"
                    : (status & JackNameNotUnique) != 0 ? "a JACK client called " + name + " exists already"
                                                        : "the JACK server refused the client";
        return;
    }

    sampleRate = (double) jack_get_sample_rate (client);
    // Radians per frame: 1000 Hz at 48000 frames per second gives about 0.1309, so 48 frames a
    // cycle.
    phaseStep = kTwoPi * frequencyHz / sampleRate;

    for (int i = 0; i < kNumChannels; ++i)
    {
        const auto number = std::to_string (i + 1);
        outputs[(size_t) i] = jack_port_register (client,
                                                  ("out_" + number).c_str(),
                                                  JACK_DEFAULT_AUDIO_TYPE,
                                                  JackPortIsOutput,
                                                  0);
        inputs[(size_t) i] = jack_port_register (client,
                                                 ("in_" + number).c_str(),
                                                 JACK_DEFAULT_AUDIO_TYPE,
                                                 JackPortIsInput,
                                                 0);

        if (outputs[(size_t) i] == nullptr || inputs[(size_t) i] == nullptr)
        {
            errorText = "the JACK server refused to register the ports";
            // The client stays open but inactive here; the destructor still closes it.
            return;
        }
    }

    // JACK takes a process callback only while the client is inactive, so this precedes
    // activation.
    jack_set_process_callback (client, processCallback, this);

    if (jack_activate (client) != 0)
    {
        errorText = "the JACK server would not start the client";
        return;
    }

    active = true;
}

ToneClient::~ToneClient()
{
    stop();

    if (client != nullptr)
        jack_client_close (client);
}

void ToneClient::stop()
{
    // The flag makes a second call harmless, as when the destructor follows an explicit stop().
    if (active)
        jack_deactivate (client);

    active = false;
}

double ToneClient::frequencyOf (int channel) const noexcept
{
    const auto& c = captures[(size_t) channel];

    if (c.soundFrames <= 0 || c.risingZeroCrossings < 2)
        return 0.0;

    // 500 crossings in 24000 non-zero frames at 48000 Hz give 1000 Hz.
    return (double) c.risingZeroCrossings * sampleRate / (double) c.soundFrames;
}

int ToneClient::processCallback (jack_nframes_t numFrames, void* self)
{
    // JACK's C interface takes a plain function, so the object travels as the argument given at
    // registration.
    static_cast<ToneClient*> (self)->process (numFrames);
    return 0;
}

void ToneClient::process (jack_nframes_t numFrames) noexcept
{
    auto* left = static_cast<float*> (jack_port_get_buffer (outputs[0], numFrames));
    auto* right = static_cast<float*> (jack_port_get_buffer (outputs[1], numFrames));

    for (jack_nframes_t i = 0; i < numFrames; ++i)
    {
        left[i] = right[i] = level * (float) std::sin (phase);
        phase += phaseStep;

        // One subtraction is enough while a step stays under a whole turn, that is, for
        // frequencies below the sample rate.
        if (phase >= kTwoPi)
            phase -= kTwoPi;
    }

    for (int channel = 0; channel < kNumChannels; ++channel)
    {
        const auto* in =
            static_cast<const float*> (jack_port_get_buffer (inputs[(size_t) channel], numFrames));
        auto& c = captures[(size_t) channel];

        for (jack_nframes_t i = 0; i < numFrames; ++i)
        {
            const auto x = in[i];

            if (! std::isfinite (x))
            {
                ++c.nonFinite;
                // Skipping leaves previous as it was, so -0.1, NaN, 0.2 still counts one crossing.
                continue;
            }

            if (x != 0.0f)
                ++c.soundFrames;

            // Zero already counts as risen: -0.1, 0, 0.1 is one crossing, not two.
            if (c.previous < 0.0f && x >= 0.0f)
                ++c.risingZeroCrossings;

            // Both extremes start at 0, so an input between 0.2 and 0.5 reports a minimum of 0.
            c.minimum = std::fmin (c.minimum, x);
            c.maximum = std::fmax (c.maximum, x);
            c.previous = x;
        }
    }
}
