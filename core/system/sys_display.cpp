// The two alternating draw buffers (ordering table and primitive buffer each) and the frame clear
// colour.
#include "core/memory/mem.h"
#include "core/system/sys.h"

SDrawBuffer DrawBuffer[2];
int32_t CurrentDrawBuffer = -1;
uint8_t* PrimCursor = nullptr;
uint8_t* PolyBufferEnd = nullptr;
int32_t ClearColour = 0;
int32_t ClearColourHandedOn = -1;  // nothing handed on yet
uint8_t ClearColourPickup = 0;
uint64_t DrawBuffersEnded = 0;

void Sys_InitDisplay() {
    for (SDrawBuffer& b : DrawBuffer) {
        b.mClearEnable = 1;
        b.mOffsetX = b.mOffsetY = 0;
        b.mpOrderingTable = nullptr;
        b.mpPrimBuffer = nullptr;
    }
    Sys_AllocDrawBuffers();
    Sys_BeginDrawBuffer();
}

static uint8_t* AllocBuffer(uint8_t*& pSlot, size_t size, const char* pTrace) {
    // Already allocated: keep it rather than leak it.
    if (pSlot) {
        Sys_Assert("%s", pTrace);
        return pSlot;
    }
    pSlot = static_cast<uint8_t*>(Mem_NewAligned(size, 0, 0, 0, 0));
    return pSlot;
}

void Sys_AllocDrawBuffers() {
    AllocBuffer(DrawBuffer[0].mpOrderingTable, SYS_OT_SIZE, "OrderingTable 0 not NULL");
    AllocBuffer(DrawBuffer[1].mpOrderingTable, SYS_OT_SIZE, "OrderingTable 1 not NULL");
    AllocBuffer(DrawBuffer[0].mpPrimBuffer, SYS_PRIMBUFFER_SIZE, "Poly buffer 0 not NULL");
    AllocBuffer(DrawBuffer[1].mpPrimBuffer, SYS_PRIMBUFFER_SIZE, "Poly buffer 1 not NULL");
    Sys_BeginDrawBuffer();
    Main_SetPolyBufferLimit();
}

void Sys_FreeDrawBuffers() {
    for (SDrawBuffer& b : DrawBuffer) {
        if (b.mpOrderingTable) Mem_Delete(b.mpOrderingTable);
        if (b.mpPrimBuffer) Mem_Delete(b.mpPrimBuffer);
        b.mpOrderingTable = b.mpPrimBuffer = nullptr;
    }
    PrimCursor = nullptr;
    PolyBufferEnd = nullptr;
}

void Sys_BeginDrawBuffer() {
    CurrentDrawBuffer = CurrentDrawBuffer == 0 ? 1 : 0;
    PrimCursor = DrawBuffer[CurrentDrawBuffer].mpPrimBuffer;
}

void Main_SetPolyBufferLimit() {
    uint8_t* pStart = CurrentDrawBuffer < 0 ? nullptr : DrawBuffer[CurrentDrawBuffer].mpPrimBuffer;
    PolyBufferEnd = pStart ? pStart + SYS_PRIMBUFFER_LIMIT : nullptr;
}

// The console submitted the ordering table here; the PC back end draws its own at the frame end, where
// the frame is counted as shown.
void Sys_EndDrawBuffer() { ++DrawBuffersEnded; }

void Sys_SetClearColour() {
    if (ClearColour == 0x466973) ClearColour = 0x154070;
    int32_t colour;
    if (ClearColour == SYS_NOCLEAR) {
        DrawBuffer[0].mClearEnable = DrawBuffer[1].mClearEnable = 0;
        colour = 0;
    } else {
        DrawBuffer[0].mClearEnable = DrawBuffer[1].mClearEnable = 1;
        colour = ClearColour;
    }
    if (colour != ClearColourHandedOn) {
        ClearColourHandedOn = colour;
        ClearColourPickup = 1;
    }
}
