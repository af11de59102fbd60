// The "thug" module and the thug's own steps on the officers' engine: creation, the variant, the
// script's parameters, the splat, the side a blow came from, the fuse of the bomb level, banter,
// shooting a target a hostage names, the henchman's bomb throw and falls from ledges.
#include "enemies/thug/thug.h"

#include "core/modules/module.h"
#include "core/sound/speech.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "enemies/enemies.h"
#include "enemies/thug/thug_bomb.h"
#include "enemies/thug/thug_gun_internal.h"
#include "enemies/thug/thug_internal.h"
#include "hero/hero.h"
#include "render/m3dutils.h"
#include "world/action.h"
#include "world/base/message.h"
#include "world/camera.h"
#include "world/trig.h"
#include "world/world_services.h"

// Runs thugs and henchmen on top of CCop, adding states for idling, banter, shooting a named
// target, throwing bombs and falling. PreThinkFamily counts the timers and may start a state;
// DispatchFamily picks the handler by mState and returns false for the states it leaves to its
// caller. Each handler is a small machine stepped by mSubState that waits for mAnimDone, a
// countdown or a bit in mDoneBits. Handlers share mCounter and mDoneBits, so each sets the counter
// before using it and clears a done bit once it has been seen.
CCop* ThugAttacker = nullptr;
CCop* ThugShooter = nullptr;

// The thug's gun fires four shots a firing anim, their count in node flag bits 12 to 14; the attacker
// runs at a point short of the hero and takes a point near him that blocks one side of its path.
const SCopEngagedRow THUG_ROW = {140, 210, 192, 120, 105, 120, 17, 10, 12, 8, 9, 160, 11, 4, 7, 500, 0x7000, 109, true};
// The henchman idles on its idle anim and spits (anim 21) between; its two guns fire once each.
const SCopEngagedRow HENCHMAN_ROW = {190, 285, 144, 48, 162, 185, 11,     0,   21,  7,
                                     9,   160, 0,   1,  8,   500, 0x7000, 148, true};

namespace {
// Or-ed into a sound number to make its id. The ids written out in full below carry the same bit,
// for example 32783 is 0x8000 plus 15.
constexpr uint16_t BANK = 0x8000;
constexpr int32_t U = 4096;
constexpr int32_t MESSAGE_REFUSED = 1;
constexpr int32_t MESSAGE_THREATENED = 2;
constexpr int32_t MESSAGE_KILLED = 3;
constexpr int32_t MESSAGE_SHOOT_TARGET = 13;
constexpr int32_t MESSAGE_CANCEL = 16;
// Handed to a CFaceNode and then awaited in mDoneBits; LANDED serves a CLandNode in the same way.
// The two must stay different bits because they share that field.
constexpr uint32_t FACE_DONE = 0x02;
constexpr uint32_t LANDED = 0x04;
constexpr uint16_t STATEBIT_NO_ORDERS = 0x01;
constexpr uint16_t STATEBIT_BANTER = 0x20;
constexpr uint32_t REQUEST_BUSY = 0x10;  // the script's walk flag that refuses orders

// Banter lines: the speaker's {line, speech index} and the partner's answer, by the draw.
constexpr int8_t BANTER_SPEAKER[7][2] = {{-3, 4}, {-5, 4}, {-7, 4}, {-9, 3}, {-11, 3}, {-13, 3}, {-15, 3}};
// The sign of a line tells the roles apart: BanterState plays a negative one at once, with the
// sign removed, and a positive one after the wait.
constexpr int8_t BANTER_ANSWER[7][2] = {{4, 4}, {6, 4}, {8, 4}, {10, 3}, {12, 3}, {14, 3}, {14, 4}};
constexpr int32_t BANTER_FRAMES = 160;
constexpr int32_t BANTER_REST = 2000;

// Without a line-of-sight service nothing counts as seen, so orders to shoot are then refused.
bool InSight(const CItem& from, const CItem& to) {
    return WorldServices.mpLineOfSight && WorldServices.mpLineOfSight(from.mPos, to.mPos, nullptr, 0);
}
}  // namespace

// ---- The module ----

void Thug_DeleteAll() {
    CItemWalk walk(BaddyList);
    while (CItem* p = walk.Next())
        if (p->mType == THUG || p->mType == HENCHMAN) delete p;
}

intptr_t Thug_Create(intptr_t record, intptr_t out) {
    auto** ppOut = reinterpret_cast<CItem**>(out);
    // As the return value is always 0, the slot alone tells the caller whether a thug was made; it
    // is cleared first so that each early return leaves null.
    if (!ppOut) return 0;
    *ppOut = nullptr;
    const auto* pRecord = reinterpret_cast<const STrigCreateRecord*>(record);
    const std::span<const uint8_t> data = Trig_ObjectData(pRecord, size_t(CCop::PLACEMENT), "Thug");
    if (data.empty()) return 0;
    *ppOut = new CThug(data, pRecord->mNode);  // null when the heap is exhausted
    return 0;
}

void Thug_Register(SCodeModule* pModule) {
    pModule->mpUnload = Thug_DeleteAll;
    pModule->mpUser[0] = Thug_Create;
}

void Thug_SetType(CItem* pObject, int32_t type) {
    // A null object fails the cast as well and ends in the same assert.
    auto* pThug = dynamic_cast<CThug*>(pObject);
    if (!pThug) {
        Sys_Assert("SetType of an object that is no thug");
        return;
    }
    pThug->SetType(type);
}

// ---- The thug ----

CThug::CThug(std::span<const uint8_t> data, uint16_t node) : CCop(data, node, false) {
    // These defaults must be in place before the script runs below, since its parameters 6 and 7
    // replace the throw range and damage.
    mpVariant = &THUG_VARIANTS[0];
    mLevelId = Trig_GetLevelId();
    mThrowRange = 1500;
    mThrowDamage = 10;
    // The node's script runs on the thug's own parameters.
    if (data.size() >= size_t(PLACEMENT)) RunScriptFrom(data.subspan(PLACEMENT));
}

CThug::~CThug() = default;

void CThug::SetType(int32_t type) {
    mType = uint16_t(type);
    const SCopVariant* pVariant = nullptr;
    for (const SCopVariant& v : THUG_VARIANTS)
        if (v.mType == type) pVariant = &v;
    if (!pVariant) {
        Sys_Assert("Unknown thug type!");
        return;
    }
    // Model, foot offset, animation set and hook table all come from the same row and have to
    // change together. The henchman's model on NIGHT_LEVEL is the one exception to the row.
    mpVariant = pVariant;
    SetModel(type == HENCHMAN && Trig_GetLevelId() == NIGHT_LEVEL ? "henchngt" : pVariant->mpModel);
    mFootOffset = pVariant->mHeight;
    UseAnimSet(pVariant->mAnimSets[COP_MODE_PATROL]);
    M3dUtils_SetHookTable(this, pVariant->mHookTable.data());
}

void CThug::SetParameterByIndex(int32_t index, int32_t value) {
    switch (index) {
        case 6: mThrowRange = value; return;
        case 7: mThrowDamage = value; return;
        case 12: mNodeFlags |= NODEFLAG_TALKATIVE; return;  // there is no way to clear it
        default: CCop::SetParameterByIndex(index, value); return;
    }
}

void CThug::CreateSplat(const CVector& point, int32_t arg) {
    if (IsHenchman()) {
        CCop::CreateSplat(point, arg);
        return;
    }
    new CGrowingFlatBit(point, 18, 18, 108, 384, 1792, 144);
    new CGrowingFlatBit(point, 72, 72, 144, 192, 896, 72);
}

int32_t CThug::Hit(HITINFO* pHit) {
    // The side bits describe this blow alone, so the last one's are cleared first, and they are
    // set before CCop::Hit so that they are already there when it runs.
    mNodeFlags &= ~(NODEFLAG_SIDE_A | NODEFLAG_SIDE_B);
    if (pHit->mFlags & 0x18) {
        CSVector angles;
        // The height is dropped because only the heading of the blow counts. A blow straight up or
        // down gives no heading and leaves both side bits clear.
        const CVector d(pHit->mDirection.x * 300, 0, pHit->mDirection.z * 300);
        if (d.x != 0 || d.z != 0) {
            Math_AnglesToPoint(angles, mPos, mPos + d);
            const int32_t diff = Math_AngleDelta(angles.y, mAngles.y);
            // A full turn is 4096, so 455 is about 40 degrees. A difference of 1000 sets SIDE_A
            // and -1000 sets SIDE_B, while anything from -455 to 455 sets neither.
            if (diff > 455)
                mNodeFlags |= NODEFLAG_SIDE_A;
            else if (diff < -455)
                mNodeFlags |= NODEFLAG_SIDE_B;
        }
    }
    return CCop::Hit(pHit);
}

int32_t CThug::Yank(CItem* pWeb, const CVector& velocity, void* pThrowPoints) {
    // The base call comes first because the sound depends on the state the thug is in after the
    // yank.
    const int32_t taken = CCop::Yank(pWeb, velocity, pThrowPoints);
    if (taken && mState == 14) PlaySound(32783);
    return taken;
}

void CThug::Update() {
    // This timer counts up, unlike the others, and DispatchFamily forces a throw once it passes
    // 600 in state 4. It stands still in state 5 and on other levels.
    if (IsHenchman() && mLevelId == BOMB_LEVEL && mState != 5) mFuseTimer += mFrames;
    CCop::Update();
    // While the arm is turned the body is posed, and a posed body's matrices are built by its pose only:
    // on frames the gun does not aim, they are built here, so that the body is drawn where it is.
    if ((mFlags & BODYFLAG_POSED) && mpHierarchy == THUG_ARM_PARTS) UpdateHierarchy(THUG_ARM_PARTS);
}

void CThug::PreThinkFamily() {
    CountDown(&mThrowCooldown);
    CountDown(&mReloadTimer);
    CountDown(&mBanterTimer);
    // The delay is counted only while it is nonzero, so the reload starts once, on the frame it
    // reaches zero. mReloadTimer was counted above, so its new 166 frames are not shortened in
    // this update.
    if (mReloadDelay && CountDown(&mReloadDelay) == 0) {
        mReloadTimer = 166;
        PlaySound(uint16_t(BANK | (30 + Rand_Int(2))));
    }
    // A hero who walks right up is noticed at once, by a thug free to notice and still alive.
    if (mAlertTimer == 0 && mHealth > 0 && (StateBits() & STATEBIT_DECIDES) && PlayerInRange(100)) SetState(3);
    // The cheap tests come first and the search for a partner runs on one update in sixteen, when
    // the low four bits of the count are zero.
    if ((mNodeFlags & NODEFLAG_TALKATIVE) && mBanterTimer == 0 && (StateBits() & STATEBIT_BANTER) &&
        (Cop_UpdateFrameCount() & 15) == 0)
        StartBanter();
}

// Returns true when the turn has been used for a bomb throw. With the default range of 1500 a
// henchman throws from 501 to 1499 away; at 500 or nearer, or while the cooldown runs, the caller
// keeps the turn.
bool CThug::TakeBlockedTurn() {
    if (!IsHenchman() || mThrowCooldown) return false;
    const int32_t distance = int32_t(DistanceToPlayer(4));
    if (distance <= 500 || distance >= mThrowRange) return false;
    StopAllActions();
    SetState(11);
    return true;
}

void CThug::StartBlow() {
    if (IsHenchman()) {
        RunAnim(13, 0, -1);
        // The henchman has one blow at any distance. A thug at 120 or more picks one of two at
        // even odds, and nearer than that uses a third.
        new CAttackNode(this, 11, 0x5c00, 10, 0);
    } else if (int32_t(DistanceToPlayer(0)) >= 120) {
        if (Rand_Int(2) == 0) {
            RunAnim(23, 0, -1);
            new CAttackNode(this, 3, 4096, 7, 0);
        } else {
            RunAnim(22, 0, -1);
            new CAttackNode(this, 4, 10, 10, 0);
        }
    } else {
        RunAnim(5, 0, -1);
        new CAttackNode(this, 0, 136, 5, 0);
    }
    PlaySound(32788);
}

bool CThug::ReadFamilyMessage(CMessage* m) {
    // The sender is held by handle and may no longer exist, so it can be null here. The answers go
    // to baddies alone, hence the second, cast pointer.
    auto* pSender = static_cast<CItem*>(Mem_GetHandlePtr(m->mSender));
    auto* pSenderBaddy = dynamic_cast<CBaddy*>(pSender);
    switch (m->mType) {
        case MESSAGE_SHOOT_TARGET:
            // The sender is itself the target to shoot. An order is refused when the thug is
            // already shooting, takes no orders, is busy with its script, or cannot see the
            // sender. The message counts as handled either way, so true is returned.
            if (mState == 8 || (StateBits() & STATEBIT_NO_ORDERS) || (mRequests & REQUEST_BUSY) || !pSender ||
                !InSight(*this, *pSender)) {
                if (pSenderBaddy) new CMessage(this, pSenderBaddy, MESSAGE_REFUSED, nullptr);
                return true;
            }
            // A handle is kept instead of a pointer because the target may be deleted before the
            // shot; ShootTargetItem looks it up afresh each time.
            mhShootTarget = Mem_MakeHandle(pSender);
            StopAllActions();
            new CStateWaitNode(this, 16);
            SetState(8);
            return true;
        case MESSAGE_CANCEL:
            if (auto* pTarget = dynamic_cast<CBaddy*>(ShootTargetItem()))
                new CMessage(this, pTarget, MESSAGE_REFUSED, nullptr);
            return true;
        default: return false;
    }
}

CItem* CThug::ShootTargetItem() { return static_cast<CItem*>(Mem_GetHandlePtr(mhShootTarget)); }

bool CThug::DispatchFamily() {
    // The target is only the shooting state's.
    if (mState != 8) mhShootTarget = SMemHandle{nullptr, 0};
    switch (mState) {
        case 0:
            if (mSubState == 0) mAlertTimer = 0;
            return false;
        case 4:
            // The throw is started and its first step run in the same update, so the henchman does
            // not spend a frame without a handler.
            if (mSubState == 0 && IsHenchman() && mFuseTimer > 600) {
                SetState(11);
                ThrowBomb();
                return true;
            }
            return false;
        case 8:
            // Both are renewed on every update of the shooting, so the alert cannot run out
            // halfway through.
            mBaddyFlags |= BADDYFLAG_ENGAGED;
            mAlertTimer = AlertFrames();
            ShootTarget();
            return true;
        case 1:
            if (!IsHenchman()) return false;
            HenchmanIdle();
            return true;
        case 11: ThrowBomb(); return true;
        case 21: BanterState(); return true;
        case 22: Fall(); return true;
        default: return false;
    }
}

// ---- Banter ----

void CThug::StartBanter() {
    if (int32_t(DistanceToPlayer(2)) >= 1792) return;
    // Another thug is preferred; a henchman is looked for only when no thug is found. The cast
    // then drops any partner that is not a CThug.
    CBaddy* pNear = FindNearestBaddy(THUG, 1);
    if (!pNear) pNear = FindNearestBaddy(HENCHMAN, 1);
    auto* pPartner = dynamic_cast<CThug*>(pNear);
    if (!pPartner || Vec_ApproxDistanceXZ(mPos, pPartner->mPos) >= 2047) return;
    const int32_t draw = Rand_Int(7);
    int32_t frames = BANTER_FRAMES, line = 0, speech = 0, answer = 4, answerSpeech = 4;
    if (draw < 0 || draw > 6) {
        Sys_Assert("Too many ack response types.");
        frames = 4;
    } else {
        line = BANTER_SPEAKER[draw][0];
        speech = BANTER_SPEAKER[draw][1];
        answer = BANTER_ANSWER[draw][0];
        answerSpeech = BANTER_ANSWER[draw][1];
    }
    // The partner is checked before either thug is changed, so both enter the banter or neither
    // does. Its timer also holds the rest after an earlier banter, which keeps it out until that
    // has passed.
    if (pPartner->mAlertTimer || pPartner->mBanterTimer || !(pPartner->StateBits() & STATEBIT_BANTER)) return;
    mhBanterPartner = Mem_MakeHandle(pPartner);
    pPartner->mhBanterPartner = Mem_MakeHandle(this);
    mBanterLine = line;
    mBanterSpeech = speech;
    mBanterTimer = frames;
    pPartner->mBanterLine = answer;
    pPartner->mBanterSpeech = answerSpeech;
    pPartner->mBanterTimer = frames;
    SetState(21);
    pPartner->SetState(21);
}

void CThug::BanterState() {
    auto* pPartner = static_cast<CItem*>(Mem_GetHandlePtr(mhBanterPartner));
    auto end = [&]() {
        // The rest must replace the spent timer, since PreThinkFamily starts a new banter whenever
        // it finds zero there.
        mBanterTimer = BANTER_REST;
        SetState(2);
    };
    switch (mSubState) {
        case 0:
            StopAllActions();
            mItemFlags |= ITEMFLAG_TARGETABLE;
            if (mBanterLine < 0) {
                RunAnim(IsHenchman() ? 39 : 32, 0, -1);
                Speech_Play(-mBanterLine, mBanterSpeech, 0, 20);
            }
            if (pPartner) new CFaceNode(this, pPartner, pPartner->mPos, 0, 70, 200);
            mSubState = 1;
            break;
        case 1:
            if (mAnimDone) CycleAnim(mMotionAnims[4], 1);
            // The timer is counted down in PreThinkFamily, not here. When it reaches zero the one
            // who opened is done, and the one with the positive line answers and stays until its
            // anim ends.
            if (mBanterTimer > 0) break;
            if (mBanterLine > 0) {
                Speech_Play(mBanterLine, mBanterSpeech, 0, 20);
                RunAnim(IsHenchman() ? 40 : 32, 0, -1);
                mSubState = 2;
            } else {
                end();
            }
            break;
        case 2:
            if (mAnimDone) end();
            break;
        default: Sys_Assert("Unknown substate!"); break;
    }
}

// ---- The henchman's idle ----

void CThug::HenchmanIdle() {
    switch (mSubState) {
        case 0:
            StopAllActions();
            mItemFlags |= ITEMFLAG_TARGETABLE;
            // The first play is started here and counted when it ends, so a count of 8 gives eight
            // idle plays before the spit; the range is 8 to 12.
            mCounter = 8 + Rand_Int(5);
            RunAnim(mMotionAnims[4], 0, -1);
            mSubState = 1;
            break;
        case 1:
            if (!mAnimDone) break;
            if (--mCounter > 0) {
                RunAnim(mMotionAnims[4], 0, -1);
                break;
            }
            RunAnim(SPIT_ANIM, 0, -1);
            // Reset before Spit gets its first call, because Spit is called on every update of the
            // anim and not just once.
            mSpat = false;
            mSubState = 2;
            break;
        case 2:
            Spit();
            if (mAnimDone) mSubState = 0;
            break;
        default: Sys_Assert("Unknown substate!"); break;
    }
}

// ---- Shooting a named target ----

void CThug::ShootTarget() {
    CItem* pTarget = ShootTargetItem();
    auto* pTargetBaddy = dynamic_cast<CBaddy*>(pTarget);
    // Tested on every update, ahead of the steps, so that the steps below can use pTarget without
    // a null test even if the target vanished between two frames.
    if (!pTarget || (pTargetBaddy && (pTargetBaddy->mBaddyFlags & TARGET_GONE))) {
        StopAllActions();
        SetState(28);
        return;
    }
    switch (mSubState) {
        case 0: {
            StopAllActions();
            new CStateWaitNode(this, 17);
            mDangerLevel = 160;
            const int32_t firing = IsHenchman() ? 7 : 8;
            if (mAnim != firing) RunAnim(firing, 0, -1);
            new CFaceNode(this, pTarget, pTarget->mPos, FACE_DONE, 70, 200);
            mSubState = 1;
            break;
        }
        case 1:
            if (!(mDoneBits & FACE_DONE)) break;
            // Cleared once seen, otherwise the next state that waits for a turn would find it
            // already done.
            mDoneBits &= ~FACE_DONE;
            PlaySound(uint16_t(BANK | (14 + Rand_Int(3))));
            mSubState = 2;
            break;
        case 2:
            if (!mAnimDone) break;
            // Sight is checked again here and before the shot, because the target can get behind
            // cover while the anim or the wait runs.
            if (!InSight(*this, *pTarget)) {
                SetState(28);
                break;
            }
            if (pTargetBaddy) new CMessage(this, pTargetBaddy, MESSAGE_THREATENED, nullptr);
            // The pause between threat and shot is 75 to 124 frames at difficulty 2 and 49 to 80
            // otherwise.
            mCounter = Difficulty == 2 ? 75 + Rand_Int(50) : 49 + Rand_Int(32);
            CycleAnim(IsHenchman() ? 1 : 4, 1);
            mSubState = 3;
            break;
        case 3:
            FireShot(0);
            if (CountDown(&mCounter) > 0) break;
            if (!InSight(*this, *pTarget)) {
                SetState(28);
                break;
            }
            Cam_FindBestCameraNode(2, mPos, pTarget->mPos);
            // The count of shots fired is kept in these bits, so it must return to zero before a
            // new firing anim or the last anim's shots would count against it.
            mNodeFlags &= ~Engaged().mShotBits;
            RunAnim(Engaged().mFiringAnim, 0, -1);
            // The target is told as the firing anim starts, not when a bullet arrives.
            if (pTargetBaddy) new CMessage(this, pTargetBaddy, MESSAGE_KILLED, nullptr);
            mSubState = 4;
            break;
        case 4:
            FireShot(0);
            if (!mAnimDone) break;
            PlaySound(32804);
            SetState(10);
            break;
        default: Sys_Assert("Unknown substate!"); break;
    }
}

// ---- The henchman's bomb ----

void CThug::ThrowBomb() {
    CPlayer* pHero = Hero_Get();
    switch (mSubState) {
        case 0:
            Halt();
            // Set at the start of the throw, so that a throw broken off later still holds back the
            // next one in TakeBlockedTurn.
            mThrowCooldown = 1200;
            if (pHero) new CFaceNode(this, pHero, pHero->mPos, FACE_DONE, 100, 0);
            mSubState = 1;
            break;
        case 1:
            // Without a hero no face node was made and the bit would not come, so the wait is
            // skipped.
            if (pHero && !(mDoneBits & FACE_DONE)) break;
            mDoneBits &= ~FACE_DONE;
            RunAnim(31, 0, -1);
            mSubState = 2;
            break;
        case 2: {
            // The bomb leaves at frame 37; the end of the anim also counts, so an anim that ends
            // short of that frame still releases it.
            if (mFrame < 37 && !mAnimDone) break;
            CVector hand = mPos;
            if (WorldServices.mpPartPosition) WorldServices.mpPartPosition(&hand, this, 14);
            const CVector aim = pHero ? pHero->mPos : mPos;
            // Gives 42 down to 33, as the divisor runs from 24 to 31.
            const int32_t speed = 1024 / (24 + Rand_Int(8));
            new CThugBomb(hand, aim, speed, int16_t(mThrowDamage), 512, &BaddyList, 0x76921fb1u, 0, 0);
            mNodeFlags |= NODEFLAG_THROWN_BOMB;
            // Starts at 301 to 450 instead of zero, so on the bomb level the next forced throw is
            // due 151 to 300 counted frames later.
            mFuseTimer = 450 - Rand_Int(150);
            mSubState = 3;
            break;
        }
        case 3:
            if (mAnimDone) SetState(28);
            break;
        default: Sys_Assert("Unknown substate!"); break;
    }
}

// ---- Falls ----

void CThug::Fall() {
    switch (mSubState) {
        case 0:
            GiveUpCloseRole();
            // Either of these node flags rules the tottering out; otherwise one fall in three
            // begins with it.
            if (!(mNodeFlags & 0x40002) && Rand_Int(3) == 0) {
                // It totters on the edge first.
                PlaySound(32784);
                CycleAnim(mMotionAnims[4], 1);
                mWobble = 0;
                mWobbleStep = 90;
                mSubState = 3;
                break;
            }
            mSubState = 1;
            [[fallthrough]];
        case 1:
            CheckGroundBelow(200, 0);
            mBaddyFlags |= BADDYFLAG_FALLING;
            // Positive y points down. The fall starts at 36 units a frame and gains 36 each
            // update, until the cap of 300 is reached on the eighth.
            mVel = CVector(0, 0x24000, 0);
            new CLandNode(this, LANDED);
            if (!(mNodeFlags & 0x02)) CycleAnim(React().mSlideFly, 1);
            PlaySound(32792);
            mCounter = 65;
            mSubState = 2;
            break;
        case 2:
            mAngles.x = int16_t((mAngles.x + 40 * mFrames) & 0xfff);
            mVel.y += 0x24000;
            if (mVel.y > 300 * U) mVel.y = 300 * U;
            // The countdown of 65 frames ends a fall that finds no ground, so the thug cannot drop
            // for ever.
            if ((mDoneBits & LANDED) || CountDown(&mCounter) == 0) {
                mDoneBits &= ~LANDED;
                mVel.Clear();
                mHealth = 0;
                PulseNodeLinksOnce();
                PlaySound(32814, 8192);
                // The counter is used again, now for the 50 frames the body stays hidden before
                // the last sound and state 27.
                mCounter = 50;
                mSubState = 5;
            }
            break;
        case 3:
        case 4:
            mWobble += mWobbleStep;
            if (mWobble >= 900) mWobbleStep = -90;
            // The sway climbs by 90 to 900 in ten updates and returns to 0 in ten more; the test
            // of the step's sign limits the exit to the way back.
            if (mWobble <= 0 && mWobbleStep < 0) mSubState = 1;
            break;
        case 5:
            mFlags |= BODYFLAG_HIDDEN;
            if (CountDown(&mCounter) > 0) break;
            PlaySound(32812);
            SetState(27);
            break;
        default: Sys_Assert("Unknown substate!"); break;
    }
}
