/*
 * Holds the sample memory for one stereo block and wraps it in the structures that a VST3
 * processor reads and writes.
 */
#include "Vst3StereoBlock.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

using namespace Steinberg;

// Fixes the capacity; process doesn't check numSamples against it.
Vst3StereoBlock::Vst3StereoBlock (int maxBlockSize)
{
    for (auto& channel : channels)
        channel.assign ((size_t) maxBlockSize, 0.0f);
}

tresult Vst3StereoBlock::process (Vst::IAudioProcessor& processor, int numSamples)
{
    float* inputs[2] = { getInput (0), getInput (1) };
    float* outputs[2] = { getOutput (0), getOutput (1) };

    Vst::AudioBusBuffers inputBus, outputBus;
    inputBus.numChannels = outputBus.numChannels = 2;
    // The buses point at arrays local to this call, so the processor must not keep these pointers
    // after process returns.
    inputBus.channelBuffers32 = inputs;
    outputBus.channelBuffers32 = outputs;

    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    return processor.process (data);
}
