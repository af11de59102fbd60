// The horned brute's fight: the choice of attack, the path and collision tests of its charges, and what
// walls and objects do to it.
#include <algorithm>
#include <cstdlib>

#include "bosses/bront/bront_internal.h"
#include "core/input/pad.h"
#include "core/save/savegame.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "hero/hero.h"
#include "render/spool.h"
#include "world/action.h"
#include "world/camera.h"
#include "world/coll.h"
#include "world/objects/manipob.h"
#include "world/world_services.h"

namespace {
// Picks the brute's next move from the hero's height, distance and state, and settles what his
// body meets as he moves. ChooseAttack tests the way with PathClear before it commits to an
// attack, and otherwise may send him walking to a point near the hero. CheckCollision moves him,
// tests the line ahead and answers with a BRONTHIT code, leaving heavy blows to KnockDown and
// walls to WallImpact. PathClear and CheckCollision share the break-through table, so what a path
// may pass is also what a charge smashes.
template <size_t N>
bool InTable(const uint32_t (&table)[N], uint32_t checksum) {
    return std::find(std::begin(table), std::end(table), checksum) != std::end(table);
}

bool CheckLine(SLineCheck& check, const CVector& a, const CVector& b) {
    check.mStart = a;
    check.mEnd = b;
    Coll_InitLine(&check);
    return WorldServices.mpCheckLine && WorldServices.mpCheckLine(&check, 1) != 0;
}

constexpr int32_t MAX_BREAK_THROUGHS = 16;  // a line goes on past at most this many breakable items
}  // namespace

// ---- Choosing ----

int32_t CBront::ChooseAttack(int32_t longCharge) {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return 0;
    // Positions carry 12 fraction bits, so this is 100 whole units. The timer is armed only from
    // zero, so staying out of reach does not restart it.
    if (std::abs(pHero->mPos.y - mPos.y) > (100 << 12)) {
        if (mHeightTimer == 0) mHeightTimer = Utils_PickByDifficulty(400, 200, 120, 120);
        return 0;
    }
    if (PathClear(pHero->mPos, 1)) {
        if (mReactFlags & BRONTREACT_ANNOUNCE) {
            PlayLine(18, 1, 1);
            mReactFlags &= ~BRONTREACT_ANNOUNCE;
        }
        int32_t next = -1;
        const uint32_t d = mDistToHero;
        if (Bront_FrameCounter() - mLastAttackFrame < 150 && pHero->mCrawling) {
            next = BRONT_STOMP;
        } else if (d < 5000) {
            if (pHero->mState & BRONT_HERO_DEAD) return 0;
            if (pHero->mState & BRONT_HERO_KNOCKED_DOWN) {
                if (d < 200) return 0;
                next = BRONT_RUN;
            } else {
                // At 150 units he gores, at 350 he runs, and from 500 to 4999 longCharge picks
                // which of the two charges starts.
                next = d < 200 ? BRONT_GORE : d < 500 ? BRONT_RUN : longCharge ? BRONT_CHARGE_NOW : BRONT_CHARGE;
            }
        }
        if (next < 0) return 0;
        SetState(next);
        SignalNodeLinks();
        return 1;
    }
    if (mRouteCount != 0) return 0;
    CVector point;
    OffsetByDirection(pHero->mPos, 300 << 12, mId, point);  // the step is in position units
    // Moves on even when the point is refused below, so the next call tries another direction
    // around the hero.
    ++mId;
    if (Vec_ApproxDistanceXZ(point, mPos) < 260 || CheckPath(mPos, point, nullptr, 100) != 0) return 0;
    mRoute[1] = point;
    mRouteCount = 1;
    SetState(BRONT_WALK);
    mReactFlags |= BRONTREACT_ANNOUNCE;
    return 1;
}

// Runs two parallel lines, 32 units to either side, so that the path has room for his body. With u
// = (0, 0, 4096) the first offset is x = 131072, which is 32 units. A nonzero strict lets a line
// go on past breakable items; with zero, whatever it hits blocks the path.
bool CBront::PathClear(const CVector& target, int32_t strict) {
    CVector u;
    Vec_Normalise((target - mPos) >> 12, u);
    for (int32_t side : {1, -1}) {
        const CVector off = CVector(32 * u.z, 0, -32 * u.x) * side;
        CVector from = mPos + off;
        const CVector to = target + off;
        for (int32_t n = 0;; ++n) {
            SLineCheck check;
            if (!CheckLine(check, from, to)) break;
            if (!strict || !check.mpHitItem || n >= MAX_BREAK_THROUGHS ||
                !InTable(BrontBreakThrough, Spool_GetModelChecksum(check.mpHitItem)))
                return false;
            // Restarts 32 units beyond the hit, so the next test does not begin on the surface
            // just met.
            from = check.mHitPoint + u * 32;
        }
    }
    return true;
}

// ---- Collisions ----

void CBront::KnockDown() {
    mHealth = int16_t(mHealth - 100);
    if (mHealth <= 0) {
        SetState(BRONT_DEAD);
        return;
    }
    StopAllActions();
    mItemFlags |= ITEMFLAG_TARGETABLE;
    SetState(BRONT_KNOCKED_DOWN);
}

// Returns 0 when he did not move across the ground or the line ahead is free. The damage depends
// on hurt, but a plain wall dazes him even when hurt is zero.
int32_t CBront::CheckCollision(int32_t hurt) {
    const CVector old = mPos;
    mMoveFrom = old;
    ApplyMotion(false);
    CVector move = mPos - old;
    move.y = 0;
    if (move.x == 0 && move.z == 0) return 0;
    CVector u;
    Vec_Normalise(move, u);
    SLineCheck check;
    if (!CheckLine(check, old, mPos + u * 128)) return 0;

    CPlayer* pHero = Hero_Get();
    CItem* pItem = Coll_GetHitListItem(check);
    if (pItem && pItem->mType == MANIPOB && (pItem->mItemFlags & ITEMFLAG_TARGETABLE) &&
        (!pHero || pItem != pHero->GetCarried())) {
        static_cast<CManipOb*>(pItem)->Break();
        if (hurt) KnockDown();
        return BRONTHIT_STOPPED;
    }
    const uint32_t checksum = Spool_GetModelChecksum(check.mpHitItem);
    if (InTable(BrontBreakThrough, checksum)) {
        Effects_RuinEnvItem(checksum);
        return BRONTHIT_BROKE_THROUGH;
    }
    // From here on the step is undone. The break-through case above keeps the new position, so a
    // charge can carry on through the item.
    mPos = old;
    if (InTable(BrontHeavyModels, checksum)) {
        Effects_RuinEnvItem(checksum);
        if (hurt) KnockDown();
        return BRONTHIT_STOPPED;
    }
    if (InTable(BrontElectricModels, checksum)) {
        Effects_RuinEnvItem(checksum);
        if (hurt) {
            // WallImpact ends by setting the dazed state, so the electrified state has to be set
            // after it.
            WallImpact(check, false);
            SetState(BRONT_ELECTRIFIED);
        }
        return BRONTHIT_ELECTRIFIED;
    }
    if (hurt) {
        mHealth = int16_t(mHealth - 10);
        if (mHealth <= 0) {
            SetState(BRONT_DEAD);
            return BRONTHIT_STOPPED;
        }
    }
    PlayLine(3, 3, 1);
    WallImpact(check, !InTable(BrontSoftWalls, checksum));
    return BRONTHIT_WALL;
}

void CBront::WallImpact(const SLineCheck& line, bool decal) {
    StopAllActions();
    const CVector normal(line.mHitNormal.x, line.mHitNormal.y, line.mHitNormal.z);
    CSVector angles;
    // Aims at a point behind the surface, against its normal, so he faces the wall while the leap
    // carries him back to 120 units in front of it.
    Math_AnglesToPoint(angles, mPos, mPos - normal * 16384);
    new CFaceNode(this, angles.y, 0, 55, 200);
    SLeapParams leap;
    leap.mTarget = line.mHitPoint + normal * 120;
    leap.mSpeed = 200;
    leap.mFaceRate = 0;
    leap.mFaceTolerance = 500;
    new CLeapNode(this, leap, 1);
    Anim(24);
    if (decal) {
        new CBrontWallImpact(&line);
        Shake();
    }
    Rumble();
    Sound(75);
    SetState(BRONT_DAZED);
}

void CBront::Rumble() {
    if (!GameState.Vibration) return;
    if (Pad_GetActuator(0, 0) <= 2) Pad_Rumble(0, 6, 0, 1);
    if (Pad_GetActuator(0, 1) <= 2) Pad_Rumble(0, 10, 1, 200);
}

void CBront::Shake() {
    if (CCamera* pCam = Cam_Get()) pCam->Shake(SHAKE_BIG);
}
