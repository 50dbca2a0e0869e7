#pragma once

#include "processor/QuorlixDravlinAudioProcessor.h"

#include <memory>

/** A play head whose position the test sets: time, playing, recording, or no position at all. */
class TestPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    bool hasPosition = true;
    bool hasTime = true;
    double timeSeconds = 0.0;
    bool playing = false;
    bool recording = false;
};

/**
    A small host for the processor: prepares it, runs blocks of constant or generated audio
    through it with a play head whose time advances while playing, and opens and closes editors.
*/
class TestHost
{
public:
    explicit TestHost (double sampleRate = 48000.0, int blockSize = 512);
    ~TestHost();

    /** Sets the processor's rate and block size and calls prepareToPlay, as a wrapper does. */
    void prepare (double sampleRate, int blockSize);

    /** Runs numSamples samples of (left, right) in blocks; the play head moves on while playing. */
    void run (int numSamples, float left, float right);

    void openEditor();
    void closeEditor();
    juce::AudioProcessorEditor* editor() const noexcept { return currentEditor.get(); }

    QuorlixDravlinAudioProcessor processor;
    TestPlayHead playHead;
    double sampleRate;
    int blockSize;

private:
    std::unique_ptr<juce::AudioProcessorEditor> currentEditor;
};
