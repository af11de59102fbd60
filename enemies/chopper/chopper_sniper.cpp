// The sniper target: a reticle that drifts after the hero, locks onto where he is heading, sweeps across
// him firing from below the camera, waits for its tracers, and taunts him by speech.
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "enemies/chopper/chopper_internal.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "render/spool.h"
#include "world/base/object_types.h"
#include "world/camera.h"
#include "world/coll.h"
#include "world/world_services.h"

namespace {
// One whole unit in the fixed-point positions. CameraPosition counts whole units, so it is
// multiplied by this before it meets an item's position.
constexpr int32_t U = 4096;
constexpr int32_t FAR_TAUNTS[][2] = {{21, 11}, {21, 12}, {21, 13}};
constexpr int32_t LOCK_TAUNTS[][2] = {{21, 9}, {22, 0}, {22, 1}, {22, 2}, {22, 8}};
constexpr int32_t MISS_TAUNTS[][2] = {{22, 4}, {22, 5}};
constexpr int32_t HIT_TAUNT[][2] = {{22, 9}};
constexpr int32_t TRACK_FRAMES = 180;
}  // namespace

// The node gives the item's own place and its first link the place where the aim starts. After
// that Update moves mAimPoint and leaves mPos alone.
CSniperTarget::CSniperTarget(uint16_t node) {
    mType = SNIPERTARGET;
    const SScriptNodeView view = Baddy_ReadNode(node);
    mPos = view.mPos;
    if (view.mLinkCount == 0) {
        // Without a link there is nothing to aim at: the target stays still and never fires.
        Sys_Assert("No link for snipertarget");
    } else {
        mHasLink = 1;
        mAimPoint = Baddy_ReadNode(view.mpLinks[2] | view.mpLinks[3] << 8).mPos;
    }
    mpReticle = Spool_FindTextureByName("snipertarget02");
    mCountdown = TRACK_FRAMES;
    AddToList(&ControlBaddyList);
}

CSniperTarget::~CSniperTarget() {
    // The item's destructor unlinks it from ControlBaddyList.
}

// Says one line of the table at random. The pointer carries no length, so count must be the
// table's number of rows.
void CSniperTarget::Speak(const int32_t (*pLines)[2], int32_t count, int32_t priority) {
    const int32_t i = Rand_Int(count);
    if (WorldServices.mpSpeech) WorldServices.mpSpeech(pLines[i][0], pLines[i][1], priority);
}

// Steers mAngles from the aim point toward target through a spin, so the reticle swings round in a
// curve. Each frame the spin gains its acceleration and loses a share of the sum: 100 plus 28 with
// a decay of 3 gives 128 - 16 = 112.
void CSniperTarget::Turn(const CVector& target, int32_t rate) {
    CSVector angles;
    Math_AnglesToPoint(angles, mAimPoint, target);
    Math_AngleDeltaRate(mAngles, mSpin, mSpinAccel, angles, rate);
    for (int32_t i = 0; i < mFrames; ++i) {
        mAngles += mSpin;
        mAngles.WrapAngles();
        mSpin.x = Fixed_Wrap16((mSpin.x + mSpinAccel.x) - ((mSpin.x + mSpinAccel.x) >> mSpinDecay.x));
        mSpin.y = Fixed_Wrap16((mSpin.y + mSpinAccel.y) - ((mSpin.y + mSpinAccel.y) >> mSpinDecay.y));
        mSpin.SnapSmall();
    }
}

// Slides a point along the camera's line of sight onto the first surface, looking up to four times
// the point's distance. The point keeps its place on screen while its depth changes; with nothing
// hit it comes back unchanged.
CVector CSniperTarget::OnSurface(const CVector& point) {
    const CVector camera(CameraPosition.x * U, CameraPosition.y * U, CameraPosition.z * U);
    SLineCheck check;
    check.mStart = camera;
    check.mEnd = camera + (point - camera) * 4;
    Coll_InitLine(&check);
    if (WorldServices.mpCheckLine && WorldServices.mpCheckLine(&check, 0)) return check.mHitPoint;
    return point;
}

void CSniperTarget::Update() {
    if (mSignals & 1) {
        mSignals &= uint16_t(~1u);
        Kill();
        return;
    }
    CPlayer* pHero = Hero_Get();
    if (!mHasLink || !pHero) return;
    const uint32_t now = GameTicks.load();
    CVector velocity;
    // The states run 0 (drift), 1 (close on the lock point), 2 (sweep and fire), then back to 0.
    switch (mState) {
        case 0: {
            Turn(pHero->mPos, 8);
            Vec_FromAngles(velocity, 18, mAngles);
            mAimPoint += velocity * mFrames;
            mAimPoint = OnSurface(mAimPoint);
            const int32_t distance = Vec_Distance(pHero->mPos, mAimPoint);
            // mFarTick moves with each new record distance, so a hero who runs steadily away draws
            // a taunt as the run begins, not one every 120 ticks.
            if (distance > mFarthest) {
                mFarthest = distance;
                if (now - mFarTick > 120) Speak(FAR_TAUNTS, 3, 60);
                mFarTick = now;
            }
            mCountdown -= mFrames;
            if (mCountdown <= 0) {
                // The lock point is fixed here, 45 times the hero's velocity ahead of him; state 1
                // does not follow him if he turns aside.
                mLockPoint = OnSurface(pHero->mPos + pHero->mVel * 45);
                if (Rand_Int(100) < 60) Speak(LOCK_TAUNTS, 5, 60);
                mState = 1;
                pHero->mSenseKind = 0;
                pHero->mSenseFrames = 120;
            }
            return;
        }
        case 1:
            Turn(mLockPoint, 16);
            Vec_FromAngles(velocity, 12, mAngles);
            mAimPoint += velocity * mFrames;
            if (Vec_Distance(mAimPoint, mLockPoint) <= 200) {
                mSweepStart = mAimPoint;
                const CVector toHero = pHero->mPos - mAimPoint;
                const int32_t length = toHero.Length();
                Vec_Normalise(toHero >> 8, mSweepDir);
                mSweepPos = 0;
                // Twice the distance makes the sweep run as far past the hero as it began before
                // him. At 400 units it is 800 long, 100 frames at 8 a frame; at 100 units the
                // floor of 512 applies.
                mSweepLength = 2 * length < 512 ? 512 : 2 * length;
                mState = 2;
                mHitHero = 0;
                mShotsFired = mShotsDone = 0;
            }
            return;
        case 2:
            mSweepPos += 8 * mFrames;
            mAimPoint = mSweepStart + mSweepDir * mSweepPos;
            if (mSweepPos < mSweepLength && now - mLastShotTick > 10) {
                mLastShotTick = now;
                Chopper_PlayShot();
                // Only a tracer that was made will report back.
                if (Chopper_FireTracer(Chopper_ShotOrigin(), mAimPoint, this, 10)) ++mShotsFired;
            }
            // A tracer that went without reporting back (the effects were cleared) is counted as done.
            if (mSweepPos >= mSweepLength && (mShotsDone >= mShotsFired || Chopper_TracersOf(this) == 0)) {
                // The verdict has to wait for the tracers, since a tracer sets mHitHero only as it
                // ends.
                if (Rand_Int(100) < 60) {
                    if (mHitHero)
                        Speak(HIT_TAUNT, 1, 60);
                    else
                        Speak(MISS_TAUNTS, 2, 60);
                }
                mCountdown = TRACK_FRAMES;
                mState = 0;
            }
            return;
        default: return;
    }
}
