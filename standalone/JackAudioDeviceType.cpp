/*
 * Offers the JACK server as a single JUCE audio device: scanForDevices() fills the name list,
 * which the lookups and createDevice() then rely on, so a scan has to come first.
 */
#include "standalone/JackAudioDeviceType.h"

#include "standalone/JackAudioDevice.h"
#include "standalone/JackLibrary.h"

JackAudioDeviceType::JackAudioDeviceType (juce::String nameOfClient)
    : AudioIODeviceType ("JACK")
    , clientName (std::move (nameOfClient))
{
}

JackAudioDeviceType::~JackAudioDeviceType() = default;

juce::String JackAudioDeviceType::serverName()
{
    return juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", "default");
}

void JackAudioDeviceType::scanForDevices()
{
    deviceNames.clear();

    // This tests for the library only; a missing server shows later, in the created device's
    // getLastError().
    if (JackLibrary::get().isLoaded())
        deviceNames.add (serverName());
}

juce::StringArray JackAudioDeviceType::getDeviceNames (bool) const { return deviceNames; }

int JackAudioDeviceType::getDefaultDeviceIndex (bool) const { return 0; }

int JackAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool) const
{
    // A null pointer or another type's device fails the cast and gives -1.
    if (dynamic_cast<JackAudioDevice*> (device) == nullptr)
        return -1;

    return deviceNames.indexOf (device->getName());
}

bool JackAudioDeviceType::hasSeparateInputsAndOutputs() const { return false; }

juce::AudioIODevice* JackAudioDeviceType::createDevice (const juce::String& outputDeviceName,
                                                        const juce::String& inputDeviceName)
{
    // One device serves both directions, so either name will do; the output name wins when both
    // are given.
    const auto& name = outputDeviceName.isNotEmpty() ? outputDeviceName : inputDeviceName;

    if (! deviceNames.contains (name))
        return nullptr;

    return new JackAudioDevice (name, clientName);
}
