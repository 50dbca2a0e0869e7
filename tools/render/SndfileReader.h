#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

struct sf_private_tag; // libsndfile's SNDFILE, kept out of this header
struct SF_INFO;

/**
    A juce::AudioFormatReader on libsndfile, which tells a file's format from its content, not its
    name, and reads WAV, AIFF, FLAC, Ogg Vorbis, Opus, MP3 and the other formats it knows (RF64,
    W64, CAF, ...). Samples come as floats, as the file has them or scaled to -1..1 from integers.

    Reads go on from where the last one ended; a read elsewhere seeks first.

    Threads: [one thread at a time] everything, as with any AudioFormatReader.
*/
class SndfileReader : public juce::AudioFormatReader
{
public:
    /** The formats an error names as tried, with libsndfile's version. */
    static juce::String formatsTried();

    /**
        Opens a file, or returns nullptr and sets error to libsndfile's reason. The format name is
        libsndfile's, container and encoding, e.g. "OGG (OGG Container format), Opus".
    */
    static std::unique_ptr<SndfileReader> open (const juce::File& file, juce::String& error);

    /**
        Opens the file behind a descriptor positioned at its start, as open() does a named one.
        Takes the descriptor over: it is closed when this fails and when the reader goes.
    */
    static std::unique_ptr<SndfileReader> open (int descriptor, juce::String& error);

    ~SndfileReader() override;

    /** Fails when the file ends before its stated length or a seek fails. */
    bool readSamples (int* const* destChannels,
                      int numDestChannels,
                      int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile,
                      int numSamples) override;

private:
    SndfileReader (sf_private_tag* handle, const juce::String& formatName);

    /** Wraps what sf_open or sf_open_fd gave, or returns nullptr and sets error. */
    static std::unique_ptr<SndfileReader>
        fromHandle (sf_private_tag* handle, const SF_INFO& info, juce::String& error);

    /** Frames read from libsndfile at a time, interleaved. */
    static constexpr int kChunkFrames = 1024;

    sf_private_tag* handle;
    int ownedDescriptor = -1; // closed after the handle, when the reader was opened on one
    juce::int64 position = 0; // the frame the next read starts at; -1 after a failure
    juce::HeapBlock<float> interleaved;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SndfileReader)
};
