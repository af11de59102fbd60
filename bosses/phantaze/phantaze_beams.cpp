// The illusionist's eye beams: the sweep of state 6, the beam of each living eye, which stops at walls and
// hurts the hero it crosses, and the sparks it throws off the walls.
#include "bosses/phantaze/phantaze_internal.h"
#include "core/math/matrix.h"
#include "core/sound/dcsfx.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/fx.h"
#include "hero/hero.h"
#include "world/action.h"
#include "world/coll.h"
#include "world/world_services.h"

// Sweeps the boss across the hero while his living eyes fire beams, which throw sparks off the
// walls. EyeBeams turns him to one side, then back through the hero's bearing, firing during the
// second turn. A beam lives only by being fired: its Update clears mFired and dies on finding it
// already clear, so leaving the state needs no beam cleanup. PhantazeBeams holds one handle per
// eye, and a beam that has gone is made anew at the next shot.
SMemHandle PhantazeBeams[2] = {{nullptr, 0}, {nullptr, 0}};

namespace {
constexpr int32_t BEAM_LENGTH = 1500;
constexpr int32_t MESSAGE_BEAM_ENDED = 17;
constexpr int32_t FACING_LIMIT = 910;
constexpr int32_t GRAVITY = 29584;

void GlowBurst(const CVector& at, int32_t size, int32_t half, int32_t r, int32_t g, int32_t b, int32_t mode) {
    const int32_t words[6] = {size, half, r, g, b, mode};
    Effects_GlowBurst(at, words);
}
}  // namespace

void CPhantaze::EyeBeams() {
    switch (mSubState) {
        case 0: {
            StopAllActions();
            mScratch = Rand_Int(2) ? 1 : -1;
            StopLoopVoice();
            CycleAnim(9, 1);
            TurnFromHero((Rand_Int(158) + 717) * mScratch, Utils_PickByDifficulty(50, 65, 75, 75));
            mSubState = 1;
            return;
        }
        case 1: {
            if (!TakeDone(1)) return;
            const bool both = mSoftSpots[8] && mSoftSpots[9];
            const int32_t rate = both ? Utils_PickByDifficulty(2, 3, 5, 5) : Utils_PickByDifficulty(5, 9, 12, 12);
            // The opposite sign carries the sweep over the hero: with mScratch 1 and offsets of
            // 717 and then -432, the boss goes from 717 short of the hero's bearing to 432 past
            // it. The rate is lower while both eyes are left.
            TurnFromHero(-(Rand_Int(158) + 432) * mScratch, rate);
            mSubState = 2;
            mBeamCheckTimer = 6;
            if (mLoopVoice == 0) mLoopVoice = DCSFX_Play(0x8000 | SND_BEAM_LOOP, 0x3FFF, 0);
            new CStateWaitNode(this, MESSAGE_BEAM_ENDED);
            return;
        }
        case 2: {
            if (CountDown(&mBeamCheckTimer) == 0) {
                const CPlayer* pHero = Hero_Get();
                CSVector toHero;
                if (pHero) Math_AnglesToPoint(toHero, mPos, pHero->mPos);
                // The attack ends once the hero is more than 910 units, about 80 degrees, off the
                // boss's facing. Without a hero the angle counts as 0 and the sweep goes on.
                const int32_t off = pHero ? Phantaze_WrapTurn(toHero.y - mAngles.y) : 0;
                if (off > FACING_LIMIT || off < -FACING_LIMIT) {
                    SetState(PHANTAZE_IDLE);
                    return;
                }
                mBeamCheckTimer = 6;
            }
            if (TakeDone(1)) {
                SetState(PHANTAZE_IDLE);
                return;
            }
            if ((!mSoftSpots[8] && !mSoftSpots[9]) || mZone != 3) {
                SetState(PHANTAZE_IDLE);
                return;
            }
            for (int32_t eye = 0; eye < 2; ++eye) {
                CSoftSpot* pSpot = mSoftSpots[8 + eye];
                if (!pSpot) continue;
                const CSVector angles((pSpot->mAngles.x + 420) & 0xFFF, pSpot->mAngles.y, pSpot->mAngles.z);
                auto* pBeam = static_cast<CPhantazeBeam*>(Mem_GetHandlePtr(PhantazeBeams[eye]));
                if (!pBeam) {
                    pBeam = new CPhantazeBeam(eye);
                    if (!pBeam) continue;
                    PhantazeBeams[eye] = Mem_MakeHandle(pBeam);
                }
                // A touch ends the whole attack, so one sweep hurts the hero at most once; if the
                // first eye hits, the second does not fire on that frame.
                if (pBeam->Fire(pSpot->mPos, angles)) {
                    SetState(PHANTAZE_IDLE);
                    return;
                }
            }
            return;
        }
        default: Sys_Assert("Unknown substate."); return;
    }
}

// ---- The beam ----

CPhantazeBeam::CPhantazeBeam(int32_t eye) : mEye(eye) {
    mDamage = 20;
    mpOuter = new GouraudRibbon(3, 0);
    mpInner = new GouraudRibbon(3, 0);
    if (!mpOuter || !mpInner || !mpOuter->mNumPoints || !mpInner->mNumPoints) {
        Sys_Assert("No ribbons?");
        return;
    }
    mpOuter->mProtected = mpInner->mProtected = 1;
    mpOuter->SetWidth(40);
    mpInner->SetWidth(20);
    for (int32_t i = 0; i < 3; ++i) {
        mpOuter->mPoints[i].r = 255;
        mpOuter->mPoints[i].g = mpOuter->mPoints[i].b = 0;
        const uint8_t c = uint8_t(Rand_Int(256));
        mpInner->mPoints[i].r = mpInner->mPoints[i].g = mpInner->mPoints[i].b = c;
    }
}

CPhantazeBeam::~CPhantazeBeam() {
    delete mpOuter;
    delete mpInner;
    mpOuter = mpInner = nullptr;
    // The slot is emptied only while it still points at this beam, so a newer beam for the same
    // eye keeps its handle.
    if (mEye >= 0 && mEye < 2 && Mem_GetHandlePtr(PhantazeBeams[mEye]) == this) PhantazeBeams[mEye] = {nullptr, 0};
}

void CPhantazeBeam::Update() {
    if (!mFired) {
        Die();
        return;
    }
    mFired = 0;
}

bool CPhantazeBeam::Fire(const CVector& origin, const CSVector& angles) {
    if (!mpOuter || !mpInner || !mpOuter->mNumPoints || !mpInner->mNumPoints) return false;
    CVector d;
    Vec_FromAngles(d, BEAM_LENGTH, angles);
    CVector end = origin + d;
    // The wall test starts at the eye: from five eighths along, a wall nearer than that let the beam
    // through to the hero behind it.
    SLineCheck line{};
    line.mStart = origin;
    line.mEnd = end;
    Coll_InitLine(&line);
    bool wall = false;
    if (WorldServices.mpCheckLine && WorldServices.mpCheckLine(&line, 0)) {
        wall = true;
        end = line.mHitPoint;
    }
    bool touched = false;
    CPlayer* pHero = Hero_Get();
    CVector at;
    if (pHero && WorldServices.mpFindItemOnLine &&
        WorldServices.mpFindItemOnLine(origin, end, &at, pHero, nullptr, 4096) == pHero) {
        if (Phantaze_FrameCounter() & 1) GlowBurst(at, 128, 0, 255, 0, 0, 2);
        HITINFO hit;
        hit.mFlags = 0xE;
        hit.mKind = 27;
        hit.mDamage = int16_t(mDamage);
        hit.mDirection = d / BEAM_LENGTH;
        pHero->Hit(&hit);
        // The drawn beam stops at the hero, and the wall behind him gets neither glow nor spark.
        end = at;
        touched = true;
    } else if (wall) {
        // World y grows downward, so a normal with y below -4000, where 4096 is one, belongs to a
        // nearly level floor; only there is the half argument 1.
        GlowBurst(end, 256, line.mHitNormal.y < -4000 ? 1 : 0, 255, 0, 0, 1);
        new CBeamSpark(end, line.mHitNormal);
    }
    for (int32_t i = 0; i < 3; ++i) {
        const CVector p = origin + (end - origin) * i / 2;
        mpOuter->mPoints[i].mPos = p;
        mpInner->mPoints[i].mPos = p;
        const uint8_t c = uint8_t(Rand_Int(256));
        mpInner->mPoints[i].r = mpInner->mPoints[i].g = mpInner->mPoints[i].b = c;
    }
    mFired = 1;
    return touched;
}

// ---- The sparks ----

CBeamSpark::CBeamSpark(const CVector& point, const CSVector& normal) {
    const CVector n(normal.x, normal.y, normal.z);
    // The ground is sought from 50 units off the wall along its normal, to start clear of the
    // surface that was hit.
    mFloorY = Coll_GetGroundHeight(point + n * 50);
    mEnd0 = mEnd1 = point;
    CVector a, b;
    Vec_PerpendicularPair(n, a, b);
    const int32_t g = Rand_Int(4096);
    // Leaves the wall at 28 along the normal plus a sideways 28 in a random direction around it: g
    // = 0 puts all of that on a, g = 1024 all on b.
    mVel = n * 28 + a * ((28 * Math_Cos(g)) >> 12) + b * ((28 * Math_Sin(g)) >> 12);
    SetStartRGB(255, 0, 0);
    SetEndRGB(0, 0, 0);
    mStartColour |= 0x02000000u;
    mEndColour |= 0x02000000u;
    mLifetime = uint16_t(Rand_Int(20) + 10);
}

void CBeamSpark::Update() {
    mEnd1 = mEnd0;
    mEnd0 += mVel;
    // Greater y is lower, so the head has gone through the floor. With the floor at 1000, a head
    // at 1030 is mirrored to 970, and a fall of 60 becomes a rise of 30 before gravity. The tail
    // takes the middle of the step first, while the head is still unmirrored.
    if (mEnd0.y > mFloorY) {
        mVel.x /= 2;
        mVel.z /= 2;
        mVel.y = -mVel.y / 2;
        mEnd1 = (mEnd1 + mEnd0) / 2;
        mEnd0.y = 2 * mFloorY - mEnd0.y;
    }
    mVel.y += GRAVITY;
    // Tested before the decrement, so the unsigned count cannot wrap; a lifetime of 10 ends on the
    // eleventh update.
    if (mLifetime == 0) {
        Die();
        return;
    }
    --mLifetime;
}
