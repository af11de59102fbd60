// Game heap: a free-list allocator over the work buffer with 32-byte headers, aligned blocks and
// weak handles; plus the tracked system allocations.
#pragma once

#include <cstddef>
#include <cstdint>

struct SMemHandle {
    void* mpPtr;   // null means no object
    uint32_t mId;  // unique id of the block when the handle was made
};

// Heap table: heap 0 covers the first 64 bytes of the work buffer, heap 1 the rest.
struct SHeapRange {
    uint8_t* mpBot;
    uint8_t* mpTop;
};
extern SHeapRange HeapTable[2];
extern uint8_t MemNearFull;

void Mem_Init();
void* Mem_New(size_t size);
void* Mem_NewAligned(size_t size, int32_t heap, uint32_t flags, uint32_t reserved, uint32_t tag);
void Mem_Delete(void* pPtr);
void Mem_Free(void* pPtr);
void Mem_Shrink(void* pPtr, size_t newSize);
void Mem_ShrinkAligned(void* pPtr, size_t newSize);
void* Mem_NewObject(size_t size);
void Mem_DeleteObject(void* pPtr);
SMemHandle Mem_MakeHandle(void* pPtr);
void* Mem_GetHandlePtr(SMemHandle& handle);

void* Sys_Malloc(size_t size);
void Sys_Free(void* pPtr);
void Sys_ReportLeaks();
void Sys_ResetTracking();
