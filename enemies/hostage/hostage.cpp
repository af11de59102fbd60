// The "hostage" module and the hostages: they idle, panic when the hero comes near, cower under a
// thug's threat, run along their script path to safety and fade there, and flash and vanish when a
// thug kills them. On normal and hard each alarm calls the nearest thug's fire on them.
#include "enemies/hostage/hostage.h"

#include "core/modules/module.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "enemies/enemies.h"
#include "enemies/hostage/hostage_internal.h"
#include "hero/hero.h"
#include "render/dcrender.h"
#include "world/action.h"
#include "world/base/message.h"
#include "world/base/object_types.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
constexpr int32_t SPEECH_BANK = 7;
// StateRun picks an entry with Rand_Int(5), so that argument must change together with the length
// of this table.
constexpr int32_t RUN_CLIPS[5] = {0, 1, 2, 4, 12};
constexpr uint32_t LEAP_DONE = 0x01;

// False when no floor service is installed, so test the result before using the height.
bool Floor(const CVector& at, int32_t up, int32_t down, int32_t* pFloor) {
    return WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(at, up, down, pFloor, nullptr);
}
// True when the speech service is installed and answers nonzero for the clip.
bool Say(int32_t clip, int32_t priority) {
    return WorldServices.mpSpeech && WorldServices.mpSpeech(SPEECH_BANK, clip, priority) != 0;
}
bool KidOrEasy() { return Difficulty == 0 || Difficulty == 1; }
}  // namespace

// ---- The module ----

void Hostage_DeleteAll() {
    CItemWalk walk(BaddyList);
    while (CItem* p = walk.Next())
        if (p->mType == HOSTAGE || p->mType == HOSTAGE2) delete p;
}

// Returns 0 on every path, so the caller learns the outcome from the slot, which is nulled before
// the data is examined and filled last.
intptr_t Hostage_Create(intptr_t record, intptr_t out) {
    auto** ppOut = reinterpret_cast<CItem**>(out);
    if (!ppOut) return 0;
    *ppOut = nullptr;
    const auto* pRecord = reinterpret_cast<const STrigCreateRecord*>(record);
    // The constructor takes the 18 bytes of position and rotation as given, so their presence is
    // settled here.
    const std::span<const uint8_t> data = Trig_ObjectData(pRecord, size_t(CHostage::PLACEMENT), "Hostage");
    if (data.empty()) return 0;
    *ppOut = new CHostage(data, pRecord->mNode);  // null when the heap is exhausted
    return 0;
}

void Hostage_Register(SCodeModule* pModule) {
    pModule->mpUnload = Hostage_DeleteAll;
    pModule->mpUser[0] = Hostage_Create;
}

void Hostage_SetType(CItem* pObject, int32_t type) {
    // The cast yields null for a null pointer as well as for an object of another class, so both
    // end in the assert.
    auto* pHostage = dynamic_cast<CHostage*>(pObject);
    if (!pHostage) {
        Sys_Assert("SetType of an object that is no hostage");
        return;
    }
    pHostage->SetType(type);
}

// ---- The hostage ----

CHostage::CHostage(std::span<const uint8_t> data, uint16_t node) {
    // Each reader returns the place just after what it read, which leaves pScript at the start of
    // the baddy script.
    const uint8_t* pScript = ReadRotation(ReadPosition(data.data()));
    AddToList(&BaddyList);
    EnableShadow();
    mShadowSize = 48;
    mScriptNode = node;
    mNode = node;
    mRadius = 128;
    mWaitCounter = 0;
    mHostageState = HS_SETTLE;
    mBaddyFlags |= BADDYFLAG_LOCAL_MOTION;
    UseAnimSet(HOSTAGE_ANIMS_305);
    mItemFlags &= ~ITEMFLAG_TARGETABLE;  // the hero never targets a hostage
    // The script runs last so that what it sets is not overwritten by the defaults above. Its
    // length is what remains after the placement: a 30-byte span leaves 12 bytes of script.
    RunScriptFrom({pScript, size_t(data.data() + data.size() - pScript)});
}

// The item's destructor unlinks it from BaddyList, or from SuspendedList while it is suspended.
CHostage::~CHostage() = default;

// Copies the five anims and leaves the set's mode byte unused.
void CHostage::UseAnimSet(const SHostageAnimSet& set) {
    for (int32_t i = 0; i < 5; ++i)
        mMotionAnims[i] = set.mAnims[i];
}

void CHostage::SetType(int32_t type) {
    mType = uint16_t(type);
    if (type != HOSTAGE && type != HOSTAGE2) {
        Sys_Assert("Unknown hostage type!");
        return;
    }
    SetModel(type == HOSTAGE ? "hostage" : "hostagef");
    // StateSettle subtracts this offset from the floor height to stand the body on its feet, so it
    // must be set before the first update.
    mFootOffset = 100;
    UseAnimSet(type == HOSTAGE ? HOSTAGE_ANIMS_305 : HOSTAGE_ANIMS_315);
}

void CHostage::Update() {
    ApplyMotion(false);
    DCRender_SetItemMatrix(this);
    if (mpMessages) HandleMessages();
    if (mpActions) {
        mpActions->Do();
        DeleteActionNodes(false);
    }
    // Messages and actions come first, so a state entered by a message runs its substate 0 in this
    // same update, and StateRun sees the done bits as the actions left them.
    switch (mHostageState) {
        case HS_SETTLE: StateSettle(); break;
        case HS_IDLE: StateIdle(); break;
        case HS_RUN: StateRun(); break;
        case HS_COWER: StateCower(); break;
        case HS_ALARMED: StateAlarmed(); break;
        case HS_RESCUED: StateRescued(); break;
        case HS_KILLED: StateKilled(); break;
        default: break;
    }
    // Heights grow downward: the shadow lies at the feet.
    mShadowPos = CVector(mPos.x, mPos.y + (int32_t(mFootOffset) << 12), mPos.z);
}

// Handled messages are flagged and removed together after the loop. A waiting reminder stays
// unflagged, which is how it survives to be counted again in the next update.
void CHostage::HandleMessages() {
    // A dying hostage must not restart its flash on a second MSG_KILLED. HOSTAGE_GONE contains the
    // HOSTAGE_DEAF bit, so a rescued one ignores threats, kills and its own reminders too.
    const bool deaf = (mBaddyFlags & HOSTAGE_DEAF) || mHostageState == HS_KILLED;
    for (CMessage* m = mpMessages; m; m = m->mpNext) {
        if (deaf && m->mType <= 10) {
            m->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
            continue;
        }
        switch (m->mType) {
            case MSG_PANIC_REMINDER:
                // A reminder carries no parameters: its first one counts the updates it has waited.
                if (mHostageState == HS_COWER) {
                    // Cowering holds the count at -60, so once it ends the reminder takes 76 more
                    // updates to come due instead of 16.
                    m->mParam[0] = -60;
                } else if (m->mParam[0]++ >= 15) {
                    AlertThug();
                    m->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
                }
                break;
            case MSG_THREATENED:
                // A further threat while already cowering starts again at substate 0 and so renews
                // the wait.
                Enter(HS_COWER);
                mhThreat = m->mSender;
                m->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
                break;
            case MSG_KILLED:
                Enter(HS_KILLED);
                m->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
                break;
            default: m->mFlags |= CMessage::MESSAGEFLAG_HANDLED; break;
        }
    }
    DeleteMessages(false, -1);
}

// Asks a thug once if one is found. Otherwise the hostage posts a reminder to itself, and
// HandleMessages calls back here when it comes due, so the search repeats until a thug turns up or
// the hostage goes deaf.
void CHostage::AlertThug() {
    if (KidOrEasy()) return;
    if (CBaddy* pThug = FindNearestBaddy(THUG, 0))
        new CMessage(this, pThug, MSG_SHOOT_ME, nullptr);
    else
        new CMessage(this, this, MSG_PANIC_REMINDER, nullptr);  // tries again after 16 updates
}

void CHostage::StateSettle() {
    int32_t floor = 0;
    // Without a floor within reach the hostage keeps its placed height and still goes on to idle.
    if (Floor(mPos, 300, 300, &floor)) {
        mGroundY = floor;
        mPos.y = floor - (int32_t(mFootOffset) << 12);
        mStandY = mPos.y;
    }
    // Idle's substate 0 starts no anim itself and relies on this one already cycling.
    CycleAnim(0, 1);
    Enter(HS_IDLE);
    mWaitCounter = 120 + Rand_Int(120);
}

void CHostage::StateIdle() {
    switch (mSubState) {
        case 0:
            // The count stands still while the break anim plays. It is drawn from 120 to 239, and
            // a draw of 120 lets 120 updates pass before the break starts on the next.
            if (mWaitCounter-- <= 0) {
                RunAnim(1, 0, -1);
                mSubState = 1;
                mWaitCounter = 120 + Rand_Int(120);
            }
            break;
        case 1:
            if (mAnimDone) {
                CycleAnim(0, 1);
                mSubState = 0;
            }
            break;
        default: Sys_Assert("Unknown substate!"); return;
    }
    CPlayer* pHero = Hero_Get();
    // Tested in both substates, so an alarm also cuts a break anim short. Without a hero the
    // signal bit alone can raise it.
    if ((pHero && Vec_ApproxDistance(pHero->mPos, mPos) < 200) || (mSignals & 0x01)) {
        if (KidOrEasy()) mNodeFlags |= HOSTAGE_MAY_SPEAK;
        SignalNodeLinks();
        Enter(HS_ALARMED);
        AlertThug();
    }
}

void CHostage::StateAlarmed() {
    switch (mSubState) {
        case 0:
            RunAnim(2, 0, -1);
            mSubState = 1;
            return;
        case 1:
            if (!mAnimDone) return;
            // With no further script there is nowhere to run, so the hostage fades where it
            // stands. Substate 1 skips the stopping of actions, as no leap has been started from
            // here.
            if (RunNextScript())
                Enter(HS_RUN);
            else
                Enter(HS_RESCUED, 1);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

void CHostage::StateRun() {
    // HOSTAGE_SPOKE is set before the clip is tried, so there is one attempt per hostage even if
    // the speech is refused.
    if ((mNodeFlags & HOSTAGE_MAY_SPEAK) && !(mNodeFlags & HOSTAGE_SPOKE) && DistanceToPlayer(10) < 512) {
        mNodeFlags |= HOSTAGE_SPOKE;
        Say(RUN_CLIPS[Rand_Int(5)], 100);
    }
    switch (mSubState) {
        case 0: {
            // Read between legs, so a stop request raised during a leap takes effect once that
            // leap is done.
            if (mRequests & HOSTAGE_STOP_REQUEST) {
                Enter(HS_RESCUED);
                return;
            }
            SLeapParams leap;
            const SScriptNodeView node = Baddy_ReadNode(mScriptNode);
            // A node without a position makes the hostage its own target, so the leg leads nowhere
            // and the script can move on.
            leap.mTarget = node.mHasPos ? node.mPos : mPos;
            leap.mSpeed = 240;
            leap.mFaceRate = 80;
            leap.mFaceTolerance = 455;
            new CLeapNode(this, leap, LEAP_DONE);
            FollowGround(1, 100, 600);
            mSubState = 1;
            return;
        }
        case 1:
            FollowGround(0, 100, 600);
            if (mDoneBits & LEAP_DONE) {
                // Left set, this bit would end the next leg on its first update.
                mDoneBits &= ~LEAP_DONE;
                if (RunNextScript()) {
                    mSubState = 0;
                } else {
                    CycleAnim(mMotionAnims[4], 1);
                    Enter(HS_RESCUED);
                }
                return;
            }
            ChooseIdleAnim();
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

// Stopping all actions drops the leap under way. When the wait is over, HS_RUN starts at substate
// 0 and builds a new leap to the current script node, so the run resumes where it was broken off.
void CHostage::StateCower() {
    switch (mSubState) {
        case 0: {
            StopAllActions();
            // The thug is held by handle and may be gone by now; the hostage then cowers without
            // turning.
            if (auto* pThug = static_cast<CItem*>(Mem_GetHandlePtr(mhThreat)))
                new CFaceNode(this, pThug, pThug->mPos, 0, 80, 200);
            if (Difficulty == 2) mWaitCounter = 100;
            if (Difficulty == 3) mWaitCounter = 65;
            CycleAnim(mType == HOSTAGE2 ? 6 : 5, 1);
            mSubState = 1;
            const int32_t clip = 9 + Rand_Int(3);
            if (Say(clip, 50)) NoteSpeech(SPEECH_BANK, uint32_t(clip));
            return;
        }
        case 1:
            // A wait of 100 ends on the 100th pass through here, one of 65 on the 65th.
            if (mWaitCounter-- <= 1) Enter(HS_RUN);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

// Die is used in steps: 1 once, then 2 on each update until it returns true, then 3. Substate 3 is
// the resting place after that.
void CHostage::StateRescued() {
    switch (mSubState) {
        case 0:
            StopAllActions();
            mSubState = 1;
            [[fallthrough]];
        case 1:
            mItemFlags &= ~ITEMFLAG_TARGETABLE;
            mBaddyFlags |= HOSTAGE_GONE;
            mRadius = 0;
            Die(1);
            mSubState = 2;
            return;
        case 2:
            if (Die(2)) {
                Die(3);
                mSubState = 3;
            } else {
                FollowGround(0, 100, 600);
            }
            return;
        case 3: return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

// Eight updates of flashing, then twenty of fading, share mFlashCount, which is reset between
// them.
void CHostage::StateKilled() {
    switch (mSubState) {
        case 0:
            mItemFlags &= ~ITEMFLAG_TARGETABLE;
            MarkActionNodes(true, 0, 0);
            mAccel = CVector();
            StopAllActions();
            mFlags |= BODYFLAG_SEMITRANS | BODYFLAG_TINTED;
            mDrawMode = 128;
            DisableShadow();
            mFlashCount = 0;
            RunAnim(mType == HOSTAGE2 ? 10 : 3, 0, -1);
            CancelSpeech();
            mSubState = 1;
            [[fallthrough]];
        case 1:
            // Bright and dark blue in turn.
            ++mFlashCount;
            // No byte of the sum carries into the next: odd counts give 0xff3f3f, even ones
            // 0x3f0f0f.
            mColour = (mFlashCount & 1) ? 0x3f0f0fu + 0xc03030u : 0x3f0f0fu;
            if (mFlashCount >= 8) {
                mFlashCount = 0;
                mSubState = 2;
            }
            return;
        case 2: {
            // Tested before the count goes up, so the black of count 20 is shown for one update
            // before Die(0).
            if (mFlashCount >= 20) {
                mSubState = 3;
                Die(0);
                return;
            }
            ++mFlashCount;
            // The blue fades from 255 to 0 over 20 updates, the other two at a quarter of it.
            const uint32_t c = uint32_t(((20 - mFlashCount) * 51 * 1024) >> 12);
            // Masking the two low bits keeps them from sliding into the lowest byte. At count 1, c
            // is 242 and the colour 0xf23c3c.
            mColour = (c << 16) | ((c & ~3u) << 6) | (c >> 2);
            return;
        }
        case 3: return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}
