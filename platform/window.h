// The window system's stand-in: one window class, one window, its message queue and the error box.
// Backends: `sdl` (a real window) and `null` (headless, deterministic).
#pragma once

#include <cstdint>
#include <vector>

// Message and key numbers are the values the game's window procedure switches on.
enum : uint32_t {
    PLATMSG_DESTROY = 0x0002,
    PLATMSG_SIZE = 0x0005,
    PLATMSG_ACTIVATE = 0x0006,
    PLATMSG_CLOSE = 0x0010,
    PLATMSG_QUIT = 0x0012,
    PLATMSG_KEYDOWN = 0x0100,
    PLATMSG_KEYUP = 0x0101,
    PLATMSG_CHAR = 0x0102,
    PLATMSG_DEADCHAR = 0x0103,
    PLATMSG_SYSKEYDOWN = 0x0104,
    PLATMSG_SYSKEYUP = 0x0105,
    PLATMSG_SYSCHAR = 0x0106,
    PLATMSG_SYSDEADCHAR = 0x0107,
    PLATMSG_SYSCOMMAND = 0x0112,
    PLATMSG_HOTKEY = 0x0312,
};

// Virtual key numbers carried by key messages (the subset the game looks at; others pass through).
enum : uint32_t {
    PLATKEY_TAB = 9,
    PLATKEY_RETURN = 13,
    PLATKEY_SHIFT = 16,
    PLATKEY_CONTROL = 17,
    PLATKEY_ALT = 18,
    PLATKEY_ESCAPE = 27,
    PLATKEY_SPACE = 32,
    PLATKEY_LWIN = 91,
    PLATKEY_RWIN = 92,
    PLATKEY_APPS = 93,
    PLATKEY_F1 = 112,
    PLATKEY_F10 = 121,
    PLATKEY_F12 = 123,
};

using PlatWindowId = uint32_t;  // 0 is no window

struct SPlatMsg {
    PlatWindowId mWindow;
    uint32_t mMessage;
    uintptr_t mWParam;
    intptr_t mLParam;
};

using PlatWndProc = intptr_t (*)(PlatWindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// One window class and at most one window, with a message queue. Backend events (the SDL window's
// close button, key presses, the run limit) arrive as messages in the queue.
// One display size a backend offers.
struct SPlatModeSize {
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    bool operator==(const SPlatModeSize&) const = default;
};

class IPlatWindow {
public:
    virtual ~IPlatWindow() = default;

    // One class, registered once; class names compare case-insensitively.
    virtual bool RegisterClass(const char* pClassName, PlatWndProc proc) = 0;
    // Returns 0 when the class is unknown, a window already exists or the native window cannot be made.
    // Ids are never reused.
    virtual PlatWindowId CreateWindow(const char* pClassName, const char* pTitle, int x, int y, int width,
                                      int height) = 0;
    // Sends PLATMSG_DESTROY to the procedure first; afterwards the id is invalid and its queued messages
    // are gone.
    virtual bool DestroyWindow(PlatWindowId window) = 0;
    virtual bool IsWindow(PlatWindowId window) const = 0;
    virtual void ScreenSize(int& width, int& height) const = 0;
    // The sizes the display offers besides the classic 640x480, 800x600 and 1024x768, smallest first.
    virtual void DisplayModeSizes(std::vector<SPlatModeSize>& out) const { out.clear(); }
    virtual void ShowWindow(PlatWindowId window) = 0;
    virtual void SetFocus(PlatWindowId window) = 0;
    virtual void ShowCursor(bool show) = 0;

    // Like the classic pump: Peek looks (and with remove takes) the next message for the window, after
    // collecting backend events. Get takes the next message: 1 for a message, 0 for the quit message,
    // -1 when the window is not valid or the queue is empty (it never blocks). A window filter of 0
    // matches every message; the quit message matches every filter. Any thread may post.
    virtual bool PeekMessage(PlatWindowId window, SPlatMsg& out, bool remove) = 0;
    virtual int GetMessage(PlatWindowId window, SPlatMsg& out) = 0;
    // Window 0 posts to the current window. Fails for an invalid window or a full queue.
    virtual bool PostMessage(PlatWindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    virtual void PostQuitMessage(int exitCode) = 0;             // queues PLATMSG_QUIT with the code in wParam
    virtual void TranslateMessage(const SPlatMsg& msg) = 0;     // makes no character messages
    virtual intptr_t DispatchMessage(const SPlatMsg& msg) = 0;  // calls the class procedure
    // The default handling: PLATMSG_CLOSE destroys the window; everything else returns 0.
    virtual intptr_t DefWindowProc(PlatWindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;

    // A modal error box over the window when there is one, else standard error.
    virtual void MessageBox(PlatWindowId window, const char* pText, const char* pCaption) = 0;
};
