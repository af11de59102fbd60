// The hero's motion against the environment: the step with its wall sweep, head and ground probes,
// the ground point and shadow, the gravity setting and the ceiling condition of the baddy scripts.
#include <algorithm>
#include <cstdlib>

#include "core/math/matrix.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "world/camera.h"
#include "world/objects/moving_platform.h"

CVector PlayerGravity(0, 0x8000, 0);

void Player_SetGravity(const int32_t* pGravity) {
    if (pGravity) PlayerGravity = CVector(pGravity[0], pGravity[1], pGravity[2]);
}

namespace {
// Length in whole units of v with each component shifted right 9 first (the sweep's measure).
int32_t ShiftedLength(const CVector& v) {
    const int64_t x = v.x >> 9, y = v.y >> 9, z = v.z >> 9;
    return int32_t(Math_Sqrt(int32_t(std::min<int64_t>(x * x + y * y + z * z, INT32_MAX))));
}
// v scaled to length r (whole units, result 20.12); zero stays zero.
CVector ScaleTo(const CVector& v, int32_t r) {
    CVector n;
    if (v == CVector()) return v;
    Vec_Normalise(v, n);
    return n * r;
}
CVector Normal(const SLineCheck& c) { return CVector(c.mHitNormal.x, c.mHitNormal.y, c.mHitNormal.z); }

// Takes the part of d that runs into the normal out of it; the rest slides at a quarter of its speed.
void Slide(CVector& d, CVector n, bool flatten) {
    if (flatten) {
        n.y = 0;
        if (n == CVector()) {
            Sys_Assert("Bad normal");
            return;
        }
        Vec_Normalise(n, n);
    }
    const CVector s = d >> 6;
    const int64_t dot = int64_t(s.x) * n.x + int64_t(s.y) * n.y + int64_t(s.z) * n.z;
    if (dot >= 1) return;
    // d . n in 20.12, then the normal part of d taken away.
    const int64_t k = (dot << 6) >> 12;
    d.x = int32_t((d.x - ((n.x * k) >> 12)) / 4);
    d.z = int32_t((d.z - ((n.z * k) >> 12)) / 4);
}
}  // namespace

void CPlayer::MoveStep() {
    mContact = 0;
    mCrawlStepUndone = 0;
    mWallCheck.mpHitItem = nullptr;
    mHeadCheck.mpHitItem = nullptr;
    CItem* pPrevStood = mpStandOn;
    mpStandOn = nullptr;
    if (mpSwingWeb) {
        MoveOnSwingWeb();
        return;
    }
    if (mCrawling) {
        MoveCrawling();
        return;
    }
    const CVector start = mPos;
    const int32_t e = Player_Elapsed(this);
    mVel += mAccel;
    mVel.Decay(mVelDecay);
    mVel.SnapSmall();

    if ((mState == PS_ZIPUP && mAnim == 270 && mFrame > 12) || mAnim == 271) {
        mPos += mVel;
        if (e > 2) mPos += mVel * (e - 2);
        mAngles.WrapAngles();
        return;
    }

    // A downward speed goes to the ground probe; an upward one is swept with the rest.
    int32_t s = 0;
    const bool groundProbe = mVel.y >= 0;
    if (groundProbe) {
        s = mVel.y;
        mVel.y = 0;
    }
    auto extend = [e](const CVector& v) { return e <= 2 ? v : v + (v >> 1) * (e - 2); };
    CVector d = extend(mVel);

    if (mCircleTarget && BossCamTarget) {
        const CVector after = mPos + d;
        CVector off(after.x - BossCamTarget->mPos.x, 0, after.z - BossCamTarget->mPos.z);
        // Without a radius there is no circle to hold: the hero moves as he was going to.
        if (mCircleRadius > 0 && !(off == CVector()) && (off.Length() != mCircleRadius)) {
            CVector n;
            Vec_Normalise(off >> 8, n);
            const CVector on(BossCamTarget->mPos.x + n.x * mCircleRadius, after.y, BossCamTarget->mPos.z + n.z * mCircleRadius);
            d.x = on.x - mPos.x;
            d.z = on.z - mPos.z;
        }
    }

    // The horizontal sweep.
    bool lastHit = false;
    const int32_t r = mBodyRadius;
    const int32_t reach = r + (e > 4 ? (e - 4) * (r / 2) : 0);
    for (int pass = 0; pass < 2; ++pass) {
        if (ShiftedLength(d) == 0 || ShiftedLength(CVector(d.x, 0, d.z)) == 0) {
            lastHit = false;
            break;
        }
        CVector o = ScaleTo(d, reach);
        o.y = ScaleTo(d, r).y;
        o += o >> 3;
        if (CItem* pCarried = GetCarried()) {
            (void)pCarried;
            SLineCheck high = {};
            const CVector from = mPos - CVector(0, UNITS(192), 0);
            if (Player_Probe(high, from, from + o)) mContact |= CONTACT_CARRY_WALL;
        }
        const CVector up64(0, UNITS(64), 0);
        lastHit = Player_Probe(mWallCheck, mPos - (o >> 2) - up64, mPos + o - up64);
        if (lastHit) {
            mContact = uint16_t((mContact & ~CONTACT_CARRY_WALL) | CONTACT_WALL);
            Slide(d, Normal(mWallCheck), true);
            continue;
        }
        const CVector flat(d.x, 0, d.z);
        CVector p = ScaleTo(CVector(-flat.z, 0, flat.x), r / 2);
        const CVector o2 = ScaleTo(flat, reach);
        const CVector down16(0, UNITS(16), 0);
        for (int side = 0; side < 2 && !lastHit; ++side) {
            SLineCheck c = {};
            lastHit = Player_Probe(c, mPos + (p >> 2) - (o2 >> 1) + down16, mPos + p + o2 + down16);
            if (lastHit) {
                mContact = uint16_t((mContact & ~CONTACT_CARRY_WALL) | CONTACT_WALL);
                mWallCheck = c;
                Slide(d, Normal(c), false);
            }
            p = p * -1;
        }
        if (!lastHit) break;
    }

    mVel = e <= 2 ? d : (d << 1) / e;
    if (!lastHit)
        mPos += d;
    else if (d.y < 0)
        mPos.y += d.y;

    if (mState == PS_STAND) {
        SLineCheck c = {};
        if (Player_Probe(c, mPos, mPos + mWallProbe) && c.mHitNormal.y >= FLOOR_NORMAL_Y &&
            c.mHitNormal.y <= CEILING_NORMAL_Y) {
            mVel.x = c.mHitNormal.x * 4;
            mVel.z = c.mHitNormal.z * 4;
            mWallProbe = CVector(c.mHitNormal.x, 0, c.mHitNormal.z) * -32;
        } else {
            mWallProbeAngle = (mWallProbeAngle + 256 + Rand_Int(64)) & 0xfff;
            mWallProbe = CVector(Math_Sin(mWallProbeAngle) << 5, 0, Math_Cos(mWallProbeAngle) << 5);
        }
    }

    if (d.y < 0 || (pPrevStood && pPrevStood->mVel.y < 0)) {
        if (Player_Probe(mHeadCheck, CVector(mPos.x, start.y + UNITS(64), mPos.z), mPos - CVector(0, UNITS(184), 0)) &&
            mHeadCheck.mHitPoint.y > mPos.y - UNITS(120)) {
            mPos.y = start.y;
            mVel.y = 0;
            mContact = uint16_t((mContact & ~CONTACT_CARRY_WALL) | CONTACT_HEAD);
        }
    }

    if (groundProbe) {
        const int32_t s2 = e <= 2 ? s : s + (s >> 1) * (e - 2);
        SLineCheck g = {};
        if (!Player_Probe(g, mPos - CVector(0, UNITS(40), 0), mPos + CVector(0, UNITS(100) + s2, 0))) {
            mPos.y += s2;
            mVel.y = s;
        } else {
            mFallGraceFrames = 4;
            const uint32_t flags = Player_FaceFlags(g.mpHitFace);
            if (GetCarried() && (flags & FU_NOCARRY)) {
                mPos = start;
                mContact |= CONTACT_GROUND;
            } else if (g.mHitNormal.y < FLOOR_NORMAL_Y) {
                mPos.y = (g.mHitPoint.y & ~0xfff) - UNITS(mFootHeight);
                mVel.y = 0;
                mContact |= CONTACT_GROUND;
            } else if (g.mBest == 0) {
                mVel.y = s;
            } else {
                mPos.y = g.mHitPoint.y - UNITS(mFootHeight);
                mPos.x += g.mHitNormal.x * ((s2 - (s2 >> mVelDecay.y)) >> 12);
                mPos.z += g.mHitNormal.z * ((s2 - (s2 >> mVelDecay.y)) >> 12);
                mPos.y += s2 - (s2 >> mVelDecay.y);
                mVel.y = s;
            }
            mGroundNormal = CSVector(0, -4096, 0);
            mGroundPoint = g.mHitPoint;
            if (CItem* pItem = Coll_GetHitListItem(g); pItem && (pItem->mFlags & CBody::BODYFLAG_PLATFORM)) {
                mpStandOn = pItem;
            }
            SetMotionScale((flags & FU_SHADED) ? mShadowRGB : mRGB);
        }
    }
    mAngles.WrapAngles();
}

void CPlayer::UpdateGround() {
    const CCamera* pCam = Cam_Get();
    CVector cam = pCam ? CVector(CameraPosition.x << 12, CameraPosition.y << 12, CameraPosition.z << 12) : mPos;
    bool ceilingShadow = false;
    if (!(mContact & CONTACT_GROUND)) {
        SLineCheck c = {};
        mShadowVisible = Player_Probe(c, mPos, mPos - mUp * 2048);
        if (mShadowVisible) {
            mGroundPoint = c.mHitPoint;
            mShadowNormal = c.mHitNormal;
        }
    } else if (mCrawling && mInTargetMode) {
        mShadowVisible = 0;
    } else if (mOnCeiling && pCam && cam.y < mPos.y) {
        mShadowVisible = 0;
        SLineCheck c = {};
        if (Player_Probe(c, mPos, mPos + CVector(0, UNITS(4096), 0))) {
            const CVector toCam = (cam - c.mHitPoint) >> 12;
            if (toCam.x * c.mHitNormal.x + toCam.y * c.mHitNormal.y + toCam.z * c.mHitNormal.z >= 0) {
                if (!mpCeilingShadowQuad && (mpCeilingShadowQuad = new CQuadBit) != nullptr) {
                    mpCeilingShadowQuad->mProtected = 1;
                    mpCeilingShadowQuad->SetTexture(0, 0);
                    mpCeilingShadowQuad->SetAdditive();
                }
                if (mpCeilingShadowQuad) mpCeilingShadowQuad->SetFromAngles(c.mHitPoint, c.mHitNormal, 32, 32);
                ceilingShadow = true;
            }
        }
    } else {
        mGroundPoint = mPos - mUp * mFootHeight;
        mShadowNormal = mGroundNormal;
        const CVector toCam = (cam - mGroundPoint) >> 12;
        mShadowVisible = toCam.x * mGroundNormal.x + toCam.y * mGroundNormal.y + toCam.z * mGroundNormal.z >= 0;
    }
    if (!ceilingShadow && mpCeilingShadowQuad) {
        delete mpCeilingShadowQuad;
        mpCeilingShadowQuad = nullptr;
    }
    UpdateShadow();
}

void CPlayer::UpdateShadow() {
    if (!mShadowVisible) {
        delete mpShadowQuad;
        mpShadowQuad = nullptr;
        return;
    }
    if (!mpShadowQuad) {
        mpShadowQuad = new CQuadBit;
        if (!mpShadowQuad) return;
        mpShadowQuad->mProtected = 1;
        mpShadowQuad->SetTexture(0, 0);
        mpShadowQuad->SetSemiTransparent();
    }
    int32_t grey = int32_t(mMotionScale) / 8 + 32;
    if (mOnWall) grey /= 2;
    mpShadowQuad->SetGrey(grey);

    // The rectangle covers the hands and feet as seen in the surface frame, never less than 16 units about
    // the origin; it lies at the ground point's height in that frame.
    SMatrix toSurface;
    Math_TransposeMatrix(mOrient, toSurface);
    int32_t minX = -16, maxX = 16, minZ = -16, maxZ = 16;
    if (HasShadowHooks()) {
        for (int32_t hook : {0, 1, 5, 6}) {
            CVector at, local;
            M3dUtils_GetHookPosition(&at, this, hook);
            Math_ApplyMatrixLong(toSurface, (at - mPos) >> 12, local);
            minX = std::min(minX, local.x);
            maxX = std::max(maxX, local.x);
            minZ = std::min(minZ, local.z);
            maxZ = std::max(maxZ, local.z);
        }
    }
    CVector ground;
    Math_ApplyMatrixLong(toSurface, (mGroundPoint - mPos) >> 12, ground);
    CVector corners[4];
    const CVector local[4] = {CVector(minX, ground.y, minZ), CVector(maxX, ground.y, minZ),
                              CVector(minX, ground.y, maxZ), CVector(maxX, ground.y, maxZ)};
    for (int32_t i = 0; i < 4; ++i) {
        Math_ApplyMatrixLong(mOrient, local[i], corners[i]);
        corners[i] = (corners[i] << 12) + mPos;
    }
    mpShadowQuad->SetCorners(corners[0], corners[1], corners[2], corners[3]);
}

// Hooks 0, 1, 5 and 6 are the hands and feet; a model without them keeps the least shadow.
bool CPlayer::HasShadowHooks() const {
    if (mRegion >= MAXPSXS) return false;
    const uint8_t* pTable = PSXRegions[mRegion].mpHookTable;
    return pTable && (pTable[-2] | pTable[-1] << 8) > 6;
}

bool Player_CeilingCheck(int32_t min, int32_t max) {
    if (min > max) Sys_Assert("Bad min and max for C_IF_PLAYER_CEILING_CHECK");
    CPlayer* p = Player_Get();
    if (!p) return false;
    if (p->mInTargetMode) return false;
    const int32_t y = p->mPos.y >> 12;
    if (y < min || y > max) return false;
    return p->mOnCeiling || (p->mOnWall && p->mWallCheck.mHitNormal.y > CEILING_NORMAL_Y);
}
