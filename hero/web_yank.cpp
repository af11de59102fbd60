// The yank web: the line the hero shoots at a target, which becomes a rope that follows a pulled target,
// slides back when released, or breaks into falling pieces when the target will not come.
#include <algorithm>
#include <cstdlib>

#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/probe/utils_probe.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/fx.h"
#include "hero/player_internal.h"
#include "hero/web.h"
#include "world/baddy.h"
#include "world/coll.h"
#include "world/base/object_types.h"
#include "world/objects/manipob.h"

namespace {
// In Player_Now ticks. The test in Update is "greater than", so a pull still runs at age 64 and
// ends at 65.
constexpr int32_t PULL_TICKS = 64;
constexpr int32_t RELEASE_TICKS = 16;
// The most pieces a dropped line breaks into; Drop uses fewer for a short line.
constexpr int32_t DROP_PIECES = 6;
constexpr int32_t FALLING_LINE_UPDATES = 31;
// Added to an end's y velocity on every update. World y grows downward, so a positive value pulls
// down.
constexpr int32_t FALL_GRAVITY = 0x7390;

// Finds a target's wrap in slot 0 or 1. The flag test must come before the cast, since only a
// CSuper has mTrapWeb; null and other items give null.
CTrapWebEffect* WrapOf(CItem* pItem, int32_t kind) {
    if (!pItem || !(pItem->mFlags & CBody::BODYFLAG_SUPER)) return nullptr;
    return static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(static_cast<CSuper*>(pItem)->mTrapWeb[kind]));
}
}  // namespace

// Taking the tick here makes the first Update measure from creation and not from zero.
CYankWeb::CYankWeb(int32_t hook, uint8_t fireWeb) : mFireWeb(fireWeb), mHook(hook) {
    mType = 1;
    mLastTick = Player_Now();
    AddToList(&WebList);
}

// Update sets each pointer to null after deleting it, so freeing here cannot repeat that. A line
// that Drop leaves behind is freed here.
CYankWeb::~CYankWeb() {
    delete mpLine;
    delete mpChain;
}

// The first call makes the line and fixes the contact. A later call, while the line exists, only
// moves the stored ends, may flash again and sets FIRED; its pTarget does not replace the contact.
bool CYankWeb::Fire(const CVector& hand, const CVector& target, CItem* pTarget, int32_t flash,
                    const CVector& normal) {
    CPlayer* pHero = Player_Get();
    if (!pHero) {
        Sys_Assert("No vantor?");
        return false;
    }
    // Tested only before a line exists. A null target passes: the web then has an end point but no
    // contact.
    if (!mpLine && pTarget && !(pTarget->mFlags & CBody::BODYFLAG_SUPER) && pTarget->mType != MANIPOB) {
        Sys_Assert("Tried to yank a non superitem");
        return false;
    }
    mHandEnd = hand;
    mTargetEnd = target;
    if (flash) {
        if (auto* pFlash = new CWebImpactFlash(target, CSVector(int16_t(normal.x), int16_t(normal.y), int16_t(normal.z)))) {
            if (mFireWeb)
                pFlash->SetRGB(255, 123, 0);
            else
                pFlash->SetRGB(128, 128, 128);
        }
    }
    if (!mpLine) {
        // The null handle matters later: Update reads it as "never had a target", which is
        // different from a target that has gone.
        mhYankWebContact = pTarget ? Mem_MakeHandle(pTarget) : SMemHandle{nullptr, 0};
        // The start is the target's end and the last point the hand's. Pull and Update rely on
        // this order when they tie rope point 0 to the target.
        mpLine = new CWebLine(target, hand);
        if (mpLine) {
            mpLine->mProtected = 1;
            mpLine->mFireWeb = mFireWeb;
            if (pHero->mWebKind == 1) mpLine->mJitter = 1;
        }
        if (pHero->mWebKind == 2 && pTarget && (pTarget->mFlags & CBody::BODYFLAG_SUPER)) {
            if (CTrapWebEffect* pTrap = WrapOf(pTarget, 0)) pTrap->Break();
            // A wrap left from an earlier pull grows on; a second one would lose the first.
            CTrapWebEffect* pWrap = WrapOf(pTarget, 1);
            if (!pWrap) pWrap = new CTrapWebEffect(static_cast<CSuper*>(pTarget), 1);
            // Grows the wrap by up to 16 segments, stopping at the first one AddSegment refuses.
            if (pWrap)
                for (int32_t i = 0; i < 16 && pWrap->AddSegment(); ++i) {
                }
            if (mpLine) mpLine->mTwang = 1;
        }
    }
    mYankState = FIRED;
    return true;
}

// Follows the moving hand. On a wrapped target the far end jumps to a random wrap point at each
// call, from slot 0 if it has points, else from slot 1; without a wrap the stored target end
// stays.
void CYankWeb::SetEnds(const CVector& hand) {
    mHandEnd = hand;
    CItem* pContact = Contact();
    CTrapWebEffect* pWrap = WrapOf(pContact, 0);
    if (!pWrap || pWrap->NumPoints() == 0) pWrap = WrapOf(pContact, 1);
    if (pWrap && pWrap->NumPoints() > 0) mTargetEnd = pWrap->mpStrand->mpPoints[Rand_Int(pWrap->NumPoints())].mPos;
    if (!mpLine) {
        Sys_Assert("No line?");
        return;
    }
    mpLine->SetEnds(mTargetEnd, mHandEnd);
}

// Restarts age and tick together so that Update counts the slide from this moment. The line itself
// is left for Update to move and free.
void CYankWeb::Release() {
    mYankState = RELEASED;
    mAge = 0;
    mLastTick = Player_Now();
    CItem* pContact = Contact();
    if (pContact && pContact->mType != MANIPOB && (pContact->mItemFlags & ITEMFLAG_BADDY))
        static_cast<CBaddy*>(pContact)->mBaddyFlags &= ~uint32_t(8);
}

// Takes over pThrowPoints: a baddy's Yank receives it, and on the other paths it is freed here. A
// target that refuses leads to Drop; with no contact the pull still starts and runs out by time.
void CYankWeb::Pull(const CVector& velocity, void* pThrowPoints) {
    if (mpLine) {
        mpLine->mJitter = 0;
        mpLine->mTwangLevel = 0;
    }
    if (CItem* pContact = Contact()) {
        bool taken = false;
        // The player object is never pulled, so a web on it always ends in Drop.
        if (pContact->mType == PLAYER_OBJECT_TYPE) {
            taken = false;
        } else if (pContact->mType == MANIPOB) {
            taken = static_cast<CManipOb*>(pContact)->Yank(mTargetEnd, velocity);
        } else if (pContact->mItemFlags & ITEMFLAG_BADDY) {
            taken = static_cast<CBaddy*>(pContact)->Yank(this, velocity, pThrowPoints) != 0;
            pThrowPoints = nullptr;  // the baddy keeps or frees it
        }
        if (pThrowPoints) Mem_Delete(pThrowPoints);
        if (!taken) {
            Drop();
            return;
        }
        if (CPlayer* pHero = Player_Get()) pHero->StartFightTimer();
    } else if (pThrowPoints) {
        Mem_Delete(pThrowPoints);
    }
    mYankState = PULLING;
    mAge = 0;
    mLastTick = Player_Now();
    // A second Pull restarts the timer but keeps the rope already made.
    if (!mpLine || mpChain) return;
    // Bounds the copy: with the line's start added, n + 1 points just fit the array.
    const int32_t n = std::clamp(mpLine->mNumPoints, 0, POLYLINE_MAX_POINTS);
    CVector pPoints[POLYLINE_MAX_POINTS + 1];
    pPoints[0] = mpLine->mStart;
    for (int32_t i = 0; i < n; ++i)
        pPoints[i + 1] = mpLine->mpPoints[i].mPos;
    // The first gap stands for the length of every segment. With n at 0 the point is measured
    // against itself, giving 0.
    const int32_t segment = Vec_Distance(pPoints[0], pPoints[n > 0 ? 1 : 0]);
    mpChain = new CRope(pPoints, n + 1, segment, 0x6000, 2400, 2048);
    // An empty rope must not be kept, because Update reads its point 0 without looking at the
    // count.
    if (mpChain && mpChain->mCount == 0) {
        delete mpChain;
        mpChain = nullptr;
    }
    CItem* pContact = Contact();
    CPlayer* pHero = Player_Get();
    // The rope gets a floor below the hero only when target and hero are at nearly the same
    // height.
    if (mpChain && pContact && pHero && std::abs(pContact->mPos.y - pHero->mPos.y) < 0x1e000)
        mpChain->SetFloor(pHero->mPos.y + UNITS(120));
}

// Marks the web dead at once and replaces its line with separate falling pieces. The line object
// stays until the destructor.
void CYankWeb::Drop() {
    mYankState = FINISHED;
    mItemFlags |= ITEMFLAG_DEAD;
    if (!mpLine) return;
    const CVector start = mpLine->mStart;
    const CVector end = mpLine->LastPoint();
    const int32_t distance = Vec_Distance(start, end);
    int32_t k = DROP_PIECES;
    // Keeps pieces from being shorter than about 100. A distance of 450 gives 75 for each of six,
    // so 450 / 100 = 4 pieces are made; a distance of 50 still gives one.
    if (distance / DROP_PIECES < 100) k = std::max(distance / 100, 1);
    CVector side;
    Vec_CameraFacingSide(start, end, side);
    const CVector span = end - start;
    for (int32_t i = 0; i < k; ++i) {
        // Multiplying before dividing, in 64 bits, avoids overflow and makes the end of piece i
        // exactly the start of piece i + 1, with the last one ending at the line's end.
        const CVector a = start + CVector(int32_t(int64_t(span.x) * i / k), int32_t(int64_t(span.y) * i / k),
                                          int32_t(int64_t(span.z) * i / k));
        const CVector b = start + CVector(int32_t(int64_t(span.x) * (i + 1) / k),
                                          int32_t(int64_t(span.y) * (i + 1) / k),
                                          int32_t(int64_t(span.z) * (i + 1) / k));
        CVector va = side * (10 + Rand_Int(10));
        CVector vb = side * (10 + Rand_Int(10));
        // Half the pieces drift to the other side. Both ends flip together, so a piece drifts as a
        // whole and turns only by the difference in their speeds.
        if (Rand_Int(2)) {
            va = CVector() - va;
            vb = CVector() - vb;
        }
        // Less y is up, so the ends get a small random toss before gravity takes them.
        va.y -= UNITS(Rand_Int(20));
        vb.y -= UNITS(Rand_Int(20));
        new CFallingWebLine(a, b, va, vb);
        // Every second piece flashes at its far end: three flashes for six pieces, none for a
        // single one.
        if (i % 2 == 1) {
            if (auto* pFlash = new CGlowFlash(b, 5, 255, 255, 255, 0, 128, 128, 128, 0, 9, 0, 1, 12, 40, 6, 20, 1, 1))
                pFlash->mStartAngle = int16_t(Rand_Int(4096));
        }
    }
}

void CYankWeb::Update() {
    const uint32_t now = Player_Now();
    // The unsigned difference stays right when the tick counter wraps.
    const int32_t elapsed = int32_t(now - mLastTick);
    mLastTick = now;
    switch (mYankState) {
        case PULLING: {
            mAge += elapsed;
            // A pulled target that is gone ends the pull.
            const bool hadContact = mhYankWebContact.mpPtr != nullptr;
            CItem* pContact = Contact();
            const bool lost = hadContact && !pContact;
            // Sets FINISHED only; the item is flagged dead by the next Update, through the
            // FINISHED case.
            if (mAge > PULL_TICKS || lost) {
                mYankState = FINISHED;
                delete mpLine;
                mpLine = nullptr;
                delete mpChain;
                mpChain = nullptr;
                break;
            }
            if (!mpChain) break;
            // Without a contact the rope's first point is handed back its own position.
            CVector point0 = mpChain->mPoints[0].mPos;
            if (pContact && pContact->mType == MANIPOB)
                static_cast<CManipOb*>(pContact)->GetHoldPoint(&point0);
            else if (pContact)
                point0 = pContact->mPos;
            mpChain->Update(point0);
            if (mpLine) {
                // Copies the rope back into the drawn line. Rope point 0 is the line's mStart, so
                // rope point i + 1 goes to line point i; both counts are checked since they may
                // differ.
                mpLine->mStart = mpChain->mPoints[0].mPos;
                for (int32_t i = 0; i < mpLine->mNumPoints && i + 1 < mpChain->mCount; ++i)
                    mpLine->mpPoints[i].mPos = mpChain->mPoints[i + 1].mPos;
            }
            break;
        }
        case RELEASED: {
            mAge += elapsed;
            if (mAge > RELEASE_TICKS) {
                mYankState = FINISHED;
                delete mpLine;
                mpLine = nullptr;
                break;
            }
            const CVector d = mTargetEnd - mHandEnd;
            // The angle grows by 64 a tick and 4096 stands for 1.0. At age 0 the cosine is 1 and
            // the free end is at the hand; at age 16 the angle is 1024, a quarter turn, and the
            // free end has reached the target.
            const int32_t c = Math_Cos(64 * (mAge & 63));
            const CVector free = mTargetEnd - CVector(int32_t(int64_t(d.x) * c >> 12), int32_t(int64_t(d.y) * c >> 12),
                                                      int32_t(int64_t(d.z) * c >> 12));
            if (mpLine) mpLine->SetEnds(free, mTargetEnd);
            break;
        }
        case FINISHED: mItemFlags |= ITEMFLAG_DEAD; break;
        default: break;
    }
}

CFallingWebLine::CFallingWebLine(const CVector& start, const CVector& end, const CVector& startVel,
                                 const CVector& endVel)
    : CWebLine(start, end) {
    mEnds[0] = start;
    mEnds[1] = end;
    mEndVel[0] = startVel;
    mEndVel[1] = endVel;
    // The piece contracts towards an eighth of its first length as it falls.
    mRestLength = Vec_Distance(start, end) / 8;
    // The ground is looked up once, under the middle, and serves both ends for the piece's whole
    // life.
    mFloorY = Coll_GetGroundHeight(start + CVector((end.x - start.x) / 2, (end.y - start.y) / 2, (end.z - start.z) / 2));
}

void CFallingWebLine::Update() {
    for (int32_t i = 0; i < 2; ++i) {
        // Moves before adding gravity, so the first step uses the velocity Drop gave.
        mEnds[i] += mEndVel[i];
        mEndVel[i].y += FALL_GRAVITY;
        // Landing stops the fall and halves the sideways speed. Gravity keeps pushing a landed end
        // below the floor, so the halving recurs and the slide dies away.
        if (mEnds[i].y > mFloorY) {
            mEnds[i].y = mFloorY;
            mEndVel[i] = CVector(mEndVel[i].x / 2, 0, mEndVel[i].z / 2);
        }
    }
    const int32_t d = Vec_Distance(mEnds[0], mEnds[1]);
    // Ends that coincide have no direction, and the division by 2 * d would fail.
    if (d > 0) {
        // Each end takes half of a sixteenth of what lies between the length and the rest length.
        const int32_t shrink = (d - mRestLength) / 16;
        const CVector dir = mEnds[1] - mEnds[0];
        // With a first length of 1600 the rest length is 200, so at d = 1600 shrink is 1400 / 16 =
        // 87 and each end moves 87 / 3200 of the span, about 43. Below the rest length shrink
        // turns negative and pushes the ends apart.
        const CVector step(int32_t(int64_t(dir.x) * shrink / (2 * d)), int32_t(int64_t(dir.y) * shrink / (2 * d)),
                           int32_t(int64_t(dir.z) * shrink / (2 * d)));
        mEnds[0] += step;
        mEnds[1] -= step;
    }
    // The new ends go into the line before the base class updates it.
    SetEnds(mEnds[0], mEnds[1]);
    CWebLine::Update();
    if (++mUpdates >= FALLING_LINE_UPDATES) Die();
}
