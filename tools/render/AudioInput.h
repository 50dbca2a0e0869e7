#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

class PrivateFile;

/**
    The audio the renderer plays: a file read through libsndfile (SndfileReader), whatever its
    name, or a buffer held in memory (the built-in demo). Mono stays mono; of more channels only the first two
   are read.

    Threads: [one thread] everything.
*/
class AudioInput
{
public:
    /** Plays a buffer of one or two channels at the given rate. */
    AudioInput (juce::AudioBuffer<float> buffer, double sampleRate, juce::String name);

    /**
        Opens a file, or returns nullptr and sets error to one sentence saying why not: missing,
        a folder, unreadable, not in a format this program reads, no audio in it, or a sample
        rate the plug-in does not take.

        A pipe or anything else that cannot seek (`<(decoder ...)`, a FIFO) is copied into a
        private file first (PrivateFile, in the temporary folder), up to kMaxStreamBytes, and
        read from there in any format.
    */
    static std::unique_ptr<AudioInput> open (const juce::File& file, juce::String& error);

    double getSampleRate() const noexcept { return sampleRate; }
    juce::int64 getLengthInSamples() const noexcept { return lengthInSamples; }

    /** The channels played: 1 or 2. */
    int getNumChannels() const noexcept { return numChannels; }

    /** The channels the source has; more than getNumChannels() when some are left out. */
    int getNumSourceChannels() const noexcept { return numSourceChannels; }

    const juce::String& getName() const noexcept { return name; }

    /** The format found in the file, as its reader names it; "built-in demo" for the demo. */
    const juce::String& getFormatName() const noexcept { return formatName; }

    /**
        Reads numSamples from startSample into the first numSamples of buffer, which must have
        getNumChannels() channels. Returns false when the source fails to deliver them.
    */
    bool read (juce::AudioBuffer<float>& buffer, juce::int64 startSample, int numSamples);

    /** The most of a stream that is copied aside to be read. */
    static constexpr juce::int64 kMaxStreamBytes = (juce::int64) 4 << 30;

private:
    AudioInput (std::unique_ptr<juce::AudioFormatReader> reader, juce::String name);

    static constexpr int kStreamChunkBytes = 1 << 16;

    /** Copies a stream into a private file in folder; returns one sentence saying why not, or nothing. */
    static juce::String copyAside (juce::InputStream& in,
                                   const juce::String& path,
                                   PrivateFile& to,
                                   const juce::File& folder);

    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> memory;
    double sampleRate = 0.0;
    juce::int64 lengthInSamples = 0;
    int numChannels = 0;
    int numSourceChannels = 0;
    juce::String name;
    juce::String formatName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioInput)
};
