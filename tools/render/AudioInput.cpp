#include "AudioInput.h"

#include "SndfileReader.h"

#include "processor/QuorlixDravlinAudioProcessor.h"

#include <cmath>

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

    // Opened first on its own, so that a file we may not read is not reported as a bad format.
    if (! juce::FileInputStream (file).openedOk())
    {
        error = "cannot read " + path;
        return {};
    }

    // By content, not by name: an Ogg file named .oga, a WAV named .bin, a FLAC without one.
    juce::String reason;
    std::unique_ptr<juce::AudioFormatReader> reader (SndfileReader::open (file, reason));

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
