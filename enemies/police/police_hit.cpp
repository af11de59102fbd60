// How an officer takes a hit: the damage, the cries, the colleague called over, and whether the hit
// changes its state; and the splat a hit leaves.
#include "core/util/rand.h"
#include "effects/bit.h"
#include "enemies/police/police_internal.h"
#include "world/base/message.h"

namespace {
constexpr uint8_t HIT_KIND_GIVEN = 0x02;
constexpr uint8_t HIT_DAMAGE_GIVEN = 0x04;
constexpr uint8_t HIT_SLIDE_DIRECTION = 0x08;
constexpr uint8_t HIT_SLIDE_SPEED = 0x10;
constexpr int32_t KIND_DAZE = 3;
constexpr int32_t KIND_BLAST = 29;
constexpr int32_t MESSAGE_CALL_FOR_HELP = 7;
constexpr int32_t MESSAGE_HEAD_WOBBLE = 20;
constexpr uint16_t BANK = 0x8000;  // ids of the level's sound bank
}  // namespace

// Returns 1 when the hit takes the officer into a new state and 0 when it is absorbed. Health is
// taken off before the absorbing tests, so an absorbed hit still costs its damage; an officer
// already in COP_DYING loses nothing more.
int32_t CCop::Hit(HITINFO* pHit) {
    if (mState == COP_DYING) {
        if (mSubState == COP_SUB_WEB_WRAPPED) {
            PlaySound(uint16_t(BANK | (25 + Rand_Int(3))));
            PlaySound(32793);
        }
        return 0;
    }
    const bool damaged = (pHit->mFlags & HIT_DAMAGE_GIVEN) != 0;
    if (damaged) {
        mHealth = int16_t(mHealth - pHit->mDamage);
        if (mHealth <= 0) PulseNodeLinksOnce();
    }
    const int32_t kind = (pHit->mFlags & HIT_KIND_GIVEN) ? pHit->mKind : 0;
    mAlertTimer = AlertFrames();
    if (damaged && mHealth <= 0 && !(pHit->mFlags & HIT_SLIDE_DIRECTION)) {
        PlaySound(32793);
        PlaySound(uint16_t(BANK | (21 + Rand_Int(3))));
    } else {
        PlaySound(uint16_t(BANK | (25 + Rand_Int(3))));
    }
    // Leaves before mLastHitKind is written, so a daze keeps the kind of the earlier hit, and it
    // neither interrupts the current state nor calls a colleague.
    if (kind == KIND_DAZE && mHealth > 0) {
        new CMessage(this, this, MESSAGE_HEAD_WOBBLE, nullptr);
        CycleAnim(Variant().mDazeAnim, 1);
        PlaySound(32796);
        return 0;
    }
    mLastHitKind = kind;
    CBaddy* pNear = FindNearestBaddy(Family().mTypes[0], 0);
    if (!pNear) pNear = FindNearestBaddy(Family().mTypes[1], 0);
    // A colleague whose alert timer is still running is left alone; the search does not go on to a
    // farther one.
    if (auto* pColleague = dynamic_cast<CCop*>(pNear); pColleague && pColleague->mAlertTimer == 0)
        new CMessage(this, pColleague, MESSAGE_CALL_FOR_HELP, nullptr);

    if (kind == KIND_BLAST && mState == COP_HELD && mHealth > 0) return 0;
    // A blow that leaves no health always kills, whatever the state would ignore.
    if (mHealth > 0 && (StateBits() & COPSTATE_NO_HITS)) return 0;
    if (mHealth > 0 && (mFrameFlags & 1)) return 0;

    StopAllActions();
    mSubState = 0;
    // Set before StartSlide, which returns early when there is no room; the body then staggers or
    // dies on the spot. On success StartSlide replaces the state with 17, and a dead body reaches
    // COP_DYING when Slide ends.
    mState = mHealth <= 0 ? COP_DYING : COP_STAGGER;
    if (pHit->mFlags & (HIT_SLIDE_DIRECTION | HIT_SLIDE_SPEED)) {
        StartSlide(pHit->mSlideSpeed, uint16_t(pHit->mSlideFrames), pHit->mDirection);
        RunAnim(21, 0, -1);
    }
    return 1;
}

CGrowingFlatBit* CCop::SpawnSplat(const CVector& point) {
    new CGrowingFlatBit(point, 108, 108, 18, 384, 1792, 144);
    return new CGrowingFlatBit(point, 144, 144, 72, 192, 896, 72);
}

void CCop::CreateSplat(const CVector& point, int32_t) { SpawnSplat(point); }
