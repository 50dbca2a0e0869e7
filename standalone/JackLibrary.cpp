/*
 * Loads libjack at run time and fills a table of function pointers that the JACK device calls
 * through. The first call to get() runs the constructor, which opens the library, looks up each
 * function by name and silences libjack's messages. Any failure on the way leaves a load error and
 * isLoaded() false, and callers must check that before using a pointer.
 */
#include "standalone/JackLibrary.h"

#include <dlfcn.h>

namespace
{
// libjack prints its own view of every failure (a missing server's socket, say) on stderr; the
// program says what went wrong in its own words instead.
void ignoreJackMessage (const char*) {}
} // namespace

const JackLibrary& JackLibrary::get()
{
    // C++ initialises a local static once, even when several threads arrive together.
    static const JackLibrary instance;
    return instance;
}

JackLibrary::JackLibrary()
{
    auto* handle = dlopen (kFileName, RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        // dlerror() clears its message when read, so the pointer is kept rather than asked for
        // twice.
        const auto* reason = dlerror();
        loadError = juce::String (kFileName) + " could not be loaded"
                    + (reason != nullptr ? " (" + juce::String (reason) + ")" : juce::String());
        return;
    }

    juce::StringArray missing;

    const auto find = [handle, &missing] (auto& function, const char* name)
    {
        // The cast takes its type from the member passed in, so each pointer keeps the signature
        // declared in JACK's header.
        function = reinterpret_cast<std::remove_reference_t<decltype (function)>> (dlsym (handle, name));

        // The search goes on after a miss, so the error can list all absent names at once.
        if (function == nullptr)
            missing.add (name);
    };

    find (clientOpen, "jack_client_open");
    find (clientClose, "jack_client_close");
    find (getClientName, "jack_get_client_name");
    find (activate, "jack_activate");
    find (deactivate, "jack_deactivate");
    find (getSampleRate, "jack_get_sample_rate");
    find (getBufferSize, "jack_get_buffer_size");
    find (setProcessCallback, "jack_set_process_callback");
    find (setXRunCallback, "jack_set_xrun_callback");
    find (onInfoShutdown, "jack_on_info_shutdown");
    find (setErrorFunction, "jack_set_error_function");
    find (setInfoFunction, "jack_set_info_function");
    find (portRegister, "jack_port_register");
    find (portGetBuffer, "jack_port_get_buffer");
    find (portName, "jack_port_name");
    find (portByName, "jack_port_by_name");
    find (portFlags, "jack_port_flags");
    find (portGetLatencyRange, "jack_port_get_latency_range");
    find (connect, "jack_connect");
    find (free, "jack_free");

    if (! missing.isEmpty())
    {
        loadError = juce::String (kFileName) + " lacks " + missing.joinIntoString (", ");
        return;
    }

    setErrorFunction (ignoreJackMessage);
    setInfoFunction (ignoreJackMessage);
    loaded = true;
}
