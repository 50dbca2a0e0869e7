/*
 * Plays any file libsndfile can decode through JUCE's reader interface. Both ways of opening end
 * in fromHandle, which turns away failed opens and streams of unknown length, then fills in the
 * base class's fields and allocates the chunk buffer. After that, readSamples pulls interleaved
 * floats chunk by chunk and spreads them over the caller's channels. The frame position is kept
 * between calls, so consecutive reads need no seek.
 */
#include "SndfileReader.h"

#include <sndfile.h>
#include <unistd.h>

namespace
{
/** libsndfile's name of a container or an encoding. */
juce::String libsndfileName (int format)
{
    SF_FORMAT_INFO info{};
    info.format = format;

    // The command returns 0 on success. A format it does not know gives an empty name, which
    // fromHandle leaves out of the reader's format name.
    if (sf_command (nullptr, SFC_GET_FORMAT_INFO, &info, sizeof (info)) != 0 || info.name == nullptr)
        return {};

    return juce::String::fromUTF8 (info.name);
}
} // namespace

juce::String SndfileReader::formatsTried()
{
    return "WAV, AIFF, FLAC, Ogg Vorbis, Opus, MP3 and the other formats of "
           + juce::String::fromUTF8 (sf_version_string());
}

std::unique_ptr<SndfileReader> SndfileReader::open (const juce::File& file, juce::String& error)
{
    SF_INFO info{};
    // fromHandle takes info by reference, so it sees what sf_open filled in whichever argument is
    // evaluated first.
    return fromHandle (sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info), info, error);
}

std::unique_ptr<SndfileReader> SndfileReader::open (int descriptor, juce::String& error)
{
    SF_INFO info{};
    // SF_FALSE keeps sf_close from closing the descriptor. It is closed once only: below when
    // opening fails, otherwise in the destructor.
    auto reader = fromHandle (sf_open_fd (descriptor, SFM_READ, &info, SF_FALSE), info, error);

    if (reader == nullptr)
        ::close (descriptor);
    else
        reader->ownedDescriptor = descriptor;

    return reader;
}

std::unique_ptr<SndfileReader>
    SndfileReader::fromHandle (SNDFILE* handle, const SF_INFO& info, juce::String& error)
{
    if (handle == nullptr)
    {
        // With no handle, libsndfile tells why the last open failed.
        error = juce::String::fromUTF8 (sf_strerror (nullptr)).trimCharactersAtEnd (".");
        return {};
    }

    // A stream whose end cannot be found, as libsndfile says of some pipes: no length to play to.
    if (info.frames == SF_COUNT_MAX)
    {
        // No reader owns the handle yet, so it has to be closed here.
        sf_close (handle);
        error = "its length cannot be told";
        return {};
    }

    const auto container = libsndfileName (info.format & SF_FORMAT_TYPEMASK);
    const auto encoding = libsndfileName (info.format & SF_FORMAT_SUBMASK);
    std::unique_ptr<SndfileReader> reader (
        new SndfileReader (handle, encoding.isEmpty() ? container : container + ", " + encoding));

    reader->sampleRate = (double) info.samplerate;
    reader->lengthInSamples = (juce::int64) info.frames;
    reader->numChannels = (unsigned int) juce::jmax (info.channels, 0);
    // These two fields tell JUCE that the 32-bit words readSamples delivers are floats, not
    // integers.
    reader->bitsPerSample = 32;
    reader->usesFloatingPointData = true;
    reader->interleaved.malloc ((size_t) kChunkFrames * juce::jmax (reader->numChannels, 1u));
    return reader;
}

SndfileReader::SndfileReader (sf_private_tag* sndfile, const juce::String& name)
    : juce::AudioFormatReader (nullptr, name)
    , handle (sndfile)
{
}

SndfileReader::~SndfileReader()
{
    // The handle goes first, as libsndfile may still use the descriptor while it closes.
    sf_close (handle);

    if (ownedDescriptor >= 0)
        ::close (ownedDescriptor);
}

bool SndfileReader::readSamples (int* const* destChannels,
                                 int numDestChannels,
                                 int startOffsetInDestBuffer,
                                 juce::int64 startSampleInFile,
                                 int numSamples)
{
    // Silences what lies past the end and shortens numSamples to match: with 1000 frames in the
    // file, 300 asked from frame 900 become 100. A start at or past the end leaves zero or less,
    // and the read then succeeds as silence.
    clearSamplesBeyondAvailableLength (destChannels,
                                       numDestChannels,
                                       startOffsetInDestBuffer,
                                       startSampleInFile,
                                       numSamples,
                                       lengthInSamples);

    if (numSamples <= 0)
        return true;

    // After a failure position is -1, which no valid start equals, so the next read seeks afresh.
    if (startSampleInFile != position)
    {
        position = sf_seek (handle, (sf_count_t) startSampleInFile, SEEK_SET) == startSampleInFile
                       ? startSampleInFile
                       : -1;

        if (position < 0)
            return false;
    }

    const auto channels = (int) numChannels;

    while (numSamples > 0)
    {
        // The buffer holds kChunkFrames frames, so 2500 frames take reads of 1024, 1024 and 452.
        const auto got = (int) sf_readf_float (handle, interleaved, juce::jmin (numSamples, kChunkFrames));

        // Short of the stated length: a truncated or damaged file, which must not pass as silence.
        if (got <= 0)
        {
            position = -1;
            return false;
        }

        for (int c = 0; c < numDestChannels; ++c)
        {
            if (destChannels[c] == nullptr)
                continue;

            auto* out = reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer;

            // Frame i of channel c sits at i * channels + c: in stereo, frame 3 of the right
            // channel is element 7. Channels the file does not have are filled with silence.
            if (c < channels)
                for (int i = 0; i < got; ++i)
                    out[i] = interleaved[i * channels + c];
            else
                juce::FloatVectorOperations::clear (out, got);
        }

        startOffsetInDestBuffer += got;
        numSamples -= got;
        position += got;
    }

    return true;
}
