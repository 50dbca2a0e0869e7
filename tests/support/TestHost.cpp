/*
 * Stands in for a host around the processor: the constructor attaches the play head and prepares,
 * run() then pushes constant stereo audio through in blocks, and the play head answers from fields
 * the test sets.
 */
#include "TestHost.h"

juce::Optional<juce::AudioPlayHead::PositionInfo> TestPlayHead::getPosition() const
{
    if (! hasPosition)
        return {};

    PositionInfo info;

    if (hasTime)
        info.setTimeInSeconds (timeSeconds);

    info.setIsPlaying (playing);
    info.setIsRecording (recording);
    return info;
}

TestHost::TestHost (double rate, int size)
    : sampleRate (rate)
    , blockSize (size)
{
    processor.setPlayHead (&playHead);
    prepare (rate, size);
}

TestHost::~TestHost() { closeEditor(); }

void TestHost::prepare (double rate, int size)
{
    sampleRate = rate;
    blockSize = size;
    processor.setRateAndBufferSizeDetails (rate, size);
    processor.prepareToPlay (rate, size);
}

void TestHost::run (int numSamples, float left, float right)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int done = 0; done < numSamples;)
    {
        const auto n = juce::jmin (blockSize, numSamples - done);
        // The last block may be shorter: 1000 samples at a block size of 512 run as 512 and 488.
        // The final true keeps the existing allocation when shrinking.
        buffer.setSize (2, n, false, false, true);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, n);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, n);
        processor.processBlock (buffer, midi);

        // Time moves on after the block, so during processBlock it is that of the block's first
        // sample; recording alone advances it too.
        if (playHead.playing || playHead.recording)
            playHead.timeSeconds += n / sampleRate;

        done += n;
    }
}

void TestHost::openEditor()
{
    // An editor already open is kept.
    if (currentEditor == nullptr)
        currentEditor.reset (processor.createEditorIfNeeded());
}

void TestHost::closeEditor()
{
    // The processor is told first, as JUCE's wrappers do when a window closes; the editor asserts it.
    if (currentEditor != nullptr)
        processor.editorBeingDeleted (currentEditor.get());

    currentEditor.reset();
}
