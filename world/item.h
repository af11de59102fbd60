// Game objects and the item lists that own them: the placed body, the listed item and the animated
// superitem, as far as the model files, the animation codec and the game main use them.
#pragma once

#include <cstdint>

#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/memory/mem.h"

// The root of the objects that are not in the world (images, fonts, messages): a virtual destructor,
// storage on the game heap.
class CClass {
public:
    CClass() = default;
    CClass(const CClass&) = default;
    CClass& operator=(const CClass&) = default;
    virtual ~CClass() = default;
    // noexcept: a null result (heap exhausted) then runs no constructor.
    static void* operator new(size_t size) noexcept { return Mem_NewObject(size); }
    static void operator delete(void* p) { Mem_DeleteObject(p); }
};

// A placed, drawable model: the environment's items are arrays of these.
class CBody {
public:
    CBody() = default;
    virtual ~CBody() = default;

    static constexpr uint16_t BODYFLAG_HIDDEN = 0x0001;
    static constexpr uint16_t BODYFLAG_SUPER = 0x0002;
    static constexpr uint16_t BODYFLAG_POSED = 0x0004;  // the hierarchy is posed every frame
    static constexpr uint16_t BODYFLAG_ENVIRONMENT = 0x0010;

    uint16_t mFlags = 0;
    uint16_t mCheckStamp = 0;
    CVector mPos;
    CSVector mAngles;
    uint16_t mModel = 0;
    uint8_t mPushback = 0;
    uint8_t mBodyByte = 0;
    uint8_t mPushback2 = 0;
    uint8_t mRegion = 0;
    CBody* mpNext = nullptr;
    uint32_t mColour = 0;
    CSVector mScale{4096, 4096, 4096};
    uint32_t mDrawMode = 0;
    CBody* mpPrev = nullptr;
    uint16_t mType = 0;
    const void* mpLighting = nullptr;
};

// The item base as far as the game main needs it: list links, type, flags and the virtual destructor
// through which the lists delete their members.
class CItem : public CBody {
public:
    CItem() = default;
    ~CItem() override;
    // noexcept: a null result (heap exhausted) then runs no constructor.
    static void* operator new(size_t size) noexcept { return Mem_NewObject(size); }
    static void operator delete(void* p) { Mem_DeleteObject(p); }

    CItem* Next() const { return static_cast<CItem*>(mpNext); }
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

    CItem** mppList = nullptr;
    uint32_t mItemFlags = 0;
};

// One posed part of a superitem: rotation angles and an offset added to the animated transform.
struct SPoseRecord {
    CSVector mRotation;
    CSVector mOffset;
};

// An item with an animated hierarchical model: the members the animation codec and the part utilities
// keep and read.
class CSuper : public CItem {
public:
    CSuper() { mFlags |= BODYFLAG_SUPER; }
    ~CSuper() override;

    static constexpr uint8_t SUPERFLAG_MIRROR = 0x02;  // the model is mirrored along its x axis

    int16_t mFrame = 0;
    uint16_t mAnim = 0;
    uint8_t mSuperFlags = 0;
    uint16_t* CalculationOrder = nullptr;  // parents before children, made by the codec
    uint8_t* mpAnimBuffer = nullptr;       // composed transforms, then the decoded frames
    uint16_t mRootPart = 0;
    uint16_t mDecodedAnim = 0;
    uint16_t mComposedFrame = 0;
    uint32_t mAnimBufferSize = 0;   // bytes of mpAnimBuffer
    uint16_t mAnimBufferParts = 0;  // parts mpAnimBuffer and CalculationOrder were made for
    uint8_t mAnimMode = 0;          // 1 loops
    uint16_t mNumFrames = 1;
    SMatrix mMatrix{};                     // its translation is the position in whole units
    SShortMatrix* mpTransforms = nullptr;  // posed part transforms, one a part
    SPoseRecord* mpParts = nullptr;        // one pose record a part-list entry
    uint32_t mPartCount = 0;               // entries of the part list
    const uint8_t* mpHierarchy = nullptr;  // the part list the object supplied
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
