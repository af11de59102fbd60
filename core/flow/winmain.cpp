// The program entry and the window shell: configuration, the one game window, the timer and the
// display layer, the refusal of machines that cannot render, the fixed teardown order, and the crash
// report written from a signal handler while the game main runs.
#include "core/flow/winmain.h"

#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cfenv>
#include <csignal>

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
#include "render/softrend.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define WIN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define WIN_SANITIZED 1
#endif
#endif

namespace {
constexpr const char* WINDOW_CLASS = "Vantor PC";
constexpr const char* REFUSAL_TEXT =
    "Your machine does not support MMX or have 3D accelerator hardware so this game can not run.";
constexpr const char* REFUSAL_CAPTION = "VantorPC Fatal Error";

#ifdef WIN_SANITIZED
constexpr bool CRASH_HANDLER_AROUND_GAME = false;  // the sanitizers report crashes themselves
#else
constexpr bool CRASH_HANDLER_AROUND_GAME = true;
#endif

constexpr std::string_view KIND_ACCESS_VIOLATION = "Access Violation\n";
constexpr std::string_view KIND_FLOATING_POINT = "floating-point ";
constexpr std::string_view KIND_DIVIDE_BY_ZERO = "Divide by 0\n";
constexpr std::string_view KIND_OTHER = "\n";

constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE};
constexpr size_t CRASH_STACK_SIZE = 64 * 1024;

// Set up by the install; inside the handler only the report is touched.
CCrashReport CrashReport;
bool CrashHandlerInstalled = false;
struct sigaction PreviousActions[std::size(CRASH_SIGNALS)];
stack_t PreviousStack;
alignas(16) uint8_t CrashStack[CRASH_STACK_SIZE];

size_t CopyText(char* pOut, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
        pOut[i] = text[i];
    return text.size();
}

void WriteHex(char* pOut, uint64_t value, size_t digits) {
    for (size_t i = digits; i-- > 0; value >>= 4)
        pOut[i] = "0123456789ABCDEF"[value & 15];
}

// The faulting instruction, as the exception address is; si_addr (the data address of a memory fault)
// only where the machine's context is not known here.
uintptr_t FaultAddress(const siginfo_t* pInfo, const void* pContext) {
#if defined(__x86_64__)
    if (pContext) return uintptr_t(static_cast<const ucontext_t*>(pContext)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (pContext) return uintptr_t(static_cast<const ucontext_t*>(pContext)->uc_mcontext.pc);
#else
    (void)pContext;
#endif
    return pInfo ? reinterpret_cast<uintptr_t>(pInfo->si_addr) : 0;
}

// Async-signal-safe only: the report was laid out at install, and write(2) and raise are all it calls.
void CrashHandler(int sig, siginfo_t* pInfo, void* pContext) {
    const int savedErrno = errno;
    const std::string_view text =
        CrashReport.Fill(Win_ExceptionCode(sig, pInfo ? pInfo->si_code : SI_USER), FaultAddress(pInfo, pContext));
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n > 0)
            done += size_t(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    // SA_RESETHAND has brought back the default action. A fault happens again on return; a signal that
    // was sent is sent once more (it stays blocked until the return).
    if (!pInfo || pInfo->si_code <= 0) raise(sig);
    errno = savedErrno;
}
}  // namespace

uint32_t Win_ExceptionCode(int sig, int sigCode) {
    if (sig != SIGFPE) return WIN_EXCEPTION_ACCESS_VIOLATION;
    switch (sigCode) {
        case FPE_FLTDIV: return WIN_EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return WIN_EXCEPTION_INT_OVERFLOW;
        case FPE_FLTOVF: return WIN_EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND: return WIN_EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES: return WIN_EXCEPTION_FLT_INEXACT_RESULT;
        case FPE_FLTINV: return WIN_EXCEPTION_FLT_INVALID_OPERATION;
        case FPE_FLTSUB: return WIN_EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
        default: return WIN_EXCEPTION_INT_DIVIDE_BY_ZERO;  // FPE_INTDIV, and a SIGFPE that was sent
    }
}

void CCrashReport::Prepare() {
    mText.fill('0');
    CopyText(mText.data(), "Exception ");
    CopyText(mText.data() + ADDRESS_AT - 4, " at ");
    CopyText(mText.data() + KIND_AT - 2, " :");
}

std::string_view CCrashReport::Fill(uint32_t code, uintptr_t address) {
    WriteHex(mText.data() + CODE_AT, code, 8);
    WriteHex(mText.data() + ADDRESS_AT, address, ADDRESS_DIGITS);
    size_t end = KIND_AT;
    switch (code) {
        case WIN_EXCEPTION_ACCESS_VIOLATION: end += CopyText(mText.data() + end, KIND_ACCESS_VIOLATION); break;
        case WIN_EXCEPTION_FLT_DIVIDE_BY_ZERO:
            end += CopyText(mText.data() + end, KIND_FLOATING_POINT);
            end += CopyText(mText.data() + end, KIND_DIVIDE_BY_ZERO);
            break;
        case WIN_EXCEPTION_INT_DIVIDE_BY_ZERO: end += CopyText(mText.data() + end, KIND_DIVIDE_BY_ZERO); break;
        default: end += CopyText(mText.data() + end, KIND_OTHER); break;
    }
    return {mText.data(), end};
}

void Win_InstallCrashHandler(bool install) {
    if (install == CrashHandlerInstalled) return;
    if (install) {
        CrashReport.Prepare();
        stack_t stack = {};
        stack.ss_sp = CrashStack;
        stack.ss_size = sizeof CrashStack;
        sigaltstack(&stack, &PreviousStack);
        struct sigaction sa = {};
        sa.sa_sigaction = CrashHandler;
        sa.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        for (size_t i = 0; i < std::size(CRASH_SIGNALS); ++i)
            sigaction(CRASH_SIGNALS[i], &sa, &PreviousActions[i]);
    } else {
        for (size_t i = 0; i < std::size(CRASH_SIGNALS); ++i)
            sigaction(CRASH_SIGNALS[i], &PreviousActions[i], nullptr);
        sigaltstack(&PreviousStack, nullptr);
    }
    CrashHandlerInstalled = install;
}

int32_t Win_ExceptionFilter(uint32_t code, uintptr_t address) {
    Sys_Assert("Exception %08X at %08X :", code, unsigned(address));
    switch (code) {
        case WIN_EXCEPTION_ACCESS_VIOLATION: Sys_Assert("Access Violation\n"); break;
        case WIN_EXCEPTION_FLT_DIVIDE_BY_ZERO:
            std::feclearexcept(FE_ALL_EXCEPT);  // the status word is left clear for whoever handles it next
            Sys_Assert("floating-point ");
            Sys_Assert("Divide by 0\n");
            break;
        case WIN_EXCEPTION_INT_DIVIDE_BY_ZERO: Sys_Assert("Divide by 0\n"); break;
        default: Sys_Assert("\n"); break;
    }
    return 0;  // continue the search: the system's own handling follows
}

namespace {
// A configuration from another machine may name a mode this display lacks: the game starts in the
// nearest one it has rather than failing at the first mode change.
void FitConfiguredMode() {
    uint32_t w = ConfigWidth, h = ConfigHeight, d = ConfigDepth;
    if (DXINIT_NearestListedMode(&w, &h, &d)) return;
    Plat_OutputF(EOutput::Error, "vantor: %s in %s asks for the display mode %ux%ux%u, which this display does not have; "
                 "the game starts in %ux%ux%u\n", CFG_FILE_NAME, Cfg_Folder(), unsigned(ConfigWidth), unsigned(ConfigHeight),
                 unsigned(ConfigDepth), unsigned(w), unsigned(h), unsigned(d));
    ConfigWidth = w;
    ConfigHeight = h;
    ConfigDepth = d;
}
}  // namespace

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
    FitConfiguredMode();

    int exitCode = 0;
    if (!HasHardware3D && !CpuHasMMX) {
        win.MessageBox(MainWindow, REFUSAL_TEXT, REFUSAL_CAPTION);
        exitCode = WIN_EXIT_REFUSED;  // a refusal is a failure, not a normal run
    } else {
        // Only around the game main, as the exception frame was.
        if (CRASH_HANDLER_AROUND_GAME) Win_InstallCrashHandler(true);
        exitCode = Main_Game();
        if (CRASH_HANDLER_AROUND_GAME) Win_InstallCrashHandler(false);
    }

    PCPAD_Shutdown();
    PCTimer_Kill();
    DXINIT_Shutdown();
    Plat_Timer().SleepMs(100);
    if (win.IsWindow(MainWindow)) win.PostMessage(MainWindow, PLATMSG_CLOSE, 0, 0);
    Win_PumpMessages();  // dispatch what is waiting
    return exitCode;
}
