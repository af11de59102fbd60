// The turret module: registration, the turret's watch-lay-sweep fire pattern, gun aiming, the tracer
// beam and its hits, destruction, and the gun piece, wreck and smoke it leaves.
#include "world/objects/turret.h"

#include "core/modules/module.h"
#include "core/probe/utils_probe.h"
#include "core/sound/dcsfx.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "hero/hero.h"
#include "render/dcrender.h"
#include "render/m3dutils.h"
#include "world/coll.h"
#include "world/objects/levelscript.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
constexpr uint16_t SOUND_FIRE = 0x81C3;
constexpr uint16_t SOUND_BLAST = 0x81C2;
constexpr int32_t WATCH_RANGE = 4500;
constexpr int32_t PLACEMENT = 12 + 6;

// Part 0 the base (root), part 1 the gun: {0, count}, then 12-byte records {part, parent, six bytes not
// read, the parent's list index}.
constexpr uint8_t PART_LIST[] = {0, 0, 2, 0,                                     //
                                 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF,  // the base
                                 1, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0,    0};    // the gun
// Hooks in model units: the pivot, the muzzle, the base origin, the gun origin.
constexpr uint8_t HOOK_TABLE[] = {
    0, 0, 4,    0,                       // header {0, count}
    0, 0, 0xE0, 0xF4, 0,    0,    0, 0,  // (0, -2848, 0) on part 0
    7, 0, 0xF9, 0xFF, 0xB9, 0xF3, 1, 0,  // (7, -7, -3143) on part 1
    0, 0, 0,    0,    0,    0,    0, 0,  // (0, 0, 0) on part 0
    0, 0, 0,    0,    0,    0,    1, 0,  // (0, 0, 0) on part 1
};
enum { HOOK_PIVOT, HOOK_MUZZLE, HOOK_BASE, HOOK_GUN };

CVector HookPosition(CSuper* pSuper, int32_t hook) {
    CVector p;
    M3dUtils_GetHookPosition(&p, pSuper, hook);
    return p;
}

// A plain item of the turret's model file at the position, in the model's units.
void SetUpPiece(CItem* p, const CVector& position, const CSVector& angles) {
    p->SetModel("turret");
    p->AddToList(&BaddyList);
    p->mType = MANIPOB;  // the wreck lies as a manipulable object
    p->mRadius = 0;
    p->mFlags &= ~CBody::BODYFLAG_SUPER;
    p->mFlags |= CBody::BODYFLAG_SCALED;
    p->mScale = CSVector(256, 256, 256);
    p->mPos = position;
    p->mAngles = angles;
}
}  // namespace

// ---- The module ----

void Turret_DeleteAll() {
    CItemWalk walk(BaddyList);
    while (CItem* p = walk.Next())
        if (p->mType == TURRET) delete p;
}

intptr_t Turret_Create(intptr_t record, intptr_t out) {
    const auto* pRecord = reinterpret_cast<const STrigCreateRecord*>(record);
    auto** ppOut = reinterpret_cast<CItem**>(out);
    if (!ppOut) return 0;
    *ppOut = nullptr;
    if (!pRecord) return 0;
    std::span<const uint8_t> data;
    if (!Trig_GetNodeTail(pRecord->mNode, pRecord->mpData, &data)) {
        Sys_Assert("TURRET data does not lie in node %i", pRecord->mNode);
        return 0;
    }
    if (data.size() < size_t(PLACEMENT)) {
        Sys_Assert("TURRET data of node %i runs past the node", pRecord->mNode);
        return 0;
    }
    *ppOut = new CTurret(data, pRecord->mNode);
    return 0;
}

void Turret_Register(SCodeModule* pModule) {
    pModule->mpUnload = Turret_DeleteAll;
    pModule->mpUser[0] = Turret_Create;
}

// ---- The turret ----

CTurret::CTurret(std::span<const uint8_t> data, uint16_t node) {
    if (data.size() >= size_t(PLACEMENT)) {
        ReadPosition(data.data());
        ReadRotation(data.data() + 12);
        mpCursor = {data.data() + PLACEMENT, data.data() + data.size(), data.data() + PLACEMENT};
    } else {
        Sys_Assert("Turret data too short");
    }
    mNode = node;
    mScriptRunning = 1;
    SetModel("turret");
    M3dUtils_SetHookTable(this, HOOK_TABLE);
    AddToList(&BaddyList);
    mType = TURRET;
    mRadius = 128;
    mHealth = 10;
    mBaddyFlags |= BADDYFLAG_WEB_IMMUNE | BADDYFLAG_HIT_IMMUNE;
    RunAnim(0, 0, -1);
}

CTurret::~CTurret() {
    StopFiring();
    RemoveFromList(&BaddyList);
    mppOwnerList = nullptr;
}

void CTurret::StopFiring() {
    if (void* p = Mem_GetHandlePtr(mhTracer)) delete static_cast<CTurretTracer*>(p);
    mhTracer = {nullptr, 0};
    if (mVoices) DCSFX_Stop(mVoices);
    mVoices = 0;
}

void CTurret::OnSuspend() { StopFiring(); }

void CTurret::PlanSweep() {
    const CVector h = MechList ? MechList->mPos : mPos;
    CVector n, u, w;
    Vec_Normalise((h - mPos) >> 12, n);
    Vec_PerpendicularPair(n, u, w);
    const int32_t r = Rand_Int(4096);
    const SSinCos a = SinCosTable[r & 0xFFF], b = SinCosTable[(r - 2048) & 0xFFF];
    const CVector u256 = (u * 256) >> 12, w256 = (w * 256) >> 12;
    const CVector start = h + u256 * a.sin + w256 * a.cos;
    const CVector end = h + u256 * b.sin + w256 * b.cos;
    mSweepStart = start;
    mSweepStep = (end - start) / 90;
}

void CTurret::StepPattern() {
    if (mState != 0) {
        Sys_Assert("Bad pattern");
        return;
    }
    int16_t& t = mRegs[0];
    switch (mSubState) {
        case 0: {
            int32_t floor = 0;
            if (WorldServices.mpFloorHeight(mPos, 0, 4096, &floor, nullptr)) mPos.y = floor - (220 << 12);
            t = 0;
            mSubState = 1;
            [[fallthrough]];
        }
        case 1: {
            CPlayer* pHero = Hero_Get();
            if (pHero && mDistToHero < uint32_t(WATCH_RANGE) && !pHero->mStealth) {
                if (pHero->mHealth > 0) {
                    mpTarget = pHero;
                    mScriptFlags |= SCRIPTFLAG_TRACK;
                }
                t = int16_t(t + mFrames);
                if (t > 120) {
                    PlanSweep();
                    mAimPoint = mSweepStart;
                    mScriptFlags &= ~(SCRIPTFLAG_08 | SCRIPTFLAG_TRACK);
                    mScriptFlags |= SCRIPTFLAG_TURN;
                    mSubState = 2;
                    t = 30;
                    mRegs[1] = 0;
                }
            } else {
                mScriptFlags &= ~(SCRIPTFLAG_TURN | SCRIPTFLAG_08 | SCRIPTFLAG_TRACK);
                t = 0;
            }
            return;
        }
        case 2:
            mAimPoint = mSweepStart;
            mScriptFlags |= SCRIPTFLAG_TURN;
            t = int16_t(t - mFrames);
            if (t <= 0) {
                t = 0;
                mSubState = 3;
                mFiring = 1;
            }
            return;
        case 3:
            t = int16_t(t + mFrames);
            if (t <= 90) {
                mAimPoint = mSweepStart + mSweepStep * t;
                mScriptFlags |= SCRIPTFLAG_TURN;
            } else {
                mFiring = 0;
                t = 0;
                mSubState = 1;
            }
            return;
        default: Sys_Assert("Bad subpattern"); return;
    }
}

void CTurret::Turn() {
    const CVector pivot = HookPosition(this, HOOK_PIVOT);
    CSVector angles;
    Math_AnglesToPoint(angles, pivot, mAimPoint);
    angles.y = int16_t((angles.y - mAngles.y) & 0xFFF);
    Math_AngleDeltaRate(mAim, mAimVel, mAimAccel, angles, 50);
    if (!mpHierarchy) UpdateHierarchy(PART_LIST);
    if (mpParts && mPartCount > 1) {
        mpParts[1].mRotation.x = mAim.x;
        mpParts[1].mRotation.y = mAim.y;
    }
}

void CTurret::Update() {
    mSignalsSeen = mSignals;
    if (mSignals & 0x01) {
        mSignals &= ~0x01;
        ++mSignalCount;
    }
    DeleteMessages(true, 0);
    if (!mStarted) {
        mStarted = 1;
        mFlags |= BODYFLAG_POSED;
        RunAnim(0, 0, -1);
    }
    StepPattern();
    if (!(mFlags & BODYFLAG_POSED)) {
        DCRender_SetItemMatrix(this);
        return;
    }
    if (mScriptFlags & SCRIPTFLAG_TRACK) {
        if (mpTarget) mAimPoint = mpTarget->mPos;
        Turn();
    } else if (mScriptFlags & SCRIPTFLAG_TURN) {
        Turn();
    }
    mAim = CSVector(mAim.x + mAimVel.x, mAim.y + mAimVel.y, mAim.z + mAimVel.z);
    mAim.x = int16_t(mAim.x & 0xFFF);
    mAim.y = int16_t(mAim.y & 0xFFF);
    mAim.z = int16_t(mAim.z & 0xFFF);
    mAimVel += mAimAccel;
    mAimVel.Decay(mSpinDecay);
    mAimVel.SnapSmall();
    UpdateHierarchy(PART_LIST);
    if (mFiring) {
        auto* pTracer = static_cast<CTurretTracer*>(Mem_GetHandlePtr(mhTracer));
        if (!pTracer) {
            pTracer = new CTurretTracer;
            mhTracer = Mem_MakeHandle(pTracer);
            mVoices = DCSFX_PlayPositional(SOUND_FIRE, mPos, 0);
        }
        if (pTracer) pTracer->Fire(HookPosition(this, HOOK_MUZZLE), CSVector(mAim.x, int16_t(mAim.y + mAngles.y), 0));
    } else {
        StopFiring();
    }
}

int32_t CTurret::Hit(HITINFO* pHit) {
    if (mHealth <= 0 || !(pHit->mFlags & 0x04)) return 1;
    mHealth = int16_t(mHealth - pHit->mDamage);
    if (mHealth > 0) return 1;
    const CVector below(mPos.x, mPos.y + (128 << 12), mPos.z);
    static constexpr int32_t BLASTS[3][9] = {
        {1, 0, 2250, 800, 192, 2, 8, 0, 0},
        {1, 0, 2250, 400, 128, 2, 10, 10, 8},
        {1, 2, 2250, 400, 128, 2, 10, 10, 8},
    };
    for (const auto& words : BLASTS)
        new CBigExplosionPart(below, "expgrnd", words);
    new CTurretPiece(HookPosition(this, HOOK_GUN), mAngles, 0, 0);
    new CTurretWreck(HookPosition(this, HOOK_BASE), mAngles);
    DCSFX_PlayPositional(SOUND_BLAST, mPos, 0);
    Die(0);
    return 1;
}

// ---- The tracer ----

CTurretTracer::CTurretTracer() {
    mpCore = new GouraudRibbon(POINTS, 0);
    mpFlicker = new GouraudRibbon(POINTS, 0);
    for (GouraudRibbon* p : {mpCore, mpFlicker}) {
        if (!p) continue;
        p->mProtected = 1;
        p->SetWidth(p == mpCore ? 20 : 5);
    }
    if (mpCore && mpCore->mPoints)
        for (int32_t i = 0; i < mpCore->mNumPoints; ++i)
            mpCore->mPoints[i].SetColour(0xFF);
    DrawFlicker();
}

CTurretTracer::~CTurretTracer() {
    delete mpCore;
    delete mpFlicker;
}

// Each point a colour of its own from one random byte c: (255c >> 8) | (255c << 8) | 255c.
void CTurretTracer::DrawFlicker() {
    if (!mpFlicker || !mpFlicker->mPoints) return;
    for (int32_t i = 0; i < mpFlicker->mNumPoints; ++i) {
        const uint32_t c = 255u * uint32_t(Rand_Int(256));
        mpFlicker->mPoints[i].SetColour((c >> 8) | (c << 8) | c);
    }
}

void CTurretTracer::Update() {
    if (!mFresh) Die();
    mFresh = 0;
}

int32_t CTurretTracer::Fire(const CVector& start, const CSVector& angles) {
    if (!mpCore || !mpFlicker || !mpCore->mPoints || !mpFlicker->mPoints || mpCore->mNumPoints < POINTS ||
        mpFlicker->mNumPoints < POINTS) {
        Sys_Assert("No ribbons");
        return 0;
    }
    CVector reach;
    Vec_FromAngles(reach, 4500, angles);
    CVector end = start + reach;
    SLineCheck check{};
    check.mStart = start;
    check.mEnd = end;
    Coll_InitLine(&check);
    bool struck = false;
    if (WorldServices.mpCheckLine(&check, 1)) {
        end = check.mHitPoint;
        struck = true;
    }
    int32_t hitHero = 0;
    CVector point;
    CItem* pHero = MechList;
    if (pHero && WorldServices.mpFindItemOnLine(start, end, &point, MechList, nullptr, 4096) == pHero) {
        end = point;
        hitHero = 1;
        const uint32_t now = GameTicks;
        if (now - mLastHit > 120) {
            mLastHit = now;
            HITINFO hit;
            hit.mFlags = 6;
            hit.mKind = 27;
            hit.mDamage = mDamage;
            pHero->Hit(&hit);
        }
    } else if (struck) {
        CVector dust = end;
        if (mHasImpact) dust = mLastImpact + (((end - mLastImpact) * Rand_Int(256)) >> 8);
        mHasImpact = 1;
        mLastImpact = end;
        if (check.mHitNormal.y < 0) {
            if (auto* pSmoke = new CSmokeEmitter(dust, 1, 2, 128, 0, 0, 5, 20, 1000, 700)) pSmoke->mDepthBias = 0;
        }
    }
    const CVector step = (end - start) / (POINTS - 1);
    for (int32_t i = 0; i < POINTS; ++i)
        mpCore->mPoints[i].mPos = mpFlicker->mPoints[i].mPos = start + step * i;
    DrawFlicker();
    mFresh = 1;
    return hitHero;
}

// ---- What a destroyed turret leaves ----

CTurretPiece::CTurretPiece(const CVector& position, const CSVector& angles, int32_t launchX, int32_t launchZ) {
    SetUpPiece(this, position, angles);
    mModel = 1;
    mVel = CVector((launchX * 32) << 12, -32 << 12, (launchZ * 32) << 12);
    mAccel = CVector(0, 1 << 12, 0);
    mVelDecay = {12, 12, 12};
    // One draw after another: the order of a constructor's arguments is the compiler's choice.
    mSpin.x = int16_t(64 - Rand_Int(32));
    mSpin.y = int16_t(64 - Rand_Int(32));
    mSpin.z = 0;
}

void CTurretPiece::Update() {
    mLife -= mFrames;
    if (mLife <= 0) {
        Kill();
        return;
    }
    const CVector before = mPos;
    for (int32_t i = 0; i < mFrames; ++i) {
        mVel += mAccel;
        mVel.Decay(mVelDecay);
        mPos += mVel;
        mAngles += mSpin;
    }
    SLineCheck check{};
    check.mStart = before;
    check.mEnd = mPos;
    Coll_InitLine(&check);
    if (WorldServices.mpCheckLine(&check, 1)) Kill();
}

CTurretWreck::CTurretWreck(const CVector& position, const CSVector& angles) { SetUpPiece(this, position, angles); }

void CTurretWreck::Update() {
    mAge += mFrames;
    if (mAge >= 300) return;
    const SSinCos sc = SinCosTable[Rand_Int(4096) & 0xFFF];
    new CTurretSmoke(CVector(mPos.x, mPos.y - (190 << 12), mPos.z), CVector(2 * sc.sin, -8 << 12, 2 * sc.cos));
}

CTurretSmoke::CTurretSmoke(const CVector& position, const CVector& velocity) {
    mPos = position;
    mVel = velocity;
    SetAnim(1);
    SetSemiTransparent();
    SetGrey(64);
    mScaleX = mScaleY = 128;
    mSize = 768;
    mAngle = uint16_t(Rand_Int(4096));
}

void CTurretSmoke::Update() {
    StepAnim();
    mPos += mVel;
    mVel.y -= 1024;
    if (++mAge > 30) {
        Die();
        return;
    }
    SetGrey(64 - 2 * mAge);
    mSize = int16_t(768 + 8 * mAge + Rand_Int(8));
}
