// Game objects: the placed body, the listed and updated item, the animated superitem, the record a hit
// carries, and the item lists that own the items. Main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/memory/class.h"
#include "core/memory/mem.h"

class CQuadBit;

// A placed, drawable model: the environment's items are arrays of these.
class CBody {
public:
    CBody() = default;
    CBody(const CBody&) = default;
    CBody& operator=(const CBody&) = default;
    virtual ~CBody() = default;

    static constexpr uint16_t BODYFLAG_HIDDEN = 0x0001;
    static constexpr uint16_t BODYFLAG_SUPER = 0x0002;
    static constexpr uint16_t BODYFLAG_POSED = 0x0004;  // the hierarchy is posed every frame
    static constexpr uint16_t BODYFLAG_IN_POOL = 0x0008;
    static constexpr uint16_t BODYFLAG_ENVIRONMENT = 0x0010;
    static constexpr uint16_t BODYFLAG_NO_COLLIDE = 0x0020;
    static constexpr uint16_t BODYFLAG_LIT = 0x0080;
    static constexpr uint16_t BODYFLAG_PLATFORM = 0x0100;
    static constexpr uint16_t BODYFLAG_SCALED = 0x0200;
    static constexpr uint16_t BODYFLAG_TINTED = 0x0400;
    static constexpr uint16_t BODYFLAG_SEMITRANS = 0x0800;
    static constexpr uint16_t BODYFLAG_NO_FOG = 0x2000;
    static constexpr uint16_t BODYFLAG_CULLED = 0x8000;

    uint16_t mFlags = 0;
    uint16_t mCheckStamp = 0;
    CVector mPos;  // 20.12
    CSVector mAngles;
    uint16_t mModel = 0;
    uint8_t mPushback = 0;
    uint8_t mBodyByte = 0;
    uint8_t mPushback2 = 0;
    uint8_t mRegion = 0;
    CBody* mpNext = nullptr;  // an item of the owning list (environment bodies chain bodies)
    uint32_t mColour = 0;     // 0x00BBGGRR
    CSVector mScale{4096, 4096, 4096};
    uint32_t mDrawMode = 0;
    CBody* mpPrev = nullptr;
    uint16_t mType = 0;
    const void* mpLighting = BodyDefaultLighting;

    // The renderer's shared default lighting record, which every body starts with.
    static const void* BodyDefaultLighting;
};

// What a hit carries; built on the stack by the sender and passed to CItem::Hit.
struct HITINFO {
    uint8_t mFlags = 0;  // 0x08: the receiver pushes itself along mDirection
    uint8_t mPart = 0;   // part struck (melee), else 0
    int32_t mKind = 0;
    int16_t mDamage = 0;
    CVector mDirection;  // 4.12 unit vector
    int16_t mSlideSpeed = 0;
    int16_t mSlideFrames = 0;  // never 0 when a slide is asked for
};

// A world object that lives in exactly one item list, which owns it and updates it every frame.
class CItem : public CBody {
public:
    CItem() = default;
    // Slot 0; also unlinks the item from the list it is in.
    ~CItem() override;
    // noexcept: a null result (heap exhausted) then runs no constructor.
    static void* operator new(size_t size) noexcept { return Mem_NewObject(size); }
    static void operator delete(void* p) { Mem_DeleteObject(p); }

    // Virtual operations, slots 1 to 4.
    virtual void Kill();
    virtual void Update();
    virtual int32_t Hit(HITINFO* pHit);  // 1: accepted
    virtual void OnSuspend();

    CItem* Next() const { return static_cast<CItem*>(mpNext); }
    void AddToList(CItem** ppList);  // at the head
    void RemoveFromList(CItem** ppList);
    void Suspend(CItem** ppOwnerList);
    void Activate();
    bool IsDead() const { return (mItemFlags & ITEMFLAG_DEAD) != 0; }
    void SetModel(const char* pName);
    // Node data: three 32-bit whole units, little-endian, 4-byte aligned; returns the pointer past them.
    const uint8_t* ReadPosition(const uint8_t* pData);
    const uint8_t* ReadRotation(const uint8_t* pData);  // three 16-bit angles
    void EnableShadow();
    void DisableShadow();
    void UpdateShadow();
    void NoteSpeech(uint32_t line, uint32_t streamItem);
    void CancelSpeech();
    void Burst(int32_t baseSpeed, int32_t randomSpeed);
    void UpdateTiming();
    void RunFrame();

    static constexpr uint16_t ITEMFLAG_SUSPENDED = 0x0001;
    static constexpr uint16_t ITEMFLAG_SUSPENDABLE = 0x0002;
    static constexpr uint16_t ITEMFLAG_NEW_TIMING = 0x0004;  // the next update starts the timing
    static constexpr uint16_t ITEMFLAG_SHADOW = 0x0008;
    static constexpr uint16_t ITEMFLAG_TARGETABLE = 0x0010;
    static constexpr uint16_t ITEMFLAG_PROTECTED = 0x0020;  // its owner deletes it, not the cleanup
    static constexpr uint16_t ITEMFLAG_DEAD = 0x0040;
    static constexpr uint16_t ITEMFLAG_DEAD_SEEN = 0x0080;
    static constexpr uint16_t ITEMFLAG_DOME_HIT = 0x0100;
    static constexpr uint16_t ITEMFLAG_BADDY = 0x0200;

    static constexpr uint16_t NO_NODE = 0xFFFF;

    // The list the item belongs to; while suspended it sits in SuspendedList and returns here.
    CItem** mppOwnerList = nullptr;
    uint16_t mSignals = 0;  // bit 0x01: a trigger signal arrived
    uint16_t mItemFlags = ITEMFLAG_SUSPENDABLE | ITEMFLAG_NEW_TIMING | ITEMFLAG_TARGETABLE;
    CVector mPrevPos;
    CVector mItemVec;
    CVector mVel;    // 20.12 per tick
    CVector mAccel;  // 20.12 per frame
    SDecayShifts mVelDecay{1, 1, 1};
    uint32_t mLastTick = 0;  // GameTicks at the last update
    int32_t mFrames = 0;     // ticks since the last update, 0..6
    int32_t mAge = 0;
    CSVector mSpin;
    CSVector mSpinAccel;
    SDecayShifts mSpinDecay{1, 1, 1};
    uint32_t mSpeechTick = 0;  // TickCount when the speech started
    uint32_t mSpeechLine = 0;
    uint32_t mSpeechItem = 0;
    uint32_t mItemWord = 0;
    CSVector mUp;
    CVector mShadowPos;
    CSVector mGroundNormal;
    CQuadBit* mpShadow = nullptr;
    uint16_t mShadowSize = 32;
    int16_t mHeightAboveGround = 0;  // whole units
    int16_t mShadowFadeHeight = 200;
    int32_t mItemLong = 10;  // 64 for baddies
    uint16_t mRadius = 50;   // whole units
    uint16_t mNode = NO_NODE;
    uint16_t mContact = 0;
    int16_t mHealth = 0;
    uint32_t mDistToHero = 0;  // whole units, approximate
    CVector mItemVec2;
    uint16_t mItemShort = 0;  // 128 for baddies
};

// For each face of a model, the faces across its edges (0xFF: none); one block a model of a region.
struct SNbrFaces {
    static constexpr int32_t MAX_FACES = 256;
    uint8_t mFaces[MAX_FACES][4];
};
static_assert(sizeof(SNbrFaces) == 1024);

// One posed part of a superitem: rotation angles and an offset added to the animated transform.
struct SPoseRecord {
    CSVector mRotation;
    CSVector mOffset;
};

// An item with an animated hierarchical model.
class CSuper : public CItem {
public:
    CSuper() { mFlags |= BODYFLAG_SUPER; }
    ~CSuper() override;

    void RunAnim(int32_t anim, int32_t first, int32_t last);
    void CycleAnim(int32_t anim, int32_t direction);
    void StepAnim();
    void UpdateHierarchy(const uint8_t* pPartList);
    void EnableOutline();
    void DisableOutline();
    void SetOutlineSemiTrans();
    void SetOutlineRGB(uint8_t r, uint8_t g, uint8_t b);

    static constexpr uint8_t SUPERFLAG_OWN_MATRIX = 0x01;  // the class builds mMatrix itself
    static constexpr uint8_t SUPERFLAG_MIRROR = 0x02;      // the model is mirrored along its x axis
    static constexpr uint8_t SUPERFLAG_OUTLINE = 0x04;
    static constexpr uint8_t ANIM_ONCE = 0;
    static constexpr uint8_t ANIM_LOOP = 1;
    static constexpr uint32_t OUTLINE_CODE = 0x50000000;
    static constexpr uint32_t OUTLINE_SEMITRANS = 0x2000000;

    uint32_t mCullWords[2] = {0, 0};  // cleared by the renderer while culled
    uint16_t mFaceSub[2] = {0, 0};
    SMemHandle mTrapWeb[2] = {{nullptr, 0}, {nullptr, 0}};  // one a web kind
    SNbrFaces* mpNbrFaces = nullptr;                        // one block a model of the region
    uint32_t mOutlineCode = OUTLINE_CODE;
    uint8_t mOutlineRGB[3] = {255, 255, 255};
    int16_t mFrame = 0;
    uint16_t mAnim = 0;
    uint8_t mSuperFlags = 0;
    uint16_t* CalculationOrder = nullptr;  // parents before children, made by the codec
    uint8_t* mpAnimBuffer = nullptr;       // composed transforms, then the decoded frames
    uint8_t mSuperBytes[2] = {100, 94};
    uint8_t mAnimMode = ANIM_ONCE;
    int8_t mAnimDir = 0;  // 1 forward, -1 backward, 0 still
    uint8_t mAnimDone = 1;
    int16_t mEndFrame = 0;
    uint16_t mFrameFrac = 0;
    uint16_t mNumFrames = 1;
    int32_t mAnimSpeed = 0x10000;          // 16.16 frames per two ticks
    SMatrix mMatrix{};                     // its translation is the position in whole units
    SShortMatrix* mpTransforms = nullptr;  // posed part transforms, one a part
    SPoseRecord* mpParts = nullptr;        // one pose record a part-list entry
    uint32_t mPartCount = 0;               // entries of the part list
    const uint8_t* mpHierarchy = nullptr;  // the part list the object supplied
    uint32_t mHiddenParts[2] = {0, 0};     // bit i: part i is not drawn

    // The codec's bookkeeping of mpAnimBuffer.
    uint16_t mRootPart = 0;
    uint16_t mDecodedAnim = 0;
    uint16_t mComposedFrame = 0;
    uint32_t mAnimBufferSize = 0;   // bytes of mpAnimBuffer
    uint16_t mAnimBufferParts = 0;  // parts mpAnimBuffer and CalculationOrder were made for
};

// Heads of the item lists; new members are pushed at the head, so a list runs newest first.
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
extern uint32_t SuspendDistance;  // whole units

// No offset and no rotation, for callers that pass them.
extern const CVector ItemZeroVector;
extern const CSVector ItemZeroAngles;

// Takes the address of the list head: an update may delete or add members of any list.
void Item_UpdateList(CItem** ppList);
void Item_ResumeSuspended();
CItem* Item_FindByNode(uint16_t node, CItem* pFirst);
// The bytes of a loaded model, header first, within its region's file image; empty when the region,
// the model or its offset is bad.
std::span<uint8_t> Item_GetModelBytes(int32_t region, uint32_t model);

// A walk over a list that survives the removal of any member, the next one included: removing the
// member the walk would visit next moves the walk on to that member's successor. Walks nest.
class CItemWalk {
public:
    explicit CItemWalk(CItem* pFirst);
    ~CItemWalk();
    CItemWalk(const CItemWalk&) = delete;
    CItemWalk& operator=(const CItemWalk&) = delete;
    CItem* Next();  // null at the end

    // Called by every unlink, before the item's links change.
    static void OnUnlink(const CItem* pItem);

private:
    CItem* mpNext;
    CItemWalk* mpOuter;
};
