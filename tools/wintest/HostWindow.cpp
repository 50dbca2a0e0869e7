/*
 * Opens a real top-level window for a plug-in's editor and plays the host's part around it: it
 * runs the message loop, posts clicks and copies out what the window shows. Everything that needs
 * messages delivered goes through pumpMessages(), which click() also uses after each mouse message
 * it posts. That loop adds to two totals shared by all host windows, one of child paints and one
 * of time spent in other windows' messages. They have no lock, so the loop must stay on one
 * thread.
 */
#include "HostWindow.h"

#include <chrono>
#include <string>

namespace
{
constexpr const wchar_t* kClassName = L"DravlinWintestHostWindow";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// Both totals grow for the life of the process and are never reset, so a span is measured as the
// difference between two readings.
long long childPaints = 0;
long long pluginDispatchTicks = 0;

long long performanceCounter()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter (&now);
    return now.QuadPart;
}

/** A host window itself, not the plug-in's window inside it. */
bool isHostWindow (HWND window)
{
    // A class name too long for the buffer is cut to 63 characters, which still cannot equal the
    // 24 characters of kClassName.
    wchar_t name[64] = {};
    return GetClassNameW (window, name, 64) > 0 && std::wstring (name) == kClassName;
}

struct PropertySearch
{
    std::wstring prefix, found;
};

BOOL CALLBACK findProperty (HWND, LPWSTR name, HANDLE, ULONG_PTR data)
{
    auto& search = *reinterpret_cast<PropertySearch*> (data);

    // A property set by atom has no name to read.
    if (! IS_INTRESOURCE (name) && std::wstring (name).rfind (search.prefix, 0) == 0)
    {
        // Keeps what follows the prefix: "size-" and "size-12" give "12". Returning FALSE then
        // ends the enumeration, so the first match wins.
        search.found = name + search.prefix.size();
        return FALSE;
    }

    return TRUE;
}

ATOM registerWindowClass()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW (nullptr);
    windowClass.hCursor = LoadCursorW (nullptr, IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH) GetStockObject (WHITE_BRUSH);
    windowClass.lpszClassName = kClassName;
    return RegisterClassW (&windowClass);
}

RECT windowRectFor (int clientWidth, int clientHeight)
{
    // The rectangle grows outwards from the client area, so left and top turn negative; callers
    // must take right - left and bottom - top as the outer size.
    RECT r{ 0, 0, clientWidth, clientHeight };
    AdjustWindowRect (&r, kStyle, FALSE);
    return r;
}
} // namespace

HostWindow::HostWindow (int clientWidth, int clientHeight, int top)
{
    // A class name can be registered only once in a process, so the first window does it for all.
    // A failure is kept too, and then no later window opens.
    static const auto windowClass = registerWindowClass();

    if (windowClass == 0)
        return;

    const auto r = windowRectFor (clientWidth, clientHeight);
    window = CreateWindowExW (0,
                              kClassName,
                              L"dravlin-wintest",
                              kStyle,
                              20,
                              top,
                              r.right - r.left,
                              r.bottom - r.top,
                              nullptr,
                              nullptr,
                              GetModuleHandleW (nullptr),
                              nullptr);

    if (window != nullptr)
    {
        ShowWindow (window, SW_SHOWNORMAL);
        UpdateWindow (window);
    }
}

HostWindow::~HostWindow()
{
    // Any child window still inside is destroyed along with this one. Windows allows this only on
    // the thread that created the window.
    if (window != nullptr)
        DestroyWindow (window);
}

void HostWindow::setClientSize (int width, int height)
{
    const auto r = windowRectFor (width, height);
    SetWindowPos (window,
                  nullptr,
                  0,
                  0,
                  r.right - r.left,
                  r.bottom - r.top,
                  SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE HostWindow::getChildSize() const
{
    RECT r{};

    // Without a child the rectangle stays zero, which gives the 0 x 0 result.
    if (auto child = GetWindow (window, GW_CHILD))
        GetClientRect (child, &r);

    return { r.right - r.left, r.bottom - r.top };
}

void HostWindow::pumpMessages (double seconds, const std::function<void()>& betweenMessages)
{
    using Clock = std::chrono::steady_clock;
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (seconds));

    while (Clock::now() < end)
    {
        if (betweenMessages)
            betweenMessages();

        // Waits at most 1 ms, so betweenMessages keeps its turn in an idle queue.
        // MWMO_INPUTAVAILABLE makes it return at once for messages that were already waiting.
        MsgWaitForMultipleObjectsEx (0, nullptr, 1, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message;

        // The time is up between any two messages: where the plug-in's paints take longer than
        // its refresh period (in an emulated machine, say), the queue never runs empty, and a loop
        // that waited for it to would run on for minutes past its time.
        while (Clock::now() < end && PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
        {
            // A host's audio runs on a thread of its own, beside every message: here it gets its
            // turn between any two of them, so that no two refreshes meet without audio between.
            if (betweenMessages)
                betweenMessages();

            // The style is read before the dispatch, because the handler may destroy the window.
            if (message.message == WM_PAINT && message.hwnd != nullptr
                && (GetWindowLongPtrW (message.hwnd, GWL_STYLE) & WS_CHILD) != 0)
                ++childPaints;

            TranslateMessage (&message);

            // Thread messages have no window and take the untimed branch, as do the host windows'
            // own.
            if (message.hwnd != nullptr && ! isHostWindow (message.hwnd))
            {
                const auto started = performanceCounter();
                DispatchMessageW (&message);
                pluginDispatchTicks += performanceCounter() - started;
            }
            else
            {
                DispatchMessageW (&message);
            }
        }
    }
}

long long HostWindow::getChildPaints() noexcept { return childPaints; }

double HostWindow::getPluginDispatchSeconds() noexcept
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency (&frequency);
    return (double) pluginDispatchTicks / (double) frequency.QuadPart;
}

std::wstring HostWindow::findChildPropertyNamed (const std::wstring& prefix) const
{
    PropertySearch search{ prefix, {} };

    if (auto child = GetWindow (window, GW_CHILD))
        EnumPropsExW (child, findProperty, reinterpret_cast<LPARAM> (&search));

    return search.found;
}

void HostWindow::click (int x, int y, const std::function<void()>& betweenMessages)
{
    // The innermost window under the point takes the mouse, in its own coordinates.
    HWND target = window;
    POINT point{ x, y };

    // Each call looks at direct children only, so the loop goes down one level at a time and
    // converts the point as it goes: (50, 60) over a child at (10, 20) becomes (40, 40). It ends
    // when the point is over no further child.
    for (;;)
    {
        const auto child = ChildWindowFromPointEx (target, point, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);

        if (child == nullptr || child == target)
            break;

        MapWindowPoints (target, child, &point, 1);
        target = child;
    }

    const auto position = MAKELPARAM (point.x, point.y);
    // Posted messages arrive only while the queue is pumped, so each step gets 50 ms to take
    // effect before the next. The move comes first, as it would from a real mouse.
    PostMessageW (target, WM_MOUSEMOVE, 0, position);
    pumpMessages (0.05, betweenMessages);
    PostMessageW (target, WM_LBUTTONDOWN, MK_LBUTTON, position);
    pumpMessages (0.05, betweenMessages);
    PostMessageW (target, WM_LBUTTONUP, 0, position);
    pumpMessages (0.05, betweenMessages);
}

Picture HostWindow::capture() const
{
    RECT client{};
    GetClientRect (window, &client);
    const auto width = (int) client.right, height = (int) client.bottom;
    Picture picture (width, height);

    const auto windowDC = GetDC (window);
    const auto memoryDC = CreateCompatibleDC (windowDC);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const auto bitmap = CreateDIBSection (windowDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);

    // If the bitmap or the copy fails, the picture is returned at the client area's size with no
    // pixels set here.
    if (bitmap != nullptr && bits != nullptr)
    {
        const auto previous = SelectObject (memoryDC, bitmap);

        // From the window's DC: the pixels as Windows composed them, the child windows' included.
        if (BitBlt (memoryDC, 0, 0, width, height, windowDC, 0, 0, SRCCOPY))
        {
            // GDI may batch its drawing; the flush completes the copy before the bits are read
            // directly.
            GdiFlush();
            const auto* rows = static_cast<const uint32_t*> (bits);

            // Rows of 32-bit pixels need no padding, so pixel (5, 2) at width 700 is element 1405.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    picture.setPixel (x, y, rows[(size_t) y * (size_t) width + (size_t) x]);
        }

        // A bitmap cannot be deleted while it is selected into a DC, so the previous one goes back
        // first.
        SelectObject (memoryDC, previous);
        DeleteObject (bitmap);
    }

    DeleteDC (memoryDC);
    ReleaseDC (window, windowDC);
    return picture;
}
