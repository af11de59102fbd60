// The Xenoform's frame: the common steps around its state handlers (colour, slime pool, burn and death
// requests, ground, base and ribbon, sectors, motion, actions, messages, targeting, growls), the start
// state, the hero's release, the draw mask, the pool's place and the matrix.
#include "core/util/rand.h"
#include "enemies/xenoform/xenoform.h"
#include "enemies/xenoform/xenoform_internal.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "hero/web.h"
#include "render/dcrender.h"
#include "render/spool.h"
#include "world/action.h"
#include "world/base/message.h"
#include "world/world_services.h"

namespace {
constexpr int32_t LEVEL_SPIT = 0x1104;
constexpr int32_t POOL_DELAY = 30;
// A recoil message lives for eight counted frames; on the ninth, HandleMessages zeroes the offsets
// and retires it.
constexpr int32_t RECOIL_FRAMES = 8;
constexpr int32_t RECOIL_PARTS[2] = {10, 7};
// Rows pair by index with LIMB_FLAGS, so a change of order in one table must be made in the other.
constexpr int32_t LIMB_PARTS[3][2] = {{11, 12}, {8, 9}, {6, 5}};
constexpr uint32_t LIMB_FLAGS[3] = {CXenny::XF_BENT_A, CXenny::XF_BENT_B, CXenny::XF_BENT_C};

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// The creature sets mProtected on the pool it makes, so the mark comes off before the delete.
// Taking the pointer by reference lets it be nulled, which is what allows Update to make a new
// pool later.
void DeletePool(CXennySlimePool*& pPool) {
    if (!pPool) return;
    pPool->mProtected = 0;
    delete pPool;
    pPool = nullptr;
}
}  // namespace

// Walks to the tail of the list first and then back to its head. A message leaves the loop marked
// handled unless its case uses continue, which skips the marking at the bottom and brings it round
// again next frame. caps is the caller's snapshot and is not reread when a message changes mState.
void CXenny::HandleMessages(uint16_t caps) {
    CMessage* pOldest = mpMessages;
    while (pOldest && pOldest->mpNext)
        pOldest = pOldest->mpNext;
    for (CMessage* m = pOldest; m; m = m->mpPrev) {
        if (m->mFlags & CMessage::MESSAGEFLAG_HANDLED) continue;
        if ((caps & XCAP_IGNORE_MESSAGES) && m->mType <= 10) {
            m->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
            continue;
        }
        switch (m->mType) {
            case MESSAGE_HIT:
                if (caps & XCAP_NO_TRAP) continue;  // stays queued for a later frame
                // A hit that arrives in state 12 is still consumed, but does not restart the state
                // from its first step.
                if (mState != 12) {
                    StopAllActions();
                    mState = 12;
                    mSubState = 0;
                }
                break;
            case MESSAGE_ALARM:
                if (mAlert < ALERT) mAlert = ALERT;
                // The alert rises in any case; only the change of course is conditional. In the
                // state table, 2, 6 and 24 are the states with XCAP_LOOK and without
                // XCAP_KEEP_SECTORS.
                if ((caps & XCAP_LOOK) && !(caps & XCAP_KEEP_SECTORS)) {
                    mTarget = m->mVec[0];
                    mState = 4;
                    mSubState = 0;
                }
                break;
            case 14:
                if (auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(mTrapWeb[0]))) pWeb->Break();
                break;
            case 17:
                XennyBase_Release(mhBase);
                XennyBase_Release(mhEndBase);
                if (slinkribbon) {
                    slinkribbon->mProtected = 0;
                    delete slinkribbon;
                    slinkribbon = nullptr;
                }
                mXennyFlags &= ~(XF_OWNS_BASE | XF_OWNS_RIBBON);
                break;
            case 20: {
                // The message carries its own frame counter in mParam[0]. From rest with a zero
                // count, the first part moves by 400, 200 and 100 to 700, then halves through 350,
                // 175, 87 and 43 to 21; the second part mirrors it. State 22 cuts this short and
                // goes straight to the reset.
                const int32_t n = ++m->mParam[0];
                if (mState != 22 && n <= RECOIL_FRAMES) {
                    mFlags |= BODYFLAG_POSED;
                    mXennyFlags |= XF_RECOIL;
                    SPoseRecord* pA = PoseOf(RECOIL_PARTS[0]);
                    SPoseRecord* pB = PoseOf(RECOIL_PARTS[1]);
                    if (n <= 3) {
                        if (pA) pA->mOffset.z = int16_t(pA->mOffset.z + (800 >> n));
                        if (pB) pB->mOffset.z = int16_t(pB->mOffset.z - (800 >> n));
                    } else {
                        if (pA) pA->mOffset.z = int16_t(pA->mOffset.z / 2);
                        if (pB) pB->mOffset.z = int16_t(pB->mOffset.z / 2);
                    }
                    if (mpHierarchy) UpdateHierarchy(mpHierarchy);
                    continue;  // stays queued
                }
                for (int32_t part : RECOIL_PARTS)
                    if (SPoseRecord* p = PoseOf(part)) p->mOffset.z = 0;
                mFlags &= ~BODYFLAG_POSED;
                mXennyFlags &= ~XF_RECOIL;
                break;
            }
            default: break;
        }
        m->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
    }
    DeleteMessages(false, -1);
}

// Runs one frame in a fixed order: requests and ground may change mState, messages may change it
// again, then one handler runs for the state that results. Capabilities depend on the state, so
// caps is read again after the steps that can change it; a new step that sets mState needs the
// same. Pose, part mask and pool come last because they use the flags the handler leaves in
// mFrameFlags.
void CXenny::Update() {
    CPlayer* pHero = Hero_Get();
    if (mLevelId == LEVEL_SPIT && DistanceToPlayer(2) > 350) mSpitTimer += mFrames;
    StepColourFade();

    // The pool lives while the creature is drawn or the hero is near.
    const bool heroNear = pHero && Abs(pHero->mPos.y - mPos.y) < (1400 << 12) && mHeroDist < 2501;
    if (!(mFlags & BODYFLAG_CULLED) || heroNear) {
        if (mPoolDelay != 0) CountDown(&mPoolDelay);
        if (mPoolDelay == 0 && !mpSlimePool) {
            mpSlimePool = new CXennySlimePool(mPos + CVector(0, HEIGHT << 12, 0), mAngles, 256);
            if (mpSlimePool) mpSlimePool->mProtected = 1;
        }
    } else {
        DeletePool(mpSlimePool);
        // Set again each frame while the creature is culled and the hero far, so the full delay
        // has to run once either condition ends.
        mPoolDelay = POOL_DELAY;
    }

    const bool hanging = (mXennyFlags & XF_UPSIDE_DOWN) != 0;
    // Half a turn in 12-bit angles, undone by the same sum after the handlers: 3000 becomes 952,
    // then 3000 again. The test is kept in hanging so that both halves happen or neither does,
    // even if a handler changes XF_UPSIDE_DOWN.
    if (hanging) mAngles.y = int16_t((mAngles.y + 2048) & 0xFFF);
    CountDown(&mAlert);

    uint16_t caps = Capabilities();
    // Burning wins over plain death when both are due. A request the state forbids simply waits:
    // states 8 and 20 carry XCAP_NO_DEATH, so a creature killed in them goes to state 22 only
    // after leaving them. States 22 and 23 carry both blocking bits, which keeps a death from
    // being restarted every frame.
    if ((mXennyFlags & XF_BURN) && !(caps & XCAP_NO_BURN)) {
        mXennyFlags &= ~XF_BURN;
        mState = 23;
        mSubState = 0;
    } else if (mHealth <= 0 && !(caps & XCAP_NO_DEATH)) {
        mState = 22;
        mSubState = 0;
    }
    caps = Capabilities();

    if (caps & XCAP_FOLLOW_GROUND) {
        mBaddyFlags |= BADDYFLAG_MOVING;
        // The first argument is 1 only on the first frame of following. A result of 0 means a
        // fall: state 8 lacks XCAP_FOLLOW_GROUND, so the next frame clears mFollowing and a later
        // landing counts as a fresh start.
        if (FollowGround(mFollowing ? 0 : 1, 100, 150) == 0) {
            mState = 8;
            mSubState = 0;
        }
        mFollowing = 1;
    } else {
        mFollowing = 0;
    }
    caps = Capabilities();

    // States 6, 16 and 24 keep the bases and the ribbon. In any other state a creature still in
    // transit tries to regrow before its bases are let go.
    if (!(caps & XCAP_KEEP_BASE)) {
        if (mXennyFlags & XF_IN_TRANSIT) RegrowFromBase();
        if (mXennyFlags & XF_OWNS_BASE) {
            XennyBase_Release(mhBase);
            XennyBase_Release(mhEndBase);
            mXennyFlags &= ~XF_OWNS_BASE;
        }
        if ((mXennyFlags & XF_OWNS_RIBBON) && slinkribbon) {
            slinkribbon->mProtected = 0;
            delete slinkribbon;
            slinkribbon = nullptr;
        }
        // The ownership flag goes only once no ribbon is left; a ribbon held without the flag is
        // not deleted here.
        if (!slinkribbon) mXennyFlags &= ~XF_OWNS_RIBBON;
    }

    if (!(caps & XCAP_KEEP_SECTORS)) {
        // XennySectors is shared by all Xenoforms, so only the bits this one holds are given back.
        XennySectors &= ~mSectorBits;
        mSectorBits = 0;
    } else if (mAlert < ALERT) {
        mAlert = ALERT;
    }

    if (!(caps & XCAP_NO_MOTION)) ApplyMotion(false);
    if (mpActions) mpActions->Do();
    DeleteActionNodes(false);

    HandleMessages(caps);
    caps = Capabilities();
    // Frame flags last a single frame: a handler that wants the body hidden or the other parts
    // shown must set them again each time it runs.
    mFrameFlags = 0;

    // Outside the first step of a state, and without XCAP_KEEP_BASE, the targetable flag keeps its
    // last value.
    if (mSubState == 0 || (caps & XCAP_KEEP_BASE)) {
        if ((caps & XCAP_TARGETABLE) && mHealth > 0)
            mItemFlags |= ITEMFLAG_TARGETABLE;
        else
            mItemFlags &= ~ITEMFLAG_TARGETABLE;
    }
    if (caps & XCAP_NO_TRAP)
        mBaddyFlags |= BADDYFLAG_HIT_IMMUNE;
    else
        mBaddyFlags &= ~BADDYFLAG_HIT_IMMUNE;

    if (mState == 25) {
        mItemFlags |= ITEMFLAG_TARGETABLE;
        mState = 4;
    } else if (mHealth > 0 && pHero && pHero->mHealth > 0 && !pHero->mTranslucent) {
        if (caps & XCAP_LOOK) {
            // Reached only by states without XCAP_LOOK, which in the table leaves state 9. The
            // hero must be within 100 units in height and under 350 away, tested on every fourth
            // level update.
            LookForPlayer();
        } else if ((caps & XCAP_STRIKE) && Xenny_UpdateFrameCount() % 4 == 0 &&
                   Abs(pHero->mPos.y - mPos.y) < (100 << 12) && DistanceToPlayer(4) < 350) {
            mState = 17;
            mSubState = 0;
        }
    }
    caps = Capabilities();

    if (caps & XCAP_GROWL) {
        if (CountDown(&mGrowlTimer) == 0) {
            mGrowlTimer = 180 + Rand_Int(180);
            PlayLevelSound(349 + Rand_Int(3));
        }
    }

    // These states lack XCAP_KEEP_BASE, so regrowth is tried in them above until the transit flag
    // goes. Until then the handler is skipped and Update returns early, leaving the hidden flag,
    // part mask, pool and matrix as they were.
    const bool transitSkips = (mXennyFlags & XF_IN_TRANSIT) &&
                              (mState == 2 || mState == 4 || mState == 5 || mState == 7 || mState == 18);
    if (!transitSkips) {
        switch (mState) {
            case 0:
                // The start takes two frames: the first stands the creature on the floor, the
                // second picks the next state. One that emerges is hidden in both, because the
                // frame flags were cleared in between.
                if (mSubState == 0) {
                    int32_t floor = 0;
                    CItem* pFloorItem = nullptr;
                    if (!WorldServices.mpFloorHeight(mPos, 300, 300, &floor, &pFloorItem)) {
                        mState = 8;
                        break;
                    }
                    mPos.y = floor - (HEIGHT << 12);
                    mStandY = mPos.y;
                    mGroundY = floor;
                    mpGroundObject = pFloorItem;
                    FollowGround(1, 100, 150);
                    RunAnim(mMotionAnims[4], 0, -1);
                    if (mXennyFlags & XF_EMERGES) mFrameFlags |= FF_HIDDEN;
                    mSubState = 1;
                } else if (mXennyFlags & XF_EMERGES) {
                    mFrameFlags |= FF_HIDDEN;
                    mState = 1;
                    mSubState = 0;
                } else {
                    mPoolDelay = 120;
                    // RunNextScript is called only when no script is running; if it starts none,
                    // the creature wanders.
                    mState = (mScriptRunning || RunNextScript()) ? 2 : 4;
                    mSubState = 0;
                }
                break;
            case 25: break;
            case 1: Emerge(); break;
            case 2: RunScript(); break;
            case 4: Wander(); break;
            case 5: Walk(); break;
            case 6:
            case 16:
            case 24: Stretch(); break;
            case 7: ClimbToCeiling(); break;
            case 8:
            case 20: Fall(); break;
            case 9: GetToTarget(); break;
            case 10: Flinch(); break;
            case 11: KnockBack(); break;
            case 12:
            case 13: Trapped(); break;
            case 14:
                // State 14 lasts only while bit 0x40 is set. Once it is gone the state becomes 4,
                // and the hook check below frees the hero in the same frame.
                if (!(mBaddyFlags & 0x40)) {
                    mState = 4;
                    mSubState = 0;
                    break;
                }
                if (mAlert < ALERT) mAlert = ALERT;
                mBaddyFlags |= 0x20;
                Wrestle();
                break;
            case 17: Attack(); break;
            case 18: Spit(); break;
            case 19: FallIntoVoid(); break;
            case 21: Approach(); break;
            case 22: SplatDeath(); break;
            case 23: BurnToDeath(); break;
            default: break;  // 3 and 15 have no handler
        }
    }
    if (hanging) mAngles.y = int16_t((mAngles.y + 2048) & 0xFFF);
    if (transitSkips) return;

    // Placed after the switch so that a change out of state 14, whichever step made it, gives the
    // hero his state function back. Clearing the saved hook makes this happen once.
    if (mpSavedPlayerHook && mState != 14) {
        if (pHero) {
            pHero->mState = 0x800000;
            pHero->SetMove(176, 0, -1);
            pHero->mpUpdateState = mpSavedPlayerHook;
        }
        mpSavedPlayerHook = nullptr;
    }

    if (mFrameFlags & FF_HIDDEN)
        mFlags |= BODYFLAG_HIDDEN;
    else
        mFlags &= ~BODYFLAG_HIDDEN;
    // Only the parts the model has: a model with fewer leaves the rest of the mask alone.
    const bool alternate = (mFrameFlags & FF_ALT_PARTS) != 0;
    for (int32_t part : {0, 1, 2, 15}) {
        if (!HasPart(part)) continue;
        // Part 15 and parts 0 to 2 are alternatives: normally 15 is shown and the others hidden,
        // and FF_ALT_PARTS swaps them. A set bit in the mask means hidden.
        const bool shown = (part == 15) != alternate;
        uint32_t& word = mHiddenParts[part / 32];
        if (shown)
            word &= ~(1u << (part % 32));
        else
            word |= 1u << (part % 32);
    }

    if (mpSlimePool) {
        // y grows downward, so the pool lies 100 units below the origin, or above it when the
        // creature hangs.
        const CVector feet = mPos + CVector(0, hanging ? -(HEIGHT << 12) : HEIGHT << 12, 0);
        mpSlimePool->Follow(feet, mAngles, (caps & XCAP_TRAIL) && !mpGroundObject);
        uint32_t colour = 0x808080u;
        if (mFlags & BODYFLAG_TINTED) {
            colour = 0;
            for (int32_t k = 0; k < 3; ++k) {
                // Each channel is multiplied by four and capped, so that it cannot spill into the
                // next: 0x20 gives 0x80, while 0x40 would give 256 and becomes 255.
                const uint32_t c = ((mColour >> (8 * k)) & 0xFF) * 4;
                colour |= (c > 255 ? 255 : c) << (8 * k);
            }
        }
        mpSlimePool->SetColour(colour);
    }
    PoseAndBuildMatrix();
}

void CXenny::PoseAndBuildMatrix() {
    // During a recoil HandleMessages has already updated the hierarchy, so only the item matrix is
    // needed here.
    if (!(mFlags & BODYFLAG_POSED) || (mXennyFlags & XF_RECOIL) || !mpHierarchy) {
        DCRender_SetItemMatrix(this);
        return;
    }
    bool relaxed = false;
    // Without a strike pose this frame, bent limbs ease back by halving. An angle of 100 goes 50,
    // 25, 12, 6, and the limb is done when all its angles are under 10. A part the model lacks
    // does not hold this up.
    if (!(mFrameFlags & FF_STRIKE_POSE)) {
        for (int32_t i = 0; i < 3; ++i) {
            if (!(mXennyFlags & LIMB_FLAGS[i])) continue;
            bool small = true;
            for (int32_t part : LIMB_PARTS[i]) {
                SPoseRecord* p = PoseOf(part);
                if (!p) continue;
                p->mRotation = CSVector(int16_t(p->mRotation.x / 2), int16_t(p->mRotation.y / 2),
                                        int16_t(p->mRotation.z / 2));
                small = small && Abs(p->mRotation.x) < 10 && Abs(p->mRotation.y) < 10 && Abs(p->mRotation.z) < 10;
            }
            if (small) {
                mXennyFlags &= ~LIMB_FLAGS[i];
                relaxed = true;
            }
            // Only the first flagged limb relaxes in a frame; the next waits its turn.
            break;
        }
    }
    UpdateHierarchy(mpHierarchy);
    // Cleared after the hierarchy update, so the last eased pose is still applied.
    if (relaxed) mFlags &= ~BODYFLAG_POSED;
}
