// The hero's combos and strikes: the attack buttons walked through the open links of the running move,
// and the striking parts swept against the baddies.
#include <algorithm>

#include "core/sound/dcsfx.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "hero/move_internal.h"
#include "hero/player_internal.h"
#include "render/m3dutils.h"
#include "world/camera.h"
#include "world/base/object_types.h"

namespace {
// Decides which move follows the running one and whom its strikes hit. Move_Update calls both
// functions with the move time: Move_WalkLinks when a button was pressed while links are open,
// Move_UpdateHits while the hit window lasts. The first advances each open link through its input
// list and queues the target of the first one completed; the second sweeps each striking part from
// its last position to its present one and deals a single blow a call. Their state lives in the
// player and is reset by Move_Start.
constexpr int32_t MAX_WALK = 256;
constexpr int32_t STRIKE_REACH = 700;  // whole units from the hero to a baddy worth sweeping
}  // namespace

void Move_WalkLinks(CPlayer* p, uint32_t pressed, int32_t v) {
    uint32_t expected = 0;
    const bool webHeld = p->mpInput->mButtons[BTN_WEB].mHeld;
    for (int32_t i = 0;; ++i) {
        if (i >= MAX_WALK || i > CPlayer::MOVE_LINKS) {
            Sys_Assert("Combo error");
            break;
        }
        CPlayer::SLinkState& s = p->mLinkStates[i];
        if (!s.mpInput) break;
        if (!s.mActive) continue;
        // The choice of window comes from the target's record, while the times come from the
        // running move.
        const int32_t start = s.mAltWindow ? p->mMoveWindows.mAltStart : p->mMoveWindows.mInputStart;
        const int32_t end = s.mAltWindow ? p->mMoveWindows.mAltEnd : p->mMoveWindows.mInputEnd;
        // A closed link adds nothing to expected, so a press that fits only closed links ends the
        // chain below.
        if (v < start || v > end) continue;
        const uint8_t bit = s.mpInput[0];
        if (bit >= 4) continue;
        expected |= 1u << bit;
        if (!(pressed >> bit & 1)) continue;
        // Once a web press has advanced a link, its other buttons count only while web is still
        // held; letting go drops the link.
        if (bit == MOVEBTN_WEB) {
            s.mWebLatch = 1;
        } else if (s.mWebLatch && !webHeld) {
            s.mActive = 0;
            continue;
        }
        if (s.mFirstPending) {
            s.mFirstPending = 0;
            // mpInput steps past the opening button to the first pair. For {2, 1, 30, end}, punch
            // moves it to the 1, and a kick within 30 ticks moves it on by two, to the end.
            s.mpInput += 1;
        } else {
            // A gap equal to the limit still passes: with a limit of 30, 30 ticks are accepted and
            // 31 drop the link.
            if (GameTicks - s.mLastPress > s.mpInput[1]) {
                s.mActive = 0;
                continue;
            }
            s.mpInput += 2;
        }
        s.mLastPress = GameTicks;
        if (*s.mpInput == MOVE_LIST_END) {
            // The first completed link wins, so the order in the record decides. Punch and kick
            // pressed together in move 0 queue move 8, whose link stands before that of move 12.
            const SMoveLink& l = *s.mpLink;
            p->mpQueuedMove = l.mpTarget;
            p->mLinkSwitchTime = l.mSwitchTime;
            p->mLinkStartOffset = l.mStartOffset;
            p->mLinkBridgeAnim = l.mBridgeAnim;
            p->mLinking = 0;
            return;
        }
    }
    // A press no open link expects ends the chain.
    if (pressed & ~expected) p->mLinking = 0;
}

void Move_UpdateHits(CPlayer* p, int32_t) {
    if (!p->mpHitParts) {
        Sys_Assert("Bad collision parts info");
        return;
    }
    const SMoveRecord* pMove = p->mMoveId < MAX_MOVES ? MoveTable[p->mMoveId] : nullptr;
    if (!pMove) return;
    Move_RefreshHierarchy(p);
    int32_t parts = 0;
    for (; parts < MOVE_HIT_PARTS && p->mpHitParts[parts] != MOVE_LIST_END; ++parts) {
        // Positions are shifted on each call, even once the hit limit is reached, so each sweep
        // covers only the motion since the call before.
        p->mPartPosPrev[parts] = p->mPartPos[parts];
        const SHookRecord hook{CSVector(0, 0, 0), p->mpHitParts[parts]};
        M3dUtils_GetDynamicHookPosition(&p->mPartPos[parts], p, &hook);
    }
    // The previous positions are left from before this move, so the first call in the window only
    // records and cannot strike.
    if (p->mFirstMoveFrame) {
        p->mFirstMoveFrame = 0;
        return;
    }
    // Also keeps the write to mHitThisMove below within its four slots.
    if (p->mHitThisMoveCount >= MOVE_HIT_BADDIES) return;
    for (CItem* pItem = BaddyList; pItem; pItem = pItem->Next()) {
        // The super flag must be tested before the cast to CSuper further down.
        if (!(pItem->mFlags & CBody::BODYFLAG_SUPER) || pItem->mType == ORVIL) continue;
        if (std::find(p->mHitThisMove, p->mHitThisMove + p->mHitThisMoveCount, pItem) !=
            p->mHitThisMove + p->mHitThisMoveCount)
            continue;
        if ((pItem->mPos - p->mPos).Length() >= STRIKE_REACH) continue;
        for (int32_t i = 0; i < parts; ++i) {
            const CVector a = p->mPartPosPrev[i];
            const CVector motion = p->mPartPos[i] - a;
            SSegmentHit contact;
            // The sweep runs half the motion beyond the part: a part that moved 20 units is tested
            // over 30.
            if (!Move_SegmentTest(pItem, a, p->mPartPos[i] + motion / 2, &contact, 6144)) continue;

            HITINFO hit;
            hit.mFlags = pMove->mHeavy ? 79 : 15;
            hit.mPart = contact.mPart;
            hit.mKind = 0;
            int32_t damage = Player_ScaleByDifficulty(pMove->mDamage);
            const uint16_t anim = p->mAnim;
            // These are the animations of the built-in punches. A boost is used up on contact,
            // whether or not Hit accepts the blow, and doubles the damage already scaled for
            // difficulty.
            if (p->mBoostedStrikes > 0 && (anim == 100 || anim == 102 || anim == 104 || anim == 106)) {
                --p->mBoostedStrikes;
                damage *= 2;
            }
            hit.mDamage = int16_t(damage);
            // The blow pushes level; a purely vertical motion leaves a zero direction, which must
            // not be normalised.
            CVector flat(motion.x, 0, motion.z);
            if (flat.x || flat.z) Vec_Normalise(flat, flat);
            hit.mDirection = flat;
            if (pMove->mSlideDistance) {
                hit.mFlags |= 0x10;
                hit.mSlideSpeed = int16_t(pMove->mSlideDistance);
                hit.mSlideFrames = int16_t(pMove->mSlideFrames);
            } else {
                Sys_Assert("Random slide distance");
            }
            if (CCamera* pCam = Cam_Get(); pCam && pCam->mAlignOnHit && !p->mCrawling) p->AlignCamera(0);
            if (pItem->Hit(&hit)) {
                p->StartFightTimer();
                p->RenewFightHeat(360);
                int32_t sound = 14 + Rand_Int(2), kind = 0;
                // In the built-in moves, 106 and 113 belong to finishers and 104 and 111 to second
                // blows, so sound and effect grow along the chain.
                if (anim == 106 || anim == 113) {
                    sound = 17;
                    kind = 2;
                } else if (anim == 104 || anim == 111) {
                    sound = 16;
                    kind = 1;
                }
                // The contact is a hook on the struck part; the sparks and the sound go to its world point.
                const SHookRecord hook{CSVector(int16_t(contact.mPoint.x), int16_t(contact.mPoint.y),
                                                int16_t(contact.mPoint.z)),
                                       contact.mPart};
                CVector point;
                M3dUtils_GetDynamicHookPosition(&point, static_cast<CSuper*>(pItem), &hook);
                DCSFX_PlayPositional(uint16_t(sound), point, 0);
                p->SpawnHitEffect(point, kind);
            }
            // Recorded even when Hit returned false, so a baddy is tried once a move. Returning
            // here leaves any further baddy to the next call.
            p->mHitThisMove[p->mHitThisMoveCount++] = pItem;
            return;
        }
    }
}
