#pragma once

#include <string>
#include <windows.h>

/**
    Finds out whether the display that shows a window reports its vertical blank: JUCE's editors
    on Windows refresh from IDXGIOutput::WaitForVBlank, so where it fails (Wine 8 leaves it
    unimplemented) no editor ever refreshes its displays, whatever the plug-in does.

    [one thread]
*/
class VBlankProbe
{
public:
    /** Waits for a few vertical blanks of the display that shows `window`. */
    explicit VBlankProbe (HWND window);

    /** True when the waits succeeded. */
    bool displayHasVBlank() const noexcept { return works; }

    /** Why the waits failed, when they did. */
    const std::string& getReason() const noexcept { return reason; }

private:
    bool works = false;
    std::string reason;
};
