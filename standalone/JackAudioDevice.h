#pragma once

#include "standalone/JackLibrary.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <utility>

/**
    The standalone program as a client of a running JACK server: two inputs (in_1, in_2) and two
    outputs (out_1, out_2) at the server's sample rate and block size, connected to nothing until
    asked. The client is opened when the device is made; getLastError() says why when it could
    not be.

    Threads:
    - [JACK's process thread] process(): hands the port buffers to the callback; never waits (it
      only tries the callback lock and plays silence while start() or stop() holds it).
    - [a JACK thread] the shutdown notice, when the server goes away: sets serverGone.
    - [message thread] everything else.
*/
class JackAudioDevice : public juce::AudioIODevice
{
public:
    static constexpr int kNumChannels = 2;

    /** Opens a client called clientName on the server that libjack picks (JACK_DEFAULT_SERVER). */
    JackAudioDevice (const juce::String& deviceName, const juce::String& clientName);
    ~JackAudioDevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;

    /** The server chooses rate and block size; the asked ones are ignored. */
    juce::String open (const juce::BigInteger& inputChannels,
                       const juce::BigInteger& outputChannels,
                       double sampleRate,
                       int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override;
    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override;
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;
    int getXRunCount() const noexcept override;

    /** The client's name as the server knows it (it appends a number when the name is taken). */
    juce::String getClientName() const;

    /**
        Connects in_1 from sources[0] and in_2 from sources[1]; one source feeds both inputs.
        Every source must be an existing output port ("client:port", as jack_lsp lists them).
        Returns what went wrong, or an empty string; nothing is connected when a source is bad.
    */
    juce::String connectInputs (const juce::StringArray& sources);

    /** [any thread] True once the server has shut the client down; the device is then dead. */
    bool hasServerGone() const noexcept { return serverGone.load (std::memory_order_acquire); }

    /** Why the server shut the client down, as the server said it; read after hasServerGone(). */
    juce::String getServerGoneReason() const;

private:
    static int processCallback (jack_nframes_t numFrames, void* device);
    static void shutdownCallback (jack_status_t code, const char* reason, void* device);
    static int xrunCallback (void* device);

    /** [process thread] One block. */
    void process (jack_nframes_t numFrames) noexcept;

    int latencyOf (jack_port_t* port, jack_latency_callback_mode_t mode) const;

    const JackLibrary& jack;
    jack_client_t* client = nullptr;
    std::array<jack_port_t*, kNumChannels> inputPorts{};
    std::array<jack_port_t*, kNumChannels> outputPorts{};
    juce::String lastError;
    bool deviceIsOpen = false;

    // What open() chose, read by the process thread only while the device is active.
    juce::BigInteger activeInputs, activeOutputs;
    std::array<int, kNumChannels> inputIndices{}, outputIndices{};
    int numActiveInputs = 0, numActiveOutputs = 0;
    std::array<const float*, kNumChannels> inputBuffers{};
    std::array<float*, kNumChannels> outputBuffers{};

    juce::SpinLock callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr; // guarded by callbackLock

    std::atomic<int> xruns{ 0 };
    std::atomic<bool> serverGone{ false };
    std::array<char, 256> serverGoneReason{}; // written before serverGone is set

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackAudioDevice)
};
