#pragma once

#include <juce_core/juce_core.h>

#include <jack/jack.h>

/**
    libjack, loaded when first asked for rather than linked, so that the standalone program starts
    on machines without JACK and offers the other audio devices there. Only the functions the
    program's client uses are looked up; the library counts as loaded only when all are there.

    The library stays loaded until the process ends: a client's threads may still run in it while
    the process shuts down.

    Threads: [any thread] everything; the first call to get() loads the library.
*/
class JackLibrary
{
public:
    /** The library's file name, as the loader searches for it. */
    static constexpr const char* kFileName = "libjack.so.0";

    /** The process's one instance, loaded on the first call. */
    static const JackLibrary& get();

    /** Whether the library and every function below were found. */
    bool isLoaded() const noexcept { return loaded; }

    /** Why the library could not be loaded; empty when it was. */
    const juce::String& getLoadError() const noexcept { return loadError; }

    decltype (&::jack_client_open) clientOpen = nullptr;
    decltype (&::jack_client_close) clientClose = nullptr;
    decltype (&::jack_get_client_name) getClientName = nullptr;
    decltype (&::jack_activate) activate = nullptr;
    decltype (&::jack_deactivate) deactivate = nullptr;
    decltype (&::jack_get_sample_rate) getSampleRate = nullptr;
    decltype (&::jack_get_buffer_size) getBufferSize = nullptr;
    decltype (&::jack_set_process_callback) setProcessCallback = nullptr;
    decltype (&::jack_set_xrun_callback) setXRunCallback = nullptr;
    decltype (&::jack_on_info_shutdown) onInfoShutdown = nullptr;
    decltype (&::jack_set_error_function) setErrorFunction = nullptr;
    decltype (&::jack_set_info_function) setInfoFunction = nullptr;
    decltype (&::jack_port_register) portRegister = nullptr;
    decltype (&::jack_port_get_buffer) portGetBuffer = nullptr;
    decltype (&::jack_port_name) portName = nullptr;
    decltype (&::jack_port_by_name) portByName = nullptr;
    decltype (&::jack_port_flags) portFlags = nullptr;
    decltype (&::jack_port_get_latency_range) portGetLatencyRange = nullptr;
    decltype (&::jack_connect) connect = nullptr;
    decltype (&::jack_free) free = nullptr;

private:
    JackLibrary();

    bool loaded = false;
    juce::String loadError;

    JUCE_DECLARE_NON_COPYABLE (JackLibrary)
};
