// The crash report: its texts, the codes of the fault signals, the exception filter's traces, and the
// handler itself in a child process that faults for real.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cfenv>
#include <csignal>
#include <string>
#include <vector>

#include "core/flow/winmain.h"
#include "tests/fixtures/trace_capture.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers with these macros, Clang through __has_feature, so both are asked.
#define CRASH_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CRASH_TEST_SANITIZED 1
#endif
#endif

// A row such as 0x000055D0C0FFEE10 would not fit a narrower uintptr_t, and the reports are
// expected to show sixteen hex digits, two for each of eight bytes.
static_assert(sizeof(uintptr_t) == 8, "the rows below are written for 64-bit addresses");

namespace {
constexpr int CHILD_CANNOT_FAULT = 77;  // the machine cannot raise this fault: nothing to check

// Kept out of line so that the faulting instruction lies inside this function's own code, which
// the address check in FaultsAreReportedAndEndTheProcess relies on. The same holds for the two
// divisions below.
__attribute__((noinline)) void WriteThroughBadPointer() {
    // The pointer itself is volatile, so the compiler cannot reason from the constant 16 and drop
    // or replace the write. The address is aligned for an int and lies in the lowest page, which
    // is normally unmapped.
    int* volatile pBad = reinterpret_cast<int*>(16);
    *pBad = 1;
}

// With the integer-divide check of the undefined-behaviour sanitizer compiled in, its report would
// come before the machine's own fault.
__attribute__((noinline, no_sanitize("integer-divide-by-zero"))) void DivideByZero() {
    // Volatile operands keep the division from being worked out or removed at compile time.
    volatile int numerator = 7, denominator = 0;
    numerator = numerator / denominator;
}

__attribute__((noinline)) void DivideFloatByZero() {
    // Floating-point traps are masked by default: 1.0 / 0.0 would just give infinity and set a
    // flag. Where the trap cannot be enabled, the child leaves with 77 and its row is passed over.
    if (feenableexcept(FE_DIVBYZERO) == -1) _exit(CHILD_CANNOT_FAULT);
    volatile double numerator = 1.0, denominator = 0.0;
    numerator = numerator / denominator;
}

// A fault signal sent rather than raised by the machine: returning from the handler would not repeat it.
void SendBusError() { raise(SIGBUS); }

struct SChildRun {
    // The raw status from waitpid, to be read with WIFEXITED, WIFSIGNALED and the like; it stays 0
    // if the child never ran.
    int status = 0;
    std::string errors;  // everything the child wrote on standard error
};

// Runs pFault in a child under the crash handler, with its standard error on a pipe read to the end.
SChildRun RunFaulting(void (*pFault)()) {
    SChildRun run;
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe";
        return run;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_DUMPABLE, 0);  // no core file for a crash on purpose
        // Done before the handler is installed and the fault raised, so the whole report goes into
        // the pipe.
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        Win_InstallCrashHandler(true);
        pFault();
        // _exit rather than exit, so the child does not run the exit handlers or flush the buffers
        // it copied from the test process. Status 0 is neither a signal nor 77, so the caller's
        // check fails.
        _exit(0);  // reached only when nothing ended the child
    }
    // The parent must drop its own write end, or read would never see the end of the pipe. After a
    // failed fork this also leaves no writer, so the loop ends at once.
    close(fds[1]);
    char buffer[256];
    // 0 is the end of the pipe; an interrupted read is tried again, and other errors end the loop.
    // Reading comes before waitpid because a child blocked on a full pipe would never end.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            run.errors.append(buffer, size_t(n));
        else if (errno != EINTR)
            break;
    }
    close(fds[0]);
    if (pid < 0 || waitpid(pid, &run.status, 0) != pid) ADD_FAILURE() << "fork or waitpid";
    return run;
}

// A sanitizer told to keep its own fault handler (allow_user_segv_handler=0) ignores ours; elsewhere a
// refused handler is a failure of its own.
bool SanitizerKeepsItsHandler() {
#ifdef CRASH_TEST_SANITIZED
    Win_InstallCrashHandler(true);
    struct sigaction now;
    sigaction(SIGSEGV, nullptr, &now);
    Win_InstallCrashHandler(false);
    // Our handler is installed with SA_RESETHAND, so a SIGSEGV action without that flag means the
    // installation was ignored.
    return !(now.sa_flags & SA_RESETHAND);
#else
    return false;
#endif
}

// A macro because GTEST_SKIP returns from the function it is written in; inside a helper it would
// leave only the helper and the test would go on.
#define SKIP_WHEN_THE_SANITIZER_KEEPS_ITS_HANDLER() \
    if (SanitizerKeepsItsHandler()) GTEST_SKIP() << "the sanitizer keeps its own fault handler"

uintptr_t Where(void (*pFunction)()) { return reinterpret_cast<uintptr_t>(pFunction); }
}  // namespace

TEST(CrashHandlerTest, ReportTexts) {
    struct SRow {
        uint32_t code;
        uintptr_t address;
        const char* pText;
    };
    const SRow rows[] = {
        {WIN_EXCEPTION_ACCESS_VIOLATION, 0x000055D0C0FFEE10,
         "Exception C0000005 at 000055D0C0FFEE10 :Access Violation\n"},
        {WIN_EXCEPTION_FLT_DIVIDE_BY_ZERO, 0x1234,
         "Exception C000008E at 0000000000001234 :floating-point Divide by 0\n"},
        {WIN_EXCEPTION_INT_DIVIDE_BY_ZERO, UINTPTR_MAX, "Exception C0000094 at FFFFFFFFFFFFFFFF :Divide by 0\n"},
        {WIN_EXCEPTION_INT_OVERFLOW, 0, "Exception C0000095 at 0000000000000000 :\n"},
        {0x80000003u, 0xABCDEF, "Exception 80000003 at 0000000000ABCDEF :\n"},
    };
    // One report filled again and again, as a longer text is followed by a shorter one.
    CCrashReport report;
    report.Prepare();
    for (const SRow& row : rows)
        EXPECT_EQ(report.Fill(row.code, row.address), row.pText);
}

TEST(CrashHandlerTest, CodesOfTheFaultSignals) {
    struct SRow {
        int sig;
        int sigCode;
        uint32_t code;
    };
    // SI_TKILL and SI_USER mark signals sent by a process, not raised by the machine. They still
    // need a code: a sent SIGFPE counts as an integer divide by zero.
    const SRow rows[] = {
        {SIGSEGV, SEGV_MAPERR, WIN_EXCEPTION_ACCESS_VIOLATION},
        {SIGSEGV, SEGV_ACCERR, WIN_EXCEPTION_ACCESS_VIOLATION},
        {SIGBUS, BUS_ADRALN, WIN_EXCEPTION_ACCESS_VIOLATION},
        {SIGBUS, SI_TKILL, WIN_EXCEPTION_ACCESS_VIOLATION},
        {SIGFPE, FPE_INTDIV, WIN_EXCEPTION_INT_DIVIDE_BY_ZERO},
        {SIGFPE, FPE_FLTDIV, WIN_EXCEPTION_FLT_DIVIDE_BY_ZERO},
        {SIGFPE, FPE_INTOVF, WIN_EXCEPTION_INT_OVERFLOW},
        {SIGFPE, FPE_FLTOVF, WIN_EXCEPTION_FLT_OVERFLOW},
        {SIGFPE, FPE_FLTUND, WIN_EXCEPTION_FLT_UNDERFLOW},
        {SIGFPE, FPE_FLTRES, WIN_EXCEPTION_FLT_INEXACT_RESULT},
        {SIGFPE, FPE_FLTINV, WIN_EXCEPTION_FLT_INVALID_OPERATION},
        {SIGFPE, FPE_FLTSUB, WIN_EXCEPTION_ARRAY_BOUNDS_EXCEEDED},
        {SIGFPE, SI_USER, WIN_EXCEPTION_INT_DIVIDE_BY_ZERO},
    };
    for (const SRow& row : rows)
        EXPECT_EQ(Win_ExceptionCode(row.sig, row.sigCode), row.code) << row.sig << " " << row.sigCode;
}

TEST(CrashHandlerTest, ExceptionFilterTraces) {
    struct SRow {
        uint32_t code;
        uintptr_t address;
        std::vector<std::string> traces;
    };
    // Unlike the report, the traces show only the low 32 bits of the address: 0x7FFF00401000
    // becomes 00401000. The line also arrives in pieces, with "floating-point " as a trace of its
    // own.
    const SRow rows[] = {
        {WIN_EXCEPTION_ACCESS_VIOLATION, 0x12345678, {"Exception C0000005 at 12345678 :", "Access Violation\n"}},
        {WIN_EXCEPTION_FLT_DIVIDE_BY_ZERO,
         0x40,
         {"Exception C000008E at 00000040 :", "floating-point ", "Divide by 0\n"}},
        {WIN_EXCEPTION_INT_DIVIDE_BY_ZERO, 0x7FFF00401000, {"Exception C0000094 at 00401000 :", "Divide by 0\n"}},
        {WIN_EXCEPTION_INT_OVERFLOW, 1, {"Exception C0000095 at 00000001 :", "\n"}},
    };
    for (const SRow& row : rows) {
        CTraceCapture capture;
        EXPECT_EQ(Win_ExceptionFilter(row.code, row.address), 0);  // the search goes on
        EXPECT_EQ(capture.Traces(), row.traces);
    }
}

TEST(CrashHandlerTest, ExceptionFilterClearsTheFloatingPointStatus) {
    CTraceCapture capture;
    std::feraiseexcept(FE_DIVBYZERO);  // the traps are masked: only the status flag is set
    ASSERT_TRUE(std::fetestexcept(FE_DIVBYZERO));
    Win_ExceptionFilter(WIN_EXCEPTION_FLT_DIVIDE_BY_ZERO, 0);
    EXPECT_FALSE(std::fetestexcept(FE_ALL_EXCEPT));
}

TEST(CrashHandlerTest, InstallAndRemoveRestoreWhatWasThere) {
    SKIP_WHEN_THE_SANITIZER_KEEPS_ITS_HANDLER();
    const int signals[] = {SIGSEGV, SIGBUS, SIGFPE};
    struct sigaction before[3], now;
    stack_t stackBefore, stackNow;
    for (int i = 0; i < 3; ++i)
        sigaction(signals[i], nullptr, &before[i]);
    sigaltstack(nullptr, &stackBefore);

    Win_InstallCrashHandler(true);
    // The second call must not save our own handler as the earlier one, or the single removal
    // below would put ours back.
    Win_InstallCrashHandler(true);  // once is enough
    for (int sig : signals) {
        sigaction(sig, nullptr, &now);
        // Only these three flags are compared, since the system may report others of its own.
        // SA_ONSTACK lets the handler run even when the normal stack is exhausted.
        EXPECT_EQ(now.sa_flags & (SA_SIGINFO | SA_RESETHAND | SA_ONSTACK), SA_SIGINFO | SA_RESETHAND | SA_ONSTACK);
    }
    sigaltstack(nullptr, &stackNow);
    EXPECT_FALSE(stackNow.ss_flags & SS_DISABLE);
    EXPECT_GE(stackNow.ss_size, size_t(MINSIGSTKSZ));

    Win_InstallCrashHandler(false);
    for (int i = 0; i < 3; ++i) {
        sigaction(signals[i], nullptr, &now);
        // Compared as plain addresses; a default or ignored action has its special value in the
        // same place as a handler.
        EXPECT_EQ(reinterpret_cast<void*>(now.sa_sigaction), reinterpret_cast<void*>(before[i].sa_sigaction));
        const int ours = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
        EXPECT_EQ(now.sa_flags & ours, before[i].sa_flags & ours);
    }
    sigaltstack(nullptr, &stackNow);
    EXPECT_EQ(stackNow.ss_sp, stackBefore.ss_sp);
    EXPECT_EQ(stackNow.ss_flags, stackBefore.ss_flags);
}

TEST(CrashHandlerTest, FaultsAreReportedAndEndTheProcess) {
    SKIP_WHEN_THE_SANITIZER_KEEPS_ITS_HANDLER();
    struct SRow {
        const char* pName;
        void (*pFault)();
        int sig;
        const char* pPrefix;
        const char* pKind;
        bool atFault;  // the address lies in pFault, at the faulting instruction
    };
    const SRow rows[] = {
        {"bad write", WriteThroughBadPointer, SIGSEGV, "Exception C0000005 at ", " :Access Violation\n", true},
        {"integer divide", DivideByZero, SIGFPE, "Exception C0000094 at ", " :Divide by 0\n", true},
        {"float divide", DivideFloatByZero, SIGFPE, "Exception C000008E at ", " :floating-point Divide by 0\n", true},
        {"sent bus error", SendBusError, SIGBUS, "Exception C0000005 at ", " :Access Violation\n", false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pName);
        const SChildRun run = RunFaulting(row.pFault);
        if (WIFEXITED(run.status) && WEXITSTATUS(run.status) == CHILD_CANNOT_FAULT) continue;
        // SA_RESETHAND puts the default action back as the handler is entered, so a machine fault
        // that repeats on return ends the child with its own signal.
        ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status << ", stderr: " << run.errors;
        EXPECT_EQ(WTERMSIG(run.status), row.sig);

        // Prefix, sixteen upper-case hex digits, the kind line, and nothing else.
        const std::string prefix = row.pPrefix;
        // Fatal on a mismatch, because the substr calls below need the full length. For the bad
        // write it is 22 + 16 + 19 = 57 characters.
        ASSERT_EQ(run.errors.size(), prefix.size() + 16 + std::string(row.pKind).size()) << run.errors;
        EXPECT_EQ(run.errors.substr(0, prefix.size()), prefix);
        const std::string digits = run.errors.substr(prefix.size(), 16);
        EXPECT_EQ(digits.find_first_not_of("0123456789ABCDEF"), std::string::npos) << digits;
        EXPECT_EQ(run.errors.substr(prefix.size() + 16), row.pKind);
        if (row.atFault) {
            const uintptr_t address = std::stoull(digits, nullptr, 16);
            // A forked child has its code at the same addresses as the parent, so the parent's
            // function pointer is valid for comparison. A function's end cannot be asked for in
            // C++; 4096 bytes is a generous bound for such short ones.
            EXPECT_GE(address, Where(row.pFault)) << digits;
            EXPECT_LT(address, Where(row.pFault) + 4096) << digits;
        }
    }
}
