// The bit base class: its allocation from the game heap, the count of live bits, dying, list links, the
// self-drawing base and the colour fade shared by the effects.
#include <cstring>

#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "effects/bit.h"
#include "effects/bit_internal.h"

int32_t NumBits = 0;
CBit* BitWalkNext = nullptr;

void* CBit::operator new(size_t size) noexcept {
    void* p = Mem_NewAligned(size, 0, 1, 0, 1);
    // A null block makes the new expression give null without constructing: the creator makes nothing.
    if (p) std::memset(p, 0, size);
    return p;
}

void CBit::operator delete(void* p) {
    if (p) Mem_Delete(p);
}

CBit::CBit() { ++NumBits; }

CBit::~CBit() { --NumBits; }

void CBit::Die() {
    // The owner of a protected bit still holds it; letting the reap delete it would leave that pointer
    // dangling, so the death is refused.
    if (mProtected) {
        Sys_Assert("A protected bit died");
        return;
    }
    mDead = 1;
}

void CBit::SetPosition(const CVector& position) { mPos = position; }

void CBit::AddToList(CBit** ppList) {
    mpPrev = nullptr;
    mpNext = *ppList;
    if (mpNext) mpNext->mpPrev = this;
    *ppList = this;
}

void CBit::RemoveFromList(CBit** ppList) {
    if (BitWalkNext == this) BitWalkNext = mpNext;
    if (mpPrev)
        mpPrev->mpNext = mpNext;
    else if (*ppList == this)
        *ppList = mpNext;
    if (mpNext) mpNext->mpPrev = mpPrev;
    mpPrev = mpNext = nullptr;
}

CSpecialDisplayBit::CSpecialDisplayBit() { AddToList(&SpecialDisplayList); }

CSpecialDisplayBit::~CSpecialDisplayBit() { RemoveFromList(&SpecialDisplayList); }

void Bit_FadeColour(uint32_t& colour, int32_t amount) {
    uint32_t out = colour & 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t c = int32_t((colour >> shift) & 0xFF);
        out |= (uint32_t(c < amount ? 0 : c - amount) & 0xFF) << shift;
    }
    colour = out;
}
