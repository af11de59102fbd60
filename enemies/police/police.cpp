// The "cop" module and the officer's life: creation from a trigger node, the variant, the script's
// parameters, the anim modes and the destructor that gives its roles back.
#include "enemies/police/police.h"

#include "core/modules/module.h"
#include "core/system/sys.h"
#include "effects/bit.h"
#include "enemies/police/police_internal.h"
#include "render/m3dutils.h"
#include "world/trig.h"
#include "world/world_services.h"

// Makes officers from trigger records, gives them a variant and hands their shared roles back when
// they are deleted. Cop_Register puts Cop_Create and Cop_DeleteAll into the module's slots;
// Cop_Create builds the officer without a variant, so Cop_SetType has to follow before code here
// that reads mpVariant, such as SetAnimMode, can run. Attacker(), Shooter() and FlankPosts outlive
// a single officer, so the destructor must release what this one holds.
CCop* CopAttacker = nullptr;
CCop* CopShooter = nullptr;
uint8_t FlankPosts = 0;

const SCopVariant* Cop_FindVariant(int32_t type) {
    for (const SCopVariant& v : COP_VARIANTS)
        if (v.mType == type) return &v;
    return nullptr;
}

// Gives 0 while no frame counter is connected, so mBirthFrame is then 0 as well.
uint32_t Cop_UpdateFrameCount() { return WorldServices.mpLevelFrameCount ? *WorldServices.mpLevelFrameCount : 0; }

// ---- The module ----

void Cop_DeleteAll() {
    CItemWalk walk(BaddyList);
    while (CItem* p = walk.Next())
        if (p->mType == POLICE || p->mType == SWAT) delete p;
}

intptr_t Cop_Create(intptr_t record, intptr_t out) {
    auto** ppOut = reinterpret_cast<CItem**>(out);
    // The return value is 0 on every path; the caller learns of success from the out slot, which
    // is cleared first so that an unusable record leaves null there.
    if (!ppOut) return 0;
    *ppOut = nullptr;
    const auto* pRecord = reinterpret_cast<const STrigCreateRecord*>(record);
    const std::span<const uint8_t> data = Trig_ObjectData(pRecord, size_t(CCop::PLACEMENT), "Cop");
    if (data.empty()) return 0;
    *ppOut = new CCop(data, pRecord->mNode);  // null when the heap is exhausted
    return 0;
}

void Cop_Register(SCodeModule* pModule) {
    pModule->mpUnload = Cop_DeleteAll;
    pModule->mpUser[0] = Cop_Create;
}

void Cop_SetType(CItem* pObject, int32_t type) {
    // The cast also gives null for a null object, so that is reported in the same way.
    auto* pCop = dynamic_cast<CCop*>(pObject);
    if (!pCop) {
        Sys_Assert("SetType of an object that is no cop");
        return;
    }
    pCop->SetType(type);
}

// ---- The officer ----

CCop::CCop(std::span<const uint8_t> data, uint16_t node, bool runScript) {
    // The position takes the first 12 bytes and the rotation starts at byte 12; ReadRotation
    // returns where the script begins. With too little data neither is read and the script is not
    // run.
    const uint8_t* pScript = data.data();
    if (data.size() >= size_t(PLACEMENT)) {
        ReadPosition(data.data());
        pScript = ReadRotation(data.data() + 12);
    } else {
        Sys_Assert("Cop data too short");
    }
    EnableShadow();
    mShadowLevel = 50;
    mBirthFrame = int32_t(Cop_UpdateFrameCount());
    AddToList(&BaddyList);
    mCounter = 0;
    mScriptNode = node;
    mNode = node;
    mState = COP_START;
    mBaddyFlags |= BADDYFLAG_LOCAL_MOTION;
    mSightRange = 3500;
    mSightHeight = 400;
    mViewCone = 2047;
    mNearSight = 100;
    mShotDamage = 10;
    mMeleeDamage = 10;
    mSnipeRange = 2000;
    mGroundInterval = 60;
    // Both variants until a stagger or slide sets the radius by type.
    mRadius = 150;
    mShotSpread = 400;
    // Runs last, so that a parameter the script sets replaces the default above. Its length is
    // what remains of the data after the placement.
    if (runScript && data.size() >= size_t(PLACEMENT)) RunScriptFrom({pScript, size_t(data.data() + data.size() - pScript)});
}

CCop::~CCop() {
    delete mpShotLine;
    mpShotLine = nullptr;
    if (mpThrowPoints) Mem_Delete(mpThrowPoints);
    mpThrowPoints = nullptr;
    // Cleared only when it is this officer, since another may hold the role by now; left alone,
    // the shared pointer would outlive the object.
    if (Shooter() == this) Shooter() = nullptr;
    // Must come before the two resets below, because it reads mCloseRole and mFlankBit to know
    // what to release.
    GiveUpCloseRole();
    mCloseRole = COP_ROLE_NONE;
    mFlankBit = 0;
    // The item's destructor unlinks it from BaddyList, or from SuspendedList while it is suspended.
}

void CCop::GiveUpCloseRole() {
    // Only this officer's own bit is dropped: with FlankPosts 0101 and mFlankBit 0100, 0001
    // remains for the other holders.
    if (Attacker() == this)
        Attacker() = nullptr;
    else if (mCloseRole == COP_ROLE_FLANK)
        FlankPosts &= uint8_t(~mFlankBit);
    mCloseRole = COP_ROLE_NONE;
}

const SCopVariant& CCop::Variant() const { return *mpVariant; }

void CCop::PlaySound(uint16_t id, int32_t arg) {
    if (WorldServices.mpPlayPositional) WorldServices.mpPlayPositional(id, mPos, arg);
}

void CCop::SetType(int32_t type) {
    mType = uint16_t(type);
    const SCopVariant* pVariant = Cop_FindVariant(type);
    if (!pVariant) {
        Sys_Assert("Unknown cop type!");
        return;
    }
    mpVariant = pVariant;
    SetModel(pVariant->mpModel);
    mFootOffset = pVariant->mHeight;
    UseAnimSet(pVariant->mAnimSets[COP_MODE_PATROL]);
    M3dUtils_SetHookTable(this, pVariant->mHookTable.data());
}

// The mode is taken from the set itself, and SetAnimMode later compares against it.
void CCop::UseAnimSet(const SCopAnimSet& set) {
    mMotionAnims[0] = set.mStartWalk;
    mMotionAnims[1] = set.mWalk;
    mMotionAnims[2] = set.mTurnLeft;
    mMotionAnims[3] = set.mTurnRight;
    mMotionAnims[4] = set.mIdle;
    mAnimSetMode = set.mMode;
}

// Returns 1 only when the variant has a transition between the two modes, even if runTransition is
// 0 and it was not played. The set is switched in either case.
int32_t CCop::SetAnimMode(int32_t mode, int32_t runTransition) {
    if (mode == mAnimSetMode) return 0;
    if (mode < 0 || mode >= COP_ANIM_MODES) {
        Sys_Assert("Unknown anim mode.");
        return 0;
    }
    // Kept before UseAnimSet overwrites mAnimSetMode; the transition table is indexed by new mode,
    // then old.
    const int32_t old = mAnimSetMode;
    UseAnimSet(mpVariant->mAnimSets[mode]);
    const int8_t transition = old >= 0 && old < COP_ANIM_MODES ? mpVariant->mTransitions[mode][old] : COP_NO_TRANSITION;
    if (transition == COP_NO_TRANSITION) return 0;
    if (runTransition) RunAnim(transition, 0, -1);
    return 1;
}

void CCop::SetParameterByIndex(int32_t index, int32_t value) {
    switch (index) {
        case 1: mSightHeight = value; return;
        case 2: mSightRange = value; return;
        case 3: mViewCone = value; return;
        case 4: mNearSight = value; return;
        case 5: mShotSpread = value; return;
        // Damage is cut to 16 bits, so 70000 would be stored as 4464.
        case 8: mShotDamage = int16_t(value); return;
        case 9: mMeleeDamage = int16_t(value); return;
        case 10: mSnipeRange = value; return;
        case 11:
            if (value)
                mNodeFlags |= NODEFLAG_SNIPER;
            else
                mNodeFlags &= ~NODEFLAG_SNIPER;
            return;
        default: Sys_Assert("Unknown index in C_SET_PARAMETER_BY_INDEX"); return;
    }
}

// 32804 is 0x8000 + 36, an id in the level's sound bank.
void CCop::KilledPlayer() { PlaySound(32804); }
