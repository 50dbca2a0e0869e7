// Runs in-range stereo audio through an LV2 plug-in and checks that it comes out bit for bit as it
// went in. Stands in for lv2apply, which cannot host JUCE's LV2 plug-ins (they declare an atom
// control port and require urid:map, options and boundedBlockLength).
//
//   dravlin_lv2host <bundle folder> <plug-in URI>
//
// Exit status: 0 when the audio passed unchanged, 1 when it did not or the plug-in failed to
// load, 2 for bad arguments.

#include "Lv2StereoHost.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>
#include <iostream>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kMaxBlockSize = 4096;
constexpr int kNumSamples = 96000; // two seconds

// Block sizes a host may use, cycled through, so that odd and single-sample blocks are covered.
constexpr int kBlockSizes[] = { 512, 1, 17, kMaxBlockSize, 333, 64 };

/** Noise within [-1, 1], led by the edges of the range the plug-in lets through untouched. */
juce::AudioBuffer<float> makeInput()
{
    juce::AudioBuffer<float> buffer (2, kNumSamples);
    juce::Random random (20240611);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < kNumSamples; ++i)
            buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

    // The clamp keeps left within [-30, 20] and right within [-20, 20]: its edges pass as they are.
    const float edges[][2] = { { -30.0f, -20.0f },
                               { 20.0f, 20.0f },
                               { 0.0f, 0.0f },
                               { 1.0f, -1.0f },
                               { -25.5f, 19.75f } };
    int i = 0;

    for (const auto& edge : edges)
    {
        buffer.setSample (0, i, edge[0]);
        buffer.setSample (1, i, edge[1]);
        ++i;
    }

    return buffer;
}

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

int fail (const juce::String& message, int status)
{
    std::cerr << "dravlin_lv2host: " << message << std::endl;
    return status;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
        return fail ("usage: dravlin_lv2host <bundle folder> <plug-in URI>", 2);

    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto pluginUri = juce::String::fromUTF8 (argv[2]);

    Lv2StereoHost host;

    if (const auto error = host.load (bundle, pluginUri, kSampleRate, kMaxBlockSize); error.isNotEmpty())
        return fail (error, 1);

    const auto input = makeInput();
    juce::AudioBuffer<float> output (2, kNumSamples);
    output.clear();

    for (int done = 0, block = 0; done < kNumSamples; ++block)
    {
        const auto n = juce::jmin (kBlockSizes[block % (int) std::size (kBlockSizes)], kNumSamples - done);
        const float* in[] = { input.getReadPointer (0, done), input.getReadPointer (1, done) };
        float* out[] = { output.getWritePointer (0, done), output.getWritePointer (1, done) };
        host.process (in, out, n);
        done += n;
    }

    for (int i = 0; i < kNumSamples; ++i)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto x = input.getSample (channel, i);
            const auto y = output.getSample (channel, i);

            if (! sameBits (x, y))
                return fail ("sample " + juce::String (i) + " of channel " + juce::String (channel)
                                 + " went in as " + juce::String (x, 9) + " and came out as "
                                 + juce::String (y, 9),
                             1);
        }
    }

    std::cout << "dravlin_lv2host: " << kNumSamples << " stereo samples passed through " << pluginUri
              << " unchanged" << std::endl;
    return 0;
}
