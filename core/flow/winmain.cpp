// The program entry and the window shell: configuration, the one game window, the timer and the
// display layer, the refusal of machines that cannot render, and the fixed teardown order.
#include "core/flow/winmain.h"

#include <csignal>
#include <cstdio>

#include "D3d/dxinit.h"
#include "core/config/cfg.h"
#include "core/flow/init.h"
#include "core/flow/main.h"
#include "core/input/pad.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "platform/output.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace {
constexpr const char* WINDOW_CLASS = "Vantor PC";
constexpr const char* REFUSAL_TEXT =
    "Your machine does not support MMX or have 3D accelerator hardware so this game can not run.";
constexpr const char* REFUSAL_CAPTION = "VantorPC Fatal Error";

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Crash reporting around the game main: trace, then let the default action run.
void CrashHandler(int sig, siginfo_t* pInfo, void*) {
    uint32_t code = sig == SIGSEGV || sig == SIGBUS ? 0xC0000005u : 0xC0000094u;
    if (sig == SIGFPE && pInfo && (pInfo->si_code == FPE_FLTDIV)) code = 0xC000008Eu;
    Win_ExceptionFilter(code, pInfo ? reinterpret_cast<uintptr_t>(pInfo->si_addr) : 0);
}

void SetCrashHandler(bool install) {
    struct sigaction sa = {};
    if (install) {
        sa.sa_sigaction = CrashHandler;
        sa.sa_flags = SA_SIGINFO | SA_RESETHAND;
    } else {
        sa.sa_handler = SIG_DFL;
    }
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE})
        sigaction(sig, &sa, nullptr);
}
#else
void SetCrashHandler(bool) {}  // the sanitizers report crashes themselves
#endif
}  // namespace

int32_t Win_ExceptionFilter(uint32_t code, uintptr_t address) {
    Sys_Assert("Exception %08X at %08X :", code, unsigned(address));
    switch (code) {
        case 0xC0000005u: Sys_Assert("Access Violation\n"); break;
        case 0xC000008Eu:
            Sys_Assert("floating-point ");
            Sys_Assert("Divide by 0\n");
            break;
        case 0xC0000094u: Sys_Assert("Divide by 0\n"); break;
        default: Sys_Assert("\n"); break;
    }
    return 0;  // continue the search: the system's own handling follows
}

int WinMain(void* pInstance, void*, const char*, int) {
    WinQuitSeen = false;
    Init_ConnectServices();
    Cfg_Read();
    DXWindowWidth = DXRenderWidth = 640;
    DXWindowHeight = DXRenderHeight = 480;
    CpuHasMMX = SoftRend_HasMMX();

    IPlatWindow& win = Plat_Window();
    if (!win.RegisterClass(WINDOW_CLASS, Win_WndProc)) {
        Plat_OutputF(EOutput::Error, "vantor: cannot register the window class\n");
        return -1;
    }
    int width = 0, height = 0;
    win.ScreenSize(width, height);
    MainWindow = win.CreateWindow(WINDOW_CLASS, WINDOW_CLASS, 0, 0, width, height);
    if (!MainWindow) {
        Sys_Assert("Unable to create application window!\r\n");
        Plat_OutputF(EOutput::Error, "vantor: unable to create the application window\n");
        return -1;
    }
    win.ShowWindow(MainWindow);
    win.SetFocus(MainWindow);
    win.ShowCursor(false);  // the menus draw their own cursor
    Win_PumpMessages();     // dispatch what is waiting
    PCTimer_Init();
    DXINIT_Init(MainWindow, pInstance, 2);

    int exitCode = 0;
    if (!HasHardware3D && !CpuHasMMX) {
        win.MessageBox(MainWindow, REFUSAL_TEXT, REFUSAL_CAPTION);
        exitCode = WIN_EXIT_REFUSED;  // a refusal is a failure, not a normal run
    } else {
        // Only around the game main, as the exception frame was.
        SetCrashHandler(true);
        exitCode = Main_Game();
        SetCrashHandler(false);
    }

    PCPAD_Shutdown();
    PCTimer_Kill();
    DXINIT_Shutdown();
    Plat_Timer().SleepMs(100);
    if (win.IsWindow(MainWindow)) win.PostMessage(MainWindow, PLATMSG_CLOSE, 0, 0);
    Win_PumpMessages();  // dispatch what is waiting
    return exitCode;
}
