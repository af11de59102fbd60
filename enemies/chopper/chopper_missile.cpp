// The helicopter's missile: launched from the next launch hook, it steers along a chain of IDSCRIPTPOINT
// nodes trailing smoke, and at the chain's end pulses the last node's links and explodes.
#include "core/input/pad.h"
#include "core/save/savegame.h"
#include "core/sound/dcsfx.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "enemies/chopper/chopper_internal.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "render/spool.h"
#include "world/base/object_types.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {

uint16_t FirstLink(const SScriptNodeView& node) { return uint16_t(node.mpLinks[2] | node.mpLinks[3] << 8); }

// Steps a walk along first links may take: a chain longer than the file's nodes has come round a loop.
int32_t ChainLimit() { return NumTrigNodes ? NumTrigNodes : 0x10000; }
}  // namespace

void CChopper::FireMissleAtWayPoint(uint16_t node) {
    CVector launch;
    HookPosition(&launch, mLaunchHook);
    if (++mLaunchHook > CHOPPER_LAST_LAUNCH_HOOK) mLaunchHook = CHOPPER_FIRST_LAUNCH_HOOK;
    new CChopperTarget(launch, node);  // none when the heap is full
}

CChopperTarget::CChopperTarget(const CVector& launch, uint16_t node) {
    mMode = 0;
    mWayPoint = node;
    mPos = launch;
    const SScriptNodeView first = Baddy_ReadNode(node);
    mDestination = first.mPos;
    // The impact point: the last node of the chain of first links through IDSCRIPTPOINT nodes. A chain
    // that ends in a node without links, or comes round in a loop, has none.
    int32_t at = node;
    for (int32_t steps = 0;; ++steps) {
        const SScriptNodeView view = Baddy_ReadNode(at);
        if (view.mLinkCount == 0 || steps >= ChainLimit()) break;
        const uint16_t next = FirstLink(view);
        if (Baddy_ReadNode(next).mKind != NODE_IDSCRIPTPOINT) {
            mMarkerNode = at;
            break;
        }
        at = next;
    }
    mDelay = Difficulty == 3 ? 20 : 0;

    mType = CHOPPERTARGET;
    if (ObjFileName) SetModel(ObjFileName);
    const int32_t model = Spool_GetModel(MODEL_CHECKSUM, ObjFileRegion);
    if (model < 0)
        mFlags |= BODYFLAG_HIDDEN;  // no body to draw; it still flies and explodes
    else
        mModel = uint16_t(model);
    mFlags &= uint16_t(~BODYFLAG_SUPER);
    mItemFlags &= uint16_t(~ITEMFLAG_TARGETABLE);
    mRadius = 0;
    AddToList(&BaddyList);
    mpTrail = new CFadingBitTrail(mPos, 6, 80, 80, 96);
    if (mpTrail) {
        mpTrail->mProtected = 1;
        mpTrail->SetSize(768);
    }
    mpMarkerTexture = Spool_FindTextureByName("ChopperTarget01");
    if (WorldServices.mpPlayPositional) mFlightSound = WorldServices.mpPlayPositional(SOUND_ROTOR, mPos, 0);
}

CChopperTarget::~CChopperTarget() {
    if (mFlightSound) DCSFX_Stop(mFlightSound);
    mFlightSound = 0;
    if (mpTrail) {
        mpTrail->mProtected = 0;
        delete mpTrail;
    }
    mpTrail = nullptr;
    // The item's destructor unlinks it from BaddyList.
}

void CChopperTarget::Update() {
    mDelay -= mFrames;
    if (mDelay < 0) mDelay = 0;
    const int32_t cap = Difficulty <= 1 ? 0x2A000 : 0x40000;
    if (mSpeed < cap) {
        mSpeed += mFrames * 0x2000;
        if (mSpeed > cap) mSpeed = cap;
    }
    CSVector angles;
    Math_AnglesToPoint(angles, mPos, mDestination);
    if (Vec_ApproxDistance(mPos, mDestination) > 512) {
        Math_AngleDeltaRate(mAngles, mSpin, mSpinAccel, angles, mSpeed >> 12);
    } else {
        mAngles.x = angles.x;
        mAngles.y = angles.y;
        mSpin.x = mSpin.y = 0;
        mSpinAccel.x = mSpinAccel.y = 0;
    }
    CVector velocity;
    Vec_FromAngles(velocity, mSpeed >> 12, mAngles);
    bool arrived = false;
    for (int32_t i = 0; i < mFrames; i += 2) {
        mPos += velocity * 2;
        mAngles += mSpin;
        mAngles.WrapAngles();
        mSpin.x = Fixed_Wrap16((mSpin.x + mSpinAccel.x) - ((mSpin.x + mSpinAccel.x) >> mSpinDecay.x));
        mSpin.y = Fixed_Wrap16((mSpin.y + mSpinAccel.y) - ((mSpin.y + mSpinAccel.y) >> mSpinDecay.y));
        mSpin.SnapSmall();
        if (Vec_Distance(mPos, mDestination) < 128) {
            arrived = true;
            break;
        }
    }
    if (mpTrail) {
        CVector back;
        Vec_FromAngles(back, 128, mAngles);
        mpTrail->AddPoint(mPos - back);
    }
    if (mFlightSound) DCSFX_UpdatePositional(mFlightSound, mPos, 0);
    if (!arrived) return;

    const SScriptNodeView way = Baddy_ReadNode(mWayPoint);
    if (way.mLinkCount > 0 && ++mHops < ChainLimit()) {
        const uint16_t next = FirstLink(way);
        const SScriptNodeView view = Baddy_ReadNode(next);
        if (view.mKind == NODE_IDSCRIPTPOINT) {
            mWayPoint = next;
            mDestination = view.mPos;
            return;
        }
    }
    for (int32_t i = 0; i < way.mLinkCount; ++i)
        Trig_SendPulseToNode(uint16_t(way.mpLinks[2 + 2 * i] | way.mpLinks[3 + 2 * i] << 8));
    Explode();
}

void CChopperTarget::Explode() {
    CPlayer* pHero = Hero_Get();
    const int32_t d = pHero ? Vec_Distance(mPos, pHero->mPos) : 0x7FFFFFFF;
    if (pHero && d < 410) {
        HITINFO hit;
        hit.mFlags = 0x06;
        hit.mKind = 24;
        hit.mDamage = int16_t(d < 280 ? 100 : 100 - (95 * d - 26600) / 130);
        pHero->Hit(&hit);
    }
    if (d < 800 && GameState.Vibration) Pad_Rumble(0, 60, 1, 100);
    new CGrenadeWave(mPos, 128, 96, 16, 512, 7);
    if (mpTrail) {
        mpTrail->mReleased = 1;
        mpTrail->mProtected = 0;
        mpTrail = nullptr;
    }
    Kill();
}
