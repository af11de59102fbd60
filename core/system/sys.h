// Console system layer: hardware start and stop, the work buffer, draw buffers with their clear colour,
// the debug print and the one assertion and trace routine.
#pragma once

#include <concepts>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

// The assertion and trace routine. Pass a real bool as the condition: a true condition does nothing;
// a false one (or the message-only form) formats the message and hands it to the trace sink, which is
// silent unless a hook is set or tracing is switched on. It never stops the caller.
// The condition form takes only a bool, so a trace whose first argument is a string can never be
// mistaken for a condition.
void Sys_AssertV(bool condition, const char* pFormat, va_list args);
template <std::same_as<bool> C>
__attribute__((format(printf, 2, 3))) void Sys_Assert(C condition, const char* pFormat, ...) {
    if (condition) return;
    va_list args;
    va_start(args, pFormat);
    Sys_AssertV(false, pFormat, args);
    va_end(args);
}
void Sys_Assert(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));

// The debug print: nothing while the timer thread is inside the tick; otherwise formats into the
// 320-byte debug buffer (truncated) and hands it to Sys_Assert.
void Sys_Printf(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));

// Stands for console calls that the PC does not need.
void Sys_NullStub(...);

// The work buffer under the game heap. The original 0x6E0000 bytes were sized for 32-bit structures;
// ours hold 8-byte pointers, so the heap gets twice that.
constexpr uint32_t SYS_WORKBUFFER_SIZE_ORIGINAL = 0x6E0000;
constexpr uint32_t SYS_WORKBUFFER_SIZE = 2 * SYS_WORKBUFFER_SIZE_ORIGINAL;
extern uint8_t* WorkBuffer;

// Returns false when the work buffer cannot be had: the game cannot run without its heap.
bool Sys_Init();
void Sys_InitHardware();
void Sys_Shutdown();
void Sys_ShutdownHardware();

// ---- Draw buffers ----------------------------------------------------------------------------------
constexpr size_t SYS_OT_SIZE = 16384;
constexpr size_t SYS_PRIMBUFFER_SIZE = 94208;
constexpr size_t SYS_PRIMBUFFER_LIMIT = SYS_PRIMBUFFER_SIZE - 256;  // drawing stops this short of the end

struct SDrawBuffer {
    uint8_t mClearEnable;        // 1: the frame is cleared with ClearColour
    int16_t mOffsetX, mOffsetY;  // set by the screen-adjust option; the PC drawing does not apply them
    uint8_t* mpOrderingTable;    // null: not allocated
    uint8_t* mpPrimBuffer;
    uint8_t mBackground[3];  // red, green, blue the console clears to; the PC frame clears from ClearColour
};
extern SDrawBuffer DrawBuffer[2];
extern int32_t CurrentDrawBuffer;  // -1 before the first switch
extern uint8_t* PrimCursor;
extern uint8_t* PolyBufferEnd;

constexpr int32_t SYS_NOCLEAR = -1;
extern int32_t ClearColour;          // colour word, red in the low byte; -1 for no clear
extern int32_t ClearColourHandedOn;  // what the PC frame begin takes
extern uint8_t ClearColourPickup;    // set when ClearColourHandedOn changed
extern uint64_t DrawBuffersEnded;    // Sys_EndDrawBuffer calls so far

void Sys_InitDisplay();
void Sys_AllocDrawBuffers();
void Sys_FreeDrawBuffers();
void Sys_BeginDrawBuffer();
void Sys_EndDrawBuffer();
void Sys_SetClearColour();
void Main_SetPolyBufferLimit();
