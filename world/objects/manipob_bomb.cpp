// The level's carried bomb: a signal starts the countdown the HUD shows, landing makes it run twice as
// fast, and at zero the bomb signals its node's links once. It rolls and bounces when thrown.
#include <cstdlib>

#include "core/system/pctimer.h"
#include "core/util/utils.h"
#include "hero/hero.h"
#include "world/camera.h"
#include "world/coll.h"
#include "world/hud_state.h"
#include "world/objects/manipob.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
constexpr int32_t U = 4096;
constexpr uint16_t LAND_SOUND = 33180;  // a level sound
constexpr int32_t FLOOR_OFFSET = 72;    // whole units from the floor to the bomb's centre
constexpr int32_t MIN_ROLL = 2 * U;     // per frame

void Shake() {
    if (CameraList) static_cast<CCamera*>(CameraList)->Shake(2);
}

// The slope the bomb must not come to rest on: it keeps rolling along x there.
bool InRollArea(const CVector& p) {
    const int32_t x = p.x >> 12, z = p.z >> 12;
    return x >= -4000 && x <= -2850 && z >= 1950 && z <= 2800;
}

void StopCountdown() {
    CountdownShown = 0;
    CountdownRunning = 0;
    CountdownLastTicks = GameTicks;
}
}  // namespace

CL1a3Bomb::CL1a3Bomb(const uint8_t* pData, uint16_t node) : CManipOb(pData, node) {
    mType = TYPE;
    CountdownRate = 4096;
}

CL1a3Bomb::~CL1a3Bomb() { StopCountdown(); }

// The bomb stays in the world: a kill only stops the countdown and pulses the links. It keeps its own
// once-flag, apart from the grab's, so a grabbed bomb still pulses when killed, and a pulse that kills
// the bomb again does not recurse.
void CL1a3Bomb::Kill() {
    StopCountdown();
    if (mKillPulsed) return;
    mKillPulsed = 1;
    if (mNode != NO_NODE) Trig_SendPulseToLinks(Trig_GetLinksPointer(mNode));
}

int32_t CL1a3Bomb::Hit(HITINFO* pHit) { return CItem::Hit(pHit); }

void CL1a3Bomb::Break() { Throw(); }

void CL1a3Bomb::Throw() {
    CVector v(0, -14 * U, 0);
    if (const CPlayer* pHero = Hero_Get()) {
        v = CVector(14 * pHero->mUp.x - 24 * pHero->mForward.x, 14 * pHero->mUp.y - 24 * pHero->mForward.y,
                    14 * pHero->mUp.z - 24 * pHero->mForward.z);
    }
    CManipOb::Throw(v);
}

void CL1a3Bomb::Update() {
    if (mStarted && CountdownTicks == 0) {
        if (!mExpired) {
            mExpired = 1;
            if (mNode != NO_NODE) Trig_SendSignal(Trig_GetLinksPointer(mNode));
        }
        return;
    }
    if (mSignals & 0x01) {
        mSignals &= uint16_t(~0x01);
        if (!mStarted) {
            mStarted = 1;
            CountdownShown = 1;
            CountdownRunning = 1;
            CountdownTicks = Difficulty == 3 ? HARD_TICKS : NORMAL_TICKS;
            CountdownLastTicks = GameTicks;
        }
    }
    if (mManipFlags & MANIPFLAG_MOVING) Fly();
}

void CL1a3Bomb::Fly() {
    const CVector old = mPos;
    for (int32_t f = 0; f < mFrames; ++f) {
        mVel += mAccel;
        mPos += mVel;
    }
    int32_t floor = 0;
    if (!WorldServices.mpFloorHeight(mPos, 100, FLOOR_OFFSET, &floor, nullptr)) {
        mLanded = 0;
    } else {
        if (!mLanded) {
            Shake();
            if (CountdownRate < 8192) CountdownRate = 8192;
            WorldServices.mpPlayPositional(LAND_SOUND, mPos, 0);
            mLanded = 1;
        }
        mPos.y = floor - FLOOR_OFFSET * U;
        mVel.y = 0;
        mVel.x = (mVel.x * 220) >> 8;
        mVel.z = (mVel.z * 220) >> 8;
        if (InRollArea(mPos) && std::abs(mVel.x) < MIN_ROLL) mVel.x = mVel.x > 0 ? MIN_ROLL : -MIN_ROLL;
    }
    if (std::abs(mVel.x) < MIN_ROLL && std::abs(mVel.z) < MIN_ROLL) {
        mVel.x = mVel.z = 0;
        mFlags &= uint16_t(~BODYFLAG_NO_COLLIDE);
        mManipFlags &= ~MANIPFLAG_MOVING;
    }
    const CVector dir = ManipOb_Direction(old, mPos);
    SLineCheck check;
    if (!ManipOb_CheckLine(old - dir * 128, mPos + dir * 64, &check)) return;
    Shake();
    mPos = old;
    WorldServices.mpPlayPositional(LAND_SOUND, mPos, 0);
    const CSVector n = check.mHitNormal;
    if (n.y < -3800) return;
    if (n.y > 3800) {
        if (mVel.y < 0) mVel.y = -mVel.y;
        return;
    }
    // The bounce: the reflection of the incoming direction about the wall's normal, at half speed.
    const int32_t speed = mVel.Length() / 2;
    CVector u;
    Vec_Normalise(mVel >> 6, u);
    const CVector a(-u.x, -u.y, -u.z);
    const int32_t dot = (n.x * a.x + n.y * a.y + n.z * a.z) >> 12;
    const CVector r((2 * dot * n.x >> 12) - a.x, (2 * dot * n.y >> 12) - a.y, (2 * dot * n.z >> 12) - a.z);
    mVel = r * speed;
    if (mVel.y < 0) mVel.y = 0;
}

CItem* L1a3Bomb_Create(const uint8_t* pData, uint16_t node) {
    SManipObData data;
    if (!ManipOb_ReadData(pData, node, &data)) return nullptr;
    return new CL1a3Bomb(pData, node);
}
