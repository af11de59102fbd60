// Manipulable objects: reading their node, being carried, thrown, dropped, yanked or sent along an
// arc, and breaking at the first impact with a sound, an alarm, an optional blast, debris and dust.
#include "world/objects/manipob.h"

#include <cstdlib>

#include "core/math/matrix.h"
#include "core/probe/utils_probe.h"
#include "core/sound/dcsfx.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/reader.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "enemies/enemies.h"
#include "render/spool.h"
#include "world/baddy.h"
#include "world/base/object_types.h"
#include "world/camera.h"
#include "world/coll.h"
#include "world/objects/objects.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
constexpr int32_t U = 4096;  // one world unit, 20.12
constexpr int32_t PROBE_AHEAD = 128;
constexpr int32_t BLAST_RANGE = 1024;
constexpr int32_t BLAST_HEIGHT = 300;
// The enemies a thrown object knocks down on its way.
constexpr uint16_t KnockedTypes[] = {THUG, BRONT, VESPATOR, HENCHMAN, VRASK, GEKMAN, XENOFORM};

bool IsKnocked(uint16_t type) {
    for (uint16_t t : KnockedTypes)
        if (t == type) return true;
    return false;
}

// The horizontal unit vector (4.12) from a toward b; zero when b is straight above or below a.
CVector HorizontalToward(const CVector& a, const CVector& b) {
    const CVector d((b.x - a.x) >> 12, 0, (b.z - a.z) >> 12);
    if (d.x == 0 && d.z == 0) return CVector();
    CVector out;
    Vec_Normalise(d, out);
    return out;
}

// Damage that falls off from full at the centre to none at the blast's edge.
int16_t BlastDamage(int32_t full, int32_t d) { return int16_t(full * (BLAST_RANGE - d) / BLAST_RANGE); }
}  // namespace

CVector ManipOb_Direction(const CVector& old, const CVector& now) {
    CVector d = (now - old) >> 12;
    if (d.x == 0 && d.y == 0 && d.z == 0) return CVector();
    CVector out;
    Vec_Normalise(d, out);
    return out;
}

bool ManipOb_CheckLine(const CVector& a, const CVector& b, SLineCheck* pCheck) {
    pCheck->mStart = a;
    pCheck->mEnd = b;
    Coll_InitLine(pCheck);
    return WorldServices.mpCheckLine(pCheck, 1) != 0;
}

bool ManipOb_ReadData(const uint8_t* pData, uint16_t node, SManipObData* pOut) {
    std::span<const uint8_t> bytes;
    if (!Trig_GetNodeTail(node, pData, &bytes)) {
        Sys_Assert("MANIPOB data does not lie in node %i", node);
        return false;
    }
    CByteReader r(bytes);
    pOut->mPos.x = r.s32() << 12;
    pOut->mPos.y = r.s32() << 12;
    pOut->mPos.z = r.s32() << 12;
    pOut->mAngles.x = r.s16();
    pOut->mAngles.y = r.s16();
    pOut->mAngles.z = r.s16();
    // The file is 4-aligned in memory, so aligning the address aligns the offset in the file.
    const uintptr_t at = reinterpret_cast<uintptr_t>(bytes.data()) + r.pos();
    r.skip(size_t((4 - (at & 3)) & 3));
    pOut->mModel = r.u32();
    pOut->mEnvItem = r.u32();
    pOut->mpDebris = bytes.data() + r.pos();
    pOut->mDebrisCount = 0;
    while (r.ok() && r.u32() != 0)
        ++pOut->mDebrisCount;
    pOut->mFlags = r.u16();
    pOut->mCarryOffset = r.s16();
    pOut->mBreakSound = r.u16();
    if (!r.ok()) {
        Sys_Assert("MANIPOB data of node %i runs past the node", node);
        return false;
    }
    return true;
}

CManipOb::CManipOb(const uint8_t* pData, uint16_t node) {
    SetModel(ObjFileName);
    AddToList(&EnvironmentalObjectList);
    mFlags = uint16_t((mFlags & ~BODYFLAG_SUPER) | BODYFLAG_ENVIRONMENT);
    mType = TYPE;
    mNode = node;
    mVelDecay = SDecayShifts{12, 31, 12};
    SManipObData data;
    if (!ManipOb_ReadData(pData, node, &data)) return;
    mPos = data.mPos;
    mAngles = data.mAngles;
    if (ObjFileRegion >= 0) {
        const int32_t model = Spool_GetModel(data.mModel, ObjFileRegion);
        if (model >= 0) mModel = uint16_t(model);
    }
    if (data.mEnvItem) mpEnvItem = Spool_FindEnviroItem(data.mEnvItem);
    mpDebrisModels = data.mpDebris;
    mDebrisCount = data.mDebrisCount;
    if (data.mFlags & 1) mManipFlags |= MANIPFLAG_HEAVY;
    if (data.mFlags & 2) mManipFlags |= MANIPFLAG_EXPLOSIVE;
    mCarryOffset = data.mCarryOffset;
    mBreakSound = data.mBreakSound;
}

CManipOb::~CManipOb() {
    if (mpPath) Mem_Delete(mpPath);
}

void CManipOb::PulseOnce() {
    if (mPulsed) return;
    mPulsed = 1;
    if (mNode != NO_NODE) Trig_SendPulseToLinks(Trig_GetLinksPointer(mNode));
}

// The scenery item that stood for the object is no longer drawn (the model's flag byte, 0x20).
void CManipOb::HideEnvItem() {
    if (!mpEnvItem) return;
    std::span<uint8_t> model = Item_GetModelBytes(mpEnvItem->mRegion, mpEnvItem->mModel);
    if (!model.empty()) model[0] |= 0x20;
}

void CManipOb::Grab() {
    mFlags |= BODYFLAG_SEMITRANS | BODYFLAG_NO_COLLIDE;
    HideEnvItem();
    PulseOnce();
}

void CManipOb::Throw(const CVector& velocity) {
    mFlags &= uint16_t(~BODYFLAG_SEMITRANS);
    mManipFlags |= MANIPFLAG_MOVING;
    mVel = velocity;
    mAccel = CVector(0, U, 0);
    mSpin.x = int16_t(64 + Rand_Int(32));
}

void CManipOb::Drop(const CVector& velocity) {
    Throw(velocity);
    mManipFlags &= ~MANIPFLAG_HEAVY;
}

void CManipOb::ThrowAlongPath(const CVector& target, int32_t n) {
    // The arc's step angle divides by n - 1 and the exit reads the last two points.
    if (n < 2) {
        Sys_Assert("ThrowAlongPath needs at least two path points, not %i", n);
        return;
    }
    auto* pPath = static_cast<CVector*>(Mem_NewAligned(sizeof(CVector) * size_t(n), 0, 1, 0, 1));
    if (!pPath) {
        Sys_Assert("No memory for a path of %i points", n);
        return;
    }
    if (mpPath) Mem_Delete(mpPath);
    mpPath = pPath;
    mPathLength = n;
    const CVector step = (target - mPos) / n;
    for (int32_t i = 0; i < n; ++i) {
        mpPath[i] = mPos + step * (i + 1);
        mpPath[i].y -= Math_Sin(i * (2048 / (n - 1))) << 8;  // y points down: the arc rises
    }
    mPathPos = 0;
    mFlags &= uint16_t(~BODYFLAG_SEMITRANS);
    mManipFlags |= MANIPFLAG_MOVING;
    mSpin.x = int16_t(64 + Rand_Int(32));
}

bool CManipOb::Yank(const CVector& holdPoint, const CVector& velocity) {
    mHoldOffset = holdPoint - mPos;
    mVel = velocity;
    mAccel = CVector(0, U, 0);
    mSpin.x = int16_t(64 - Rand_Int(128));
    mSpin.y = int16_t(64 - Rand_Int(128));
    mManipFlags |= MANIPFLAG_MOVING | MANIPFLAG_YANKED;
    return true;
}

void CManipOb::GetHoldPoint(CVector* pOut) const { *pOut = mPos + mHoldOffset; }

void CManipOb::Update() {
    if (!(mManipFlags & MANIPFLAG_MOVING)) return;
    const CVector old = mPos;
    if (mpPath) {
        mPathPos += uint32_t(mFrames);
        const uint32_t n = uint32_t(mPathLength);
        if (mPathPos < n) {
            mPos = mpPath[mPathPos];
        } else {
            mVel = mpPath[n - 1] - mpPath[n - 2];
            mPos = mpPath[n - 1] + mVel * int32_t(mPathPos - n + 1);
            Mem_Delete(mpPath);
            mpPath = nullptr;
        }
    } else {
        for (int32_t f = 0; f < mFrames; ++f) {
            mVel += mAccel;
            mVel.Decay(mVelDecay);
            mPos += mVel;
        }
    }
    for (int32_t f = 0; f < mFrames; ++f)
        mAngles += mSpin;

    const CVector dir = ManipOb_Direction(old, mPos);
    const CVector probe = mPos + dir * PROBE_AHEAD;
    const bool heavy = (mManipFlags & MANIPFLAG_HEAVY) != 0;
    CVector contact;
    CItem* pBaddy = WorldServices.mpFindItemOnLine(old, probe, &contact, BaddyList, nullptr, 6144);
    if (pBaddy && IsKnocked(pBaddy->mType)) {
        HITINFO hit;
        hit.mFlags = 30;
        hit.mKind = 23;
        hit.mDamage = heavy ? 100 : 50;
        if (dir.x != 0 || dir.z != 0) Vec_Normalise(CVector(dir.x, 0, dir.z), hit.mDirection);
        hit.mSlideSpeed = heavy ? 500 : 350;
        hit.mSlideFrames = heavy ? 15 : 8;
        pBaddy->Hit(&hit);
        Smash(CSVector(-dir.x, -dir.y, -dir.z), mVel);
        Kill();
        return;
    }
    SLineCheck check;
    if (!ManipOb_CheckLine(old, probe, &check)) return;
    mPos = check.mHitPoint - dir * PROBE_AHEAD;
    if (heavy) ++mImpacts;
    mSpin.x = int16_t(Rand_Int(128) - 64);
    mSpin.y = int16_t(Rand_Int(2 * mSpin.y) - mSpin.y);
    if (heavy && mImpacts == 1 && CameraList) static_cast<CCamera*>(CameraList)->Shake(2);
    Smash(check.mHitNormal, mVel);
    Kill();
}

int32_t CManipOb::Hit(HITINFO* pHit) {
    if ((pHit->mFlags & 0x02) && (mManipFlags & MANIPFLAG_HEAVY)) return 1;
    Break();
    return 1;
}

void CManipOb::Break() {
    mVel = CVector(0, 32 * U, 32 * U);
    Smash(CSVector(0, -4096, 0), mVel);
    HideEnvItem();
    PulseOnce();
    Kill();
}

void CManipOb::Smash(const CSVector& normal, const CVector& v) {
    const bool heavy = (mManipFlags & MANIPFLAG_HEAVY) != 0;
    const uint16_t sound = mBreakSound ? uint16_t(mBreakSound | SFXID_LEVEL) : uint16_t(heavy ? 28 : 27);
    WorldServices.mpPlayPositional(sound, mPos, 0);

    int32_t floor = 0;
    CVector alarm = mPos;
    if (WorldServices.mpFloorHeight(mPos, 0, 700, &floor, nullptr)) alarm.y = floor - 50 * U;
    Baddy_BroadcastMessage(alarm, 2000);

    if (mManipFlags & MANIPFLAG_EXPLOSIVE) {
        Effects_BigExplosion(mPos);
        if (CItem* pHero = MechList) {
            const int32_t dy = (pHero->mPos.y - mPos.y) >> 12;
            const int32_t d = Vec_ApproxDistance(pHero->mPos, mPos);
            if (std::abs(dy) < BLAST_HEIGHT && d < BLAST_RANGE) {
                HITINFO hit;
                hit.mFlags = 12;
                hit.mDamage = BlastDamage(30, d);
                hit.mDirection = HorizontalToward(mPos, pHero->mPos);
                pHero->Hit(&hit);
            }
        }
        CItemWalk walk(BaddyList);
        while (CItem* p = walk.Next()) {
            if (!(p->mItemFlags & ITEMFLAG_TARGETABLE)) continue;
            if (std::abs((p->mPos.y - mPos.y) >> 12) >= BLAST_HEIGHT) continue;
            const int32_t d = Vec_ApproxDistance(p->mPos, mPos);
            if (p->mType == XENOFORM) {
                if (d <= BLAST_RANGE) static_cast<CXenny*>(p)->Ignite();
            } else if (d < BLAST_RANGE) {
                HITINFO hit;
                hit.mFlags = 28;
                hit.mDamage = BlastDamage(50, d);
                hit.mDirection = HorizontalToward(mPos, p->mPos);
                hit.mSlideSpeed = 500;
                hit.mSlideFrames = 15;
                p->Hit(&hit);
            }
        }
    }

    if (mDebrisCount > 0) {
        const CVector n(normal.x, normal.y, normal.z);
        const int32_t h = Vec_DistanceXZ(v, CVector()) / 2;
        CVector p, q;
        if (normal.y >= -3000) Vec_PerpendicularPair(n, p, q);
        const int32_t s = Vec_Distance(v, CVector()) / 2;
        // Six pieces a sixth of a turn apart.
        for (int32_t i = 0; i < 6; ++i) {
            const int32_t a = 682 * i;
            CVector pieceVel;
            if (normal.y < -3000)
                pieceVel = CVector(Math_Sin(a) * h, -v.y, Math_Cos(a) * h);
            else
                pieceVel = ((p * Math_Sin(a)) >> 12) * s + n * h + ((q * Math_Cos(a)) >> 12) * s;
            CByteReader r(mpDebrisModels, size_t(mDebrisCount) * 4);
            r.at(size_t(Rand_Int(mDebrisCount)) * 4);
            new CDebris(r.u32(), mPos, pieceVel);
        }
        if (normal.y < -3000)
            Effects_DustCloud(mPos, CVector(0, 0, 4096), CVector(4096, 0, 0), 300, 24);
        else
            Effects_DustCloud(mPos, p, q, 300, 24);
    }
    PulseOnce();
}

CItem* ManipOb_Create(const uint8_t* pData, uint16_t node) {
    SManipObData data;
    if (!ManipOb_ReadData(pData, node, &data)) return nullptr;
    return new CManipOb(pData, node);
}
