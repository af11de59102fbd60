// The fourteen bit lists: start-up, the display table, the per-frame update, reap and draw passes and
// the teardown between levels.
#include <utility>

#include "core/math/gte.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "effects/bit.h"
#include "effects/bit_internal.h"
#include "effects/fx_internal.h"
#include "world/camera.h"

CBit *NonRenderedBitList = nullptr, *TextBoxList = nullptr, *FlatBitList = nullptr, *Linked2EndedBitList = nullptr,
     *PixelList = nullptr, *PolyLineList = nullptr, *GPolyLineList = nullptr, *QuadBitList = nullptr,
     *GenPolyList = nullptr, *ChunkBitList = nullptr, *GlowList = nullptr, *GlassList = nullptr,
     *GLineList = nullptr, *SpecialDisplayList = nullptr;
CBitDisplayTable* BitDisplayTable = nullptr;

// The list draws, each built in the file of its bits.
void Bit_DrawTextBoxes(CBit** ppList);
void Bit_DrawFlatBits(CBit** ppList);
void Bit_DrawLinked2EndedBits(CBit** ppList);
void Bit_DrawPixels(CBit** ppList);
void Bit_DrawPolyLines(CBit** ppList);
void Bit_DrawGPolyLines(CBit** ppList);
void Bit_DrawChunkBits(CBit** ppList);
void Bit_DrawGlows(CBit** ppList);
void Bit_DrawGlass(CBit** ppList);
void Bit_DrawGLines(CBit** ppList);

namespace {
struct SNamedList {
    CBit** mppList;
    const char* mpLeftover;
};

CBit** const UpdateOrder[] = {&PixelList,   &TextBoxList,        &FlatBitList,  &GlassList,     &GenPolyList,
                              &ChunkBitList, &GlowList,          &NonRenderedBitList, &QuadBitList,
                              &Linked2EndedBitList, &PolyLineList, &GPolyLineList, &GLineList,    &SpecialDisplayList};

const SNamedList ReapOrder[] = {
    {&NonRenderedBitList, "NonRenderedBitList  Leftover protected bits!"},
    {&TextBoxList, "TextBoxList  Leftover protected bits!"},
    {&FlatBitList, "FlatBitList  Leftover protected bits!"},
    {&Linked2EndedBitList, "Linked2EndedBitListLeftover protected bits!"},
    {&PixelList, "PixelList  Leftover protected bits!"},
    {&PolyLineList, "PolyLineList  Leftover protected bits!"},
    {&GPolyLineList, "GPolyLineList  Leftover protected bits!"},
    {&QuadBitList, "QuadBitList  Leftover protected bits!"},
    {&GenPolyList, "GenPolyList  Leftover protected bits!"},
    {&ChunkBitList, "ChunkBitList  Leftover protected bits!"},
    {&GlowList, "GlowList  Leftover protected bits!"},
    {&GlassList, "GlassList  Leftover protected bits!"},
    {&GLineList, "GLineList  Leftover protected bits!"},
    {&SpecialDisplayList, "SpecialDisplayList  Leftover protected bits!"},
};

// Deletes the members the test picks. The cursor is read again after each delete: a destructor may have
// deleted the bit after this one too.
template <typename F>
void DeleteWhere(CBit** ppList, F doomed) {
    CBit* const pOuter = BitWalkNext;
    for (CBit* p = *ppList; p;) {
        BitWalkNext = p->mpNext;
        if (doomed(p)) delete p;
        p = BitWalkNext;
    }
    BitWalkNext = pOuter;
}
}  // namespace

void Bit_RegisterList(CBitDisplayTable* pTable, CBit** ppList, BitDrawFn pDraw) {
    if (!pTable || pTable->mNextFree >= BIT_DISPLAY_SLOTS) return;
    pTable->mSlots[pTable->mNextFree] = {ppList, pDraw};
    uint32_t next = pTable->mNextFree + 1;
    while (next < BIT_DISPLAY_SLOTS && pTable->mSlots[next].mppList)
        ++next;
    pTable->mNextFree = next < BIT_DISPLAY_SLOTS ? next : BIT_DISPLAY_FULL;
}

void Bit_Init() {
    NumBits = 0;
    for (const SNamedList& l : ReapOrder)
        *l.mppList = nullptr;
    if (!BitDisplayTable) {
        BitDisplayTable = static_cast<CBitDisplayTable*>(Mem_NewObject(sizeof(CBitDisplayTable)));
        if (!BitDisplayTable)
            Sys_Assert("No memory for the bit display table");
        else {
            BitDisplayTable->mNextFree = 0;
            const std::pair<CBit**, BitDrawFn> drawn[] = {
                {&TextBoxList, Bit_DrawTextBoxes},     {&FlatBitList, Bit_DrawFlatBits},
                {&Linked2EndedBitList, Bit_DrawLinked2EndedBits}, {&PixelList, Bit_DrawPixels},
                {&PolyLineList, Bit_DrawPolyLines},    {&GPolyLineList, Bit_DrawGPolyLines},
                {&QuadBitList, Bit_DrawQuadBits},      {&ChunkBitList, Bit_DrawChunkBits},
                {&GlowList, Bit_DrawGlows},            {&GlassList, Bit_DrawGlass},
                {&GLineList, Bit_DrawGLines},          {&SpecialDisplayList, Bit_DrawSpecialBits},
            };
            for (const auto& [ppList, pDraw] : drawn)
                Bit_RegisterList(BitDisplayTable, ppList, pDraw);
        }
    }
    for (const uint8_t*& p : BitTextureGroups)
        p = nullptr;
}

void Bit_DeleteDisplayTable() {
    if (BitDisplayTable) Mem_DeleteObject(BitDisplayTable);
    BitDisplayTable = nullptr;
}

void Bit_UpdateAll() {
    for (CBit** ppList : UpdateOrder)
        // The next bit is read after the update: a bit made during it joins a list at its head.
        for (CBit* p = *ppList; p; p = p->mpNext)
            if (!p->mDead) p->Update();
}

void Bit_Reap() {
    for (const SNamedList& l : ReapOrder)
        DeleteWhere(l.mppList, [](const CBit* p) { return p->mDead != 0; });
}

void Bit_DeleteAll() {
    for (const SNamedList& l : ReapOrder)
        DeleteWhere(l.mppList, [](const CBit* p) { return !p->mProtected; });
    for (const SNamedList& l : ReapOrder)
        if (*l.mppList) Sys_Assert("%s", l.mpLeftover);
    if (NumBits != 0) Sys_Assert("Still some bits left");
}

void Bit_Display() {
    Sys_Assert(!(PrimCursor && PolyBufferEnd && PrimCursor > PolyBufferEnd),
               "Poly buffer overflowed before Bit_Display");
    Fx_LoadCameraRotation();
    if (!BitDisplayTable) return;
    for (const SBitDisplaySlot& slot : BitDisplayTable->mSlots)
        if (slot.mppList && slot.mpDraw) slot.mpDraw(slot.mppList);
}

void Bit_DrawSpecialBits(CBit** ppList) {
    for (CBit* p = *ppList; p; p = p->mpNext)
        static_cast<CSpecialDisplayBit*>(p)->Draw();
}
