// Texture animations: the chunk-69 sequencers of loaded files, newest first, and the lookup by name.
#include <cstring>

#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "render/spool.h"

namespace {
struct SAnimPacket {
    std::span<uint8_t> mChunk;
    SAnimPacket* mpNext;
    int32_t mRegion;
};
SAnimPacket* AnimPacketList = nullptr;

constexpr uint32_t FRAME_SIZE = 8;
constexpr uint8_t PAGE_LOWERCASE_FRAME = 0x20;

// Names match on 8 characters with bit 0x20 cleared, or when both end at the same place before that.
bool NameMatches(const char* pName, const uint8_t* pAnimName) {
    for (int32_t i = 0; i < 8; ++i) {
        const uint8_t a = uint8_t(pName[i]), b = pAnimName[i];
        if (!a || !b) return a == b;
        if ((a & ~0x20) != (b & ~0x20)) return false;
    }
    return true;
}

void Widen(uint8_t& edge) {
    if (edge != 255) ++edge;
}

// Calls visit (frames, count, name) for each animation of a chunk, in order; stops when it returns
// true. The counts are read again with their bounds: the load may have patched the chunk's bytes.
template <typename F>
bool EachAnim(std::span<uint8_t> chunk, F visit) {
    if (chunk.size() < 4) return false;
    const uint32_t count = Get_U32(chunk.data());
    size_t at = 4;
    for (uint32_t a = 0; a < count && a < MAX_TEXANIMS && chunk.size() - at >= 12; ++a) {
        uint8_t* pName = chunk.data() + at;
        const uint32_t frames = Get_U32(pName + 8);
        at += 12;
        if (frames >= MAX_TEXANIM_FRAMES || (chunk.size() - at) / FRAME_SIZE < frames) return false;
        if (visit(chunk.data() + at, frames, pName)) return true;
        at += FRAME_SIZE * frames;
    }
    return false;
}
}  // namespace

void Spool_InitAnims() {
    while (AnimPacketList) {
        SAnimPacket* p = AnimPacketList;
        AnimPacketList = p->mpNext;
        Mem_DeleteObject(p);
    }
}

void Spool_AddSequencer(int32_t region, std::span<uint8_t> chunk) {
    const SPSXRegion& r = PSXRegions[region];
    Sys_Assert(r.mItemCount <= 0 && r.mModelCount == 0, "Sequencer PSX contains items or models!");
    SAnimPacket* pPacket = static_cast<SAnimPacket*>(Mem_NewObject(sizeof(SAnimPacket)));
    if (!pPacket) {
        Sys_Assert("%s.psx: no memory for its texture animations", r.mName);
        return;
    }
    *pPacket = SAnimPacket{chunk, AnimPacketList, region};
    AnimPacketList = pPacket;
    // The loader checked the counts (below 200 animations, 1000 frames) and every frame's texture.
    EachAnim(chunk, [&](uint8_t* pFrames, uint32_t frames, const uint8_t* pName) {
        const bool lowerCase = !(pName[0] >= 'A' && pName[0] <= 'Z');
        for (uint32_t f = 0; f < frames; ++f) {
            uint8_t* pWord = pFrames + FRAME_SIZE * f + 4;
            const uint32_t texture = Get_U32(pWord);
            const uint32_t word = texture < r.mEntryWords.size() ? r.mEntryWords[texture] : SPOOL_NO_ENTRY;
            Put_U32(pWord, word);
            STextureEntry* pEntry = Spool_EntryFromWord(word);
            // An entry shared with a file loaded before is widened once only.
            if (!lowerCase || !pEntry || (pEntry->mPage & PAGE_LOWERCASE_FRAME)) continue;
            pEntry->mPage |= PAGE_LOWERCASE_FRAME;
            Widen(pEntry->mX1);
            Widen(pEntry->mX3);
            Widen(pEntry->mY2);
            Widen(pEntry->mY3);
        }
        return false;
    });
    Bit_LoadTextureGroups();
}

void Spool_RemoveSequencers(int32_t region) {
    bool removed = false;
    for (SAnimPacket** pp = &AnimPacketList; *pp;) {
        if ((*pp)->mRegion != region) {
            pp = &(*pp)->mpNext;
            continue;
        }
        SAnimPacket* p = *pp;
        *pp = p->mpNext;
        Mem_DeleteObject(p);
        removed = true;
    }
    if (removed) Bit_LoadTextureGroups();
}

int32_t Spool_FindPSXAnimRegion(const char* pName, const uint8_t** ppFrames) {
    *ppFrames = nullptr;
    if (!pName) return -1;
    for (SAnimPacket* p = AnimPacketList; p; p = p->mpNext) {
        const bool found = EachAnim(p->mChunk, [&](uint8_t* pFrames, uint32_t, const uint8_t* pAnimName) {
            if (!NameMatches(pName, pAnimName)) return false;
            *ppFrames = pFrames;
            return true;
        });
        if (found) return p->mRegion;
    }
    return -1;
}

const uint8_t* Spool_FindPSXAnim(const char* pName) {
    const uint8_t* pFrames = nullptr;
    Spool_FindPSXAnimRegion(pName, &pFrames);
    return pFrames;
}

uint32_t Spool_AnimFrameCount(const uint8_t* pFrames) { return pFrames ? Get_U32(pFrames - 4) : 0; }
