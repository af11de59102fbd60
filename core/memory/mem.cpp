// The game heap: highest-fit allocation carved from the top of free blocks, an address-ordered free
// list with merging, aligned blocks and weak handles resting on per-block unique ids.
#include "core/memory/mem.h"

#include <cstring>

#include "core/system/sys.h"

#if defined(__SANITIZE_ADDRESS__)
#define VANTOR_HEAP_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTOR_HEAP_POISON 1
#endif
#endif
#ifdef VANTOR_HEAP_POISON
#include <sanitizer/asan_interface.h>
#define MEM_UNCHECKED __attribute__((no_sanitize_address))
#else
#define MEM_UNCHECKED
#endif

SHeapRange HeapTable[2];
SMemHeap MemHeap[2];
uint32_t MemNearFullThreshold = 0;
uint8_t MemNearFull = 0;
uint32_t MemUniqueId = 0;

namespace {
// Block sizes are 32-bit words; the header constant in their width.
constexpr uint32_t BLOCK_HEADER = uint32_t(MEM_HEADER_SIZE);
// Aligned blocks start on this boundary, the distance to their Mem_New block in the byte before them.
constexpr uint32_t ALIGNMENT = 32;

bool HeapValid[2];  // Mem_Init accepted the heap's table entry
SHeapRange PoisonedSpan[2];  // the spans whose free blocks are marked for the address checker

// Under the address checker the user parts of free blocks are poisoned, so that a game read or write
// of freed memory is reported even though the heap hands the same bytes out again. The heap itself
// still reads headers and distance bytes that may lie in freed memory (a stale pointer checked, a
// handle resolved): those reads go through Mem_CopyRaw, which the checker does not watch.
void Mem_Poison(uint8_t* p, size_t n) {
#ifdef VANTOR_HEAP_POISON
    ASAN_POISON_MEMORY_REGION(p, n);
#else
    (void)p, (void)n;
#endif
}
void Mem_Unpoison(uint8_t* p, size_t n) {
#ifdef VANTOR_HEAP_POISON
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
    (void)p, (void)n;
#endif
}

// A heap given up (its table cleared or pointed elsewhere) leaves no poisoned bytes behind.
void Mem_UnpoisonAll() {
    for (SHeapRange& r : PoisonedSpan) {
        if (r.mpBot) Mem_Unpoison(r.mpBot, size_t(r.mpTop - r.mpBot));
        r = {nullptr, nullptr};
    }
}

// Header fields, copied at their offsets: a header may sit on any 4-byte boundary.
uint32_t Blk_Word(const uint8_t* pBlock, size_t offset) {
    uint32_t value;
    Mem_CopyRaw(&value, pBlock + offset, sizeof value);
    return value;
}
void Blk_SetWord(uint8_t* pBlock, size_t offset, uint32_t value) { Mem_CopyRaw(pBlock + offset, &value, sizeof value); }
uint32_t Blk_Size(const uint8_t* pBlock) { return Blk_Word(pBlock, offsetof(SMemBlock, mHeader)) >> 4; }
int32_t Blk_Heap(const uint8_t* pBlock) {
    return static_cast<int32_t>((Blk_Word(pBlock, offsetof(SMemBlock, mHeader)) & 0xF) ^ 8) - 8;
}
void Blk_SetSize(uint8_t* pBlock, uint32_t size) {  // keeps the heap index
    uint32_t header = Blk_Word(pBlock, offsetof(SMemBlock, mHeader));
    Blk_SetWord(pBlock, offsetof(SMemBlock, mHeader), size << 4 | (header & 0xF));
}
void Blk_SetHeader(uint8_t* pBlock, uint32_t size, int32_t heap) {
    Blk_SetWord(pBlock, offsetof(SMemBlock, mHeader), size << 4 | (static_cast<uint32_t>(heap) & 0xF));
}
uint32_t Blk_Id(const uint8_t* pBlock) { return Blk_Word(pBlock, offsetof(SMemBlock, mId)); }
void Blk_SetId(uint8_t* pBlock, uint32_t id) { Blk_SetWord(pBlock, offsetof(SMemBlock, mId), id); }
uint8_t* Blk_Next(const uint8_t* pBlock) {
    uint8_t* pNext;
    Mem_CopyRaw(&pNext, pBlock + offsetof(SMemBlock, mpNext), sizeof pNext);
    return pNext;
}
void Blk_SetNext(uint8_t* pBlock, uint8_t* pNext) {
    Mem_CopyRaw(pBlock + offsetof(SMemBlock, mpNext), &pNext, sizeof pNext);
}
uint8_t* Blk_End(uint8_t* pBlock) { return pBlock + MEM_HEADER_SIZE + Blk_Size(pBlock); }

void Mem_UpdateNearFull() { MemNearFull = MemHeap[1].mUsed >= MemNearFullThreshold ? 1 : 0; }

// The heap whose range holds [address, address + length), or -1. Addresses are compared as integers
// because the pointer may belong to no heap at all.
int32_t Mem_HeapHolding(uintptr_t address, size_t length) {
    for (int32_t h = 0; h < 2; ++h) {
        if (!HeapValid[h]) continue;
        uintptr_t bot = reinterpret_cast<uintptr_t>(HeapTable[h].mpBot);
        uintptr_t top = reinterpret_cast<uintptr_t>(HeapTable[h].mpTop);
        if (address >= bot && address <= top && length <= top - address) return h;
    }
    return -1;
}

// The header of a block whose header lies inside a heap and whose heap index names that heap with
// the whole block inside it; null otherwise. Nothing outside the heap is read.
uint8_t* Mem_CheckedBlock(uintptr_t header) {
    int32_t h = Mem_HeapHolding(header, MEM_HEADER_SIZE);
    if (h < 0 || header % 4) return nullptr;
    uint8_t* pBlock = reinterpret_cast<uint8_t*>(header);
    if (Blk_Heap(pBlock) != h) return nullptr;
    if (Mem_HeapHolding(header, MEM_HEADER_SIZE + size_t{Blk_Size(pBlock)}) != h) return nullptr;
    return pBlock;
}

// The Mem_New block behind a pointer from Mem_NewAligned, or null when the pointer cannot be one:
// it must be 32-byte aligned inside a heap and carry a plausible distance byte.
uint8_t* Mem_AlignedBlock(const void* pPtr) {
    uintptr_t p = reinterpret_cast<uintptr_t>(pPtr);
    if (p % ALIGNMENT || Mem_HeapHolding(p - 1, 1) < 0) return nullptr;
    uint8_t distance;
    Mem_CopyRaw(&distance, reinterpret_cast<const uint8_t*>(p - 1), 1);
    int32_t d = static_cast<int8_t>(distance);
    if (d < 4 || d > int32_t(ALIGNMENT) || d % 4) return nullptr;
    return Mem_CheckedBlock(p - static_cast<uintptr_t>(d) - MEM_HEADER_SIZE);
}

// Whether [pBlock, its end) overlaps a block of the heap's free list.
bool Mem_OverlapsFree(uint8_t* pBlock, int32_t heap) {
    uint8_t* pEnd = Blk_End(pBlock);
    for (uint8_t* pFree = MemHeap[heap].mpFreeList; pFree && pFree < pEnd; pFree = Blk_Next(pFree))
        if (Blk_End(pFree) > pBlock) return true;
    return false;
}

// Returns a block to the heap's free list, merging it with the free blocks it touches. The freed
// bytes are filled with 0x55 so stale readers see garbage rather than old data. A block that
// overlaps a free block (freed already) is refused before anything changes.
bool Mem_InsertFree(uint8_t* pBlock, int32_t heap) {
    uint32_t size = Blk_Size(pBlock);
    uint8_t* pEnd = pBlock + MEM_HEADER_SIZE + size;
    uint8_t* pPrev = nullptr;
    uint8_t* pNext = MemHeap[heap].mpFreeList;
    while (pNext && pNext < pBlock) {
        pPrev = pNext;
        pNext = Blk_Next(pNext);
    }
    if ((pPrev && Blk_End(pPrev) > pBlock) || (pNext && pNext < pEnd)) return false;
    bool touchesNext = pNext && pEnd == pNext;
    if (pPrev && Blk_End(pPrev) == pBlock) {
        if (touchesNext) {
            Blk_SetSize(pPrev, Blk_Size(pPrev) + BLOCK_HEADER + size + BLOCK_HEADER + Blk_Size(pNext));
            Blk_SetNext(pPrev, Blk_Next(pNext));
            std::memset(pBlock, MEM_FREED_FILL, size + 2 * MEM_HEADER_SIZE);
            Mem_Poison(pBlock, size + 2 * MEM_HEADER_SIZE);
        } else {
            Blk_SetSize(pPrev, Blk_Size(pPrev) + BLOCK_HEADER + size);
            std::memset(pBlock, MEM_FREED_FILL, size + MEM_HEADER_SIZE);
            Mem_Poison(pBlock, size + MEM_HEADER_SIZE);
        }
        return true;
    }
    if (pPrev)
        Blk_SetNext(pPrev, pBlock);
    else
        MemHeap[heap].mpFreeList = pBlock;
    std::memset(pBlock + MEM_HEADER_SIZE, MEM_FREED_FILL, size);
    Mem_Poison(pBlock + MEM_HEADER_SIZE, size);
    if (touchesNext) {
        Blk_SetSize(pBlock, size + BLOCK_HEADER + Blk_Size(pNext));
        Blk_SetNext(pBlock, Blk_Next(pNext));
        std::memset(pNext, MEM_FREED_FILL, MEM_HEADER_SIZE);
        Mem_Poison(pNext, MEM_HEADER_SIZE);
    } else {
        Blk_SetNext(pBlock, pNext);
    }
    Blk_SetId(pBlock, 0);
    return true;
}
}  // namespace

// Byte by byte through volatile pointers, so that no compiler turns the loop into a checked memcpy.
MEM_UNCHECKED void Mem_CopyRaw(void* pTo, const void* pFrom, size_t n) {
    volatile uint8_t* pOut = static_cast<uint8_t*>(pTo);
    const volatile uint8_t* pIn = static_cast<const uint8_t*>(pFrom);
    for (size_t i = 0; i < n; ++i)
        pOut[i] = pIn[i];
}

void Mem_Init() {
    Sys_Assert("Heap sizes: ");
    Mem_UnpoisonAll();
    uint64_t span1 = 0;
    for (int32_t h = 0; h < 2; ++h) {
        MemHeap[h] = {nullptr, 0};
        HeapValid[h] = false;
        uintptr_t bot = reinterpret_cast<uintptr_t>(HeapTable[h].mpBot);
        uintptr_t top = reinterpret_cast<uintptr_t>(HeapTable[h].mpTop);
        uintptr_t span = top > bot ? top - bot : 0;
        Sys_Assert("Heap %d: %ld bytes, ", h, static_cast<long>(span));
        // Block addresses and sizes are multiples of 4, and a block's size must fit the 28-bit field.
        if (!bot || span <= MEM_HEADER_SIZE || bot % 4 || top % 4 || span - MEM_HEADER_SIZE > MEM_MAX_SIZE) {
            Sys_Assert("Bad values for HEAPBOT and HEAPTOP");
            continue;
        }
        uint8_t* pBlock = HeapTable[h].mpBot;
        Blk_SetHeader(pBlock, static_cast<uint32_t>(span - MEM_HEADER_SIZE), h);
        Blk_SetNext(pBlock, nullptr);
        Blk_SetId(pBlock, 0);
        MemHeap[h].mpFreeList = pBlock;
        HeapValid[h] = true;
        PoisonedSpan[h] = HeapTable[h];
        Mem_Poison(pBlock + MEM_HEADER_SIZE, span - MEM_HEADER_SIZE);
        if (h == 1) span1 = span;
    }
    // 64-bit product: a heap above 43 MB would wrap the 32-bit one.
    MemNearFullThreshold = static_cast<uint32_t>(98 * span1 / 100);
    MemNearFull = 0;
}

void Mem_Shutdown() {
    Mem_UnpoisonAll();
    for (int32_t h = 0; h < 2; ++h) {
        HeapTable[h] = {nullptr, nullptr};
        MemHeap[h] = {nullptr, 0};
        HeapValid[h] = false;
    }
    MemNearFull = 0;
}

void* Mem_New(size_t size) {
    MemUniqueId = (MemUniqueId + 1) & 0x7FFFFFFF;
    if (MemUniqueId == 0) MemUniqueId = 1;
    // Checked before rounding so that sizes near SIZE_MAX cannot wrap to small ones.
    if (size > MEM_MAX_SIZE) {
        Sys_Assert("size exceeds 28 bit range");
        return nullptr;
    }
    uint32_t n = (static_cast<uint32_t>(size) + 3) & ~3u;
    if (n == 0) Sys_Assert("Zero size sent to Mem_New");

    uint8_t* pFit = nullptr;
    uint8_t* pFitPrev = nullptr;
    uint8_t* pPrev = nullptr;
    for (uint8_t* pFree = MemHeap[1].mpFreeList; pFree; pPrev = pFree, pFree = Blk_Next(pFree)) {
        if (Blk_Size(pFree) >= n) {
            pFit = pFree;
            pFitPrev = pPrev;
        }
    }
    if (!pFit) return nullptr;

    uint32_t fitSize = Blk_Size(pFit);
    uint8_t* pBlock;
    uint32_t blockSize;
    if (fitSize > n + BLOCK_HEADER) {
        Blk_SetSize(pFit, fitSize - (n + BLOCK_HEADER));
        pBlock = pFit + MEM_HEADER_SIZE + fitSize - (n + BLOCK_HEADER);
        blockSize = n;
    } else {
        if (pFitPrev)
            Blk_SetNext(pFitPrev, Blk_Next(pFit));
        else
            MemHeap[1].mpFreeList = Blk_Next(pFit);
        pBlock = pFit;
        blockSize = fitSize;
    }
    Mem_Unpoison(pBlock, MEM_HEADER_SIZE + blockSize);
    Blk_SetHeader(pBlock, blockSize, 1);
    Blk_SetNext(pBlock, nullptr);
    Blk_SetId(pBlock, MemUniqueId);
    MemHeap[1].mUsed += blockSize + BLOCK_HEADER;
    Mem_UpdateNearFull();
    std::memset(pBlock + MEM_HEADER_SIZE, MEM_FRESH_FILL, n);
    return pBlock + MEM_HEADER_SIZE;
}

void* Mem_NewAligned(size_t size, int32_t, uint32_t, uint32_t reserved, uint32_t) {
    Sys_Assert(reserved == 0, "Bad Mem_new");
    // An oversized request goes on as SIZE_MAX, which Mem_New refuses, rather than wrapping.
    size_t inner = size > MEM_MAX_SIZE - ALIGNMENT ? SIZE_MAX : size + ALIGNMENT;
    uint8_t* q = static_cast<uint8_t*>(Mem_New(inner));
    if (!q) return nullptr;
    uint32_t distance = ALIGNMENT - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(q) % ALIGNMENT);
    uint8_t* p = q + distance;
    p[-1] = static_cast<uint8_t>(distance);
    return p;
}

void Mem_Delete(void* pPtr) {
    if (!pPtr) {
        Sys_Assert("NULL pointer sent to Mem_Delete");
        return;
    }
    uint8_t* pBlock = Mem_AlignedBlock(pPtr);
    if (!pBlock) {
        Sys_Assert("Invalid pointer sent to Mem_Delete");
        return;
    }
    int32_t heap = Blk_Heap(pBlock);
    // A freed block's header carries id 0, or it lies inside the free block that absorbed it.
    uint32_t size = Blk_Size(pBlock);
    if (Blk_Id(pBlock) == 0 || !Mem_InsertFree(pBlock, heap)) {
        Sys_Assert("Freed block sent to Mem_Delete");
        return;
    }
    MemHeap[heap].mUsed -= size + BLOCK_HEADER;
    if (heap == 1) Mem_UpdateNearFull();
}

void Mem_Free(void* pPtr) { Mem_Delete(pPtr); }

void Mem_Shrink(void* pPtr, size_t newSize) {
    uintptr_t header = reinterpret_cast<uintptr_t>(pPtr) - MEM_HEADER_SIZE;
    if (!pPtr || Mem_HeapHolding(header, MEM_HEADER_SIZE) < 0) {
        Sys_Assert("Invalid pointer sent to Mem_Shrink");
        return;
    }
    uint8_t* pBlock = Mem_CheckedBlock(header);
    if (!pBlock) {
        Sys_Assert("Corrupt block header, parent heap (%d) out of range",
                   static_cast<int>(Blk_Heap(reinterpret_cast<uint8_t*>(header))));
        return;
    }
    int32_t heap = Blk_Heap(pBlock);
    uint32_t size = Blk_Size(pBlock);
    if (newSize > size) {
        Sys_Assert("Illegal newsize %ld sent to Mem_Shrink", static_cast<long>(newSize));
        return;
    }
    if (newSize % 4) {
        Sys_Assert("newsize %ld not lword aligned", static_cast<long>(newSize));
        return;
    }
    if (Blk_Id(pBlock) == 0 || Mem_OverlapsFree(pBlock, heap)) {
        Sys_Assert("Freed block sent to Mem_Shrink");
        return;
    }
    uint32_t keep = static_cast<uint32_t>(newSize);
    if (keep + BLOCK_HEADER >= size) return;  // too little would remain for a free block

    uint8_t* pTail = pBlock + MEM_HEADER_SIZE + keep;
    Blk_SetSize(pBlock, keep);
    Blk_SetHeader(pTail, size - keep - BLOCK_HEADER, heap);
    MemHeap[heap].mUsed -= size - keep;
    Mem_InsertFree(pTail, heap);
    if (heap == 1) Mem_UpdateNearFull();
}

void Mem_ShrinkAligned(void* pPtr, size_t newSize) {
    uint8_t* pBlock = pPtr ? Mem_AlignedBlock(pPtr) : nullptr;
    if (!pBlock) {
        Sys_Assert("Invalid pointer sent to Mem_Shrink");
        return;
    }
    Mem_Shrink(pBlock + MEM_HEADER_SIZE, newSize > MEM_MAX_SIZE ? newSize : newSize + ALIGNMENT);
}

void* Mem_NewObject(size_t size) {
    void* p = Mem_NewAligned(size, 0, 1, 0, 1);
    if (!p) return nullptr;
    std::memset(p, 0, (size + 3) & ~size_t{3});  // size is below 2^28 here
    return p;
}

void Mem_DeleteObject(void* pPtr) { Mem_Delete(pPtr); }

SMemHandle Mem_MakeHandle(void* pPtr) {
    if (!pPtr) return {nullptr, 0};
    uint8_t* pBlock = Mem_AlignedBlock(pPtr);
    if (!pBlock) {
        Sys_Assert("Tried to make handle out of invalid pointer\n bad address");
        return {nullptr, 0};
    }
    uint32_t id = Blk_Id(pBlock);
    int32_t heap = Blk_Heap(pBlock);
    uint32_t size = Blk_Size(pBlock);
    if (id & 0x80000000u) {
        Sys_Assert("Tried to make handle out of a free block");
    } else if (id == 0) {
        Sys_Assert("A unique identifier has not been assigned to the memory block");
    } else if (heap < 0 || heap > 1) {
        Sys_Assert("Tried to make handle out of invalid pointer\n bad heap");
    } else if (size < 4 || size > MEM_HANDLE_MAX_BLOCK) {
        Sys_Assert("Tried to make handle out of invalid pointer\n bad size");
    } else {
        return {pPtr, id};
    }
    return {nullptr, 0};
}

void* Mem_GetHandlePtr(SMemHandle& handle) {
    if (!handle.mpPtr) return nullptr;
    // The block may have been freed and its memory reused: only the id in a header found inside the
    // heap decides, and a free header (id 0) never matches.
    uint8_t* pBlock = Mem_AlignedBlock(handle.mpPtr);
    if (!pBlock || Blk_Id(pBlock) == 0 || Blk_Id(pBlock) != handle.mId) {
        handle.mpPtr = nullptr;
        return nullptr;
    }
    return handle.mpPtr;
}
