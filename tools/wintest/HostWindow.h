#pragma once

#include "Picture.h"

#include <functional>
#include <string>
#include <windows.h>

/**
    A top-level window of the host's own, for a plug-in to put its editor in as a child window, as
    a Windows host does; with the message loop that a host's message thread runs, mouse clicks as
    Windows delivers them, and a capture of what the window shows.

    [message thread: the thread that made it]
*/
class HostWindow
{
public:
    /** Creates and shows the window with a client area of this size, its top this far down the screen. */
    HostWindow (int clientWidth, int clientHeight, int top = 20);
    ~HostWindow();

    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    /** True when the window was made. */
    bool isOpen() const noexcept { return window != nullptr; }

    HWND getHandle() const noexcept { return window; }

    /** Resizes the window so that its client area has this size. */
    void setClientSize (int width, int height);

    /** The size of the plug-in's window inside this one (0 x 0 when there is none). */
    SIZE getChildSize() const;

    /**
        Dispatches the thread's messages, for every window, for this many seconds of real time,
        calling `betweenMessages` before each message and at least every millisecond or so, as a
        host's loop does its own work between messages.
    */
    static void pumpMessages (double seconds, const std::function<void()>& betweenMessages = {});

    /**
        How many paint messages pumpMessages() has dispatched to child windows (the plug-in's) so
        far: a JUCE window paints once for each of its refreshes that changed the picture.
    */
    static long long getChildPaints() noexcept;

    /**
        The time pumpMessages() has spent so far dispatching messages to windows that are not a
        host window's: the plug-in's window and JUCE's message window, where a refresh and its
        paint run.
    */
    static double getPluginDispatchSeconds() noexcept;

    /**
        The window property of the plug-in's window inside this one whose name starts with
        `prefix`: the rest of its name; empty when there is none.
    */
    std::wstring findChildPropertyNamed (const std::wstring& prefix) const;

    /** Posts a left click, as the mouse gives it, to the window under this point of the client area. */
    void click (int x, int y, const std::function<void()>& betweenMessages = {});

    /** What the client area shows on the screen, children included, read from the window's DC. */
    Picture capture() const;

private:
    HWND window = nullptr;
};
