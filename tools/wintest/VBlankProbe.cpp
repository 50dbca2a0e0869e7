/*
 * Does all its work in the constructor: it walks the outputs of every DXGI adapter until one
 * belongs to the window's monitor, then waits on that output for its vertical blank. Each early
 * return leaves works false and a reason set.
 */
#include "VBlankProbe.h"

#include <cstdio>
#include <dxgi.h>

namespace
{
std::string hresultText (HRESULT result)
{
    char text[32];
    std::snprintf (text, sizeof (text), "0x%08lX", (unsigned long) result);
    return std::string (text) + (result == E_NOTIMPL ? " (not implemented)" : "");
}

// Clearing the pointer lets the loops below reuse it for the next object.
template <typename Interface>
void release (Interface*& object)
{
    if (object != nullptr)
        object->Release();

    object = nullptr;
}
} // namespace

VBlankProbe::VBlankProbe (HWND window)
{
    IDXGIFactory* factory = nullptr;

    if (FAILED (CreateDXGIFactory (__uuidof(IDXGIFactory), reinterpret_cast<void**> (&factory))))
    {
        reason = "DXGI gives no factory";
        return;
    }

    // The output of the monitor that shows the window, as JUCE picks it.
    const auto monitor = MonitorFromWindow (window, MONITOR_DEFAULTTONEAREST);
    IDXGIOutput* found = nullptr;
    IDXGIAdapter* adapter = nullptr;

    // Testing found first ends both loops without fetching another object, whose reference would
    // then need releasing.
    for (UINT a = 0; found == nullptr && factory->EnumAdapters (a, &adapter) != DXGI_ERROR_NOT_FOUND; ++a)
    {
        IDXGIOutput* output = nullptr;

        for (UINT o = 0; found == nullptr && adapter->EnumOutputs (o, &output) != DXGI_ERROR_NOT_FOUND; ++o)
        {
            DXGI_OUTPUT_DESC description{};

            if (SUCCEEDED (output->GetDesc (&description)) && description.Monitor == monitor)
                found = output;
            else
                release (output);
        }

        release (adapter);
    }

    release (factory);

    if (found == nullptr)
    {
        reason = "DXGI lists no output for the window's monitor";
        return;
    }

    works = true;

    // Three waits in a row must return exactly S_OK; the first other result ends the loop and
    // becomes the reason.
    for (int i = 0; i < 3 && works; ++i)
    {
        const auto result = found->WaitForVBlank();

        if (result != S_OK)
        {
            works = false;
            reason = "IDXGIOutput::WaitForVBlank returns " + hresultText (result);
        }
    }

    release (found);
}
