// The officer's frame: the order of its steps, the periodic decision between patrol, chase, shooting and
// search, the sharing of the hero between officers (one attacker, eight flanking posts, one shooter),
// the messages it reads, the calls for help and the sounds its anims make.
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "enemies/police/police.h"
#include "enemies/police/police_internal.h"
#include "hero/hero.h"
#include "render/dcrender.h"
#include "world/action.h"
#include "world/base/hero_record.h"
#include "world/base/message.h"
#include "world/world_services.h"

namespace {
constexpr uint16_t BANK = 0x8000;  // ids of the level's sound bank
constexpr int32_t U = 4096;        // one whole unit, 20.12


// The eight flanking posts around the hero, (x, z) in whole units.
constexpr int16_t FLANK_OFFSETS[8][2] = {{0, 400},  {300, 300},   {400, 0},  {300, -300},
                                         {0, -400}, {-300, -300}, {-400, 0}, {-300, 300}};

// The head parts the head snap and the wobble turn: {0, count}, then 12-byte records {part, parent, six
// bytes not read, the parent's list index}: part 2 at the root, part 3 under it.
constexpr uint8_t HEAD_PARTS[] = {0, 0, 2, 0,                                     //
                                  2, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF,  //
                                  3, 0, 2,    0,    0, 0, 0, 0, 0, 0, 0,    0};

// The values also have an order that matters: ReadMessages ignores types up to 10 in a dying
// officer, so a new message numbered 10 or lower is lost on him, while a higher one still gets
// through.
constexpr int32_t MESSAGE_TRAP_WEB = 5;
constexpr int32_t MESSAGE_WEB_LINE = 6;
constexpr int32_t MESSAGE_CALL_FOR_HELP = 7;
constexpr int32_t MESSAGE_NOISE = 10;
constexpr int32_t MESSAGE_HEAD_SNAP = 12;
constexpr int32_t MESSAGE_BREAK_TRAP_WEB = 14;
constexpr int32_t MESSAGE_REEL_ENDED = 15;
constexpr int32_t MESSAGE_DROP_SHOT_LINE = 17;
constexpr int32_t MESSAGE_UNPITCH = 19;
constexpr int32_t MESSAGE_HEAD_WOBBLE = 20;
constexpr uint32_t NODEFLAG_APEX = 0x20;

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }
}  // namespace

// The gun: aiming anim 29, firing anim 11, one shot a firing anim; the attacker runs at the hero himself.
const SCopEngagedRow COP_POLICE_ROW = {200, 300, 200, 120, 105, 120, 17,     12, 7,    10,
                                       12,  20,  31,  29,  11,  100, 0x1000, 0,  false};
const SCopEngagedRow COP_SWAT_ROW = {300, 450, 144, 48, 162, 185, 11,     33, 32,   29,
                                     12,  20,  31,  29, 11,  100, 0x1000, 0,  false};

// Valid only for a variant that has an engaged row, as the pointer is followed without a test.
const CCop::SEngagedRow& CCop::Engaged() const { return *mpVariant->mpEngaged; }

// Clears the sub-state so the new state's handler begins at its first step. Actions still running
// are left alone, so callers that must end them call StopAllActions first.
void CCop::SetState(int32_t state) {
    mState = state;
    mSubState = 0;
}

// The 20.12 difference is cut to whole units, then 4 is taken off before the sign is dropped. A
// hero 100 units away in y gives 96 or 104 depending on the direction, and one at exactly mStandY
// gives 4, not 0.
int32_t CCop::HeroHeightGap(const CItem& hero) const { return Abs(((hero.mPos.y - mStandY) >> 12) - 4); }

// If planning straight to the point fails, it plans to the officer's own position and then tries
// the point once more. On success the route is a single waypoint at the officer's own height; on
// failure mRoute and mRouteCount are not written here and the caller must choose something else.
bool CCop::RouteTo(const CVector& point) {
    if (!PlanRouteToward(point, 0) && !(PlanRouteToward(mPos, 0) && PlanRouteToward(point, 0))) return false;
    mRoute[0] = CVector(point.x, mPos.y, point.z);
    mRouteCount = 1;
    return true;
}

// Takes the shooter's place, which all officers share, without looking whether it is held; Decide
// makes that test before it calls.
void CCop::StartShooting() {
    StopAllActions();
    Shooter() = this;
    SetState(9);
}

int32_t CCop::FireGun() { return IsSwat() ? FireSwatShot(1) : FireShot(1); }

void CCop::PoseHead() { UpdateHierarchy(HEAD_PARTS); }

// ---- The frame ----

void CCop::Update() {
    // PreThink comes first because it reads the frame flags raised during the previous frame,
    // which are cleared further down. It may also change the state, and everything below then
    // works with the new one.
    if (mState != COP_START) PreThink();
    if (!(StateBits() & STATEBIT_OWN_MOTION)) ApplyMotion(false);
    // While the head wobble runs, its message sets this flag and poses the parts itself, so the
    // plain item matrix is left out.
    if (!(mFlags & BODYFLAG_POSED)) DCRender_SetItemMatrix(this);
    PlayAnimSounds();
    UpdateShadowLevel();
    // Messages are read before the actions and Dispatch, so a state set by a message is already
    // run in this frame.
    if (mpMessages) ReadMessages();
    // Cleared after PreThink and UpdateShadowLevel have read the flags and before the actions and
    // Dispatch run. A flag raised by those two therefore lives until the next frame; moving this
    // line to the end would lose it.
    mFrameFlags = 0;
    if (mpActions) {
        mpActions->Do();
        DeleteActionNodes(false);
    }
    // Dropped every frame and raised again by Dispatch, so the flag follows the current state
    // without any state having to clear it on leaving.
    mBaddyFlags &= ~BADDYFLAG_ENGAGED;
    Dispatch();
}

// The level stays between 0 and 50: a full shadow fades in ten frames by steps of 5 and returns in
// five by steps of 10. While it fades, the position is not updated, so the shadow stays where it
// last was.
void CCop::UpdateShadowLevel() {
    if (mFrameFlags & FRAMEFLAG_FADE_SHADOW) {
        mShadowLevel = mShadowLevel > 5 ? mShadowLevel - 5 : 0;
        return;
    }
    mShadowLevel = mShadowLevel < 40 ? mShadowLevel + 10 : 50;
    mShadowPos = CVector(mPos.x, mPos.y + (int32_t(mFootOffset) << 12), mPos.z);
}

void CCop::Dispatch() {
    // This runs before the family's handler, so it holds for states the family takes over too. The
    // first group refills the alert timer each frame, which means it can only run down outside
    // those states; 10 and 17 count as engaged but let it run.
    switch (mState) {
        case 3:
        case 4:
        case 5:
        case 9:
        case 12:
        case 14:
        case 15:
        case 18:
        case 19:
        case 20: mAlertTimer = AlertFrames(); [[fallthrough]];
        case 10:
        case 17: mBaddyFlags |= BADDYFLAG_ENGAGED; break;
        default: break;
    }
    // A true result means the family has run the state itself, and the common handler below must
    // not run it a second time.
    if (DispatchFamily()) return;
    switch (mState) {
        case 0: StartUp(); break;
        case 1: Idle(); break;
        case 2:
        case 24:
            Walk();
            FollowGround(0, 100, 600);
            break;
        case 3:
            Notice();
            FollowGround(0, 100, 600);
            break;
        case 4:
            ChasePlayer();
            FollowGround(0, 100, 600);
            break;
        case 5:
            Strike();
            FollowGround(0, 100, 600);
            break;
        case 9:
        case 10: Shoot(); break;
        case 11: Sys_Assert("Shouldn't be in TOSS_GRENADE state"); break;
        case 12: Stagger(); break;
        case 13: Dropped(); break;
        case 14:
        case 15: Pulled(); break;
        case 16: Thrown(); break;
        case 17: Slide(); break;
        case 18: StruggleInWeb(); break;
        case 19: HeldByLine(); break;
        case 20:
            // The hero let go.
            if (!(mBaddyFlags & BADDYFLAG_GRABBED)) {
                SetState(13);
                PlaySound(32813);
            } else {
                Held();
            }
            break;
        case 21: Banter(); break;
        case 22: break;  // officers do not fall
        case 23: Search(); break;
        case 25: LookAround(); break;
        case 26:
        case 27: Dying(); break;
        case 28: break;  // the next decision picks the state
        default: Sys_Assert("Unknown state!"); break;
    }
}

void CCop::PreThink() {
    PreThinkFamily();
    CountDown(&mAlertTimer);
    CountDown(&mBowlCooldown);
    const CPlayer* pHero = Hero_Get();
    // The flag was raised during the previous frame. Only the officer holding the attacker's role
    // may strike, so the others stay out even when they are close enough.
    if ((mFrameFlags & FRAMEFLAG_MAY_STRIKE) && Attacker() == this &&
        int32_t(DistanceToPlayer(0)) < Engaged().mStrikeRange) {
        StopAllActions();
        SetState(5);
    }
    if ((mNodeFlags & Family().mPulledBit) && mState != 14) {
        // The pull was cut short.
        HITINFO hit;
        hit.mFlags = 0x04;
        hit.mDamage = 50;
        Hit(&hit);
        // The bit goes after the hit, so one broken pull costs the officer one hit and not one
        // every frame.
        mNodeFlags &= ~Family().mPulledBit;
    }
    // The leading test keeps a timer that is already at rest from firing. When it runs out, range
    // and height are checked again, because the hero may have left since Decide started it.
    if (mNoticeTimer && CountDown(&mNoticeTimer) == 0 && pHero && int32_t(DistanceToPlayer(2)) < Family().mNoticeRange &&
        HeroHeightGap(*pHero) < 200 && (StateBits() & STATEBIT_DECIDES) &&
        mAlertTimer == 0)
        SetState(3);
    CountDown(&mAiPause);
    const uint32_t frame = Cop_UpdateFrameCount();
    // State 28 has no behaviour of its own, so it decides at once instead of waiting for its turn.
    // If Decide changes nothing, the officer looks around when he is alert and the hero is
    // translucent, and otherwise walks.
    if (mState == 28) {
        mItemFlags |= ITEMFLAG_TARGETABLE;
        mDangerLevel = 0;
        if (!Decide()) SetState(pHero && pHero->mTranslucent && mAlertTimer ? 25 : 2);
    } else if ((StateBits() & STATEBIT_DECIDES) &&
               ((frame + mId) & uint32_t(mLookMask)) == 0) {
        Decide();
    }
    // While alert and in sight of the hero he calls once in 32 frames, shifted by his id in the
    // same way.
    if (mAlertTimer && ((frame + mId) & 31) == 0 && CanSeePlayer()) CallForHelp();
}

// Returns 1 only when the state has changed. A missing, dead or translucent hero, or a dead
// officer, ends it before anything is touched.
int32_t CCop::Decide() {
    CPlayer* pHero = Hero_Get();
    if (!pHero || mHealth <= 0 || pHero->mHealth <= 0 || pHero->mTranslucent) return 0;
    const int32_t distance = int32_t(DistanceToPlayer(2));
    // The mask sets how often PreThink asks again: every 32 frames beyond 2000 units, every 16
    // beyond 1000, every 4 when nearer.
    mLookMask = distance > 2000 ? 31 : distance > 1000 ? 15 : 3;
    const bool alert = mAlertTimer != 0;
    const int32_t gap = HeroHeightGap(*pHero);
    if (!alert && ((distance < Family().mNoticeRange && mNoticeTimer == 0 && gap < 200) ||
                   (Family().mInRangeNotice && PlayerInRange(Family().mInRangeNotice))))
        mNoticeTimer = Family().mNoticeFrames;
    // The pause stops only the choice of state; the look interval and the notice timer above are
    // still kept up to date.
    if (mAiPause) return 0;

    const int32_t old = mState;
    int32_t next = old;
    // Without a line of sight the clear-path flag is used up, which allows one attempt to walk
    // back to where the hero was last seen. Failing that, an alert officer searches, unless he is
    // already searching or walking back.
    if (!WorldServices.mpLineOfSight(mPos, pHero->mPos, nullptr, 0)) {
        bool back = false;
        if (mBaddyFlags & BADDYFLAG_PATH_CLEAR) {
            mBaddyFlags &= ~BADDYFLAG_PATH_CLEAR;
            back = CheckPath(mPos, mLastSeen, nullptr, 55) == 0 && RouteTo(mLastSeen);
        }
        if (back)
            next = 24;
        else if (alert && old != 23 && old != 24)
            next = 23;
    } else {
        // A CheckPath result of 0 means the way is free. An alert officer within sight range with
        // a free way gives chase without the view cone being tested, so the hero cannot shake him
        // off by stepping behind him.
        const bool clear = CheckPath(mPos, pHero->mPos, nullptr, 55) == 0;
        if (alert && distance < mSightRange && clear) {
            next = 4;
        } else {
            const bool seen = TargetInReach(mViewCone, mSightHeight, mSightRange, mNearSight, pHero) != 0;
            bool shooterTest = true;
            if (seen && !alert) {
                next = 3;
                shooterTest = false;
            } else if (seen && clear) {
                next = 4;
                // Only an alert officer who sees the hero but has no free way gets here. The turn
                // may set a state itself, so mState is read again rather than trusting the copy in
                // old.
                shooterTest = false;
            } else if (seen && alert && TakeBlockedTurn()) {
                next = mState;
                shooterTest = false;
            } else if (seen && old != 1) {
                next = 4;
            }
            // A shot needs a free shooter's place and a hero who carries nothing. Then either a
            // sniper is within snipe range, or an alert officer is under 1500 units away with his
            // path blocked: at 1200 units, with sight across a gap he cannot walk, he shoots.
            if (shooterTest && !Shooter() && !pHero->GetCarried() &&
                (((mNodeFlags & NODEFLAG_SNIPER) && Family().mSnipes && distance < mSnipeRange) || (alert && distance < 1500 && !clear))) {
                StartShooting();
                if (Family().mShooterLeavesPost) GiveUpCloseRole();
                next = 9;
            }
        }
    }
    if (next == old) return 0;
    // StartShooting or the blocked turn may have set this state already; setting it again would
    // reset a sub-state they had chosen.
    if (mState != next) SetState(next);
    mItemFlags |= ITEMFLAG_TARGETABLE;
    SignalNodeLinks();
    return 1;
}

int32_t CCop::ClaimFlankPost() {
    // Whatever role he held is given back first, so an officer never occupies two places.
    GiveUpCloseRole();
    const CPlayer* pHero = Hero_Get();
    if (!pHero) return 0;
    // The role changes hands only when this officer is more than 150 units nearer. With the
    // attacker at 600, one at 440 takes over (590 < 600) and one at 460 does not (610); the margin
    // keeps two officers at similar distances from swapping constantly.
    if (CCop* pAttacker = Attacker(); pAttacker && pAttacker->HeroHeightGap(*pHero) < 400 &&
                                       int32_t(DistanceToPlayer(2)) + 150 < int32_t(pAttacker->DistanceToPlayer(2))) {
        if (pAttacker->mState == 4 || pAttacker->mState == 5) pAttacker->Decide();
        // Decide may have let go of the role itself.
        if (Attacker() == pAttacker) pAttacker->GiveUpCloseRole();
    }
    if (!Attacker() && HeroHeightGap(*pHero) < 400) {
        Attacker() = this;
        mCloseRole = COP_ROLE_ATTACKER;
        return 1;
    }
    // The preferred post moves round to the officer's side of the hero.
    int32_t post = mFlankPost & 7;
    // East means a larger x and north a larger z. An officer to the south-west who prefers post 1,
    // at (300, 300), is moved to post 3, at (300, -300), so he need not start by crossing to the
    // far side.
    const bool east = mPos.x > pHero->mPos.x, north = mPos.z > pHero->mPos.z;
    if (!east && !north && post <= 2)
        post = 3;
    else if (!east && north && post >= 2 && post <= 4)
        post = 5;
    else if (east && !north && (post == 0 || post >= 6))
        post = 1;
    else if (east && north && post >= 4 && post <= 6)
        post = 7;
    // Tries the preferred post and then the next ones round the circle, 7 being followed by 0.
    // Each post is one bit of a mask shared by all officers; a set bit means it is taken.
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t p = (post + i) & 7;
        const uint8_t bit = uint8_t(1 << p);
        if (FlankPosts & bit) continue;
        FlankPosts |= bit;
        mFlankBit = bit;
        mFlankPost = uint8_t(p);
        mCloseRole = COP_ROLE_FLANK;
        SetAnimMode(COP_MODE_FLANK, 0);
        return 1;
    }
    // All eight posts are taken, so he is left without a role.
    mCloseRole = COP_ROLE_NONE;
    return 0;
}

// The index wraps, so 8 means post 0, and the table's whole units are scaled to 20.12: post 1
// gives 300 * 4096 = 1228800 on both axes.
CVector CCop::FlankOffset(int32_t post) {
    return CVector(FLANK_OFFSETS[post & 7][0] * U, 0, FLANK_OFFSETS[post & 7][1] * U);
}

// The second type is searched only when there is none of the first. Only the one nearest is
// considered: if he is alert already, nobody is called this time.
void CCop::CallForHelp() {
    CBaddy* pNear = FindNearestBaddy(Family().mTypes[0], 0);
    if (!pNear) pNear = FindNearestBaddy(Family().mTypes[1], 0);
    if (auto* pColleague = dynamic_cast<CCop*>(pNear); pColleague && pColleague->mAlertTimer == 0)
        new CMessage(this, pColleague, MESSAGE_CALL_FOR_HELP, nullptr);
}

// Each early return comes before the actions are stopped, so an officer who finds no way carries
// on with what he was doing. The hero himself is preferred as the target when he is visible and
// the straight way to him is free.
void CCop::Investigate(const CVector& goal) {
    if (Vec_ApproxDistanceXZ(mPos, goal) > 3500 || !PlanRouteToward(mPos, 0)) return;
    const CPlayer* pHero = Hero_Get();
    CVector target;
    if (pHero && !pHero->mTranslucent && CheckPath(mPos, pHero->mPos, nullptr, 55) == 0 &&
        PlanRouteToward(pHero->mPos, 0)) {
        target = pHero->mPos;
    } else {
        // A spot short of the goal on the officer's side.
        CVector spot = goal;
        spot.x += (mPos.x > goal.x ? 100 : -100) * U;
        spot.z += (mPos.z > goal.z ? 100 : -100) * U;
        CVector hit;
        const int32_t path = CheckPath(mPos, spot, &hit, 55);
        if (path == 0) {
            if (!PlanRouteToward(spot, 0)) return;
            target = spot;
        } else if (path == 2 && Vec_ApproxDistanceXZ(mPos, hit) >= 100) {
            target = mPos + CVector(int32_t(int64_t(hit.x - mPos.x) * 3700 / 4096),
                                    int32_t(int64_t(hit.y - mPos.y) * 3700 / 4096),
                                    int32_t(int64_t(hit.z - mPos.z) * 3700 / 4096));
            if (!PlanRouteToward(target, 0)) return;
        } else {
            return;
        }
    }
    StopAllActions();
    mRoute[0] = CVector(target.x, mPos.y, target.z);
    mRouteCount = 1;
    // A short alert. Walking does not refill the timer, so it runs out on the way unless something
    // else raises it.
    mAlertTimer = 60;
    mBaddyFlags &= ~BADDYFLAG_NO_ROUTE;
    mRequests |= REQUEST_HURRY;
    SetState(2);
}

// ---- Messages ----

void CCop::ReadMessages() {
    for (CMessage* m = mpMessages; m; m = m->mpNext) {
        if (m->mFlags & CMessage::MESSAGEFLAG_HANDLED) continue;
        // A dying officer no longer reacts to webs, calls or noises, but head poses and tidying up
        // still reach him.
        if (mState == COP_DYING && m->mType <= 10) continue;
        bool keep = false;
        switch (m->mType) {
            case MESSAGE_TRAP_WEB:
                // Another web during these two steps restarts the count at step 2 instead of
                // playing the whole struggle from the beginning.
                if (mState == 18 && (mSubState == 2 || mSubState == 3)) {
                    mSubState = 2;
                    mCounter = 0;
                } else {
                    StopAllActions();
                    SetState(18);
                }
                break;
            case MESSAGE_WEB_LINE:
                if (mState != 19) {
                    StopAllActions();
                    PlaySound(32782);
                    SetState(19);
                    // The wait node carries the message that later breaks the web. When it arrives
                    // during state 14, the handler below puts in a new wait, so the web holds
                    // until the pull is over.
                    new CStateWaitNode(this, MESSAGE_REEL_ENDED);
                }
                break;
            case MESSAGE_CALL_FOR_HELP:
            case MESSAGE_NOISE:
                // Only an idle or walking officer answers; one who is busy uses up the message
                // without effect.
                if (mState == 1 || mState == 2) {
                    if (m->mType == MESSAGE_NOISE) {
                        Investigate(m->mVec[0]);
                        // Replaces the 60 frames set by Investigate with the full alert time, and
                        // applies even when no way to the noise was found.
                        mAlertTimer = AlertFrames();
                    } else if (const auto* pCaller = static_cast<const CItem*>(Mem_GetHandlePtr(m->mSender))) {
                        Investigate(pCaller->mPos);
                    }
                }
                break;
            case MESSAGE_HEAD_SNAP: {
                PoseHead();
                int16_t* pAngle = mpParts && mPartCount > 0 ? &mpParts[0].mRotation.x : nullptr;
                if (pAngle && mState != COP_DYING) {
                    *pAngle = int16_t(*pAngle / 2);
                    // The angle halves every frame and the message is kept until it is within 1 of
                    // zero: 100 goes 50, 25, 12, 6, 3, 1, and is then set to 0. Only at that point
                    // is the posed flag dropped and the normal matrix used again.
                    if (*pAngle > 1 || *pAngle < -1) {
                        keep = true;
                        break;
                    }
                }
                if (pAngle) *pAngle = 0;
                // Frees the shooter's place if he still holds it after leaving the shooting state;
                // otherwise nobody else could take it.
                if (Shooter() == this && mState != 9) Shooter() = nullptr;
                mFlags &= ~BODYFLAG_POSED;
                break;
            }
            case MESSAGE_BREAK_TRAP_WEB:
                if (!(mNodeFlags & NODEFLAG_WEB_KILLED)) {
                    if (HeroCalls.mpBreakTrapWeb) HeroCalls.mpBreakTrapWeb(this, 0);
                    PlaySound(32813);
                }
                break;
            case MESSAGE_REEL_ENDED:
                if (mState == 14)
                    new CStateWaitNode(this, MESSAGE_REEL_ENDED);
                else if (HeroCalls.mpBreakTrapWeb)
                    HeroCalls.mpBreakTrapWeb(this, 1);
                break;
            case MESSAGE_DROP_SHOT_LINE:
                delete mpShotLine;
                mpShotLine = nullptr;
                break;
            case MESSAGE_UNPITCH:
                // The pitch test makes a repeated message harmless, as the lift is applied to the
                // height only once. mLift counts eighths of a unit: 80 * 512 is 40960, or 10
                // units.
                if (mAngles.x != 0) {
                    mAngles.x = 0;
                    mPos.y += mLift * 512;
                    mLift = 0;
                    mNodeFlags &= ~NODEFLAG_APEX;
                }
                break;
            case MESSAGE_HEAD_WOBBLE: {
                // Frames 1 to 8 of the wobble; the message counts them.
                const int32_t n = ++m->mParam[0];
                // The ninth frame, or death, straightens both parts and hands the matrix back to
                // Update.
                if (mState == COP_DYING || n > 8) {
                    if (mpParts && mPartCount > 1) mpParts[0].mRotation.x = mpParts[1].mRotation.x = 0;
                    mFlags &= ~BODYFLAG_POSED;
                    break;
                }
                keep = true;
                mFlags |= BODYFLAG_POSED;
                // The first call makes sure the hierarchy is there before the parts are turned;
                // the one at the end applies the new angles.
                if (!mpHierarchy) PoseHead();
                if (mpParts && mPartCount > 1) {
                    int16_t& up = mpParts[0].mRotation.x;
                    int16_t& down = mpParts[1].mRotation.x;
                    // The two parts swing in opposite directions. From rest the first gains 400,
                    // 200 and 100 to reach 700, then halves through 350, 175, 87 and 43 to 21 on
                    // frame 8.
                    if (n <= 3) {
                        up = int16_t(up + (800 >> n));
                        down = int16_t(down - (800 >> n));
                    } else {
                        up = int16_t(up / 2);
                        down = int16_t(down / 2);
                    }
                }
                PoseHead();
                break;
            }
            default: ReadFamilyMessage(m); break;
        }
        // Messages are only marked inside the loop and deleted after it, so the list stays intact
        // while it is walked. A kept message is read again next frame.
        if (!keep) m->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
    }
    DeleteMessages(false, 0);
}

// ---- Anim sounds ----

void CCop::PlayAnimSounds() {
    const std::span<const SCopAnimSound> table = mpVariant->mAnimSounds;
    // Each listed frame sounds once as the anim reaches it, however many frames a step passes.
    const int32_t before = mSoundAnim == int16_t(mAnim) ? mSoundFrame : -1;
    const int32_t now = mFrame;
    mSoundAnim = int16_t(mAnim);
    mSoundFrame = int16_t(now);
    // An anim that holds its frame does not repeat its sound. A newly started anim counts from -1,
    // so a sound listed on frame 0 is still heard.
    if (now == before) return;
    for (const SCopAnimSound& s : table) {
        if (s.mAnim != mAnim) continue;
        // A loop that wrapped passes its end and its start.
        const bool reached = before < now ? s.mFrame > before && s.mFrame <= now : s.mFrame > before || s.mFrame <= now;
        // Going from frame 3 to 6 plays entries on 4, 5 and 6. Going from 10 to 2 is taken as a
        // wrap and plays those after 10 and those from 0 to 2.
        if (!reached) continue;
        switch (s.mKind) {
            case COP_FOOTSTEP: PlaySound(uint16_t(BANK | (32 + Rand_Int(4))), s.mValue); break;
            case COP_SOUND: PlaySound(32797, s.mValue); break;
            case COP_BANK_SHOT: PlaySound(uint16_t(BANK | (30 + Rand_Int(2))), s.mValue); break;
            case COP_DUST_RING: {
                const CVector offset(0, 0, s.mValue * U);
                SpawnDustRing(&offset);
                break;
            }
        }
    }
}
