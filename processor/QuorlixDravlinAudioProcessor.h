#pragma once

#include "panel/Dravlin.h"
#include "processor/AudioProcessorQuorlix.h"

#include <atomic>

/**
    The plug-in's processor: passes audio through unchanged (apart from the frame's clamp) and
    feeds the meter panel while an editor is open, and for kAnalysisRunOnSamples after it closes.
    No parameters, no MIDI, one nameless program, no stored state.

    Threads:
    - [audio thread] processStereoSample(), periodicUpdate().
    - [the host's preparing thread] prepareToPlay().
    - [message thread] createEditor(); the editor writes editorOpen.
*/
class QuorlixDravlinAudioProcessor : public juce::AudioProcessorQuorlix
{
public:
    /** Samples still analysed after the editor closes (6.25 s at 48 kHz). */
    static constexpr int kAnalysisRunOnSamples = 300000;

    /** Rates the host may give; anything else keeps the last valid rate. */
    static constexpr double kLowestRateExclusive = 999.0;
    static constexpr double kHighestRateExclusive = 10000000001.0;

    /** A transport move larger than this between analysed samples restarts the analysis. */
    static constexpr double kJumpSeconds = 1.0;

    QuorlixDravlinAudioProcessor();
    ~QuorlixDravlinAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Mono to mono or stereo to stereo, nothing else. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** [audio thread] The frame's block, with the panel's intake held for the whole block. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using AudioProcessorQuorlix::processBlock;

    /** [audio thread] True while the analysis is idle: every sample of the block passes through. */
    bool passesBlockThrough() const noexcept override;

    void periodicUpdate() override;
    StereoSample processStereoSample (StereoSample input) override;

    /** The sample rate the panel was last prepared with. */
    double getLastValidSampleRate() const noexcept { return lastValidSampleRate; }

    /** The meter panel; the editor adopts it while open. */
    Dravlin meterPanel;

    /** True while an editor exists; written by the editor, read by the audio thread. */
    std::atomic<bool> editorOpen{ false };

private:
    /** Takes the host's rate when it is valid, and returns the rate to prepare with. */
    float acceptSampleRate() noexcept;

    int analysisCountdown = 0;            // [audio thread]
    double lastHostTimeSeconds = -1000.0; // [audio thread]
    bool positionJumped = true;           // [audio thread]

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorlixDravlinAudioProcessor)
};
