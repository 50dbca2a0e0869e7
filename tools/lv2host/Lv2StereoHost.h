#pragma once

#include "UridMap.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

/**
    A minimal LV2 host for one stereo effect: loads a bundle through lilv, instantiates the plug-in
    with the features a JUCE plug-in requires (urid:map, options with the block lengths, and
    boundedBlockLength), connects every port and runs audio through it.

    Atom ports get an empty input sequence and an output buffer whose capacity is restored before
    every run; control inputs sit at their defaults, control outputs write into scratch values.

    Threads: [one thread at a time] everything; the plug-in's run happens on the caller's thread.
*/
class Lv2StereoHost
{
public:
    Lv2StereoHost();
    ~Lv2StereoHost();

    /**
        Loads the bundle folder, finds the plug-in by URI, instantiates and activates it. Returns
        an empty string on success, otherwise what went wrong.
    */
    juce::String
        load (const juce::File& bundle, const juce::String& pluginUri, double sampleRate, int maxBlockSize);

    /** The largest block process() takes, as announced to the plug-in. */
    int getMaxBlockSize() const noexcept { return maxBlockLength; }

    /**
        Runs numSamples (1 .. getMaxBlockSize()) samples of two channels through the plug-in.
        The output may not alias the input.
    */
    void process (const float* const* input, float* const* output, int numSamples);

private:
    using WorldPtr = std::unique_ptr<LilvWorld, decltype (&lilv_world_free)>;
    using InstancePtr = std::unique_ptr<LilvInstance, decltype (&lilv_instance_free)>;
    using NodePtr = std::unique_ptr<LilvNode, decltype (&lilv_node_free)>;

    NodePtr uri (const char* text) const;
    juce::String connectPorts (const LilvPlugin* plugin);

    static constexpr size_t kOutputSequenceBytes = 8192;

    UridMap urids;
    int32_t maxBlockLength = 0;
    int32_t minBlockLength = 1;
    std::array<LV2_Options_Option, 3> options{};
    LV2_Feature optionsFeature{ LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedBlockFeature;
    std::array<const LV2_Feature*, 4> features{};

    LV2_Atom_Sequence inputSequence{};
    // 64-bit words keep the sequence aligned the way atoms require.
    std::vector<uint64_t> outputSequenceStorage;
    std::vector<float> controlValues;
    std::array<uint32_t, 2> audioInputPorts{};
    std::array<uint32_t, 2> audioOutputPorts{};
    LV2_URID chunkUrid = 0;

    // The world outlives the instance it created the plug-in from: declared first, freed last.
    WorldPtr world;
    InstancePtr instance;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE (Lv2StereoHost)
};
