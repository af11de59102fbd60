// Tracked system allocations: every block from the C runtime is listed, in allocation order, so that
// the blocks still alive at shutdown can be reported and freed.
#include <cstdint>
#include <cstdlib>

#include "core/memory/mem.h"
#include "core/system/sys.h"

namespace {
struct SSysAllocNode {
    void* mpData;
    uint32_t mSize;
    SSysAllocNode* mpNext;
    SSysAllocNode* mpPrevious;
};

// Main thread only.
SSysAllocNode* SysAllocHead = nullptr;
SSysAllocNode* SysAllocTail = nullptr;

void Sys_Unlink(SSysAllocNode* pNode) {
    if (pNode->mpPrevious)
        pNode->mpPrevious->mpNext = pNode->mpNext;
    else
        SysAllocHead = pNode->mpNext;
    if (pNode->mpNext)
        pNode->mpNext->mpPrevious = pNode->mpPrevious;
    else
        SysAllocTail = pNode->mpPrevious;
}

// The traces print 32-bit addresses; on a 64-bit machine they show the low half.
uint32_t Sys_TraceAddress(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
}  // namespace

void* Sys_Malloc(size_t size) {
    if (size == 0) {
        Sys_Assert("MEMORY ALLOC of size 0\n");
        return nullptr;
    }
    // The tracking node records a 32-bit size.
    if (size > UINT32_MAX) {
        Sys_Assert("MEMORY ALLOC of size %zu too large\n", size);
        return nullptr;
    }
    auto* pNode = static_cast<SSysAllocNode*>(std::malloc(sizeof(SSysAllocNode)));
    if (!pNode) return nullptr;
    void* pData = std::malloc(size);
    if (!pData) {
        std::free(pNode);
        return nullptr;
    }
    pNode->mpData = pData;
    pNode->mSize = static_cast<uint32_t>(size);
    pNode->mpNext = nullptr;
    pNode->mpPrevious = SysAllocTail;
    if (SysAllocTail)
        SysAllocTail->mpNext = pNode;
    else
        SysAllocHead = pNode;
    SysAllocTail = pNode;
    return pData;
}

void Sys_Free(void* pPtr) {
    if (!pPtr) {
        Sys_Assert("MEMORY FREE of NULL\n");
        return;
    }
    SSysAllocNode* pNode = SysAllocHead;
    while (pNode && pNode->mpData != pPtr)
        pNode = pNode->mpNext;
    if (!pNode) {
        Sys_Assert("MEMORY NOT FOUND: %08X\n", Sys_TraceAddress(pPtr));
        return;
    }
    Sys_Unlink(pNode);
    std::free(pNode->mpData);
    std::free(pNode);
}

void Sys_ReportLeaks() {
    while (SSysAllocNode* pNode = SysAllocHead) {
        Sys_Assert("MEMORY NOT FREE: %08X, %i\n", Sys_TraceAddress(pNode->mpData), static_cast<int>(pNode->mSize));
        Sys_Unlink(pNode);
        std::free(pNode->mpData);
        std::free(pNode);
    }
}

void Sys_ResetTracking() {
    // The list starts empty; its own nodes are released, the blocks they listed are not touched.
    while (SSysAllocNode* pNode = SysAllocHead) {
        Sys_Unlink(pNode);
        std::free(pNode);
    }
}
