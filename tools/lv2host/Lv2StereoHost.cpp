/*
 * Brings one LV2 plug-in up through lilv and then drives it block by block. load() has to succeed
 * before process() may run: it builds the world, fills the options and features, instantiates, and
 * lets connectPorts() bind control and atom ports to buffers owned by this object. Audio ports are
 * only recorded by index there, and process() binds them to the caller's memory. The plug-in keeps
 * raw pointers to these members, so their addresses must not change while the instance lives.
 */
#include "Lv2StereoHost.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>

#include <cmath>

// The output storage is 8192 / 8 = 1024 words, sized once here because its address is later handed
// to the plug-in.
Lv2StereoHost::Lv2StereoHost()
    : boundedBlockFeature{ LV2_BUF_SIZE__boundedBlockLength, nullptr }
    , outputSequenceStorage (kOutputSequenceBytes / sizeof (uint64_t))
    , world (nullptr, &lilv_world_free)
    , instance (nullptr, &lilv_instance_free)
{
}

// The flag is set only after activation, so a load that failed skips the deactivation.
// Deactivating needs a live instance and therefore comes before the reset.
Lv2StereoHost::~Lv2StereoHost()
{
    if (active)
        lilv_instance_deactivate (instance.get());

    instance.reset();
}

Lv2StereoHost::NodePtr Lv2StereoHost::uri (const char* text) const
{
    return NodePtr (lilv_new_uri (world.get(), text), &lilv_node_free);
}

// Each failure leaves the instance null, so load() can be tried again with other arguments; after
// a success, further calls are turned away.
juce::String Lv2StereoHost::load (const juce::File& bundle,
                                  const juce::String& pluginUri,
                                  double sampleRate,
                                  int maxBlockSize)
{
    if (instance != nullptr)
        return "a plug-in is already loaded";

    if (maxBlockSize < 1)
        return "the block size must be at least 1";

    if (! bundle.isDirectory())
        return "no bundle folder at " + bundle.getFullPathName();

    world.reset (lilv_world_new());
    lilv_world_load_plugin_classes (world.get());

    // lilv wants the bundle as a file URI ending in a slash.
    const auto bundlePath = bundle.getFullPathName() + "/";
    auto* bundleNode = lilv_new_file_uri (world.get(), nullptr, bundlePath.toRawUTF8());
    lilv_world_load_bundle (world.get(), bundleNode);
    lilv_node_free (bundleNode);

    const auto pluginNode = uri (pluginUri.toRawUTF8());
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), pluginNode.get());

    if (plugin == nullptr)
        return "no plug-in " + pluginUri + " in " + bundle.getFullPathName();

    // The options hold addresses, not copies. The value must therefore be a member, and be set
    // before instantiation, when the plug-in may read it.
    maxBlockLength = (int32_t) maxBlockSize;
    const auto intUrid = urids.map (LV2_ATOM__Int);
    options[0] = { LV2_OPTIONS_INSTANCE, 0,       urids.map (LV2_BUF_SIZE__maxBlockLength),
                   sizeof (int32_t),     intUrid, &maxBlockLength };
    options[1] = { LV2_OPTIONS_INSTANCE, 0,       urids.map (LV2_BUF_SIZE__minBlockLength),
                   sizeof (int32_t),     intUrid, &minBlockLength };
    options[2] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }; // the list's terminator
    optionsFeature.data = options.data();
    features = { urids.feature(), &optionsFeature, &boundedBlockFeature, nullptr };

    chunkUrid = urids.map (LV2_ATOM__Chunk);
    inputSequence.atom.type = urids.map (LV2_ATOM__Sequence);
    // An atom's size leaves out its own header: the 8 bytes counted here are just the body's unit
    // and pad, which makes a sequence with no events.
    inputSequence.atom.size = sizeof (LV2_Atom_Sequence_Body);
    inputSequence.body.unit = 0;
    inputSequence.body.pad = 0;

    instance.reset (lilv_plugin_instantiate (plugin, sampleRate, features.data()));

    if (instance == nullptr)
        return "the plug-in refused to instantiate";

    // Activation waits until the port layout is accepted; a rejected plug-in is freed without
    // having been activated.
    if (const auto error = connectPorts (plugin); error.isNotEmpty())
    {
        instance.reset();
        return error;
    }

    lilv_instance_activate (instance.get());
    active = true;
    return {};
}

// Checks the layout and binds the ports in one pass, returning an empty string on success. An
// error can come halfway, with some ports already bound, so the caller drops the instance.
juce::String Lv2StereoHost::connectPorts (const LilvPlugin* plugin)
{
    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    const auto audioPort = uri (LV2_CORE__AudioPort);
    const auto controlPort = uri (LV2_CORE__ControlPort);
    const auto atomPort = uri (LV2_ATOM__AtomPort);
    const auto inputPort = uri (LV2_CORE__InputPort);
    const auto outputPort = uri (LV2_CORE__OutputPort);

    std::vector<float> defaults (numPorts);
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
    // Sized in full before any element's address is taken: growing the vector later could move its
    // elements and leave the ports pointing at freed memory.
    controlValues.assign (numPorts, 0.0f);

    size_t numAudioInputs = 0, numAudioOutputs = 0;

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        const auto isInput = lilv_port_is_a (plugin, port, inputPort.get());
        const auto isOutput = lilv_port_is_a (plugin, port, outputPort.get());

        if (lilv_port_is_a (plugin, port, audioPort.get()))
        {
            auto& ports = isInput ? audioInputPorts : audioOutputPorts;
            auto& count = isInput ? numAudioInputs : numAudioOutputs;

            // Tested before the write, so a third input, arriving with a count of 2, is refused
            // instead of being stored past the array's end.
            if (count >= ports.size())
                return "the plug-in has more than two audio " + juce::String (isInput ? "inputs" : "outputs");

            ports[count++] = index;
        }
        else if (lilv_port_is_a (plugin, port, controlPort.get()))
        {
            // lilv reports a missing default as NaN, which becomes 0 here.
            controlValues[index] = (isInput && ! std::isnan (defaults[index])) ? defaults[index] : 0.0f;
            lilv_instance_connect_port (instance.get(), index, &controlValues[index]);
        }
        else if (lilv_port_is_a (plugin, port, atomPort.get()) && isInput)
        {
            lilv_instance_connect_port (instance.get(), index, &inputSequence);
        }
        else if (lilv_port_is_a (plugin, port, atomPort.get()) && isOutput)
        {
            lilv_instance_connect_port (instance.get(), index, outputSequenceStorage.data());
        }
        else
        {
            return "port " + juce::String (index) + " has a type this host does not support";
        }
    }

    // More than two was refused in the loop, so this catches too few, such as one input with two
    // outputs.
    if (numAudioInputs != 2 || numAudioOutputs != 2)
        return "the plug-in has " + juce::String ((int) numAudioInputs) + " audio inputs and "
               + juce::String ((int) numAudioOutputs) + " audio outputs, not two of each";

    return {};
}

void Lv2StereoHost::process (const float* const* input, float* const* output, int numSamples)
{
    jassert (active && numSamples >= 1 && numSamples <= maxBlockLength);

    // Rebound on every call, since the caller may pass different pointers for each block.
    for (size_t channel = 0; channel < 2; ++channel)
    {
        // lilv's connect takes a mutable pointer, but an input port is only read.
        lilv_instance_connect_port (instance.get(),
                                    audioInputPorts[channel],
                                    const_cast<float*> (input[channel]));
        lilv_instance_connect_port (instance.get(), audioOutputPorts[channel], output[channel]);
    }

    // The plug-in writes its events after the header; the host states the room it has each time.
    auto* outputAtom = reinterpret_cast<LV2_Atom*> (outputSequenceStorage.data());
    // The size excludes the atom header: 8192 - 8 = 8184 bytes. The plug-in overwrites size and
    // type with those of its own output, so both are set again before each run.
    outputAtom->size = (uint32_t) (kOutputSequenceBytes - sizeof (LV2_Atom));
    outputAtom->type = chunkUrid;

    lilv_instance_run (instance.get(), (uint32_t) numSamples);
}
