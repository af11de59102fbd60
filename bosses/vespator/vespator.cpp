// The tailed boss's life: construction from its node, the bare boss, the per-frame frame around its
// states (boss camera, ambient switching, messages, footsteps, shadow), the hit rules and the knock-back,
// and the two services it offers the escorted civilian.
#include "bosses/vespator/vespator.h"

#include <cstdlib>

#include "bosses/boss.h"
#include "bosses/vespator/vespator_internal.h"
#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "core/modules/module.h"
#include "core/sound/ambient.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "enemies/enemies.h"
#include "hero/hero.h"
#include "hero/web.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "world/action.h"
#include "world/base/message.h"
#include "world/base/object_types.h"
#include "world/camera.h"
#include "world/hud_state.h"
#include "world/world_services.h"

// Runs the boss from construction to teardown, with Update as the hub of each frame. Update
// settles timers, camera, ambient sound and motion, then lets route requests, messages and queued
// actions change mState before RunState hands control to one state handler; the shadow and tail
// points follow, so they see the final pose. Hit works outside that sequence: it changes health,
// target and state at once, and the next RunState acts on them. mTargetMode and mhTarget are the
// shared record of whom the boss is after, read by the chase, the ambient choice and the
// held-object query.
const SLightingRecord VespatorLighting = {{{-2430, -2228, -2430}, {2509, -2896, 1447}, {-648, -3711, -1607}},
                                          0,
                                          {{3200, 1040, 2048}, {2720, 1600, 1920}, {2400, 2560, 2048}},
                                          0,
                                          {1200, 1200, 960}};

namespace {
constexpr uint32_t HIDE_OWN_TAIL = 0xfe0000;  // parts 17 to 23 steer the built tail but are not drawn
constexpr uint16_t VESPATOR_BODY_FLAGS = CBody::BODYFLAG_LIT | CBody::BODYFLAG_TINTED;  // 0x480

// Works through the GTE's shared registers, so the matrix must be loaded before the vector, and
// the previous rotation matrix is overwritten. UpdateShadow passes whole units, with the 12
// fraction bits already shifted off.
CVector Rotate(const SMatrix& m, const CVector& v) {
    Gte_SetRotMatrix(&m);
    Gte_LoadIR(&v);
    Gte_RotateIR();
    CVector out;
    Gte_StoreMac(out);
    return out;
}
}  // namespace

CBaddy* Vespator_New(std::span<const uint8_t> data, uint16_t node) { return new CVespator(data, node); }
CBaddy* Vespator_NewBare() { return new CVespator(); }

// Sets up only looks and type: no BaddyList entry, script, health or health bar. The destructor
// therefore has to cope with a boss that never had them.
CVespator::CVespator() {
    mTailBody.mRegion = TAIL_NO_REGION;
    SetModel("vespator");
    mFlags |= VESPATOR_BODY_FLAGS;
    mpLighting = &VespatorLighting;
    mType = VESPATOR;
    mHiddenParts[0] = HIDE_OWN_TAIL;
}

// The node data is 12 bytes of position, 6 of rotation, then the script. Shorter data raises an
// assert and skips all three, but the boss is still listed and given its bar.
CVespator::CVespator(std::span<const uint8_t> data, uint16_t node) {
    // Marks the tail as not yet built; Update calls BuildTailModel for as long as it finds this
    // value.
    mTailBody.mRegion = TAIL_NO_REGION;
    const uint8_t* pScript = data.data();
    const bool placed = data.size() >= 12 + 6;  // position and rotation
    if (placed) {
        ReadPosition(data.data());
        pScript = ReadRotation(data.data() + 12);
    } else {
        Sys_Assert("Vespator data too short");
    }
    SetModel("vespator");
    mFlags |= VESPATOR_BODY_FLAGS;
    mpLighting = &VespatorLighting;
    AddToList(&BaddyList);
    mScriptNode = node;
    mNode = node;
    mType = VESPATOR;
    CycleAnim(2, 1);
    mBaddyFlags |= 0x2022001;
    mHiddenParts[0] = HIDE_OWN_TAIL;
    mFootOffset = 100;
    mRadius = 175;
    mState = VESPATOR_START;
    mSubState = 0;
    // All four difficulties get the same health here; difficulty is felt through Hit's scaling and
    // aggro times instead.
    mHealth = int16_t(Utils_PickByDifficulty(HEALTH, HEALTH, HEALTH, HEALTH));
    // Only the first five entries are copied. The fifth, animation 0, is the one Hit plays for a
    // stagger.
    const uint8_t anims[8] = {1, 2, 21, 22, 0, 0, 0, 0};
    for (int32_t i = 0; i < 5; ++i)
        mMotionAnims[i] = anims[i];
    // Runs after the defaults above, so they cannot overwrite what the script sets. The span is
    // whatever follows the first 18 bytes, and may be empty.
    if (placed) RunScriptFrom({pScript, size_t(data.data() + data.size() - pScript)});
    SPanelBossView view;
    // The bar is handed the address of a member, so it must be cleared before the boss goes;
    // mOnBar tells the destructor to do that.
    view.mpHurt = &mHurtFrames;
    Boss_SetBar(this, VESPATOR, view);
    mOnBar = 1;
    mBossCamOn = 0;
}

CVespator::~CVespator() {
    ReleaseTailModel();
    if (mOnBar) Boss_ClearBar();
    // The shadow is protected, so its list would never reap it: it goes with the boss.
    delete mpShadow;
    mpShadow = nullptr;
    // Only what points at this boss: a bare boss never held the camera or the bar.
    CCamera* pCam = Cam_Get();
    // Another boss may have taken the camera since, so mode and target are reset only while this
    // one is still the target.
    if (BossCamTarget == this) {
        BossCamTarget = nullptr;
        if (pCam) pCam->SetMode(CAMMODE_FOLLOW);
    }
    // The death gave the tripod and the focus to the boss: back to the hero before it goes.
    CPlayer* pHero = Hero_Get();
    if (pCam && pHero) {
        if (pCam->GetTripodItem() == this) pCam->SetTripodItem(pHero);
        if (pCam->GetFocusItem() == this) pCam->SetFocusItem(pHero);
    }
    // The item's destructor unlinks it from BaddyList, or from SuspendedList while it is suspended.
}

// Judged by the target mode alone; it does not check that mhTarget still resolves.
bool CVespator::IsHolding() { return mTargetMode == VESPATOR_TARGET_CIVILIAN; }

// Here a is the address of a boss pointer and b the address where the item pointer is written. The
// return value is 0 on every path, so callers must read the result through b, which is cleared
// first so that each later early exit leaves null. Unlike IsHolding, a hero target is reported
// too.
intptr_t Vespator_GetHeldObject(intptr_t a, intptr_t b) {
    if (!b) return 0;
    auto** ppOut = reinterpret_cast<CItem**>(b);
    *ppOut = nullptr;
    if (!a) return 0;
    auto* pBoss = *reinterpret_cast<CVespator* const*>(a);
    if (!pBoss || pBoss->mTargetMode == VESPATOR_TARGET_NONE) return 0;
    *ppOut = static_cast<CItem*>(Mem_GetHandlePtr(pBoss->mhTarget));
    return 0;
}

// ---- Helpers ----

uint32_t CVespator::Caps() { return uint32_t(LookupStateTable(VespatorStateCaps, VESPATOR_STATE_CAPS)); }

// Takes the first ORVIL on BaddyList and keeps a handle to him. The search repeats on each call
// until he is found, then never again, so callers must test for null both before he appears and
// after the handle stops resolving.
CGrimsby* CVespator::Civilian() {
    if (!mCivilianLooked) {
        for (CItem* p = BaddyList; p; p = p->Next())
            if (p->mType == ORVIL) {
                mhCivilian = Mem_MakeHandle(p);
                mCivilianLooked = 1;
                break;
            }
        if (!mCivilianLooked) return nullptr;
    }
    return static_cast<CGrimsby*>(Mem_GetHandlePtr(mhCivilian));
}

CItem* CVespator::Target() { return static_cast<CItem*>(Mem_GetHandlePtr(mhTarget)); }

// Starts from the boss's own position, which is what the caller gets when no hook service is
// installed.
CVector CVespator::HookPoint(int32_t part, const CSVector& offset) {
    CVector out = mPos;
    SHookRecord hook{offset, uint16_t(part)};
    if (WorldServices.mpHookPosition) WorldServices.mpHookPosition(&out, this, &hook);
    return out;
}

uint32_t CVespator::Sound(int32_t id) {
    return WorldServices.mpPlayPositional ? WorldServices.mpPlayPositional(uint16_t(id | 0x8000), mPos, 0) : 0;
}

// Reading a done bit consumes it, so one completion is reported to one caller only.
bool CVespator::TakeDone(uint32_t bit) {
    if (!(mDoneBits & bit)) return false;
    mDoneBits &= ~bit;
    return true;
}

// Changes just these two fields. Actions already queued keep running unless the caller also calls
// StopAllActions.
void CVespator::SetState(int32_t state, int32_t sub) {
    mState = state;
    mSubState = sub;
}

// The point matters only without a target; otherwise the target's current position replaces it.
void CVespator::Face(CItem* pTarget, const CVector& point, int32_t rate, int32_t step) {
    new CFaceNode(this, pTarget, pTarget ? pTarget->mPos : point, 2, rate, step);
}

void CVespator::RunOnce(int32_t anim) { RunAnim(anim, 0, -1); }

void CVespator::Taunt(CItem* pSpeaker, int32_t line, int32_t first, int32_t* pLast) {
    int32_t v = first + Rand_Int(3);
    // A repeat moves to the next of the three variants and wraps. With first 11 and last 13,
    // drawing 13 again gives 14, which is past 13, so 11 is used.
    if (v == *pLast) v = v + 1 > first + 2 ? first : v + 1;
    // Kept, so the next taunt never repeats this one.
    *pLast = v;
    if (WorldServices.mpSpeech && WorldServices.mpSpeech(line, v, 0)) pSpeaker->NoteSpeech(uint32_t(line), uint32_t(v));
}

// ---- The frame ----

void CVespator::Update() {
    mHurtFrames -= mFrames;
    if (mHurtFrames < 0) mHurtFrames = 0;
    // Outside the start state the height is pinned to mStandY each frame, so vertical drift cannot
    // build up.
    if (mState != VESPATOR_START && mPos.y != mStandY) mPos.y = mStandY;
    CountDown(&mHeroAggroFrames);
    CountDown(&mGloatFrames);
    CountDown(&mSpeechLockFrames);
    UpdateBossCamera();

    // The boss camera may hide what stands between it and the hero; any other mode shows it all again.
    if (CCamera* pCam = Cam_Get()) {
        if (pCam->mMode == CAMMODE_BOSSSEE) {
            pCam->mSeeThrough = 1;
        } else {
            pCam->mSeeThrough = 0;
            CPlayer* pHero = Hero_Get();
            pCam->ReleaseHiddenItems(pHero ? pHero->GetCarried() : nullptr);
        }
    }
    UpdateAmbient();
    if (mTailBody.mRegion == TAIL_NO_REGION) BuildTailModel();

    // Read once, before the requests below change the state, so these checks all judge the state
    // the frame began in.
    const uint32_t caps = Caps();
    if (!(caps & VSPCAP_OWN_MOTION)) ApplyMotion(false);
    DCRender_SetItemMatrix(this);
    // A pending or running route cancels the aggro time that Hit granted.
    if (mReactFlags & (VSPFLAG_ROUTE_REQUEST | VSPFLAG_ROUTE_ON)) mHeroAggroFrames = 0;

    // A chase can also be broken off, but only in its substates below 666.
    const bool interruptible3 = mState == VESPATOR_CHASE && mSubState < 666;
    // At most one of the three requests is taken per frame, in this order. Both route branches
    // wait while the hero is the target. A reposition that cannot be taken keeps its flag and is
    // tried again next frame.
    if ((mReactFlags & VSPFLAG_ROUTE_REQUEST) && ((caps & VSPCAP_ROUTE) || interruptible3) &&
        mTargetMode != VESPATOR_TARGET_HERO) {
        StopAllActions();
        SetState(VESPATOR_GO_TO_NODE);
    } else if ((mReactFlags & VSPFLAG_ROUTE_ON) && (mState == VESPATOR_SEEK || interruptible3) &&
               mTargetMode != VESPATOR_TARGET_HERO) {
        StopAllActions();
        SetState(VESPATOR_ROUTE);
    } else if ((mReactFlags & VSPFLAG_REPOSITION) && ((caps & VSPCAP_REPOSITION) || interruptible3)) {
        StopAllActions();
        SetState(VESPATOR_REPOSITION);
        mReactFlags &= ~VSPFLAG_REPOSITION;
    }

    // Messages come before RunState, so a state they set is run in this same frame.
    ReadMessages();
    if (mpActions) mpActions->Do();
    DeleteActionNodes(false);
    // Cleared only after ReadMessages, which needs the struggling flag left by the previous
    // frame's state, and before RunState, which starts this frame's set. Hit reads the melee flag
    // between these clears.
    mFrameFlags = 0;
    mBaddyFlags &= ~0x20u;
    PlayFootsteps();
    RunState();
    UpdateShadow();
    // Must precede UpdateTailPoints: the samples take every fourth point, 2, 6, 10 and so on, as
    // the last update left them, so the sweep starts from the old tail position.
    if (mReactFlags & VSPFLAG_SWEEP_RESTART) {
        for (int32_t i = 0; i < VESPATOR_TAIL_SAMPLES; ++i)
            TailSweepSamples[i] = mTailPoints[2 + 4 * i];
        mReactFlags &= ~VSPFLAG_SWEEP_RESTART;
    }
    UpdateTailPoints();
    // Follows UpdateTailPoints so that the impact appears at the tip's new position, the last tail
    // point.
    if (mReactFlags & VSPFLAG_IMPACT) {
        new CVespatorTailImpact(mTailPoints[VESPATOR_TAIL_POINTS - 1]);
        mReactFlags &= ~VSPFLAG_IMPACT;
    }
    mChasingHero = mTargetMode == VESPATOR_TARGET_HERO;
}

// Swaps the camera between boss mode and follow mode as the hero stops or starts crawling.
// mBossCamOn makes each switch happen once, not every frame, and nothing changes while the hero's
// input is ignored.
void CVespator::UpdateBossCamera() {
    CPlayer* pHero = Hero_Get();
    if (!pHero || pHero->mIgnoreInputFrames != 0) return;
    CCamera* pCam = Cam_Get();
    if (pHero->mCrawling) {
        if (mBossCamOn && pCam) {
            // The distances are noted before leaving boss mode, so the next takeover can restore
            // them.
            mSavedCamDistXZ = int16_t(pCam->GetDistXZ());
            mSavedCamDistY = int16_t(pCam->GetDistY());
            pCam->SetMode(CAMMODE_FOLLOW);
            if (pHero->mStoredNormal.y > 3400) pHero->SetCeilingCamera(16);
            mCamDistSaved = 1;
        }
        if (mBossCamOn && BossCamTarget == this) BossCamTarget = nullptr;
        mBossCamOn = 0;
    } else if (!mBossCamOn) {
        if (pCam) {
            // Only the first takeover reads the distances from the camera; later ones reuse those
            // saved when the hero began to crawl.
            if (!mCamDistSaved) {
                mSavedCamDistXZ = int16_t(pCam->GetDistXZ());
                mSavedCamDistY = int16_t(pCam->GetDistY());
                mCamDistSaved = 1;
            }
            pCam->SetMode(CAMMODE_BOSSSEE);
            pCam->mBossSpinRate = 127;
            pCam->SetDistXZ(mSavedCamDistXZ, 0);
            pCam->SetDistY(mSavedCamDistY, 0);
        }
        BossCamStationaryRadius = 0;
        BossCamTarget = this;
        mBossCamOn = 1;
    }
}

// Variant 2 belongs to the start and intro, 0 to a boss after the hero, 1 to the rest. A change
// from 0 to 1 or back waits until the current step is near its end, while leaving 2 happens at
// once.
void CVespator::UpdateAmbient() {
    if (mState == VESPATOR_START || mState == VESPATOR_INTRO) {
        AmbientVariant = 2;
        return;
    }
    const int32_t want = mTargetMode == VESPATOR_TARGET_HERO ? 0 : 1;
    if (AmbientVariant != want && (AmbientNearEnd || AmbientVariant == 2)) {
        AmbientVariant = want;
        AmbientElapsed = AMBIENT_STEP_ENDED;
    }
}

void CVespator::ReadMessages() {
    for (CMessage* m = mpMessages; m; m = m->mpNext) {
        if (m->mFlags & CMessage::MESSAGEFLAG_HANDLED) continue;
        // A dying boss swallows message types below 11 unanswered, but 14 and 15 still get through
        // to break the trap webs.
        if (mState == VESPATOR_DEATH && m->mType < 11) {
            m->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
            continue;
        }
        switch (m->mType) {
            case MESSAGE_HIT:
                if (mState == VESPATOR_TRAPPED) {
                    if (!(mFrameFlags & VSPFRAME_STRUGGLING)) continue;  // read again next frame
                    mCounter = 0;
                    mSubState = 1;
                } else {
                    StopAllActions();
                    SetState(VESPATOR_TRAPPED);
                }
                break;
            case MESSAGE_WEBBED:
                // More webbing restarts the count of the state already running instead of entering
                // it again.
                if (mState == VESPATOR_WEBBED) {
                    mCounter = 0;
                } else {
                    StopAllActions();
                    Sound(164);
                    SetState(VESPATOR_WEBBED);
                }
                break;
            case 8:  // the civilian: the node of the next room's route
                mReactFlags |= VSPFLAG_ROUTE_REQUEST;
                mScriptNode = m->mParam[0];
                break;
            case 9:  // the civilian: room to stand beside him
                // Leaving the switch here still marks the message handled, so the request is
                // dropped, not postponed.
                if (mState == VESPATOR_WALK || mState == VESPATOR_TAUNT || mState == VESPATOR_TAUNT_HERE ||
                    mState == VESPATOR_REPOSITION)
                    break;
                mReactFlags |= VSPFLAG_REPOSITION;
                mRepositionTarget = m->mVec[0];
                mRepositionOrigin = m->mVec[1];
                break;
            case 14:
            case 15:
                // Types 14 and 15 pick trap webs 0 and 1. The handle is emptied even if the web is
                // already gone, so a repeated message does nothing.
                if (auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(mTrapWeb[m->mType - 14]))) {
                    pWeb->Break();
                    Sound(198);
                }
                mTrapWeb[m->mType - 14] = SMemHandle{nullptr, 0};
                break;
            default: break;
        }
        m->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
    }
    DeleteMessages(false, -1);
}

void CVespator::PlayFootsteps() {
    if (mAnim != 2 || (mFrame != 2 && mFrame != 17)) return;
    int32_t n = 160 + Rand_Int(4);
    // Avoids the same step sound twice running, within 160 to 163: drawing 163 after 163 gives
    // 164, which wraps to 160.
    if (n == mLastFootstep) n = n + 1 >= 164 ? 160 : n + 1;
    mLastFootstep = n;
    Sound(n);
}

// Chase and tail attack are the only states given a target. If its handle no longer resolves, the
// boss drops to seeking and no handler runs until the next frame.
void CVespator::RunState() {
    const bool withTarget = mState == VESPATOR_CHASE || mState == VESPATOR_TAIL_ATTACK;
    CItem* pTarget = nullptr;
    if (withTarget) {
        pTarget = Target();
        if (!pTarget) {
            StopAllActions();
            SetState(VESPATOR_SEEK);
            return;
        }
        mBaddyFlags |= VSP_BADDYFLAG_TARGETED;
    } else {
        mBaddyFlags &= ~VSP_BADDYFLAG_TARGETED;
    }
    switch (mState) {
        case VESPATOR_START: StateStart(); return;
        case VESPATOR_WALK:
        case VESPATOR_ROUTE: StateWalk(); return;
        case VESPATOR_SEEK: StateSeek(); return;
        case VESPATOR_CHASE: StateChase(pTarget); return;
        case VESPATOR_TAIL_ATTACK: StateTailAttack(pTarget); return;
        case VESPATOR_BEAM: StateBeam(); return;
        case VESPATOR_STAGGER: StateStagger(); return;
        case VESPATOR_TRAPPED:
        case VESPATOR_BREAK_FREE: StateTrapped(); return;
        case VESPATOR_WEBBED: StateWebbed(); return;
        case VESPATOR_INTRO: StateIntro(); return;
        case VESPATOR_GO_TO_NODE: StateGoToNode(); return;
        case VESPATOR_TAUNT:
        case VESPATOR_TAUNT_HERE: StateTaunt(); return;
        case VESPATOR_GLOAT: StateGloat(); return;
        case VESPATOR_KNOCKBACK: StateKnockBack(); return;
        case VESPATOR_REPOSITION: StateReposition(); return;
        case VESPATOR_DEATH: StateDeath(); return;
        default: Sys_Assert("Unknown state!"); return;
    }
}

// Fits a ground quad around four body parts: their hook points are measured in the boss's own
// axes, boxed there, and the box is turned back to world space.
void CVespator::UpdateShadow() {
    SMatrix toBoss;
    // For a pure rotation the transpose is the inverse, so it takes world offsets into boss space.
    Math_TransposeMatrix(mMatrix, toBoss);
    // The smallest shadow, 64 by 128 units, kept when the parts are drawn in close.
    int32_t minX = -32, maxX = 32, minZ = -64, maxZ = 64;
    for (int32_t part : {16, 13, 7, 10}) {
        const CVector p = Rotate(toBoss, (HookPoint(part) - mPos) >> 12);
        if (p.x > maxX) maxX = p.x;
        if (p.x < minX) minX = p.x;
        if (p.z > maxZ)
            maxZ = p.z;
        else if (p.z < minZ)
            minZ = p.z;
    }
    const CVector local[4] = {{minX, 0, maxZ}, {minX, 0, minZ}, {maxX, 0, maxZ}, {maxX, 0, minZ}};
    CVector corners[4];
    for (int32_t i = 0; i < 4; ++i) {
        corners[i] = Rotate(mMatrix, local[i]) << 12;
        corners[i].x += mPos.x;
        corners[i].z += mPos.z;
        // The height comes from mRegs[0], in whole units, not from the boss, so the quad stays put
        // vertically when the body moves up or down.
        corners[i].y = int32_t(mRegs[0]) << 12;
    }
    if (!mpShadow) {
        mpShadow = new CQuadBit;
        if (!mpShadow) return;
        mpShadow->mProtected = 1;
        mpShadow->SetTexture(0, 0);
        mpShadow->mDepthBias = 32;
    }
    mpShadow->SetGrey(64);
    mpShadow->SetSemiTransparent();
    mpShadow->SetCorners(corners[0], corners[1], corners[2], corners[3]);
}

// ---- Hits ----

int32_t CVespator::Hit(HITINFO* pHit) {
    // Also refused while dying: a second blow at 0 would restart the death.
    if (mHealth <= 0 || mState == VESPATOR_DEATH) return 0;
    mLastHitKind = (pHit->mFlags & 0x2) ? pHit->mKind : 0;
    CPlayer* pHero = Hero_Get();
    // A hero who is knocked down is not made the target, and the aggro time is not renewed.
    if (pHero && !(pHero->mState & VSP_HERO_KNOCKED_DOWN)) {
        mHeroAggroFrames = Utils_PickByDifficulty(200, 500, 600, 800);
        mTargetMode = VESPATOR_TARGET_HERO;
        mhTarget = Mem_MakeHandle(pHero);
    }
    mHurtFrames = 30;
    if (pHit->mKind == 23) {
        const int32_t p = Utils_PickByDifficulty(200, 100, 80, 60);
        // Integer arithmetic rounds down: with a factor of 100, damage 10 becomes 40000 / 4096,
        // which is 9.
        pHit->mDamage = int16_t(pHit->mDamage * p * 40 / 4096);
        if (pHero && pHero->CanBeHit() && Rand_Int(4) != 0 && mSpeechLockFrames == 0) Taunt(pHero, 14, 11, &mLastQuip);
    } else if (pHit->mKind == 6) {
        // Keeps a little under a quarter: 40 becomes 9, and anything below 5 becomes 0.
        pHit->mDamage = int16_t(pHit->mDamage * 1000 / 4096);
    }
    const int32_t before = mHealth;
    if (pHit->mFlags & 0x4) {
        mHealth = int16_t(mHealth - pHit->mDamage);
        if (mHealth <= 0) {
            SetState(VESPATOR_DEATH);
            return 1;
        }
    }
    Sound(164 + Rand_Int(3));
    if (mHealth <= 0) {
        SetState(VESPATOR_DEATH);
        return 1;
    }
    const int32_t half = Utils_PickByDifficulty(450, 450, 450, 450);
    // Tells the civilian only on the blow that crosses the mark, such as 460 to 440, not on later
    // ones below it.
    if (before >= half && mHealth < half)
        if (CGrimsby* pCivilian = Civilian()) new CMessage(this, pCivilian, 8, nullptr);
    // The damage, the new target and the message above still stand; only the stagger and
    // knock-back are skipped.
    if ((Caps() & VSPCAP_NO_STAGGER) || (mFrameFlags & VSPFRAME_MELEE)) return 1;
    RunAnim(mMotionAnims[4], 0, -1);
    SetState(VESPATOR_STAGGER);
    StopAllActions();
    if (pHit->mFlags & 0x10) {
        // A slide is read only with its own flag, and only with frames to spread it over.
        int32_t s = pHit->mSlideSpeed, f = pHit->mSlideFrames;
        if (f > 0) {
            if (s > 128) {
                // Fast slides are cut to about 55 percent in both distance and time: speed 600
                // over 16 frames becomes 329 over 9. The added 1 keeps the frame count from
                // reaching zero.
                s = s * 2252 / 4096;
                f = f * 2252 / 4096 + 1;
            }
            CVector d = pHit->mDirection;
            d.y = 0;
            KnockBack(d, s, f);
        }
    } else if (pHit->mFlags & 0x8) {
        // A push without a slide has no speed of its own to read.
    } else if ((pHit->mKind == 2 || pHit->mKind == 23) && pHero) {
        // Pushes the boss straight away from the hero on the ground plane. With no horizontal
        // offset there is no bearing to normalise, so the boss just staggers.
        CVector d = (mPos - pHero->mPos) >> 12;
        d.y = 0;
        if (d.x != 0 || d.z != 0) {
            CVector u;
            Vec_Normalise(d, u);
            // Ten times the unit direction at speed 10 over 10 frames comes to 10 units a frame,
            // 100 in all.
            KnockBack(u * 10, 10, 10);
        }
    }
    return 1;
}

// The speed is the whole distance along the direction, spread over the frames. When the path
// allows no move, the state is left alone, so after Hit the boss stays in its stagger.
void CVespator::KnockBack(const CVector& direction, int32_t speed, int32_t frames) {
    if (frames <= 0) return;
    CVector hit;
    const CVector to = mPos + direction * speed;
    switch (CheckPath(mPos, to, &hit, 55)) {
        case 0:
            mCounter = frames;
            // The division drops the remainder: 329 over 9 frames gives 36 a frame, 324 in total.
            mVel = direction * (speed / frames);
            mVel.y = 0;
            SetState(VESPATOR_KNOCKBACK);
            return;
        case 2: {
            const CVector a = hit - mPos;
            // Measuring along the larger component avoids dividing by one that is zero or tiny.
            // The product is widened to 64 bits because fixed-point values times a speed can
            // exceed 32.
            const bool alongZ = std::abs(direction.z) >= std::abs(direction.x);
            const int64_t span = int64_t(speed) * (alongZ ? direction.z : direction.x);
            if (span == 0) return;  // nothing to measure the wall's distance by
            // The share of the frames needed to reach the obstacle: 60 units into a 100 unit push
            // of 10 frames gives 6.
            const int32_t n = int32_t(int64_t(alongZ ? a.z : a.x) * frames / span);
            // Too close for a visible slide, so no knock-back starts.
            if (n < 3) return;
            mVel = a / n;
            mVel.y = 0;
            // One frame fewer than the hit point needs, so the boss stops a step short: with n at
            // 6 it covers five sixths of the way.
            mCounter = n - 1;
            SetState(VESPATOR_KNOCKBACK);
            return;
        }
        default: return;
    }
}
