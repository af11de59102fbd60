// Game heap: a free-list allocator over the work buffer with 32-byte headers, aligned blocks and
// weak handles; plus the tracked system allocations.
#pragma once

#include <cstddef>
#include <cstdint>

struct SMemHandle {
    void* mpPtr;   // null means no object
    uint32_t mId;  // unique id of the block when the handle was made
};

// The header in front of every block. Blocks start on 4-byte boundaries only, so the heap never
// reads or writes a header through an SMemBlock pointer; it copies fields at their offsets.
struct SMemBlock {
    uint32_t mHeader;  // size << 4 | heap index as a signed 4-bit number (bit 3 set: foreign block)
    uint8_t* mpNext;   // next free block, in address order; meaningful in free blocks
    uint32_t mId;      // unique id; 0 in free blocks
    uint32_t mUnused[sizeof(void*) == 8 ? 3 : 5];
};
static_assert(sizeof(SMemBlock) == 32, "block headers are 32 bytes");

constexpr size_t MEM_HEADER_SIZE = 32;
constexpr size_t MEM_MAX_SIZE = 0x0FFFFFFC;          // largest size the 28-bit field holds, rounded to 4
constexpr uint32_t MEM_HANDLE_MAX_BLOCK = 0x200000;  // handles are refused for larger blocks
constexpr uint8_t MEM_FRESH_FILL = 0x33;
constexpr uint8_t MEM_FREED_FILL = 0x55;

// Heap table: heap 0 covers the first 64 bytes of the work buffer, heap 1 the rest.
struct SHeapRange {
    uint8_t* mpBot;
    uint8_t* mpTop;
};
extern SHeapRange HeapTable[2];

struct SMemHeap {
    uint8_t* mpFreeList;  // first free block header (lowest address), null when none
    uint32_t mUsed;       // bytes of allocated blocks, headers included
};
extern SMemHeap MemHeap[2];
extern uint32_t MemNearFullThreshold;  // 98 % of heap 1's span, set by Mem_Init
extern uint8_t MemNearFull;            // 1 while heap 1's used count is at least the threshold
extern uint32_t MemUniqueId;           // 31-bit counter of block ids; a live block never has 0

void Mem_Init();
// Gives the heaps up before the work buffer under them is freed: later requests get null.
void Mem_Shutdown();
// Copies bytes either of whose ends may lie in a free block: the heap's own bookkeeping and checks that
// look at freed memory on purpose. Under the address checker the user parts of free blocks are poisoned,
// so every other read or write of freed game memory is reported.
void Mem_CopyRaw(void* pTo, const void* pFrom, size_t n);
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
