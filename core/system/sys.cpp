// The assertion and trace routine, the debug print and the hardware start and stop.
#include "core/system/sys.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "core/system/pctimer.h"
#include "platform/output.h"

namespace {
// The usual case, nobody listening, formats nothing and costs nothing.
void Sys_Emit(const char* pFormat, va_list args) { Plat_OutputV(EOutput::Trace, pFormat, args); }
}  // namespace

void Sys_AssertV(bool condition, const char* pFormat, va_list args) {
    if (!condition) Sys_Emit(pFormat, args);
}

void Sys_Assert(const char* pFormat, ...) {
    va_list args;
    va_start(args, pFormat);
    Sys_Emit(pFormat, args);
    va_end(args);
}

void Sys_NullStub(...) {}

void Sys_Printf(const char* pFormat, ...) {
    if (InTick.load()) return;  // the timer thread is inside the tick
    char text[320];
    va_list args;
    va_start(args, pFormat);
    std::vsnprintf(text, sizeof text, pFormat, args);
    va_end(args);
    Sys_Assert("%s", text);
}
