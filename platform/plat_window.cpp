// The window class, the one window and its message queue, shared by every backend.
#include <cstdio>

#include "platform/output.h"
#include "platform/plat_internal.h"
#include "platform/startup.h"
#include "platform/text.h"

// Keeps one window class, at most one window and a message queue, and leaves native work to the
// backend's Native functions and CollectEvents. A class must be registered before a window can be
// created. Peek and Get first turn a pending stop request into a close message and collect backend
// events, then search the queue; Dispatch hands a message to the class procedure. mLock guards the
// class, the window id and the queue. It is released before the procedure runs, because the
// procedure may come back into these methods.
bool CPlatWindowBase::RegisterClass(const char* pClassName, PlatWndProc proc) {
    if (PlatFaults.mRegisterClassFails || !pClassName || !*pClassName || !proc) return false;
    std::lock_guard lock(mLock);
    if (mProc) return false;  // one class, registered once
    mClassName = pClassName;
    mProc = proc;
    return true;
}

PlatWindowId CPlatWindowBase::CreateWindow(const char* pClassName, const char* pTitle, int x, int y, int width,
                                           int height) {
    if (PlatFaults.mCreateWindowFails || !pClassName) return 0;
    {
        std::lock_guard lock(mLock);
        if (!mProc || !Plat_EqualNoCase(mClassName, pClassName)) return 0;
        if (mWindow != 0 || mDestroying) return 0;  // at most one window
    }
    if (!NativeCreate(pTitle ? pTitle : "", x, y, width, height)) return 0;
    std::lock_guard lock(mLock);
    // 0 means no window, so the counter skips it when it wraps.
    if (++mLastId == 0) ++mLastId;
    mWindow = mLastId;
    return mWindow;
}

bool CPlatWindowBase::DestroyWindow(PlatWindowId window) {
    PlatWndProc proc;
    {
        std::lock_guard lock(mLock);
        if (window == 0 || window != mWindow || mDestroying) return false;
        // Makes a nested call, such as one from the procedure while it handles PLATMSG_DESTROY,
        // return false instead of recursing.
        mDestroying = true;
        proc = mProc;
    }
    // The window is still valid while the procedure sees its destroy message.
    if (proc) proc(window, PLATMSG_DESTROY, 0, 0);
    NativeDestroy();
    std::lock_guard lock(mLock);
    mWindow = 0;
    mDestroying = false;
    // Also drops what was posted during the teardown. Quit messages carry window 0 and stay, so
    // the message loop can still end.
    std::erase_if(mQueue, [window](const SPlatMsg& m) { return m.mWindow == window; });
    return true;
}

// Unlike DestroyWindow, this never calls the class procedure, so no PLATMSG_DESTROY is sent.
void CPlatWindowBase::ReleaseNative() {
    std::lock_guard lock(mLock);
    if (mWindow == 0) return;
    NativeDestroy();
    // Must run before the id is zeroed: the predicate reads mWindow, and with 0 it would match the
    // quit messages instead.
    std::erase_if(mQueue, [this](const SPlatMsg& m) { return m.mWindow == mWindow; });
    mWindow = 0;
}

bool CPlatWindowBase::IsWindow(PlatWindowId window) const {
    std::lock_guard lock(mLock);
    return window != 0 && window == mWindow;
}

PlatWindowId CPlatWindowBase::CurrentWindow() const {
    std::lock_guard lock(mLock);
    return mWindow;
}

void CPlatWindowBase::ShowWindow(PlatWindowId window) {
    if (IsWindow(window)) NativeShow();
}

void CPlatWindowBase::SetFocus(PlatWindowId window) {
    if (IsWindow(window)) NativeFocus();
}

void CPlatWindowBase::ShowCursor(bool show) { NativeCursor(show); }

// The quit message belongs to no window and matches every filter; filter 0 matches everything.
bool CPlatWindowBase::TakeMatching(PlatWindowId window, SPlatMsg& out, bool remove) {
    std::lock_guard lock(mLock);
    for (auto it = mQueue.begin(); it != mQueue.end(); ++it) {
        if (window != 0 && it->mWindow != window && it->mMessage != PLATMSG_QUIT) continue;
        out = *it;
        if (remove) mQueue.erase(it);
        return true;
    }
    return false;
}

void CPlatWindowBase::TakeStopSignal() {
    // With no window or a full queue the close cannot be posted, so the stop is requested again
    // for a later call.
    if (Plat_TakeStopRequest() && !PostMessage(0, PLATMSG_CLOSE, 0, 0)) Plat_RequestStop();
}

bool CPlatWindowBase::PeekMessage(PlatWindowId window, SPlatMsg& out, bool remove) {
    TakeStopSignal();
    CollectEvents();
    return TakeMatching(window, out, remove);
}

int CPlatWindowBase::GetMessage(PlatWindowId window, SPlatMsg& out) {
    // A stale id gives -1 even while a quit message waits; once the window is gone, filter 0 still
    // fetches it.
    if (window != 0 && !IsWindow(window)) return -1;
    TakeStopSignal();
    CollectEvents();
    if (!TakeMatching(window, out, true)) return -1;  // never blocks: callers peek first
    return out.mMessage == PLATMSG_QUIT ? 0 : 1;
}

bool CPlatWindowBase::PostMessage(PlatWindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    std::lock_guard lock(mLock);
    // Replaced before queuing, so no message posted here carries window 0, the mark of a quit
    // message.
    if (window == 0) window = mWindow;
    if (window == 0 || window != mWindow || mQueue.size() >= PLAT_MAX_QUEUED) return false;
    mQueue.push_back({window, message, wParam, lParam});
    return true;
}

void CPlatWindowBase::PostQuitMessage(int exitCode) {
    std::lock_guard lock(mLock);
    if (mQueue.size() >= PLAT_MAX_QUEUED) return;
    // Widened with its sign, so an exit code of -1 is still -1 when wParam is cast back to int.
    mQueue.push_back({0, PLATMSG_QUIT, static_cast<uintptr_t>(static_cast<intptr_t>(exitCode)), 0});
}

// Character messages are never used by the game (keys come from the input layer), so none are made.
void CPlatWindowBase::TranslateMessage(const SPlatMsg&) {}

intptr_t CPlatWindowBase::DispatchMessage(const SPlatMsg& msg) {
    PlatWndProc proc;
    {
        std::lock_guard lock(mLock);
        // Drops a message whose window was destroyed after it was taken from the queue, and the
        // quit message too.
        if (msg.mWindow == 0 || msg.mWindow != mWindow) return 0;
        proc = mProc;
    }
    return proc ? proc(msg.mWindow, msg.mMessage, msg.mWParam, msg.mLParam) : 0;
}

intptr_t CPlatWindowBase::DefWindowProc(PlatWindowId window, uint32_t message, uintptr_t, intptr_t) {
    if (message == PLATMSG_CLOSE) DestroyWindow(window);
    return 0;
}

void CPlatWindowBase::MessageBox(PlatWindowId, const char* pText, const char* pCaption) {
    if (!pText) pText = "";
    if (!pCaption) pCaption = "";
    if (CurrentWindow() != 0 && NativeMessageBox(pText, pCaption)) return;
    Plat_OutputF(EOutput::Error, "%s: %s\n", pCaption, pText);
}
