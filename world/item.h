// Game objects and the item lists that own them.
#pragma once

#include <cstdint>

#include "core/memory/mem.h"

// The item base as far as the game main needs it: list links, type, flags and the virtual destructor
// through which the lists delete their members.
class CItem {
public:
    CItem() = default;
    virtual ~CItem();
    // noexcept: a null result (heap exhausted) then runs no constructor.
    static void* operator new(size_t size) noexcept { return Mem_NewObject(size); }
    static void operator delete(void* p) { Mem_DeleteObject(p); }

    void LinkInto(CItem** ppList);  // at the head
    void Unlink();
    bool IsDead() const { return (mItemFlags & ITEMFLAG_DEAD) != 0; }
    // The class draws of the draw pass: the sixth virtual operation of searchlights, sniper and chopper
    // targets, and operation 17 of the bosses that draw arms or a tail.
    virtual void ClassDraw();
    virtual void ExtraDraw();

    static constexpr uint32_t ITEMFLAG_SUSPENDED = 0x0001;
    static constexpr uint32_t ITEMFLAG_PROTECTED = 0x0020;  // its owner deletes it, not the cleanup
    static constexpr uint32_t ITEMFLAG_DEAD = 0x0040;

    CItem* mpNext = nullptr;
    CItem* mpPrevious = nullptr;
    CItem** mppList = nullptr;
    uint16_t mType = 0;
    uint32_t mItemFlags = 0;
};

extern CItem* MechList;
extern CItem* CameraList;
extern CItem* BaddyList;
extern CItem* ControlBaddyList;
extern CItem* BackgroundList;
extern CItem* EnvironmentalObjectList;
extern CItem* PowerUpList;
extern CItem* BulletList;
extern CItem* SuspendedList;
extern CItem* MiscList;
extern CItem* WebList;
extern CItem* VantorAdditionalBodyPartsList;
extern CItem* MiscellaneousRenderingList;
extern CItem* CWeapons;
extern int32_t SuspendDistance;

// Takes the address of the list head: an update may delete or add members of any list.
void Item_UpdateList(CItem** ppList);
void Item_ResumeSuspended();
