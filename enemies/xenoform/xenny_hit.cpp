// How a Xenoform takes a hit: fire, damage by kind, death, the recoil of a daze, the flinch side, and
// the push that lands it at a reserved point.
#include <algorithm>

#include "core/util/rand.h"
#include "core/util/utils.h"
#include "enemies/xenoform/xenoform.h"
#include "enemies/xenoform/xenoform_internal.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "world/base/message.h"
#include "world/world_services.h"

namespace {
// Each bit says that the matching field of the hit is filled in; a field without its bit must not
// be read.
constexpr uint8_t HIT_KIND = 0x02, HIT_DAMAGE = 0x04, HIT_DIRECTION = 0x08, HIT_PUSH = 0x10;
constexpr int32_t KIND_DAZE = 3, KIND_FIRE = 7, KIND_IMPACT_WEB = 6, KIND_BLOW = 2, KIND_FIRE_WAVE = 22,
                  KIND_WAVE = 23;
constexpr int32_t MESSAGE_RECOIL = 20;
// 40 degrees in units of 4096 to the turn.
constexpr int32_t SIDE_ANGLE = 455;
constexpr int32_t FLIGHT_SPEED = 170;
constexpr int32_t FLIGHT_DISTANCE = 340;
constexpr int32_t PATH_WIDTH = 55;

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// One of the hero's two impact-web lines, once a level each.
void SayImpactWebLine() {
    if ((XennySaidLines & 0x06) == 0x06) return;
    const int32_t pick = Rand_Int(2);
    const uint32_t bit = pick ? 0x04 : 0x02;
    // If the line picked has been said, nothing is said this time; the other one waits for a later
    // hit.
    if (XennySaidLines & bit) return;
    CPlayer* pHero = Hero_Get();
    if (!pHero || !pHero->CanBeHit() || !WorldServices.mpSpeech) return;
    // The bit is set only after the speech call succeeds, so a refused line can still come later.
    if (!WorldServices.mpSpeech(47, pick ? 6 : 5, 100)) return;
    XennySaidLines |= bit;
}
}  // namespace

int32_t CXenny::Hit(HITINFO* pHit) {
    if ((Capabilities() & XCAP_IGNORE_HITS) && !(mFrameFlags & FF_TAKE_HITS)) return 0;
    if (mHealth <= 0) return 0;
    // Without the kind bit the field may hold anything, so the kind becomes 0.
    const int32_t kind = (pHit->mFlags & HIT_KIND) ? pHit->mKind : 0;
    mLastHitKind = kind;
    if (mAlert < ALERT) mAlert = ALERT;
    // Fire skips the damage: the health stays as it is and state 23 takes over.
    if (kind == KIND_FIRE) {
        mState = 23;
        mSubState = 0;
        return 1;
    }
    if (pHit->mFlags & HIT_DAMAGE) {
        // Read as unsigned, so a stored -1 counts as 65535 and not as healing.
        int32_t damage = uint16_t(pHit->mDamage);
        if (kind == KIND_WAVE) {
            // About 49 percent: 100 becomes 48. The impact web below does about 29 percent: 100
            // becomes 29.
            damage = damage * 2000 / 4096;
        } else if (kind == KIND_IMPACT_WEB) {
            SayImpactWebLine();
            damage = damage * 1200 / 4096;
        }
        // In 32 bits and clamped: a large damage must not wrap round into health.
        mHealth = int16_t(std::clamp(int32_t(mHealth) - damage, -32768, 32767));
        if (mHealth <= 0) {
            // Death by a fire wave shares state 23 with a plain fire hit; other deaths go to 22.
            mState = mLastHitKind == KIND_FIRE_WAVE ? 23 : 22;
            mSubState = 0;
            return 0;
        }
    } else if (kind == KIND_IMPACT_WEB) {
        SayImpactWebLine();
    }
    PlayLevelSound(352 + Rand_Int(2));
    // A daze only resets the part rotations and posts the recoil to itself; the state is not
    // changed here.
    if (kind == KIND_DAZE) {
        for (uint32_t j = 0; mpParts && j < mPartCount; ++j)
            mpParts[j].mRotation = CSVector();
        new CMessage(this, this, MESSAGE_RECOIL, nullptr);
        return 0;
    }
    mXennyFlags &= ~(XF_HIT_LEFT | XF_HIT_RIGHT);
    if (pHit->mFlags & HIT_DIRECTION) {
        CSVector angles;
        Math_AnglesToPoint(angles, CVector(), pHit->mDirection << 12);  // whole units: the yaw's precision
        // The difference is brought into -2047 to 2048, so that crossing 0 does not matter: yaw
        // 100 against 3500 gives 696, which is over 455 and sets the right flag.
        int32_t d = (angles.y - mAngles.y) & 0xFFF;
        if (d > 2048) d -= 4096;
        if (d < -SIDE_ANGLE) mXennyFlags |= XF_HIT_LEFT;
        if (d > SIDE_ANGLE) mXennyFlags |= XF_HIT_RIGHT;
    }
    // The flinch is set before any push, because Push moves on to state 11 only if it succeeds and
    // otherwise leaves this one standing.
    mState = 10;
    mSubState = 0;
    StopAllActions();
    // With neither a direction nor a push in the hit, only these three kinds shove the creature,
    // level and away from the hero.
    if (!(pHit->mFlags & (HIT_DIRECTION | HIT_PUSH))) {
        if (kind != KIND_BLOW && kind != KIND_IMPACT_WEB && kind != KIND_WAVE) return 1;
        CPlayer* pHero = Hero_Get();
        if (!pHero) return 1;
        const CVector away((mPos.x - pHero->mPos.x) >> 12, 0, (mPos.z - pHero->mPos.z) >> 12);
        // Standing exactly on the hero gives no direction to normalise.
        if (away.x == 0 && away.z == 0) return 1;
        CVector unit;
        Vec_Normalise(away, unit);
        // The unit times 10 at speed 10 is 100 units, spread over 15 frames.
        Push(10, 15, unit * 10);
        return 1;
    }
    int32_t speed = pHit->mSlideSpeed;
    CPlayer* pHero = Hero_Get();
    if (kind == KIND_BLOW && pHero && pHero->mAnim == 124) speed = speed * 8000 / 4096;
    Push(speed, uint16_t(pHit->mSlideFrames), pHit->mDirection);
    return 1;
}

void CXenny::Push(int32_t speed, int32_t frames, const CVector& direction) {
    CVector displacement = direction * speed;
    CVector landing = mPos + displacement;
    if (!Xenny_ReserveSlot(this, landing)) {
        displacement = displacement >> 1;
        landing = mPos + displacement;
        if (!Xenny_ReserveSlot(this, landing)) return;  // it flinches in place
        // Half the way in half the frames keeps the pace: speed 100 over 15 frames becomes 50 over
        // 7.
        speed /= 2;
        frames /= 2;
    }
    if (frames <= 0) return;
    CVector hit;
    const int32_t result = CheckPath(mPos, landing, &hit, PATH_WIDTH);
    if (result == 0) {
        mCounter = frames;
        // Multiplied before the division: speed / frames alone is 0 for a slow, long push.
        mVel = CVector(int32_t(int64_t(direction.x) * speed / frames), int32_t(int64_t(direction.y) * speed / frames),
                       int32_t(int64_t(direction.z) * speed / frames));
        if (speed > FLIGHT_SPEED) mXennyFlags |= XF_FLIGHT;
    } else if (result == 2) {
        const CVector moved = hit - mPos;
        if (moved.x == 0 && moved.z == 0) return;
        // The ratio on the axis that moved more; a push that never moved that way has nothing to scale by.
        const bool alongX = Abs(moved.x) >= Abs(moved.z);
        const int32_t part = alongX ? moved.x : moved.z;
        const int32_t whole = alongX ? displacement.x : displacement.z;
        if (whole == 0) return;
        // The frames shrink with the part of the way that is open: 40 of 100 units turns 15 frames
        // into 6.
        frames = int32_t(int64_t(frames) * part / whole);
        if (frames <= 1) return;
        mCounter = frames;
        // Dividing by one frame more stops the creature short of the obstacle: 40 units over 6
        // frames covers about 34.
        mVel = moved / (frames + 1);
        if ((((Abs(moved.x) + Abs(moved.z)) >> 12) & ~1) > FLIGHT_DISTANCE) mXennyFlags |= XF_FLIGHT;
    } else {
        return;
    }
    // Reached only with the counter and velocity set; the earlier returns leave the state as the
    // caller set it.
    mState = 11;
    mSubState = 0;
}
