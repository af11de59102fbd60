// The droplet of trigger files, and the hero's fire glob with the sparks it bursts into.
#include <algorithm>
#include <climits>

#include "core/math/matrix.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/reader.h"
#include "core/util/utils.h"
#include "enemies/xenoform/xenoform_internal.h"
#include "world/coll.h"
#include "world/objects/switch.h"
#include "world/trig.h"
#include "world/world_services.h"

// Defined with the effects' helpers and declared here by hand, so a change to its parameters must
// be made in both places or the link fails.
CVector Xenny_ConeVelocity(const CVector& direction, int32_t angle, int32_t spin, int32_t speed);

namespace {
constexpr uint32_t FACE_SWITCH = 0x2000000;  // of the face's collision word: a part of a switch
constexpr uint16_t SOUND_FIRE_HIT = 16;
}  // namespace

// ---- The droplet. ----

CXennyDroplet::CXennyDroplet(std::span<const uint8_t> data, uint16_t node) {
    mType = BIT_TYPE;
    SetAnim(XGROUP_XENDROP);
    SetFrame(1);
    SetSemiTransparent();
    mSize = 800;
    mNode = node;
    // The size check covers the reads below, the last of which takes bytes 24 and 25. A failed
    // droplet dies without sending its pulse.
    if (!WorldServices.mpNodeData || WorldServices.mpNodeData(node).empty() || data.size() < DATA_BYTES) {
        Sys_Assert("Bad NodeIndex sent to CXennyDroplet");
        Die();
        return;
    }
    // The position is stored in whole units and shifted to 20.12.
    mPos = CVector(int32_t(Get_U32(data.data())) << 12, int32_t(Get_U32(data.data() + 4)) << 12,
                   int32_t(Get_U32(data.data() + 8)) << 12);
    mAccel = Get_U16(data.data() + 24);
    mFloor = Xenny_GroundHeight(mPos);
}

void CXennyDroplet::Update() {
    mPos.y += mVel.y;
    ++mAge;
    mVel.y += mAccel;
    // Passing the floor or an age over 60 ends the fall, and either way the pulse is sent. Dying
    // straight after keeps it to one pulse.
    if (mPos.y <= mFloor && mAge <= 60) return;
    if (const uint8_t* pLinks = Trig_GetLinksPointer(mNode)) Trig_SendPulseToLinks(pLinks);
    Die();
}

// ---- The fire glob. ----

CXennyGlob::CXennyGlob(const CVector& position, const CSVector& angles, int32_t damage) : mDamage(damage) {
    mPos = position;
    Vec_FromAngles(mVel, SPEED, angles);
    mLastTick = GameTicks.load();
    mLifetime = LIFETIME;
    SLineCheck check{};
    check.mStart = position;
    // The line covers the whole flight, so the target is known at launch and Update need not test
    // the world again.
    check.mEnd = position + mVel * LIFETIME;
    Coll_InitLine(&check);
    if (WorldServices.mpCheckLine && WorldServices.mpCheckLine(&check, 1)) {
        // Only an environmental object is a target: a glob at a plain wall flies its whole life.
        CItem* pItem = Coll_GetHitListItem(check);
        if (pItem && pItem->mppOwnerList == &EnvironmentalObjectList) {
            mhObject = Mem_MakeHandle(pItem);
            mFoundObject = 1;
            mpHitFace = check.mpHitFace;
            // The check leaves the hit face's normal in the record; the point follows from the distance.
            if (check.mBest != INT_MAX) {
                Coll_GetHitPoint(&check);
                // Distance over SPEED is the number of ticks to the hit. The clamp keeps it within
                // the normal life.
                mLifetime = uint16_t(std::clamp(check.mBest / SPEED, 0, LIFETIME));
            }
            mHitPoint = check.mHitPoint;
            mHitNormal = check.mHitNormal;
        }
    }
    SetAnim(XGROUP_FIREIMP);
    mAngle = uint16_t(Rand_Int(4096));
    SetGrey(100);
    SetSemiTransparent();
    mSize = 0;
    mScaleX = 4096;
    mScaleY = 2560;
    mSpin = Rand_Int(2) ? 768 : -768;
}

void CXennyGlob::Update() {
    // The toggle leaves a trail flame on every other update, moving at half the glob's speed.
    mTrail ^= 1;
    if (mTrail)
        if (auto* p = new CMovingFlatBit(mPos, mVel >> 1, XGROUP_FIREIMP, mSize, 100, 20))
            p->mAngle = uint16_t(Rand_Int(4096));
    mSize = int16_t(std::min(mSize + 1500, 1000));
    mAngle = uint16_t(mAngle + mSpin);
    const uint32_t now = GameTicks.load();
    // The unsigned subtraction survives a wrap of the counter: from 0xFFFFFFFE to 3 is 5 ticks.
    const int32_t elapsed = int32_t(now - mLastTick);
    mLastTick = now;
    const CVector from = mPos;
    // Motion and age both go by ticks, not updates, so the arrival time worked out at launch holds
    // at any frame rate.
    mPos += mVel * elapsed;

    enum { FLYING, HIT, ARRIVED, EXPIRED } outcome = FLYING;
    // The whole step is swept, from the old position to the new one, so a fast glob cannot jump
    // over an enemy. A hit here goes before arrival.
    CItem* pItem = WorldServices.mpLineCheckItems ? WorldServices.mpLineCheckItems(from, mPos, BaddyList, nullptr)
                                                  : nullptr;
    if (pItem) {
        outcome = HIT;
    } else {
        mAge = int16_t(mAge + elapsed);
        if (mAge >= int32_t(mLifetime)) outcome = mFoundObject ? ARRIVED : EXPIRED;
    }
    if (outcome == FLYING) return;

    const CSVector up(0, int16_t(0xF000), 0);
    const CSVector* pNormal = nullptr;
    if (outcome == HIT) {
        HITINFO hit;
        // The bits say that kind, damage and direction are filled in. For kind 7 CXenny::Hit goes
        // straight to the burning state and leaves the damage unused.
        hit.mFlags = 0x02 | 0x04 | 0x08;
        hit.mKind = 7;
        hit.mDamage = int16_t(mDamage);
        Vec_Normalise(mVel >> 4, hit.mDirection);
        pItem->Hit(&hit);
        if (WorldServices.mpPlayPositional) WorldServices.mpPlayPositional(SOUND_FIRE_HIT, mPos, 0);
        pNormal = &up;
    } else if (outcome == ARRIVED) {
        pNormal = &mHitNormal;
        // The object is looked up again: it may have gone since the launch.
        auto* pObject = static_cast<CItem*>(Mem_GetHandlePtr(mhObject));
        // The object is tested first, so the face is not read once the object has gone. A hidden
        // switch part is not pressed.
        if (pObject && mpHitFace && (Get_U32(mpHitFace + COLL_FACE_WORD) & FACE_SWITCH) &&
            !(pObject->mFlags & CBody::BODYFLAG_HIDDEN))
            if (CSwitch* pSwitch = Switch_FindByPart(pObject)) pSwitch->Press();
    }
    // The normal is still null for a glob that ran out of life, which makes the burst go every
    // way.
    Xenny_GlobBurst(mPos, pNormal);
    Die();
}

void Xenny_GlobBurst(const CVector& point, const CSVector* pNormal) {
    if (MemNearFull) return;
    const CVector normal = pNormal ? CVector(pNormal->x, pNormal->y, pNormal->z) : CVector();
    // Without a normal the offset is zero and the probe starts at the point itself.
    const int32_t floor = Xenny_GroundHeight(point + normal * 100);
    for (int32_t i = 0; i < 20; ++i) {
        // The same fan as for the splash drips, about 160 to 20 degrees off the normal. Without a
        // normal the spin times 8 serves as a yaw over the whole turn.
        const int32_t angle = Rand_Int(1600) - 1824;
        const int32_t spin = Rand_Int(512);
        const int32_t speed = 30 + Rand_Int(40);
        // Without a surface the sparks go every way.
        const CVector v = pNormal ? Xenny_ConeVelocity(normal, angle, spin, speed)
                                  : Xenny_Direction(angle, spin * 8) * speed;
        new CXennySpark(point, v, floor);
    }
}

CXennySpark::CXennySpark(const CVector& position, const CVector& velocity, int32_t floorHeight) {
    mType = BIT_TYPE;
    mPos = position;
    mVel = velocity;
    mFloor = floorHeight;
    const bool pixel = Rand_Int(2) == 0;
    const uint32_t size = pixel ? 1 : uint32_t(3 + Rand_Int(2));
    // The top byte differs between the two kinds and Update must keep it; the rest is orange, with
    // red in the low byte.
    mColour = (pixel ? 106u : 98u) << 24 | 0x0080FFu;
    // Width and height share one word: 3 becomes 0x00030003.
    mPixelSize = size | size << 16;
    // At 10 to 19 a frame, red falls from 255 to 0 in 26 to 14 frames, and that is the spark's
    // life.
    mFade = uint8_t(10 + Rand_Int(10));
}

void CXennySpark::Update() {
    mPos += mVel;
    mVel.y += XENNY_GRAVITY;
    // A spark that lands is not ended; it slides on with its speed halved each frame until its
    // colour is gone.
    if (mPos.y > mFloor) {
        mPos.y = mFloor;
        mVel.x /= 2;
        mVel.z /= 2;
    }
    uint32_t colour = mColour & 0xFF000000u;
    for (int32_t k = 0; k < 3; ++k)
        colour |= uint32_t(std::max(int32_t((mColour >> (8 * k)) & 0xFF) - mFade, 0)) << (8 * k);
    mColour = colour;
    if ((mColour & 0xFFFFFFu) == 0) Die();
}
