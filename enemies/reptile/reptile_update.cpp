// The reptile man's frame: the anim chain, footprints, motion, sounds, shadow, messages, the periodic
// checks, the state dispatch, targetability and the claw trails.
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "enemies/reptile/reptile_internal.h"
#include "hero/hero.h"
#include "hero/web.h"
#include "render/dcrender.h"
#include "world/action.h"
#include "world/base/message.h"
#include "world/world_services.h"

namespace {
constexpr uint16_t BANK = 0x8000;  // ids of the level's sound bank
constexpr int32_t MESSAGE_ALERT = 7, MESSAGE_BREAK_TRAP = 14, MESSAGE_BREAK_WEB = 15, MESSAGE_UNRISE = 19,
                  MESSAGE_SWELL = 20;

// Raw state numbers, which have to stay in step with the GK_ values. Update refreshes mAlertTick
// on each frame spent in one of them.
bool Engaged(int32_t state) {
    switch (state) {
        case 3:
        case 4:
        case 7:
        case 8:
        case 10:
        case 11:
        case 13:
        case 14:
        case 15:
        case 16: return true;
        default: return false;
    }
}

// The handle lookup can give null once the effect has gone, and there is then nothing to break.
void BreakWeb(CSuper* pBody, int32_t kind) {
    if (auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(pBody->mTrapWeb[kind]))) pWeb->Break();
}
}  // namespace

// Messages and actions run before the dispatch, so a state entered by a message gets its first
// update in the same frame. A state entered from inside the dispatch waits for the next one.
void CGekman::Update() {
    if (mLevelId == GEKMAN_LEVEL_THROW_TIMER && mState != GK_SEIZE) mThrowTimer += mFrames;
    ChainAnims();
    // Gives up the thrower's place however GK_THROW was left, a reaction included.
    if (GekmanThrower == this && mState != GK_THROW) GekmanThrower = nullptr;
    mTrailRight = mTrailLeft = 0;
    mFootprintFrames -= mFrames;
    if (mFootprintFrames < 0) mFootprintFrames = 0;
    FadeFootprints();
    if (!(Bits() & GKS_OWN_MOTION)) MoveBody();
    if (!(mFlags & BODYFLAG_POSED)) DCRender_SetItemMatrix(this);
    PlayAnimSounds();
    // Raised by last frame's state, as mFrameFlags is cleared further down. The shadow shrinks
    // from 48 to 0 in 10 frames and grows back in 5; while shrinking it stays at its last ground
    // spot.
    if (mFrameFlags & 2) {
        mShadowSize = uint16_t(mShadowSize > 5 ? mShadowSize - 5 : 0);
    } else {
        mShadowSize = uint16_t(mShadowSize + 10 > 48 ? 48 : mShadowSize + 10);
        mShadowPos = CVector(mPos.x, mPos.y + (int32_t(mFootOffset) << 12), mPos.z);
    }
    if (mpMessages) HandleMessages();
    if (mpActions) {
        mpActions->Do();
        DeleteActionNodes(false);
    }
    if (mState != GK_SETTLE) PeriodicChecks();
    mBaddyFlags &= ~GKB_ENGAGED;
    // Must stay between the shadow step, which reads last frame's bits, and the dispatch, whose
    // states raise the bits tested after the switch.
    mFrameFlags = 0;
    if (!mClimbing) {
        const uint32_t bits = Bits();
        if ((bits & GKS_FOLLOW_GROUND) || ((mNodeFlags & GKN_HUGGING) && (bits & GKS_FOLLOW_GROUND_HUGGING)))
            FollowGround(0, 100, 600);
    }
    if (Engaged(mState)) {
        mBaddyFlags |= GKB_ENGAGED;
        mAlertTick = int32_t(Gekman_GameTicks());
    }
    switch (mState) {
        case GK_SETTLE: StateSettle(); break;
        case GK_IDLE: StateIdle(); break;
        case GK_FOLLOW: StateFollowScript(); break;
        case GK_APPROACH: StateApproach(); break;
        case GK_SEIZE: StateSeize(); break;
        case GK_THROW: StateThrow(); break;
        case GK_HURT: StateHurt(); break;
        case GK_FLUNG: StateFlung(); break;
        case GK_YANKED:
        case GK_YANK_LANDED: StateYanked(); break;
        case GK_DRAGGED: StateDragged(); break;
        case GK_SLIDE: StateSlide(); break;
        case GK_TRAPPED: StateTrapped(); break;
        case GK_WEBBED: StateWebbed(); break;
        case GK_GRABBED:
            if (mBaddyFlags & GKB_GRABBED)
                StateGrabbed();
            else
                Enter(GK_FLUNG);
            break;
        case GK_FALL: StateFall(); break;
        case GK_DROP: StateDrop(); break;
        case GK_DIE:
        case GK_DIE_NOW: StateDie(); break;
        case GK_CLIMB_OVER: StateClimbOver(); break;
        case GK_LEAP: StateLeap(); break;
        case GK_DROWN: StateDrown(); break;
        default: Sys_Assert("Unknown state!"); break;
    }
    if ((Bits() & GKS_UNTARGETABLE) || mClimbing) {
        mBaddyFlags |= GKB_UNTARGETABLE;
        mFrameFlags |= 1;
    } else {
        mBaddyFlags &= ~GKB_UNTARGETABLE;
    }
    if (mFrameFlags & 1) {
        mItemFlags &= ~ITEMFLAG_TARGETABLE;
    } else {
        // The radius comes back when the body becomes a target again; a hurt reaction that made it
        // intangible while it stays a target keeps radius 0 until its own state restores it.
        if (!(mItemFlags & ITEMFLAG_TARGETABLE)) mRadius = 128;
        mItemFlags |= ITEMFLAG_TARGETABLE;
    }
    UpdateClawTrails();
}

// A trail starts on the first frame its flag is up and gains a point on each further one. Once the
// flag is down the trail is marked mReleased and its pointer dropped, so the next swipe starts a
// new trail and does not join the old one.
void CGekman::UpdateClawTrails() {
    struct SClaw {
        uint8_t mWanted;
        CFadingBitTrail** ppTrail;
        int32_t mHook;
    };
    for (const SClaw& c : {SClaw{mTrailRight, &mpTrailRight, 3}, SClaw{mTrailLeft, &mpTrailLeft, 2}}) {
        CVector at;
        if (c.mWanted) {
            HookPosition(c.mHook, &at);
            if (!*c.ppTrail)
                *c.ppTrail = new CFadingBitTrail(at, 3, 8, 32, 8);
            else
                (*c.ppTrail)->AddPoint(at);
        } else if (*c.ppTrail) {
            (*c.ppTrail)->mReleased = 1;
            *c.ppTrail = nullptr;
        }
    }
}

void CGekman::ReleaseClawTrails() {
    for (CFadingBitTrail** pp : {&mpTrailRight, &mpTrailLeft})
        if (*pp) {
            (*pp)->mReleased = 1;
            *pp = nullptr;
        }
}

void CGekman::FadeFootprints() {
    // At full rate half the frames elapsed is 0, and a footprint would never fade.
    const int32_t step = mFrames / 2 > 0 ? mFrames / 2 : 1;
    for (CQuadBit*& p : mpFootprints) {
        if (!p) continue;
        const int32_t green = int32_t((p->mColour >> 8) & 0xff);
        // The footprint is deleted before its green can reach 0: with a step of 2, green 5 goes to
        // 3, then 1, and then the quad goes.
        if (step < green) {
            p->SetRGB(0, green - step, 0);
        } else {
            delete p;
            p = nullptr;
        }
    }
}

void CGekman::Footstep(int32_t hook) {
    int32_t id = 0;
    // Draws again until the sound differs from the last one. GekmanLastFootstep is not a member,
    // so the bodies share it.
    do {
        id = BANK | (120 + Rand_Int(4));
    } while (id == GekmanLastFootstep);
    GekmanLastFootstep = id;
    PlaySound(uint16_t(id));
    // With no footprint time left, a step is heard but leaves no mark.
    if (mFootprintFrames == 0) return;
    CVector at;
    HookPosition(hook, &at);
    at.y = mPos.y + (int32_t(mFootOffset) << 12);
    // The slots form a ring of eight: the oldest footprint is deleted when its slot comes round,
    // and the mask below takes 7 back to 0.
    CQuadBit*& slot = mpFootprints[mNextFootprint];
    delete slot;
    slot = new CQuadBit();
    if (slot) {
        slot->mProtected = 1;
        slot->SetTexture(0, 0);
        slot->mDepthBias = 32;
        slot->SetAdditive();
        slot->SetFromNormal(at, CSVector(0, -4096, 0), 16, 16);
        // The more footprint time is left, the brighter the mark: 120 frames give green 60.
        slot->SetRGB(0, mFootprintFrames / 2, 0);
    }
    mNextFootprint = (mNextFootprint + 1) & 7;
}

void CGekman::PlayAnimSounds() {
    auto step = [&](int32_t frame, int32_t bit, int32_t hook) {
        // Tested with >= because a clip can skip past the exact frame; the flag bit then keeps the
        // step from sounding again.
        if (mFrame >= frame && !(mAnimSoundFlags & bit)) {
            mAnimSoundFlags |= bit;
            Footstep(hook);
        }
    };
    switch (mAnim) {
        case 2:
            step(0, 1, 5);
            step(15, 2, 4);
            break;
        case 8:
            step(4, 1, 4);
            step(14, 2, 5);
            break;
        case 5:
            // Rolled on each update until it comes up once, so the sound falls at a random point
            // or not at all.
            if (!(mAnimSoundFlags & 1) && Rand_Int(100) == 0) {
                mAnimSoundFlags |= 1;
                PlaySound(uint16_t(BANK | (128 + Rand_Int(2))));
            }
            break;
        case 19:
            if (!(mAnimSoundFlags & 1) && Rand_Int(60) == 0) {
                mAnimSoundFlags |= 1;
                PlaySound(uint16_t(BANK | (130 + Rand_Int(2))));
            }
            break;
        default: break;
    }
}

// The message is its own timer: mParam[0] counts the updates, and the message stays unhandled, and
// so queued, until the count reaches 8 or the body is dying.
void CGekman::Swell(CMessage* pMessage) {
    if (!HasAllParts()) {
        // Without every part of the hierarchy the swelling parts do not exist.
        pMessage->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
        return;
    }
    if (!mpParts) UpdateHierarchy(GEKMAN_HIERARCHY.mBytes);
    if (!mpParts || mPartCount < uint32_t(GEKMAN_PARTS)) {
        pMessage->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
        return;
    }
    int32_t& n = pMessage->mParam[0];
    if (mState == GK_DIE || n >= 8) {
        mpParts[5].mRotation.z = 0;
        mpParts[8].mRotation.z = 0;
        mFlags &= ~BODYFLAG_POSED;
        pMessage->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
        return;
    }
    const int32_t shift = n;
    ++n;
    mFlags |= BODYFLAG_POSED;
    // From rest, part 5 turns by 800, 400, 200 and 100 to 1500, then halves to 750, 375, 187 and
    // 93 before it is set to 0. Part 8 mirrors it.
    if (shift <= 3) {
        mpParts[5].mRotation.z = int16_t(mpParts[5].mRotation.z + (800 >> shift));
        mpParts[8].mRotation.z = int16_t(mpParts[8].mRotation.z - (800 >> shift));
    } else {
        mpParts[5].mRotation.z = int16_t(mpParts[5].mRotation.z / 2);
        mpParts[8].mRotation.z = int16_t(mpParts[8].mRotation.z / 2);
    }
    UpdateHierarchy(GEKMAN_HIERARCHY.mBytes);
}

void CGekman::HandleMessages() {
    CMessage* pLast = mpMessages;
    while (pLast && pLast->mpNext)
        pLast = pLast->mpNext;
    // Oldest first; a handler may post new messages, which wait for the next frame.
    for (CMessage* m = pLast; m; m = m->mpPrev) {
        auto handled = [m] { m->mFlags |= CMessage::MESSAGEFLAG_HANDLED; };
        if (m->mFlags & CMessage::MESSAGEFLAG_HANDLED) continue;
        // Types above 10 still reach a dying body, so the web-breaking and unrise messages are
        // carried out.
        if (mState == GK_DIE && m->mType <= 10) {
            handled();
            continue;
        }
        switch (m->mType) {
            case MESSAGE_HIT:
                if (mState != GK_TRAPPED) {
                    StopAllActions();
                    Enter(GK_TRAPPED);
                    handled();
                } else if (mSubState == 2 || mSubState == 3) {
                    mCounter = 0;
                    mSubState = 2;
                    handled();
                }
                break;
            case MESSAGE_WEBBED:
                if (mState != GK_WEBBED) {
                    StopAllActions();
                    Enter(GK_WEBBED);
                    new CStateWaitNode(this, MESSAGE_BREAK_WEB);
                }
                handled();
                break;
            case MESSAGE_ALERT:
                if (!mClimbing && (mState == GK_IDLE || mState == GK_FOLLOW))
                    if (auto* pSender = static_cast<CItem*>(Mem_GetHandlePtr(m->mSender))) RespondToAlert(pSender->mPos);
                handled();
                break;
            case MESSAGE_ALARM:
                if (mState == GK_IDLE || mState == GK_FOLLOW) RespondToAlert(m->mVec[0]);
                mAlertTick = int32_t(Gekman_GameTicks());
                handled();
                break;
            case MESSAGE_BREAK_TRAP:
                if (!(mNodeFlags & GKN_KEEP_WEB)) BreakWeb(this, 0);
                handled();
                break;
            case MESSAGE_BREAK_WEB:
                // A yanked body keeps this web for now: a new wait node puts the break off.
                if (mState == GK_YANKED)
                    new CStateWaitNode(this, MESSAGE_BREAK_WEB);
                else
                    BreakWeb(this, 1);
                handled();
                break;
            case MESSAGE_UNRISE:
                // A pitch other than 0 shows that a yank was cut short with its rise still
                // applied, so the height is taken back. After a normal landing StateYanked has
                // already removed both, and adding the height again would sink the body.
                if (mAngles.x != 0) {
                    mAngles.x = 0;
                    mPos.y += mRiseSpeed * 6144;
                }
                mRiseSpeed = 0;
                mNodeFlags &= ~GKN_RISE_BACK;
                handled();
                break;
            case MESSAGE_SWELL: Swell(m); break;
            default: handled(); break;
        }
    }
    // Deletion waits until the walk is over, because the loop still needs each node's mpPrev.
    DeleteMessages(false, 0);
}
