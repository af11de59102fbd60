// The horned brute's life: construction from its node, the bare boss, the per-frame frame around its
// states (timers, boss camera, messages), the hit rules, the knock-back and its speech lines.
#include "bosses/bront/bront.h"

#include <cstdlib>

#include "bosses/boss.h"
#include "bosses/bront/bront_internal.h"
#include "core/sound/dcsfx.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "hero/hero.h"
#include "hero/web.h"
#include "render/dcrender.h"
#include "world/action.h"
#include "world/base/message.h"
#include "world/camera.h"
#include "world/hud_state.h"
#include "world/world_services.h"

namespace {
// Drives the brute frame by frame. Update keeps a fixed order: counters and camera, motion,
// timers, messages, action nodes, the choice of an attack, the current state, then shadow, stars
// and breath. States steer by mState and mSubState, and action nodes answer through done bits that
// TakeDone consumes. Hit changes health and state from outside that order and may turn a blow into
// a timed slide. The placed constructor also joins BaddyList and the boss bar, which the
// destructor has to release.
const SLightingRecord BrontLighting = {{{-2430, -2228, -2430}, {2509, -2896, 1447}, {-648, -3711, -1607}},
                                       0,
                                       {{4800, 1560, 3072}, {4080, 2400, 2880}, {3600, 3840, 3072}},
                                       0,
                                       {1800, 1800, 1440}};

constexpr uint32_t BADDYFLAG_HELD = 0x8;
constexpr uint32_t BADDYFLAG_CHARGING = 0x20000000;
constexpr int32_t HERO_REACH_HEIGHT = 100 << 12;  // 20.12
}  // namespace

// With no level counter the time stands at 0, so SoundPair picks id + 1 and Update looks for an
// attack on each frame instead of each fourth.
int32_t Bront_FrameCounter() {
    return WorldServices.mpLevelFrameCount ? int32_t(*WorldServices.mpLevelFrameCount) : 0;
}

CBaddy* Bront_New(std::span<const uint8_t> data, uint16_t node) { return new CBront(data, node); }
CBaddy* Bront_NewBare() { return new CBront(); }

CBront::CBront() {
    SetModel("bront");
    mFlags |= BODYFLAG_LIT | BODYFLAG_TINTED;
    mpLighting = &BrontLighting;
    mType = BRONT;
}

CBront::CBront(std::span<const uint8_t> data, uint16_t node) {
    const uint8_t* pScript = data.data();
    // The fixed part is 12 bytes of position and then the rotation, 18 in all; the script begins
    // where ReadRotation stops. Shorter data leaves both unread and skips the script below.
    if (data.size() >= 18) {
        ReadPosition(data.data());
        pScript = ReadRotation(data.data() + 12);
    } else {
        Sys_Assert("Bront data too short");
    }
    SetModel("bront");
    mFlags |= BODYFLAG_LIT | BODYFLAG_TINTED;
    mpLighting = &BrontLighting;
    AddToList(&BaddyList);

    mFootOffset = 100;
    mScriptNode = node;
    mNode = node;
    mRadius = 175;
    mScriptValue = 32;
    mItemLong = 64;
    mState = BRONT_START;
    mSubState = 0;
    mBaddyFlags |= 0x2000201;
    mType = BRONT;
    mHealth = int16_t(Utils_PickByDifficulty(HEALTH, HEALTH, HEALTH, HEALTH));
    mMotionAnims[0] = 1;
    mMotionAnims[1] = 2;
    mMotionAnims[2] = 0;
    mMotionAnims[3] = 0;
    mMotionAnims[4] = 0;
    mLastAttackFrame = Bront_FrameCounter() - 240;
    for (int16_t& bob : BrontStarBob)
        bob = int16_t(Rand_Int(4096));
    // PlayLine uses a line's number as its row, so the table must stay in number order or the
    // wrong line is spoken.
    for (int32_t i = 0; i < BRONT_LINES; ++i)
        if (BrontLines[i].mNumber != i) Sys_Assert("BrontLines entry %i is numbered %i", i, BrontLines[i].mNumber);
    // Runs after the defaults above, so the script can overrule them.
    if (data.size() >= 18) RunScriptFrom({pScript, size_t(data.data() + data.size() - pScript)});
    SPanelBossView view;
    // The bar gets the address of this object's own counter, so it must be cleared before the
    // object goes; mOnBar tells the destructor to do that.
    view.mpHurt = &mHurtFrames;
    Boss_SetBar(this, BRONT, view);
    mOnBar = 1;
}

CBront::~CBront() {
    if (mOnBar) Boss_ClearBar();
    delete mpShadow;
    mpShadow = nullptr;
    for (auto& layer : mpStars)
        for (CFlatBit*& p : layer) {
            delete p;
            p = nullptr;
        }
    // Only its own: a bare boss never held the camera.
    if (BossCamTarget == this) BossCamTarget = nullptr;
    // The item's destructor unlinks it from BaddyList, or from SuspendedList while it is suspended.
}

// ---- Helpers of the states ----

void CBront::Anim(int32_t anim) {
    RunAnim(anim, 0, -1);
    // Lets PlayFootsteps sound every step again, also when Update restarts a looping animation
    // under the same number.
    mFootBits = 0;
}

// Stops nothing: queued actions run on until StopAllActions, which many states call in substate 0.
// A change made before RunState in Update takes effect in the same frame, a later one in the next.
void CBront::SetState(int32_t state, int32_t sub) {
    mState = state;
    mSubState = sub;
}

uint32_t CBront::Sound(int32_t id) {
    return WorldServices.mpPlayPositional ? WorldServices.mpPlayPositional(uint16_t(id | 0x8000), mPos, 0) : 0;
}

// Alternates two neighbouring sounds by the frame's parity: for 68, an odd frame plays 68 and an
// even one 69.
uint32_t CBront::SoundPair(int32_t id) { return Sound((Bront_FrameCounter() & 1) ? id : id + 1); }

// With no hero no node is made and doneBit is not raised; gore and charge get past that wait by
// counting mStepCount down.
void CBront::FaceHero(uint32_t doneBit, int32_t rate, int32_t tolerance) {
    if (CPlayer* pHero = Hero_Get()) new CFaceNode(this, pHero, pHero->mPos, doneBit, rate, tolerance);
}

void CBront::Accelerate(int32_t accel, int32_t target, uint32_t doneBit) { new CAccelNode(this, accel, target, doneBit); }

// Reading a bit clears it, so one finished action moves a state on once. The attacks use 1 for a
// leap, 2 for facing, 8 for a speed change and 0x10 for the attack node.
bool CBront::TakeDone(uint32_t bit) {
    if (!(mDoneBits & bit)) return false;
    mDoneBits &= ~bit;
    return true;
}

// No hero gives the largest integer, which the range tests read as out of reach.
int32_t CBront::HeroDistance() const {
    const CPlayer* pHero = Hero_Get();
    return pHero ? Vec_ApproxDistanceXZ(mPos, pHero->mPos) : 0x7FFFFFFF;
}

CVector CBront::HorizontalToward(const CVector& from, const CVector& to) {
    CVector d = (to - from) >> 12;
    d.y = 0;
    // Without a horizontal gap there is no length to normalise, so the result is the zero vector
    // and a push along it goes nowhere.
    if (d.x == 0 && d.z == 0) return CVector();
    CVector u;
    Vec_Normalise(d, u);
    return u;
}

int32_t CBront::StrikeHero(uint8_t flags, int32_t kind, int32_t damage, bool withDirection) {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return 0;
    HITINFO hit;
    hit.mFlags = flags;
    hit.mKind = kind;
    hit.mDamage = int16_t(damage);
    // A unit vector: the strike's knock-back must not grow with the distance between them.
    if (withDirection) hit.mDirection = HorizontalToward(mPos, pHero->mPos);
    return pHero->Hit(&hit);
}

// ---- The frame ----

void CBront::Update() {
    CPlayer* pHero = Hero_Get();
    mHurtFrames -= mFrames;
    if (mHurtFrames < 0) mHurtFrames = 0;

    // Only unbroken idling counts. The change comes before RunState, so the stomp starts in this
    // same frame.
    if (mState == BRONT_IDLE) {
        mIdleFrames += mFrames;
        if (mIdleFrames > 360) SetState(BRONT_STOMP_IDLE);
    } else {
        mIdleFrames = 0;
    }

    if (!mCameraStarted && pHero && pHero->mIgnoreInputFrames == 0) {
        if (CCamera* pCam = Cam_Get()) {
            pCam->SetMode(CAMMODE_BOSSSEE);
            pCam->mBossSpinRate = 256;
            pCam->mBossRadius = 256;
        }
        BossCamStationaryRadius = 256;
        BossCamTarget = this;
        mCameraStarted = 1;
    }

    // Taken once, so motion, timers, messages and web immunity all go by the same state even if a
    // timer below changes mState.
    const uint32_t caps = Caps();
    if (!(caps & BRONTCAP_OWN_MOTION)) ApplyMotion(false);

    if (caps & BRONTCAP_TIMERS) {
        // A hero within 100 units of height cancels this timer; otherwise its end brings a stomp.
        if (mHeightTimer) {
            if (pHero && std::abs(pHero->mPos.y - mPos.y) <= HERO_REACH_HEIGHT)
                mHeightTimer = 0;
            else if (CountDown(&mHeightTimer) == 0)
                SetState(BRONT_STOMP);
        }
        if (mIdleTimer && CountDown(&mIdleTimer) == 0) SetState(BRONT_STOMP);
    } else {
        mHeightTimer = 0;
        mIdleTimer = 0;
    }

    ReadMessages(caps);

    if (mpActions) mpActions->Do();
    DeleteActionNodes(false);

    // Has to stay after ReadMessages, which tests the bits left by the last frame's state, and
    // before RunState, since the head part is chosen from the new bits afterwards.
    mFrameBits = 0;
    if (caps & BRONTCAP_WEB_WAITS)
        mBaddyFlags |= BADDYFLAG_HIT_IMMUNE;
    else
        mBaddyFlags &= ~BADDYFLAG_HIT_IMMUNE;

    // RunState does nothing for BRONT_RECOVER; this is its way out, into an attack if one is found
    // and otherwise into walking.
    if (mState == BRONT_RECOVER) {
        mItemFlags |= ITEMFLAG_TARGETABLE;
        mThreat = 0;
        if (!ChooseAttack(0)) SetState(BRONT_WALK);
    } else if ((mState == BRONT_WALK || mState == BRONT_IDLE) && (Bront_FrameCounter() & 3) == 0) {
        // A failed search starts the idle timer if none is running, and the end of that timer
        // forces a stomp. The wait depends on the difficulty, from 10000 down to 3000.
        if (ChooseAttack(0)) {
            mHeightTimer = 0;
            mIdleTimer = 0;
        } else if (mIdleTimer == 0) {
            mIdleTimer = Utils_PickByDifficulty(10000, 7000, 5000, 3000);
        }
    }

    PlayFootsteps();
    if (mState != BRONT_START) FollowGround(0, 100, 600);

    // RunState may switch the state, so the marks below go by the one that actually ran: a gore
    // that ends now still counts as this frame's attack and keeps the charging flag until the
    // next.
    const int32_t state = mState;
    RunState();
    if ((state >= BRONT_RUSH && state <= BRONT_CHARGE_NOW) || state == BRONT_STOMP || state == BRONT_HIT ||
        state == BRONT_TRAPPED || state == BRONT_BREAK_FREE || state == BRONT_HOLD || state == BRONT_STOMP_IDLE)
        mLastAttackFrame = Bront_FrameCounter();
    if (state == BRONT_GORE || state == BRONT_CHARGE || state == BRONT_CHARGE_NOW)
        mBaddyFlags |= BADDYFLAG_CHARGING;
    else
        mBaddyFlags &= ~BADDYFLAG_CHARGING;

    // These three animations loop by being started again, after RunState, so that a state waiting
    // on mAnimDone sees the end first.
    if (mAnimDone && (mAnim == 0 || mAnim == 2 || mAnim == 5)) Anim(mAnim);
    mHiddenParts[0] = (mFrameBits & BRONTFRAME_DAZED_HEAD) ? 0x8000 : 0x10000;

    DCRender_SetItemMatrix(this);
    UpdateShadow();
    UpdateStars();
    UpdateBreath();
}

// A message left unmarked stays queued for a later frame. caps dates from earlier in the frame
// while mState is read fresh, so a second web behind the one that has just trapped the brute waits
// until BRONTFRAME_TRAPPED is up.
void CBront::ReadMessages(uint32_t caps) {
    for (CMessage* m = mpMessages; m; m = m->mpNext) {
        if (m->mFlags & CMessage::MESSAGEFLAG_HANDLED) continue;
        // After death, types 14 and 17 still get through, so the web breaks and the shock effect
        // and its sound stop.
        if (mState == BRONT_DEAD && m->mType < 11) {
            m->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
            continue;
        }
        switch (m->mType) {
            case MESSAGE_HIT:  // the hero's trap web
                if (caps & BRONTCAP_WEB_WAITS) break;  // taken up once the state allows it
                if (mState != BRONT_TRAPPED) {
                    StopAllActions();
                    SetState(BRONT_TRAPPED);
                    m->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
                } else if (mFrameBits & BRONTFRAME_TRAPPED) {  // still last frame's bits
                    mCounter = 0;
                    mSubState = 1;
                    m->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
                }
                break;
            case 14:
                if (auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(mTrapWeb[0]))) pWeb->Break();
                m->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
                break;
            case 17:
                Effects_StopElectrify(this);
                DCSFX_Stop(mShockVoice);
                mShockVoice = 0;
                m->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
                break;
            default: m->mFlags |= CMessage::MESSAGEFLAG_HANDLED; break;
        }
    }
    DeleteMessages(false, -1);
}

void CBront::RunState() {
    switch (mState) {
        case BRONT_START: StateStart(); return;
        case BRONT_WALK: StateWalk(); return;
        case BRONT_IDLE:
            mRouteCount = 0;
            StateIdle();
            return;
        case BRONT_ROAR: StateRoar(); return;
        case BRONT_RUSH:
        case BRONT_RUN: StateRun(); return;
        case BRONT_GORE: StateGore(); return;
        case BRONT_CHARGE:
        case BRONT_CHARGE_NOW: StateCharge(); return;
        case BRONT_KNOCKED_DOWN: StateKnockedDown(); return;
        case BRONT_DAZED:
        case BRONT_DAZED_END: StateDazed(); return;
        case BRONT_ELECTRIFIED: StateElectrified(); return;
        case BRONT_STOMP:
        case BRONT_STOMP_IDLE: StateStomp(); return;
        case BRONT_HIT: StateHitReaction(); return;
        case BRONT_SLIDE: StateSlide(); return;
        case BRONT_TRAPPED:
        case BRONT_BREAK_FREE: StateTrapped(); return;
        case BRONT_HOLD:
            // Idles while the held flag is up, then recovers, which makes Update pick the next
            // attack.
            if (mBaddyFlags & BADDYFLAG_HELD)
                StateIdle();
            else
                SetState(BRONT_RECOVER);
            return;
        case BRONT_DEAD: StateDeath(); return;
        case BRONT_RECOVER: return;
        default: Sys_Assert("Unknown state!"); return;
    }
}

void CBront::StateIdle() {
    switch (mSubState) {
        case 0:
            StopAllActions();
            mSubState = 1;
            return;
        case 1:
            if (mAnim != 0) Anim(0);
            return;
        default: Sys_Assert("Unknown substate!"); return;
    }
}

// ---- Hits ----

int32_t CBront::Hit(HITINFO* pHit) {
    // The result is 0 for a blow on a dead or electrified brute and 1 for any other, even one that
    // takes no health or draws no reaction.
    if (mHealth <= 0) return 0;
    mHurtFrames = 30;
    // Every blow while electrified goes back into the hero, the scaled kinds too: the drain sets the
    // health from the value it saved, so damage taken now would be lost anyway.
    if (mState == BRONT_ELECTRIFIED) {
        if (CPlayer* pHero = Hero_Get()) {
            HITINFO back;
            back.mFlags = 14;
            back.mKind = 26;
            back.mDamage = 15;
            CVector d = (pHero->mPos - mPos) >> 12;
            Vec_Normalise(d, back.mDirection);
            pHero->Hit(&back);
        }
        return 0;
    }
    // These kinds do 125/256 of their damage, so 20 becomes 9. The record itself is changed, and
    // the caller sees the lower number too.
    if (pHit->mKind == 23 || pHit->mKind == 6) pHit->mDamage = int16_t((pHit->mDamage * 125) >> 8);
    // Without flag 0x4 a hit costs no health but still sounds and can shove.
    const int32_t damage = (pHit->mFlags & 0x4) ? pHit->mDamage : 0;
    mHealth = int16_t(mHealth - damage);
    if (mHealth <= 0) {
        SetState(BRONT_DEAD);
        return 1;
    }
    SoundPair(68);
    if (mState != BRONT_DAZED) {
        if (Caps() & BRONTCAP_NO_HIT_REACTION) return 1;
        // The knock-back must come last, because it may replace BRONT_HIT with BRONT_SLIDE; if
        // nothing pushes, the hit reaction stands.
        SetState(BRONT_HIT);
        StopAllActions();
        KnockBackFrom(*pHit);
        return 1;
    }
    // A dazed brute is not shoved, and flinches only with more than 20 frames left on the timer.
    // Two of the four draws in PlayLine stay silent.
    if (mSubState == 2 && mStateTimer > 20) {
        Anim(23);
        mSubState = 2;
        PlayLine(20, 2, 2);
        mReactFlags |= BRONTREACT_HIT_DAZED;
    }
    return 1;
}

// A hit's knock-back reads only what the record gives: a slide needs its flag and frames to divide by, a
// direction its own flag; anything less falls back to the short shove of the blows that push.
void CBront::KnockBackFrom(const HITINFO& hit) {
    const CPlayer* pHero = Hero_Get();
    const CVector away = pHero ? HorizontalToward(pHero->mPos, mPos) : CVector();
    if ((hit.mFlags & 0x10) && hit.mSlideFrames > 0) {
        // mSlideSpeed serves as the whole distance here, not as a rate. Above 128 both numbers
        // shrink to about 55 percent: 200 over 10 frames becomes 109 over 6. The + 1 keeps the
        // frame count above zero.
        int32_t distance = hit.mSlideSpeed, frames = hit.mSlideFrames;
        if (distance > 128) {
            distance = (distance * 2252) >> 12;
            frames = ((frames * 2252) >> 12) + 1;
        }
        StartKnockBack(distance, frames, (hit.mFlags & 0x8) ? hit.mDirection : away);
    } else if (hit.mFlags & 0x8) {
        StartKnockBack(5, 5, hit.mDirection);
    } else if (hit.mKind == 2 || hit.mKind == 6 || hit.mKind == 23) {
        StartKnockBack(5, 5, away);
    }
}

// Sets speed and frame count for BRONT_SLIDE only if the path allows it; every early return leaves
// the state the caller chose.
void CBront::StartKnockBack(int32_t distance, int32_t frames, const CVector& direction) {
    const CVector push = direction * distance;
    const CVector target = mPos + push;
    CVector block;
    switch (CheckPath(mPos, target, &block, 55)) {
        case 0:
            if (frames <= 0) return;
            mCounter = frames;
            mVel = push / frames;
            break;
        case 2: {
            const bool alongX = std::abs(direction.x) > std::abs(direction.z);
            // Measured along the longer axis, in 64 bits because reach times frames can pass 32. A
            // push of 100 over 10 frames blocked at 40 gives n = 4 and a step of 40 / 5 = 8, so
            // the slide covers 32 and ends short of the obstacle.
            const int64_t span = alongX ? push.x : push.z;
            if (span == 0) return;  // nothing to slide along that axis
            const int64_t reach = alongX ? int64_t(block.x) - mPos.x : int64_t(block.z) - mPos.z;
            const int32_t n = int32_t(reach * frames / span);
            mCounter = n;
            if (n < 2) return;
            mVel = (block - mPos) / (n + 1);
            break;
        }
        default: return;
    }
    SetState(BRONT_SLIDE);
}

// ---- Speech ----

void CBront::PlayLine(int32_t first, int32_t count, int32_t extra) {
    if (first < 0 || count < 1 || first + count > BRONT_LINES) {
        Sys_Assert("Bad Bront line range %i+%i", first, count);
        return;
    }
    // extra adds draws that stay silent: 3 lines with 1 extra speak three times in four.
    int32_t n = Rand_Int(count + extra);
    if (n >= count) return;
    uint32_t bits = mLineBits;
    if (count > 1) {
        if (mLineBits & (1u << (first + n))) n = n + 1 < count ? n + 1 : 0;
        for (int32_t i = first; i < first + count; ++i)
            bits &= ~(1u << i);
        bits |= 1u << (first + n);
    }
    const SBrontLine& line = BrontLines[first + n];
    CItem* pSpeaker = this;
    if (!line.mAtBoss) {
        CPlayer* pHero = Hero_Get();
        if (!pHero || !pHero->CanBeHit()) return;
        pSpeaker = pHero;
    }
    // mLineBits is stored only once the speech is accepted, so a refused line does not count as
    // spoken.
    if (!WorldServices.mpSpeech || !WorldServices.mpSpeech(line.mIndex, line.mVariant, line.mPriority)) return;
    pSpeaker->NoteSpeech(uint32_t(line.mIndex), uint32_t(line.mVariant));
    mLineBits = bits;
}
