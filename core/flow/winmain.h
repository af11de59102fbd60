// The program entry: configuration, the window, the timer and the display layer around the game main,
// and the crash report around the game main.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/system/winshell.h"

constexpr int WIN_EXIT_REFUSED = 1;  // neither a 3D device nor MMX: the game cannot run

// The exception codes of the faults the crash handler reports.
constexpr uint32_t WIN_EXCEPTION_ACCESS_VIOLATION = 0xC0000005u;
constexpr uint32_t WIN_EXCEPTION_ARRAY_BOUNDS_EXCEEDED = 0xC000008Cu;
constexpr uint32_t WIN_EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008Eu;
constexpr uint32_t WIN_EXCEPTION_FLT_INEXACT_RESULT = 0xC000008Fu;
constexpr uint32_t WIN_EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090u;
constexpr uint32_t WIN_EXCEPTION_FLT_OVERFLOW = 0xC0000091u;
constexpr uint32_t WIN_EXCEPTION_FLT_UNDERFLOW = 0xC0000093u;
constexpr uint32_t WIN_EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094u;
constexpr uint32_t WIN_EXCEPTION_INT_OVERFLOW = 0xC0000095u;

int WinMain(void* pInstance, void* pPrevInstance, const char* pCommandLine, int showCommand);
// Traces the exception (the address in its low 32 bits) and returns 0: the search goes on.
int32_t Win_ExceptionFilter(uint32_t code, uintptr_t address);

// The exception code a fault signal stands for; sigCode (the siginfo's si_code) tells the kinds of
// SIGFPE apart.
uint32_t Win_ExceptionCode(int sig, int sigCode);

// The report the crash handler writes on standard error: the exception filter's texts with the address
// in full, e.g. "Exception C0000005 at 000055D0C0FFEE10 :Access Violation\n". Prepare lays out the fixed
// texts; Fill then only writes hex digits and copies a kind line, so it allocates, locks and formats
// nothing and a signal handler may call it. The view points into the report.
class CCrashReport {
public:
    void Prepare();
    std::string_view Fill(uint32_t code, uintptr_t address);

private:
    static constexpr size_t CODE_AT = 10;                  // after "Exception "
    static constexpr size_t ADDRESS_AT = CODE_AT + 8 + 4;  // after " at "
    static constexpr size_t ADDRESS_DIGITS = 2 * sizeof(uintptr_t);
    static constexpr size_t KIND_AT = ADDRESS_AT + ADDRESS_DIGITS + 2;  // after " :"
    std::array<char, KIND_AT + 32> mText{};
};

// Installs (true) or removes (false) the crash handler for SIGSEGV, SIGBUS and SIGFPE, on an alternate
// stack of the installing thread so that a stack overflow there is reported too. The handler writes the
// crash report on standard error, then the signal's default action ends the process. Removing restores
// the actions and the alternate stack found at install. The game main runs under it except in sanitizer
// builds, whose own reports take its place. Main thread only.
void Win_InstallCrashHandler(bool install);
