// Console system layer: hardware start and stop, the work buffer, draw buffers with their clear colour,
// the debug print and the one assertion and trace routine.
#pragma once

#include <cstdint>

// The assertion and trace routine. Pass a real bool as the condition: a true condition does nothing;
// a false one (or the message-only form) formats the message and hands it to the trace sink, which is
// silent unless a hook is set or tracing is switched on. It never stops the caller.
void Sys_Assert(bool condition, const char* pFormat, ...) __attribute__((format(printf, 2, 3)));
void Sys_Assert(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));

// The debug print: nothing while the timer thread is inside the tick; otherwise formats into the
// 320-byte debug buffer (truncated) and hands it to Sys_Assert.
void Sys_Printf(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));

// Stands for console calls that the PC does not need.
void Sys_NullStub(...);

// Receives every formatted trace; tests set it to record them. Main thread and timer thread may both
// trace, so a hook must be safe to call from either.
using SysTraceHook = void (*)(const char* pText);
void Sys_SetTraceHook(SysTraceHook pHook);

constexpr uint32_t SYS_WORKBUFFER_SIZE_ORIGINAL = 0x6E0000;  // what the 32-bit build took

void Sys_Init();
void Sys_InitHardware();
void Sys_Shutdown();
void Sys_ShutdownHardware();
