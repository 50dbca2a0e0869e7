#include "processor/QuorlixDravlinAudioProcessor.h"

#include "editor/QuorlixDravlinAudioProcessorEditor.h"

#include <cmath>

QuorlixDravlinAudioProcessor::QuorlixDravlinAudioProcessor()
    : AudioProcessorQuorlix (BusesProperties()
                                 .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                 .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

QuorlixDravlinAudioProcessor::~QuorlixDravlinAudioProcessor() = default;

const juce::String QuorlixDravlinAudioProcessor::getName() const { return "Quorlix Dravlin"; }

float QuorlixDravlinAudioProcessor::acceptSampleRate() noexcept
{
    const auto rate = getSampleRate();

    // Written as two comparisons that a NaN fails.
    if (rate > kLowestRateExclusive && rate < kHighestRateExclusive)
        lastValidSampleRate = rate;

    return (float) lastValidSampleRate;
}

void QuorlixDravlinAudioProcessor::prepareToPlay (double, int)
{
    // JUCE's wrappers set the rate just before; the arguments say the same.
    meterPanel.prepare (acceptSampleRate());
}

void QuorlixDravlinAudioProcessor::releaseResources() {}

double QuorlixDravlinAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool QuorlixDravlinAudioProcessor::acceptsMidi() const { return false; }
bool QuorlixDravlinAudioProcessor::producesMidi() const { return false; }
bool QuorlixDravlinAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* QuorlixDravlinAudioProcessor::createEditor()
{
    return new QuorlixDravlinAudioProcessorEditor (*this);
}

bool QuorlixDravlinAudioProcessor::hasEditor() const { return true; }
int QuorlixDravlinAudioProcessor::getNumPrograms() { return 1; }
int QuorlixDravlinAudioProcessor::getCurrentProgram() { return 0; }
void QuorlixDravlinAudioProcessor::setCurrentProgram (int) {}
const juce::String QuorlixDravlinAudioProcessor::getProgramName (int) { return {}; }
void QuorlixDravlinAudioProcessor::changeProgramName (int, const juce::String&) {}

// Nothing is stored with the host's project: a reloaded project starts with a fresh panel.
void QuorlixDravlinAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void QuorlixDravlinAudioProcessor::setStateInformation (const void*, int) {}

bool QuorlixDravlinAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void QuorlixDravlinAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer,
                                                 juce::MidiBuffer& midiMessages)
{
    // Idle, nothing reaches the panel: the frame alone passes the block through.
    if (passesBlockThrough())
    {
        AudioProcessorQuorlix::processBlock (buffer, midiMessages);
        return;
    }

    // One try of the intake per block rather than per sample: the per-sample path stays lean.
    // The samples the panel still holds when the block ends are analysed as the scope closes,
    // with denormals flushed as for the rest of the block.
    const juce::ScopedNoDenormals noDenormals;
    const Dravlin::IntakeScope intake (meterPanel);
    AudioProcessorQuorlix::processBlock (buffer, midiMessages);
}

bool QuorlixDravlinAudioProcessor::passesBlockThrough() const noexcept
{
    // Idle: an editor that opens during this block is seen from the next block on.
    return ! editorOpen.load (std::memory_order_relaxed) && analysisCountdown <= 0;
}

void QuorlixDravlinAudioProcessor::periodicUpdate() {}

StereoSample QuorlixDravlinAudioProcessor::processStereoSample (StereoSample input)
{
    if (editorOpen.load (std::memory_order_relaxed))
        analysisCountdown = kAnalysisRunOnSamples;
    else if (analysisCountdown <= 0)
        return input;
    else
        --analysisCountdown;

    // Asked per sample; the host reports one position per block, so a jump shows at a block's start.
    double timeSeconds = 0.0;
    bool playingOrRecording = false;

    if (auto* hostPlayHead = getPlayHead())
    {
        if (const auto position = hostPlayHead->getPosition())
        {
            timeSeconds = position->getTimeInSeconds().orFallback (0.0);
            playingOrRecording = position->getIsPlaying() || position->getIsRecording();
        }
    }

    if (std::abs (timeSeconds - lastHostTimeSeconds) > kJumpSeconds)
        positionJumped = true;

    lastHostTimeSeconds = timeSeconds;

    // When the message thread is drawing, the restart waits for a later sample.
    if (positionJumped && playingOrRecording && meterPanel.tryPrepareFromAudioThread (acceptSampleRate()))
        positionJumped = false;

    meterPanel.measureSample (input.left, input.right);
    return input;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new QuorlixDravlinAudioProcessor(); }
