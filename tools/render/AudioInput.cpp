#include "AudioInput.h"

#include "PrivateFile.h"
#include "SndfileReader.h"

#include "processor/QuorlixDravlinAudioProcessor.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace
{
/** True for a regular file; false for a pipe, a FIFO, a device or a socket, which cannot seek. */
bool isRegularFile (const juce::File& file)
{
    struct stat info
    {
    };
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}
} // namespace

AudioInput::AudioInput (juce::AudioBuffer<float> buffer, double rate, juce::String inputName)
    : memory (std::move (buffer))
    , sampleRate (rate)
    , lengthInSamples (memory.getNumSamples())
    , numChannels (juce::jmin (memory.getNumChannels(), 2))
    , numSourceChannels (memory.getNumChannels())
    , name (std::move (inputName))
    , formatName ("built-in demo")
{
    jassert (numChannels > 0);
}

AudioInput::AudioInput (std::unique_ptr<juce::AudioFormatReader> source, juce::String inputName)
    : reader (std::move (source))
    , sampleRate (reader->sampleRate)
    , lengthInSamples (reader->lengthInSamples)
    , numChannels (juce::jmin ((int) reader->numChannels, 2))
    , numSourceChannels ((int) reader->numChannels)
    , name (std::move (inputName))
    , formatName (reader->getFormatName())
{
}

std::unique_ptr<AudioInput> AudioInput::open (const juce::File& file, juce::String& error)
{
    const auto path = file.getFullPathName();

    if (file.isDirectory())
    {
        error = path + " is a folder, not an audio file";
        return {};
    }

    if (! file.existsAsFile())
    {
        error = "no such file: " + path;
        return {};
    }

    // Opened first on its own, so that a file we may not read is not reported as a bad format. A
    // stream is read from this one opening: a FIFO's writer may stop once its reader has closed.
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
    {
        error = "cannot read " + path;
        return {};
    }

    // libsndfile seeks in every format but a few (a FLAC, an Ogg file, an MP3 through a pipe all
    // fail), so a stream that cannot seek (`<(decoder ...)`) is copied aside first and read from
    // there: into a file of this process alone, which no other user can read and which nothing
    // outlives, however the run ends. Either way the format is found by content, not by name: an
    // Ogg file named .oga, a WAV named .bin, a FLAC without one.
    juce::String reason;
    std::unique_ptr<juce::AudioFormatReader> reader;

    if (isRegularFile (file))
    {
        reader = SndfileReader::open (file, reason);
    }
    else
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
        auto copy = PrivateFile::create (folder, reason);

        if (copy == nullptr)
        {
            error = "cannot read " + path + " from a pipe: " + reason;
            return {};
        }

        error = copyAside (stream, path, *copy, folder);

        if (error.isNotEmpty())
            return {};

        reader = SndfileReader::open (copy->release(), reason);
    }

    if (reader == nullptr)
    {
        error = path + " is not an audio file this program reads (tried by its content: "
                + SndfileReader::formatsTried() + "; it says: " + reason + ")";
        return {};
    }

    if (reader->numChannels < 1 || reader->lengthInSamples <= 0)
    {
        error = path + " contains no audio";
        return {};
    }

    // The processor would replace any other rate with one of its own, and the picture would then
    // show the file played at the wrong speed.
    const auto rate = reader->sampleRate;

    if (! (rate > QuorlixDravlinAudioProcessor::kLowestRateExclusive
           && rate < QuorlixDravlinAudioProcessor::kHighestRateExclusive))
    {
        error = path + " has a sample rate the plug-in does not take (" + juce::String (rate) + " Hz)";
        return {};
    }

    return std::unique_ptr<AudioInput> (new AudioInput (std::move (reader), path));
}

juce::String AudioInput::copyAside (juce::InputStream& in,
                                    const juce::String& path,
                                    PrivateFile& to,
                                    const juce::File& folder)
{
    juce::HeapBlock<char> chunk (kStreamChunkBytes);
    juce::int64 total = 0;

    for (;;)
    {
        const auto got = in.read (chunk, kStreamChunkBytes);

        if (got <= 0)
            break;

        total += got;

        if (total > kMaxStreamBytes)
            return path + " is a stream of more than " + juce::String (kMaxStreamBytes >> 30)
                   + " GiB, more than this program copies aside to read; save it to a file and give that";

        if (! to.write (chunk, (size_t) got))
            return "cannot read " + path + " from a pipe: writing its copy in " + folder.getFullPathName()
                   + " failed (" + juce::String (std::strerror (errno)) + ")";
    }

    return {};
}

bool AudioInput::read (juce::AudioBuffer<float>& buffer, juce::int64 startSample, int numSamples)
{
    jassert (buffer.getNumChannels() == numChannels && numSamples <= buffer.getNumSamples());

    if (reader != nullptr)
        return reader->read (buffer.getArrayOfWritePointers(), numChannels, startSample, numSamples);

    if (startSample < 0 || startSample + numSamples > lengthInSamples)
        return false;

    for (int c = 0; c < numChannels; ++c)
        buffer.copyFrom (c, 0, memory, c, (int) startSample, numSamples);

    return true;
}
