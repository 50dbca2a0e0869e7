/*
 * Registers with a JACK server as a client with two input and two output ports, and passes each
 * block from those ports to a JUCE audio callback. The constructor opens the client and registers
 * the ports, open() picks the channels and activates the client, and start() installs the callback
 * that process() then calls. The client pointer, the deviceIsOpen flag and the serverGone flag
 * decide what the other methods may still ask of JACK. connectInputs() belongs after open(),
 * because JACK keeps no connections for an inactive client.
 */
#include "standalone/JackAudioDevice.h"

#include <cerrno>
#include <cstring>

namespace
{
// JACK reports a failure as a set of bits, several of which may be set at once, so the order of
// the tests picks the message. A status of 0x11 (JackFailure and JackServerFailed) matches the
// first test and names the server; 0x101 matches none and is printed as it is.
juce::String describeOpenFailure (jack_status_t status, const juce::String& server)
{
    if ((status & JackServerFailed) != 0 || (status & JackServerError) != 0)
        return "no JACK server \"" + server + "\" is running";

    if ((status & JackVersionError) != 0)
        return "the JACK server speaks another protocol version than libjack";

    if ((status & JackNameNotUnique) != 0)
        return "the JACK server has no free client name left";

    return "the JACK server refused the client (status 0x" + juce::String::toHexString ((int) status) + ")";
}

juce::String portShortName (bool input, int index)
{
    // Indices count from 0 and port names from 1: output index 1 is "out_2".
    return juce::String (input ? "in_" : "out_") + juce::String (index + 1);
}

/** The indices of the set bits among the first kNumChannels, in order; returns their count. */
int listChannels (const juce::BigInteger& channels, std::array<int, JackAudioDevice::kNumChannels>& indices)
{
    auto count = 0;

    // The result is packed: with only bit 1 set, indices[0] becomes 1 and the count is 1. Entries
    // from the count onwards keep their old values, so callers must stop at the count.
    for (int i = 0; i < JackAudioDevice::kNumChannels; ++i)
        if (channels[i])
            indices[(size_t) count++] = i;

    return count;
}
} // namespace

JackAudioDevice::JackAudioDevice (const juce::String& deviceName, const juce::String& clientName)
    : AudioIODevice (deviceName, "JACK")
    , jack (JackLibrary::get())
{
    if (! jack.isLoaded())
    {
        lastError = jack.getLoadError();
        return;
    }

    // JackNoStartServer keeps libjack from launching a server of its own, so with none running the
    // open fails and the status says why.
    jack_status_t status{};
    client = jack.clientOpen (clientName.toRawUTF8(), JackNoStartServer, &status);

    if (client == nullptr)
    {
        lastError = describeOpenFailure (status, deviceName);
        return;
    }

    // Inputs first: patchbays list ports in the order they were made.
    for (int i = 0; i < 2 * kNumChannels; ++i)
    {
        // One loop covers both directions: i = 0 and 1 give in_1 and in_2, i = 2 and 3 give out_1
        // and out_2, with i % kNumChannels as the index within the direction.
        const auto input = i < kNumChannels;
        auto& port = input ? inputPorts[(size_t) i] : outputPorts[(size_t) (i - kNumChannels)];
        port = jack.portRegister (client,
                                  portShortName (input, i % kNumChannels).toRawUTF8(),
                                  JACK_DEFAULT_AUDIO_TYPE,
                                  input ? JackPortIsInput : JackPortIsOutput,
                                  0);

        if (port == nullptr)
        {
            lastError = "the JACK server refused to register the client's ports";
            jack.clientClose (client);
            // A null client is how every later method recognises a device that never opened, so
            // the pointer must not outlive the close.
            client = nullptr;
            return;
        }
    }

    // JACK accepts these callbacks only while the client is inactive, so they are set here, before
    // open() can activate it. Each gets this device as its argument, so the device has to stay at
    // its address while the client lives.
    jack.setProcessCallback (client, processCallback, this);
    jack.setXRunCallback (client, xrunCallback, this);
    jack.onInfoShutdown (client, shutdownCallback, this);
}

JackAudioDevice::~JackAudioDevice()
{
    close();

    // Not after the server went away: libjack's threads are then winding down on their own, and
    // closing the client cancels them asynchronously, at any instruction. One cancelled while it
    // holds a lock of the C library leaves it held: seen with the locale lock, which hung the
    // next window that laid out text. The client left open is a few kilobytes and descriptors,
    // once per server lost.
    if (client != nullptr && ! hasServerGone())
        jack.clientClose (client);
}

juce::StringArray JackAudioDevice::getOutputChannelNames()
{
    return { portShortName (false, 0), portShortName (false, 1) };
}

juce::StringArray JackAudioDevice::getInputChannelNames()
{
    return { portShortName (true, 0), portShortName (true, 1) };
}

juce::Array<double> JackAudioDevice::getAvailableSampleRates()
{
    if (client == nullptr)
        return {};

    // The server runs at one rate, so the list offers just that one.
    return { getCurrentSampleRate() };
}

juce::Array<int> JackAudioDevice::getAvailableBufferSizes()
{
    if (client == nullptr)
        return {};

    return { getCurrentBufferSizeSamples() };
}

int JackAudioDevice::getDefaultBufferSize() { return getCurrentBufferSizeSamples(); }

juce::String JackAudioDevice::open (const juce::BigInteger& inputChannels,
                                    const juce::BigInteger& outputChannels,
                                    double,
                                    int)
{
    // Deactivating first keeps process() from running while the channel lists below are rewritten.
    close();

    if (client == nullptr)
        return lastError;

    if (hasServerGone())
        return lastError = "the JACK server has gone away";

    // Bits above the first two are dropped, so a request for channels 0 to 3 (binary 1111) becomes
    // binary 11, and the active sets agree with the index lists made from them.
    activeInputs = juce::BigInteger ((juce::uint32) inputChannels.getBitRangeAsInt (0, kNumChannels));
    activeOutputs = juce::BigInteger ((juce::uint32) outputChannels.getBitRangeAsInt (0, kNumChannels));
    numActiveInputs = listChannels (activeInputs, inputIndices);
    numActiveOutputs = listChannels (activeOutputs, outputIndices);
    xruns.store (0, std::memory_order_relaxed);

    // Blocks may arrive as soon as this call is made, so everything process() reads is set before
    // it. No callback is installed yet, so those blocks play silence until start().
    if (jack.activate (client) != 0)
        return lastError = "the JACK server would not start the client";

    lastError.clear();
    deviceIsOpen = true;
    return {};
}

void JackAudioDevice::close()
{
    // The callback is removed and told of the stop while the device still counts as open; only
    // then does the client leave JACK's graph.
    stop();

    if (deviceIsOpen && ! hasServerGone())
        jack.deactivate (client);

    deviceIsOpen = false;
}

bool JackAudioDevice::isOpen() { return deviceIsOpen && ! hasServerGone(); }

void JackAudioDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    // Restarting with the callback already installed does nothing, so it is not prepared twice. A
    // null callback passes this test when another is installed, and then acts as stop().
    if (! deviceIsOpen || newCallback == callback)
        return;

    // The new callback prepares itself before the swap, so no block reaches it unprepared, and
    // outside the lock, so the old one keeps playing meanwhile.
    if (newCallback != nullptr)
        newCallback->audioDeviceAboutToStart (this);

    juce::AudioIODeviceCallback* previous = nullptr;

    {
        // process() holds this lock for the whole of a callback's block, so the swap waits for a
        // running block to end. After it, the previous callback gets no more blocks and can be
        // told that it has stopped.
        const juce::SpinLock::ScopedLockType lock (callbackLock);
        previous = std::exchange (callback, newCallback);
    }

    if (previous != nullptr)
        previous->audioDeviceStopped();
}

void JackAudioDevice::stop()
{
    juce::AudioIODeviceCallback* previous = nullptr;

    {
        const juce::SpinLock::ScopedLockType lock (callbackLock);
        // Leaving null behind makes a second stop() harmless: it finds no previous callback to
        // notify.
        previous = std::exchange (callback, nullptr);
    }

    if (previous != nullptr)
        previous->audioDeviceStopped();
}

bool JackAudioDevice::isPlaying() { return callback != nullptr && isOpen(); }

juce::String JackAudioDevice::getLastError() { return lastError; }

int JackAudioDevice::getCurrentBufferSizeSamples()
{
    return client != nullptr && ! hasServerGone() ? (int) jack.getBufferSize (client) : 0;
}

double JackAudioDevice::getCurrentSampleRate()
{
    return client != nullptr && ! hasServerGone() ? (double) jack.getSampleRate (client) : 0.0;
}

// JACK's default audio type carries 32-bit float samples.
int JackAudioDevice::getCurrentBitDepth() { return 32; }

juce::BigInteger JackAudioDevice::getActiveOutputChannels() const { return activeOutputs; }
juce::BigInteger JackAudioDevice::getActiveInputChannels() const { return activeInputs; }

int JackAudioDevice::latencyOf (jack_port_t* port, jack_latency_callback_mode_t mode) const
{
    if (client == nullptr || hasServerGone())
        return 0;

    jack_latency_range_t range{};
    jack.portGetLatencyRange (port, mode, &range);
    // JACK gives a range because a port may be reached over several paths; the longest one is
    // reported.
    return (int) range.max;
}

int JackAudioDevice::getOutputLatencyInSamples()
{
    // One figure stands for both ports, so the larger wins: 256 and 512 samples give 512.
    return juce::jmax (latencyOf (outputPorts[0], JackPlaybackLatency),
                       latencyOf (outputPorts[1], JackPlaybackLatency));
}

int JackAudioDevice::getInputLatencyInSamples()
{
    return juce::jmax (latencyOf (inputPorts[0], JackCaptureLatency),
                       latencyOf (inputPorts[1], JackCaptureLatency));
}

int JackAudioDevice::getXRunCount() const noexcept { return xruns.load (std::memory_order_relaxed); }

juce::String JackAudioDevice::getClientName() const
{
    return client != nullptr ? juce::String::fromUTF8 (jack.getClientName (client)) : juce::String();
}

juce::String JackAudioDevice::connectInputs (const juce::StringArray& sources)
{
    jassert (! sources.isEmpty() && sources.size() <= kNumChannels);

    if (client == nullptr)
        return lastError;

    if (hasServerGone())
        return "the JACK server has gone away";

    // All sources are checked before the first connection is made, so a wrong second name does not
    // leave the first one connected.
    for (const auto& source : sources)
    {
        auto* port = jack.portByName (client, source.toRawUTF8());

        if (port == nullptr)
            return "no JACK port is called \"" + source + "\" (jack_lsp lists them)";

        // Directions are seen from the port's own client: a port that delivers sound, such as a
        // capture port, is an output port.
        if ((jack.portFlags (port) & JackPortIsOutput) == 0)
            return "\"" + source + "\" is an input port; the program listens to output ports";
    }

    for (int i = 0; i < kNumChannels; ++i)
    {
        // With one source the index stays at 0 for both inputs; with two, each input takes its
        // own.
        const auto& source = sources[juce::jmin (i, sources.size() - 1)];
        const auto* destination = jack.portName (inputPorts[(size_t) i]);
        const auto result = jack.connect (client, source.toRawUTF8(), destination);

        // EEXIST means that the connection is already there, which is the result asked for.
        if (result != 0 && result != EEXIST)
            return "the JACK server would not connect \"" + source + "\" to \""
                   + juce::String::fromUTF8 (destination) + "\"";
    }

    return {};
}

juce::String JackAudioDevice::getServerGoneReason() const
{
    return juce::String::fromUTF8 (serverGoneReason.data());
}

int JackAudioDevice::processCallback (jack_nframes_t numFrames, void* device)
{
    static_cast<JackAudioDevice*> (device)->process (numFrames);
    return 0;
}

int JackAudioDevice::xrunCallback (void* device)
{
    static_cast<JackAudioDevice*> (device)->xruns.fetch_add (1, std::memory_order_relaxed);
    return 0;
}

void JackAudioDevice::shutdownCallback (jack_status_t, const char* reason, void* device)
{
    auto& self = *static_cast<JackAudioDevice*> (device);

    // At most 255 characters are copied into the 256 zeroed ones, so the text stays terminated
    // however long the reason is.
    if (reason != nullptr)
        std::strncpy (self.serverGoneReason.data(), reason, self.serverGoneReason.size() - 1);

    // The release store pairs with the acquire load in hasServerGone(): a thread that sees true
    // also sees the finished reason.
    self.serverGone.store (true, std::memory_order_release);
}

void JackAudioDevice::process (jack_nframes_t numFrames) noexcept
{
    // Buffers are fetched anew for each block, since JACK may move them between blocks. They are
    // packed for the callback: with only in_2 active, inputBuffers[0] is in_2's buffer.
    for (int i = 0; i < numActiveInputs; ++i)
        inputBuffers[(size_t) i] = static_cast<const float*> (
            jack.portGetBuffer (inputPorts[(size_t) inputIndices[(size_t) i]], numFrames));

    // An output port nobody writes would repeat whatever its buffer last held.
    for (int i = 0, active = 0; i < kNumChannels; ++i)
    {
        auto* buffer = static_cast<float*> (jack.portGetBuffer (outputPorts[(size_t) i], numFrames));

        // outputIndices is in ascending order, so one cursor is enough. With only out_2 active, i
        // = 0 does not match and is cleared, and i = 1 matches and becomes outputBuffers[0].
        if (active < numActiveOutputs && outputIndices[(size_t) active] == i)
            outputBuffers[(size_t) active++] = buffer;
        else
            juce::FloatVectorOperations::clear (buffer, (int) numFrames);
    }

    // Waiting here could make JACK miss its deadline, so a lock that is taken costs one silent
    // block instead.
    const juce::SpinLock::ScopedTryLockType lock (callbackLock);

    if (lock.isLocked() && callback != nullptr)
    {
        const juce::AudioIODeviceCallbackContext context{};
        callback->audioDeviceIOCallbackWithContext (inputBuffers.data(),
                                                    numActiveInputs,
                                                    outputBuffers.data(),
                                                    numActiveOutputs,
                                                    (int) numFrames,
                                                    context);
        return;
    }

    // Starting, stopping or not started: silence rather than whatever the buffers held.
    for (int i = 0; i < numActiveOutputs; ++i)
        juce::FloatVectorOperations::clear (outputBuffers[(size_t) i], (int) numFrames);
}
