#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/**
    "JACK" among the audio device types: one device, named after the server libjack connects to
    ($JACK_DEFAULT_SERVER, or "default"), that is the program as a JACK client (JackAudioDevice).
    Where libjack cannot be loaded the type lists no device.

    The device is listed whether or not a server is running, so that choosing it without one
    tells why it cannot open rather than showing an empty list.

    Threads: [message thread] everything.
*/
class JackAudioDeviceType : public juce::AudioIODeviceType
{
public:
    /** clientName: the name the program's client asks the server for. */
    explicit JackAudioDeviceType (juce::String clientName);
    ~JackAudioDeviceType() override;

    /** The device's name: the server's. */
    static juce::String serverName();

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

private:
    juce::String clientName;
    juce::StringArray deviceNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackAudioDeviceType)
};
