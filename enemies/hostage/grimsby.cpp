// The "orvil" module and the escorted civilian's life: creation (with the bare one for display), the
// two calls the tailed boss makes, his frame (the boss found, the push away from it, messages,
// footsteps, the state dispatch, the shadow fitted to his pose), his hits, his death camera and speech.
#include "enemies/hostage/grimsby.h"

#include <cstdlib>

#include "bosses/bosses.h"
#include "core/math/matrix.h"
#include "core/modules/module.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "enemies/hostage/hostage.h"
#include "enemies/hostage/hostage_internal.h"
#include "hero/hero.h"
#include "render/dcrender.h"
#include "render/spool.h"
#include "world/action.h"
#include "world/base/message.h"
#include "world/base/object_types.h"
#include "world/camera.h"
#include "world/front_calls.h"
#include "world/hud_state.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
constexpr uint16_t BANK = 0x8000;  // ids of the level's sound bank
constexpr int32_t SPEECH_BANK = 14;
constexpr int32_t SPEECH_GAP_TICKS = 300;
constexpr int32_t DEATH_CAMERA_FRAMES = 180;
constexpr int32_t NEAR_BOSS = 0x64000;  // 100 units
constexpr int32_t SHADOW_PARTS[4] = {3, 6, 10, 15};
constexpr uint32_t SHADOW_PART_COUNT = 16;

// The renderer reads a whole lighting record: his sixteen values fill its start, the rest stays 0.
constexpr SLightingRecord MakeLighting() {
    SLightingRecord r{};
    // The sixteen values run straight through the record, so the tenth falls on mPad0 between
    // directions and colours. Naming each slot avoids indexing past the end of an array, which a
    // constexpr function may not do.
    int16_t* const slots[16] = {
        &r.mDirections[0][0], &r.mDirections[0][1], &r.mDirections[0][2], &r.mDirections[1][0], &r.mDirections[1][1],
        &r.mDirections[1][2], &r.mDirections[2][0], &r.mDirections[2][1], &r.mDirections[2][2], &r.mPad0,
        &r.mColours[0][0],    &r.mColours[0][1],    &r.mColours[0][2],    &r.mColours[1][0],    &r.mColours[1][1],
        &r.mColours[1][2]};
    for (int32_t i = 0; i < 16; ++i)
        *slots[i] = GrimsbyLighting[i];
    return r;
}
// Each item keeps the address of this record, so it has to outlive them all.
const SLightingRecord GRIMSBY_LIGHTING = MakeLighting();

// The record starts with a pointer to him, which may itself be null; callers check the result.
CGrimsby* FromRecord(intptr_t record) {
    if (!record) return nullptr;
    return *reinterpret_cast<CGrimsby* const*>(record);
}

// One easing step of an axis toward its target: about a fifth of the way, in steps of 64.
int32_t EaseStep(int32_t target, int32_t current) { return ((((target - current) >> 6) * 800) >> 6) & ~63; }
}  // namespace

// ---- The module ----

void Grimsby_DeleteAll() {
    // The walk object lets the current item be deleted; following Next() from it afterwards would
    // read freed memory.
    CItemWalk walk(BaddyList);
    while (CItem* p = walk.Next())
        if (p->mType == ORVIL) delete p;
}

// The new item goes out through *ppOut, as the return value is 0 in every case. Node 0 asks for
// the bare one for display, another node for one built from its placement data. *ppOut is cleared
// first, so missing data leaves null there.
intptr_t Grimsby_Create(intptr_t record, intptr_t out) {
    auto** ppOut = reinterpret_cast<CItem**>(out);
    if (!ppOut) return 0;
    *ppOut = nullptr;
    const auto* pRecord = reinterpret_cast<const STrigCreateRecord*>(record);
    if (!pRecord) return 0;
    if (pRecord->mNode == 0) {
        CGrimsby* p = new CGrimsby();  // null when the heap is exhausted
        if (p) p->BuildBare();
        *ppOut = p;
        return 0;
    }
    const std::span<const uint8_t> data = Trig_ObjectData(pRecord, size_t(CGrimsby::PLACEMENT), "Grimsby");
    if (data.empty()) return 0;
    *ppOut = new CGrimsby(data, pRecord->mNode);
    return 0;
}

// Answers 2 while he hides (state 5), 0 when he is dead (state 8) or there is none, and 1
// otherwise.
intptr_t Grimsby_GetStatus(intptr_t record, intptr_t out) {
    auto* pOut = reinterpret_cast<int32_t*>(out);
    CGrimsby* p = FromRecord(record);
    if (!pOut) return 0;
    if (!p) {
        *pOut = 0;
        return 0;
    }
    *pOut = p->mState == 5 ? 2 : p->mState == 8 ? 0 : 1;
    return 0;
}

intptr_t Grimsby_SetFlags(intptr_t record, intptr_t) {
    if (CGrimsby* p = FromRecord(record)) p->mNodeFlags |= GRIMSBY_FOUND;
    return 0;
}

// The slot numbers are the interface: a caller reaches creation, status and flags by index, so
// their order must stay.
void Grimsby_Register(SCodeModule* pModule) {
    pModule->mpUnload = Grimsby_DeleteAll;
    pModule->mpUser[0] = Grimsby_Create;
    pModule->mpUser[1] = Grimsby_GetStatus;
    pModule->mpUser[2] = Grimsby_SetFlags;
}

// ---- Construction ----

CGrimsby::CGrimsby() { mType = ORVIL; }

// Gives him a model and light but no list, script or boss bar. Since he is not in BaddyList,
// Grimsby_DeleteAll does not find him.
void CGrimsby::BuildBare() {
    SetModel("grimsby");
    mFlags |= BODYFLAG_LIT | BODYFLAG_TINTED;
    mpLighting = &GRIMSBY_LIGHTING;
    mType = ORVIL;
}

CGrimsby::CGrimsby(std::span<const uint8_t> data, uint16_t node) {
    // The data holds position, rotation and then his script; each reader returns the address just
    // after what it read. Grimsby_Create has asked for PLACEMENT bytes before coming here.
    const uint8_t* pScript = ReadRotation(ReadPosition(data.data()));
    SetModel("grimsby");
    mFlags |= BODYFLAG_LIT | BODYFLAG_TINTED;
    mpLighting = &GRIMSBY_LIGHTING;
    AddToList(&BaddyList);
    mScriptNode = node;
    mNode = node;
    mType = ORVIL;
    mFootOffset = 100;
    mRadius = 100;
    mWaitCounter = 0;
    mState = 0;
    mBaddyFlags |= 0x2002001;
    mHealth = 120;
    UseAnimSet(true);
    mItemFlags &= ~ITEMFLAG_TARGETABLE;  // the hero never targets him
    // The script runs after the fields are set, so its commands act on a complete item and have
    // the last word. Its length is whatever remains of the data.
    RunScriptFrom({pScript, size_t(data.data() + data.size() - pScript)});
    if (FrontCalls.mpSetBoss) FrontCalls.mpSetBoss(this, ORVIL, SPanelBossView{});
    mOnBossBar = 1;
}

CGrimsby::~CGrimsby() {
    // The bare one for display never showed a bar, so it leaves the boss's alone.
    if (mOnBossBar && FrontCalls.mpClearBoss) FrontCalls.mpClearBoss();
    delete mpShadowQuad;
    mpShadowQuad = nullptr;
    // The item's destructor unlinks him from BaddyList, or from SuspendedList while he is suspended.
}

// The five motion animations and the mode belong together and are changed together, so that no
// frame mixes the two sets.
void CGrimsby::UseAnimSet(bool standing) {
    const SHostageAnimSet& set = standing ? GRIMSBY_STANDING : GRIMSBY_RUNNING;
    for (int32_t i = 0; i < 5; ++i)
        mMotionAnims[i] = set.mAnims[i];
    mAnimMode = set.mMode;
}

void CGrimsby::PlaySound(uint16_t id) {
    if (WorldServices.mpPlayPositional) WorldServices.mpPlayPositional(id, mPos, 0);
}

// ---- The frame ----

CVespator* CGrimsby::FindBoss() {
    // The boss is remembered by handle, which yields null once it is deleted; BaddyList is then
    // searched again for the first VESPATOR. Callers must expect null, both with no boss about and
    // with an item of another class.
    auto* p = static_cast<CItem*>(Mem_GetHandlePtr(mhBoss));
    if (!p) {
        for (CItem* q = BaddyList; q; q = q->Next())
            if (q->mType == VESPATOR) {
                p = q;
                mhBoss = Mem_MakeHandle(q);
                break;
            }
    }
    if (!p) return nullptr;
    if (p->mType != VESPATOR) Sys_Assert("Boss is not a VESPATOR");
    // Only the boss's class answers what he asks of it.
    return dynamic_cast<CVespator*>(p);
}

void CGrimsby::Update() {
    // The result is not used here: the call refreshes mhBoss for the rest of the frame.
    FindBoss();
    CountDown(&mMuteTimer);
    CountDown(&mFretSoundTimer);
    // The flag follows the state left by the previous frame, so a change made in the dispatch
    // below shows one update later.
    if (mState == 5)
        mNodeFlags |= GRIMSBY_HIDDEN;
    else
        mNodeFlags &= ~GRIMSBY_HIDDEN;
    // The push away from the boss is laid over his position at the end of a frame. It comes off
    // first, so that motion, ground and states work from where he really stands; otherwise each
    // frame's push would be added to the last.
    mPos.x -= mPushOffset[0];
    mPos.z -= mPushOffset[1];
    ApplyMotion(false);
    DCRender_SetItemMatrix(this);
    // Messages come before the dispatch, so a flag they raise is seen by the state in the same
    // frame.
    if (mpMessages) HandleMessages();
    if (mpActions) {
        mpActions->Do();
        DeleteActionNodes(false);
    }
    Footsteps();
    switch (mState) {
        case 0:
            // He stays in the intro while the hero is in a cut scene; without one, or without a
            // hero, he goes to state 3 with 120 on the counter.
            if (CPlayer* pHero = Hero_Get(); pHero && pHero->mInCutScene) {
                StateIntro();
            } else {
                mCounter = 120;
                Enter(3);
            }
            FollowGround(0, 100, 600);
            break;
        case 1:
        case 7:
            StateTravel();
            FollowGround(0, 100, 600);
            break;
        case 2: StateStopped(); break;
        case 3: StateHeld(); break;
        case 4: StateCornered(); break;
        case 5: StateHide(); break;
        case 6: StateHurt(); break;
        case 8: StateDead(); break;
        default: Sys_Assert("Unknown state!"); break;
    }
    // The states may have deleted the boss: look again rather than keep the pointer.
    if (FindBoss()) EaseFromBoss();
    UpdateShadow();
}

// Marks the messages he has dealt with and then clears them out. Once he is dead, those of type 10
// or lower are marked without effect.
void CGrimsby::HandleMessages() {
    CVespator* pBoss = FindBoss();
    for (CMessage* m = mpMessages; m; m = m->mpNext) {
        if (mState == 8 && m->mType <= 10) {
            m->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
            continue;
        }
        if (m->mType == MSG_BREAK_WALL) {
            // The boss has broken into his room: he leaves once he can, or once it hunts the hero.
            if (mState != 6 && !(pBoss && pBoss->mChasingHero)) continue;
            if (!(mNodeFlags & GRIMSBY_WALL_BROKEN)) mNodeFlags |= GRIMSBY_LEAVE_ROOM | GRIMSBY_TO_FLEE_LEG;
        }
        m->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
    }
    DeleteMessages(false, -1);
}

// A step sounds on frames 4 and 14 of animation 10. The ids run from 173 to 176, and a repeat
// moves on to the next: 174 after 174 becomes 175, 176 after 176 becomes 173.
void CGrimsby::Footsteps() {
    if (mAnim != 10 || (mFrame != 4 && mFrame != 14)) return;
    int32_t s = 173 + Rand_Int(4);
    if (s == mLastFootstep) s = s + 1 == 177 ? 173 : s + 1;
    mLastFootstep = s;
    PlaySound(uint16_t(BANK | s));
}

// Shifts him smoothly off the boss without touching his real course. mPos comes in without the
// push, is written with it, and mPushOffset keeps the difference for Update to take off again.
void CGrimsby::EaseFromBoss() {
    auto* pBoss = static_cast<CItem*>(Mem_GetHandlePtr(mhBoss));
    if (!pBoss) return;
    const int32_t dx = mPos.x - pBoss->mPos.x, dz = mPos.z - pBoss->mPos.z;
    int32_t* const axes[2] = {&mPos.x, &mPos.z};
    // Near means inside a square, under 100 units on each axis, measured from his unpushed
    // position.
    if (std::abs(dx) < NEAR_BOSS && std::abs(dz) < NEAR_BOSS) {
        CVector away;
        Vec_Normalise(CVector(dx >> 12, 0, dz >> 12), away);
        const int32_t targets[2] = {mPos.x + away.x * 100, mPos.z + away.z * 100};
        for (int32_t i = 0; i < 2; ++i) {
            const int32_t current = *axes[i] + mPushOffset[i];
            // Easing starts from the pushed position of the last frame. With the target 100 units
            // off (409600) the first step is 80000, about 19.5 units, and the second 64320, so he
            // stands about 35 units out after two frames.
            const int32_t eased = current + EaseStep(targets[i], current);
            mPushScratch[i * 2] = targets[i];
            mPushScratch[i * 2 + 1] = eased;
            mPushOffset[i] = eased - *axes[i];
            *axes[i] = eased;
        }
        return;
    }
    // Away from the boss the target is his real position, and the push dies down by the same
    // easing.
    for (int32_t i = 0; i < 2; ++i) {
        if (mPushOffset[i] == 0) continue;
        const int32_t current = *axes[i] + mPushOffset[i];
        const int32_t eased = current + EaseStep(*axes[i], current);
        mPushScratch[i * 2] = *axes[i];
        mPushScratch[i * 2 + 1] = eased;
        mPushOffset[i] = eased - *axes[i];
        // Below 2 units the push is dropped. The easing alone might not finish: a remaining
        // difference under 384 toward the positive side rounds to a step of 0.
        if (mPushOffset[i] > -0x2000 && mPushOffset[i] < 0x2000)
            mPushOffset[i] = 0;
        else
            *axes[i] = eased;
    }
}

void CGrimsby::UpdateShadow() {
    SMatrix back;
    // The transposed rotation is its own inverse, so it turns a world offset into his own axes,
    // where the box around his parts can be measured as plain minima and maxima.
    Math_TransposeMatrix(mMatrix, back);
    // The smallest shadow is 64 by 128 units; a part that reaches further widens it. A part at x
    // 50 moves maxX from 32 to 50.
    int32_t minX = -32, maxX = 32, minZ = -64, maxZ = 64;
    // A model with fewer parts than the fit reads keeps the plain box.
    const bool parts =
        mRegion < MAXPSXS && PSXRegions[mRegion].mPartCount >= SHADOW_PART_COUNT && WorldServices.mpPartPosition;
    if (parts) {
        for (int32_t part : SHADOW_PARTS) {
            CVector at;
            WorldServices.mpPartPosition(&at, this, part);
            // The matrix works on whole units here, so positions drop their 12 fraction bits and
            // get them back when the corners are placed.
            const CVector rel((at.x - mPos.x) >> 12, (at.y - mPos.y) >> 12, (at.z - mPos.z) >> 12);
            CVector local;
            Math_ApplyMatrixLong(back, rel, local);
            if (local.x < minX) minX = local.x;
            if (local.x > maxX) maxX = local.x;
            if (local.z < minZ) minZ = local.z;
            if (local.z > maxZ) maxZ = local.z;
        }
    }
    const CVector corners[4] = {CVector(minX, 0, maxZ), CVector(minX, 0, minZ), CVector(maxX, 0, maxZ),
                                CVector(maxX, 0, minZ)};
    CVector placed[4];
    for (int32_t i = 0; i < 4; ++i) {
        CVector turned;
        Math_ApplyMatrixLong(mMatrix, corners[i], turned);
        // All four corners take mGroundY, so the shadow lies flat however he is posed.
        placed[i] = CVector(mPos.x + (turned.x << 12), mGroundY, mPos.z + (turned.z << 12));
    }
    if (!mpShadowQuad) {
        mpShadowQuad = new CQuadBit();  // null when the bits are used up: he goes without a shadow
        if (!mpShadowQuad) return;
        mpShadowQuad->SetTexture(0, 0);
        mpShadowQuad->mDepthBias = 32;
        mpShadowQuad->mProtected = 1;  // his: the level's clean-up leaves it to his destructor
    }
    mpShadowQuad->SetGrey(64);
    mpShadowQuad->SetSemiTransparent();
    mpShadowQuad->SetCorners(placed[0], placed[1], placed[2], placed[3]);
}

// ---- Hits and death ----

int32_t CGrimsby::Hit(HITINFO* pHit) {
    if (mHealth <= 0) return 0;  // his death has begun already
    if (pHit->mKind == 6) return 0;
    mNodeFlags &= ~GRIMSBY_DUCKED;
    // Flag 0x02 says that mKind counts; without it the kind is recorded as 0.
    mLastHitKind = (pHit->mFlags & 0x02) ? pHit->mKind : 0;
    bool alive = true;
    const int32_t before = mHealth;
    // Flag 0x04 says that mDamage counts. A hit without it makes him flinch but costs no health.
    if (pHit->mFlags & 0x04) {
        // Worked out in 32 bits and clamped, so a huge damage cannot wrap round to a healthy
        // value. From 120, a hit of 100 leaves 20; a second gives -80 and he dies.
        int32_t health = int32_t(mHealth) - int32_t(pHit->mDamage);
        if (health < -32768) health = -32768;
        if (health > 32767) health = 32767;
        mHealth = int16_t(health);
        alive = mHealth > 0;
    }
    int32_t anim = 0;
    if (alive) {
        PlaySound(uint16_t(179 + Rand_Int(2)));
        // Damage is added up only until his wall is broken.
        if (!(mNodeFlags & GRIMSBY_WALL_BROKEN)) mDamageTaken += before - mHealth;
        StopAllActions();
        // The animation depends on the state he was hit in, so it must be chosen before Enter
        // changes mState.
        anim = mState == 3 ? 17 : Standing() ? 16 : 18;
        Enter(6);
    } else {
        PlaySound(178);
        StopAllActions();
        anim = mState == 3 ? 13 : Standing() ? 12 : 14;
        Enter(8);
    }
    RunAnim(anim, 0, -1);
    return 0;
}

// Runs in three steps: he stops being an obstacle, the fall plays out, then the camera circles him
// until the level ends.
void CGrimsby::StateDead() {
    switch (mSubState) {
        case 0:
            mRadius = 0;
            mSubState = 1;
            return;
        case 1: {
            // The camera and the hero's controls are left alone until the fall has finished
            // playing.
            if (!mAnimDone) return;
            RunAnim(15, 0, -1);
            mCounter = 0;
            mSubState = 2;
            if (CPlayer* pHero = Hero_Get()) pHero->SetIgnoreInput(0x8000);
            if (CCamera* pCam = Cam_Get()) {
                pCam->SetMode(CAMMODE_FOLLOW);
                pCam->SetTripodItem(this);
                pCam->SetFocusItem(this);
                pCam->SetOffsetX(0, 0);
                pCam->SetOffsetY(0, 0);
                pCam->SetOffsetZ(0, 0);
                pCam->SetDistXZ(75, 0);
                pCam->SetDistY(-300, 0);
            }
            return;
        }
        case 2:
            // Each frame asks for a yaw a little beyond the present one, so the camera keeps
            // circling.
            if (CCamera* pCam = Cam_Get()) pCam->SetAngle(FollowYaw.mValue + 32 * mFrames, 16);
            mCounter += mFrames;
            // The end code is written on each update from frame 180 on, with or without a camera.
            if (mCounter >= DEATH_CAMERA_FRAMES && TrigFlow.mpEndCode) *TrigFlow.mpEndCode = 2;
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

// ---- Speech ----

int32_t CGrimsby::PickSpeech() {
    // Fleeing lines are clips 7 to 10 and may repeat. The others are 4 to 6 and never repeat the
    // last: a second 6 becomes 4.
    if (mNodeFlags & GRIMSBY_FLEEING) return 7 + Rand_Int(4);
    int32_t clip = 4 + Rand_Int(3);
    if (clip == mLastClip) clip = clip == 6 ? 4 : clip + 1;
    mLastClip = clip;
    return clip;
}

// Both gates come before PickSpeech, so mLastClip changes only when a line is due. The gap is
// counted from the last line's start.
void CGrimsby::Speak() {
    if (mMuteTimer > 0) return;
    const int32_t now = int32_t(TickCount.load());
    if (now - mLastSpeechTick < SPEECH_GAP_TICKS) return;
    const int32_t clip = PickSpeech();
    if (WorldServices.mpSpeech) WorldServices.mpSpeech(SPEECH_BANK, clip, 0);
    mLastSpeechTick = now;
}
