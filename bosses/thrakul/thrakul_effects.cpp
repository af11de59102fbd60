// The red xenoform's goo effects: the tendril a script raises, the thrown goo ball with its trail and
// impact bits (sparks, wall splat, droplets and the drips they leave), the electrified look's goo
// sources and their textures.
#include <climits>

#include "bosses/thrakul/thrakul_internal.h"
#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "hero/hero.h"
#include "render/spool.h"
#include "world/camera.h"
#include "world/coll.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
// Group and frame numbers as Thrakul_GroupTexture takes them. The drip adds 0 to 2 to its frame,
// giving 7 to 9; the droplet counts down from its own, 18 to 11.
constexpr int32_t GROUP_MISC = 14;
constexpr int32_t SPLAT_FRAME = 10, DRIP_FRAME = 7, DROPLET_FRAME = 18;
constexpr const char* BIT_NAMES[] = {"thrakul_bit01_32", "thrakul_bit03_32", "thrakul_bit04_32"};

constexpr SGooSource Row(uint8_t part, uint8_t a, uint8_t b, uint32_t t1, uint32_t t2) {
    return SGooSource{part, a, b, 0, t1, t2};
}

// The horizontal unit side facing the camera at a point; across x when there is no camera.
CVector CameraSide(const CVector& at) {
    const CCamera* pCam = Cam_Get();
    if (!pCam) return CVector(4096, 0, 0);
    // Positions carry 12 fraction bits; the shift leaves whole units. A v of (3, -200, 4) crosses
    // to (-4, 0, 3), which normalises to about (-3277, 0, 2458).
    const CVector v = (pCam->mPos - at) >> 12;
    // up (0, -4096, 0) x v, in whole units: (-4096 v.z, 0, 4096 v.x), normalised.
    const CVector cross(-v.z, 0, v.x);
    // With the camera straight above or below the point the cross product is zero and has no
    // direction to normalise, so the x axis stands in.
    if (cross.x == 0 && cross.z == 0) return CVector(4096, 0, 0);
    CVector side;
    Vec_Normalise(cross, side);
    return side;
}

// The direction of v at length 4096. When the shift leaves no whole units the result is the zero
// vector, so callers must accept a direction of no length.
CVector Unit(const CVector& v) {
    CVector d = v >> 12;
    if (d.x == 0 && d.y == 0 && d.z == 0) return CVector();
    CVector u;
    Vec_Normalise(d, u);
    return u;
}
}  // namespace

// ---- The goo sources of the electrified look ----

const std::array<SGooSource, THRAKUL_GOO_SOURCES> ThrakulGooSourcesPristine = [] {
    // The rows hold name checksums, not yet those of loaded textures; Thrakul_LoadBitTextures
    // swaps them in the working copy.
    const uint32_t b1 = Utils_StringCrc(BIT_NAMES[0]), b3 = Utils_StringCrc(BIT_NAMES[1]),
                   b4 = Utils_StringCrc(BIT_NAMES[2]);
    return std::array<SGooSource, THRAKUL_GOO_SOURCES>{
        Row(10, 14, 15, b4, b4), Row(10, 29, 30, b4, b4), Row(13, 0, 10, b3, b1),  Row(11, 5, 11, b3, b1),
        Row(12, 22, 25, b3, b1), Row(12, 25, 28, b3, b1), Row(12, 28, 19, b3, b1), Row(8, 17, 4, b3, b1),
        Row(8, 34, 4, b3, b1),   Row(16, 29, 28, b3, b1), Row(16, 25, 22, b3, b1), Row(15, 13, 11, b3, b1),
        Row(17, 19, 15, b3, b1), Row(5, 20, 21, b3, b1),  Row(5, 20, 8, b3, b1),   Row(4, 7, 4, b3, b1),
        Row(2, 19, 18, b3, b1),  Row(2, 18, 5, b3, b1),   Row(1, 7, 4, b3, b1)};
}();
// The working copy must stay below the pristine table: within one source file, objects set up at
// run time are initialised in order of definition, and this one copies the other.
std::array<SGooSource, THRAKUL_GOO_SOURCES> ThrakulGooSources = ThrakulGooSourcesPristine;
const SGooParams ThrakulGooParams = {60, 140, 70, 100, 70};

// Each registration starts from the names' checksums: resolving in place would leave the words of an
// earlier registration, which no longer match any name, stale for the textures loaded now.
int32_t Thrakul_LoadBitTextures() {
    ThrakulGooSources = ThrakulGooSourcesPristine;
    for (SGooSource& s : ThrakulGooSources)
        for (uint32_t* pWord : {&s.mTexture1, &s.mTexture2})
            for (const char* pName : BIT_NAMES)
                if (*pWord == Utils_StringCrc(pName)) {
                    *pWord = Spool_GetTextureChecksum(pName);
                    // Once replaced, the word is a loaded texture's checksum. Stopping here keeps
                    // it from being compared with the remaining names and replaced a second time.
                    break;
                }
    return 0;
}

// Looks up one frame of a bit texture group. An unknown group, an empty group slot or a frame
// outside the animation gives null, so callers must be ready for it.
STextureEntry* Thrakul_GroupTexture(int32_t group, int32_t frame) {
    const uint8_t* pFrames = group >= 0 && group < BIT_TEXTURE_GROUPS ? BitTextureGroups[group] : nullptr;
    if (!pFrames || frame < 0 || uint32_t(frame) >= Bit_AnimFrameCount(pFrames)) return nullptr;
    // Frame records lie 8 bytes apart, so frame 10 starts at byte 80.
    return Bit_FrameTexture(pFrames + 8 * uint32_t(frame));
}

// ---- The boss's own effect calls ----

void CThrakul::SpawnTendril(const CVector& position) { new CThrakulTendril(position); }

// The second argument plays no part. The sparks are not kept here: each ends itself once its
// colour has faded to black.
void CThrakul::CreateSplat(const CVector& point, int32_t) {
    for (int32_t i = 0; i < 16; ++i)
        new CThrakulSpark(point);
}

// ---- The tendril ----

CThrakulTendril::CThrakulTendril(const CVector& position) : CGPolyLine(SEGMENTS) {
    mPos = position;
    mStart = position;
    // A random phase keeps tendrils raised together from waving in step.
    mPhase = int16_t(Rand_Int(4096));
    SetSemiTransparent();
    mLineColour &= 0xFF000000u;
    for (int32_t i = 0; i < mNumPoints; ++i) {
        uint32_t& c = mpPoints[i].mColour;
        // The top byte is left as the base class set it. The last point gets colour zero, so the
        // line runs out to black at its tip.
        c = (c & 0xFF000000u) | (i == mNumPoints - 1 ? 0u : 0x808080u);
        mpPoints[i].mPos = position;
    }
}

// Lays the points along an arc round mPos, in the upright plane facing the camera. The radius
// ripples by a sine that moves on with mPhase each update and by mPhaseStep from point to point.
void CThrakulTendril::Update() {
    mSide = CameraSide(mPos);
    mPhase = int16_t((mPhase + mPhaseSpeed) & 0xFFF);
    // One pass more than there are points: k = 0 places mStart and k = 1 onwards fills mpPoints[k
    // - 1].
    for (int32_t k = 0; k <= mNumPoints; ++k) {
        // The last point takes mArcEnd itself, so rounding in mArcStep cannot leave the arc short.
        const int32_t b = k == mNumPoints ? mArcEnd : mArcStart + k * mArcStep;
        const int32_t p = mPhase + k * mPhaseStep;
        const int32_t r = mRadius + ((mAmplitude * Math_Sin(p)) >> 12);
        // Up is negative y. With r = 100 and b = 1024, a quarter turn, the sine is 4096 and the
        // point lies 100 units straight above mPos.
        const CVector at = mPos + mSide * ((r * Math_Cos(b)) >> 12) + CVector(0, -r * Math_Sin(b), 0);
        if (k == 0)
            mStart = at;
        else
            mpPoints[k - 1].mPos = at;
    }
    mRadius = int16_t(mRadius + mGrowth);
    ++mAge;
    // The test for no points also guards the read of mpPoints[0] below.
    if (mAge <= mFadeAfter || mNumPoints == 0) return;
    // The fade is worked out once, on the first point's colour, and copied to the others, so a
    // single test for black decides the end.
    uint32_t colour = mpPoints[0].mColour;
    Bit_FadeColour(colour, mFadeStep);
    if ((colour & 0xFFFFFFu) == 0) {
        Die();
        return;
    }
    for (int32_t i = 0; i < mNumPoints; ++i)
        mpPoints[i].mColour = colour;
}

// ---- The goo ball ----

CThrakulGooBall::CThrakulGooBall(const CVector& start, const CVector& target) {
    const int32_t model = ObjFileRegion >= 0 ? Spool_GetModel(THRAKUL_BALL_MODEL, ObjFileRegion) : -1;
    if (model >= 0) {
        mRegion = uint8_t(ObjFileRegion);
        mModel = uint16_t(model);
    } else {
        mFlags |= BODYFLAG_HIDDEN;  // it still flies and hurts, undrawn
    }
    AddToList(&BulletList);
    // Both ends of the curve must be in place before SetUpPath, which derives the two middle
    // control points and the step size from them.
    mControl[0] = start;
    mPos = start;
    mControl[3] = target;
    SetUpPath();
    mpTrail = new CFadingBitTrail(mPos, 6, 96, 32, 32);
    if (mpTrail) {
        // Protected for as long as the ball holds the pointer. Whoever drops the pointer, the
        // destructor or Update, clears this and marks the trail released.
        mpTrail->mProtected = 1;
        mpTrail->SetSize(512);
    }
}

// Update lets go of the trail itself when the flight ends and nulls the pointer; this covers a
// ball destroyed before that.
CThrakulGooBall::~CThrakulGooBall() {
    if (mpTrail) {
        mpTrail->mReleased = 1;
        mpTrail->mProtected = 0;
        mpTrail = nullptr;
    }
}

// Shapes the flight as a cubic Bezier curve. The middle control points sit a third and two thirds
// of the way along, each pushed aside by up to half the distance in a random direction.
void CThrakulGooBall::SetUpPath() {
    const CVector& start = mControl[0];
    const CVector& target = mControl[3];
    const CVector u = Unit(target - start);
    const int32_t d = Vec_Distance(start, target);
    CVector p1, p2;
    Vec_PerpendicularPair(u, p1, p2);
    for (int32_t i = 1; i <= 2; ++i) {
        CVector& c = mControl[i];
        // 1365 and 2731 are thirds of 4096. For a throw of 960 units the points fall 319 and 640
        // units along.
        c = start + u * ((d * (i == 1 ? 1365 : 2731)) >> 12);
        // A throw of under two units has no room to bend: Rand_Int(0) is not drawn.
        if (d / 2 > 0) {
            const int32_t r = Rand_Int(d / 2);
            const int32_t a = Rand_Int(4096);
            const CVector across = (p1 * Math_Cos(a) + p2 * Math_Sin(a)) >> 12;
            c += across * r;
        }
        // Larger y is lower. A control point below the target is lifted to its height, so the
        // curve dips no lower than the lower of its two ends.
        if (c.y > target.y) c.y = target.y;
    }
    // At least two steps: a nearer target would leave the step size undefined.
    mSteps = d / 32 < 2 ? 2 : d / 32;
    // There is one step per 32 units. At 960 units that is 30 steps of 4096 / 29 = 141, so the
    // last step reaches 4089 of 4096, just short of the target.
    mStepSize = 4096 / (mSteps - 1);
}

// The curve's point at step i, with t running from 0 to 4096. The four weights add up to 2^36,
// hence 64-bit sums; at t = 2048 they are 1/8, 3/8, 3/8 and 1/8.
CVector CThrakulGooBall::PointAt(int32_t i) const {
    int64_t t = int64_t(i) * mStepSize;
    if (t > 4096) t = 4096;
    if (t < 0) t = 0;
    const int64_t s = 4096 - t;
    const int64_t w[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};  // 36 fraction bits
    int64_t out[3] = {0, 0, 0};
    for (int32_t k = 0; k < 4; ++k) {
        // Shifting by 24 before adding and by 12 at the end removes the 36 fraction bits and still
        // keeps part of the fraction in the sum.
        out[0] += (w[k] * mControl[k].x) >> 24;
        out[1] += (w[k] * mControl[k].y) >> 24;
        out[2] += (w[k] * mControl[k].z) >> 24;
    }
    return CVector(int32_t(out[0] >> 12), int32_t(out[1] >> 12), int32_t(out[2] >> 12));
}

// Follows the curve, then flies on straight. Each update tests the stretch from the previous
// position to the new one, so a fast ball cannot pass through the hero between frames.
void CThrakulGooBall::Update() {
    const CVector previous = mPos;
    bool done = false;
    if (mFreeFlight) {
        mPos += mVel * mFrames;
        mFreeFrames += mFrames;
    } else {
        mStep += mFrames;
        if (mStep < mSteps) {
            mPos = PointAt(mStep);
        } else {
            mStep = mSteps - 1;
            mPos = PointAt(mSteps - 1);
            // Steps count frames, so the gap between the last two points is the movement per
            // frame. Flying on with it continues the curve without a jump in speed or direction.
            mVel = PointAt(mSteps - 1) - PointAt(mSteps - 2);
            mFreeFlight = 1;
        }
    }
    CSVector angles;
    Math_AnglesToPoint(angles, previous, mPos);
    // Yaw follows the path, but the x angle is a steady spin of 64 a frame, one turn in 64 frames.
    // It reads the old mAngles, so it must come before the assignment.
    angles.x = int16_t((mAngles.x + 64 * mFrames) & 0xFFF);
    mAngles = angles;

    CPlayer* pHero = Hero_Get();
    CVector contact;
    // Tested on the curve as well as in free flight. An item other than the hero does not count as
    // a hit.
    if (pHero && WorldServices.mpFindItemOnLine &&
        WorldServices.mpFindItemOnLine(previous, mPos, &contact, MechList, nullptr, 4096) == pHero) {
        HITINFO hit;
        hit.mFlags = HIT_KIND | HIT_DAMAGE | HIT_DIRECTION;
        hit.mKind = 11;
        hit.mDamage = 30;
        CVector move = mPos - previous;
        // The knock is made horizontal, however steeply the ball came down.
        move.y = 0;
        hit.mDirection = Unit(move);
        pHero->Hit(&hit);
        // Moved back to the contact point first, so that the flash, the sparks and the trail's
        // last point appear there.
        mPos = contact;
        if (CGlowFlash::Ends(0, 1)) {
            auto* pFlash = new CGlowFlash(mPos, 5, 255, 255, 255, 0, 255, 128, 0, 0, 9, 0, 1, 12, 40, 6, 20, 1, 1);
            const int32_t angle = Rand_Int(4096);
            if (pFlash) pFlash->mStartAngle = int16_t(angle);
        }
        for (int32_t i = 0; i < 10; ++i)
            new CThrakulSpark(mPos);
        done = true;
    } else if (mFreeFlight) {
        // Level geometry is tested in free flight alone; on the curve the ball passes through
        // walls.
        SLineCheck line{};
        line.mStart = previous;
        line.mEnd = mPos;
        Coll_InitLine(&line);
        if (WorldServices.mpCheckLine && WorldServices.mpCheckLine(&line, 1)) {
            mPos = line.mHitPoint;
            const CSVector n = line.mHitNormal;
            // Normals are 4096 long with up negative, and -3546 is the cosine of about 30 degrees.
            // Surfaces nearer to level floor than that get droplets but no splat.
            if (n.y >= -3546) new CThrakulSplat(mPos, n);
            // The ground is probed 50 units out from the surface, clear of the wall just hit. The
            // one height found serves all 24 droplets.
            const CVector out = mPos + CVector(n.x, n.y, n.z) * 50;
            const int32_t ground = Coll_GetGroundHeight(out);
            for (int32_t i = 0; i < 24; ++i)
                new CThrakulDroplet(mPos, ground, n);
            done = true;
        } else if (mFreeFrames >= MAX_FREE_FRAMES) {
            done = true;  // it met nothing: out of the arena for good
        }
    }
    if (mpTrail) mpTrail->AddPoint(mPos);
    if (!done) return;
    if (mpTrail) {
        mpTrail->mReleased = 1;
        mpTrail->mProtected = 0;
        mpTrail = nullptr;
    }
    Kill();
}

// ---- Sparks ----

CThrakulSpark::CThrakulSpark(const CVector& point) {
    mType = BIT_TYPE;
    const CVector side = CameraSide(point);
    const CVector up(0, -4096, 0);
    const int32_t a = Rand_Int(4096);
    const int32_t s = 5 + Rand_Int(30);
    // The velocity lies in the plane facing the camera, at 5 to 34 units an update.
    mVel = side * ((s * Math_Sin(a)) >> 12) + up * ((s * Math_Cos(a)) >> 12);
    const CVector dir = (side * Math_Sin(a) + up * Math_Cos(a)) >> 12;
    const CVector tip = dir * (50 + Rand_Int(50));
    // A quarter turn on from the flight direction, which makes the 10-unit width square to the 50
    // to 99 unit length.
    const int32_t w = (a + 1024) & 0xFFF;
    const CVector width = ((side * Math_Sin(w) + up * Math_Cos(w)) >> 12) * 10;
    const CVector c3 = Rand_Int(2) ? point + width : point - width;
    SetCorners(point + tip, c3 + tip, point, c3);
    SetTextureByChecksum(THRAKUL_SPARK_TEXTURE);
    SetAdditive();
    SetRGB(255, 128, 0);
}

void CThrakulSpark::Update() {
    mPos += mVel;
    // The quad's first corner is mPos and mCorner holds the other three, so both must move by the
    // same amount or the spark would shear.
    for (CVector& c : mCorner)
        c += mVel;
    ++mAge;
    Bit_FadeColour(mColour, 30);
    if ((mColour & 0xFFFFFFu) == 0) Die();
}

// ---- The wall splat ----

CThrakulSplat::CThrakulSplat(const CVector& point, const CSVector& normal) {
    mType = BIT_TYPE;
    SetTexture(GROUP_MISC, SPLAT_FRAME);
    SetAdditive();
    SetRGB(128, 0, 0);
    CVector side, third;
    Vec_BasisFromDirection(CVector(normal.x, normal.y, normal.z), side, third);
    // Half edges of 32 units in the surface's plane give a splat 64 units square.
    const CVector s = side * 32, t = third * 32;
    SetCorners(point - s - t, point + s - t, point - s + t, point + s + t);
    // Each drift is 0 to 63/256 of t, under 8 units an update. Two separate draws let one corner
    // run ahead of the other.
    mDrift[0] = (t * Rand_Int(64)) >> 8;
    mDrift[1] = (t * Rand_Int(64)) >> 8;
    Update();
}

void CThrakulSplat::Update() {
    mCorner[1] += mDrift[0];  // corners 2 and 3, the +t side
    mCorner[2] += mDrift[1];
    ++mAge;
    if (mAge > 30) Bit_FadeColour(mColour, 10);
    if ((mColour & 0xFFFFFFu) == 0) Die();
}

// ---- The drip a droplet leaves ----

CThrakulDrip::CThrakulDrip(const CVector& centre, const CSVector& angles) {
    mType = BIT_TYPE;
    SetTexture(GROUP_MISC, DRIP_FRAME + Rand_Int(3));
    SetAdditive();
    SetRGB(128, 0, 0);
    mTargetSize = 20 + Rand_Int(10);
    mCentre = centre;
    SetFromAnglesAndRoll(centre, angles, 1, 1, Rand_Int(4096));
    // The one-unit quad is built just to get its two edge directions. Halved, they let Update grow
    // the drip evenly about its centre.
    mHalfEdge[0] = (mCorner[0] - mPos) / 2;
    mHalfEdge[1] = (mCorner[1] - mPos) / 2;
    Update();
}

void CThrakulDrip::Update() {
    // Closes a quarter of the gap each update and stalls once the gap is under 4. From 0 towards
    // 20 it goes 5, 8, 11, 13, 14, 15, 16, 17 and stays there.
    mSize += (mTargetSize - mSize) >> 2;
    const CVector a = mHalfEdge[0] * mSize, b = mHalfEdge[1] * mSize;
    // Built from mCentre because SetCorners turns mPos into the first corner.
    SetCorners(mCentre - a - b, mCentre + a - b, mCentre - a + b, mCentre + a + b);
    ++mAge;
    if (mAge > 30) Bit_FadeColour(mColour, 10);
    if ((mColour & 0xFFFFFFu) == 0) Die();
}

// ---- Droplets ----

CThrakulDroplet::CThrakulDroplet(const CVector& point, int32_t groundHeight, const CSVector& normal) {
    mPos = point;
    mGround = groundHeight;
    const CVector n(normal.x, normal.y, normal.z);
    CVector p1, p2;
    Vec_PerpendicularPair(n, p1, p2);
    // Theta stays below a quarter turn from the normal and phi goes all the way round, so droplets
    // leave the surface outwards at 40 units an update.
    const int32_t theta = Rand_Int(1024), phi = Rand_Int(4096);
    const CVector across = (p1 * Math_Cos(phi) + p2 * Math_Sin(phi)) >> 12;
    mVel = ((n * Math_Cos(theta) + across * Math_Sin(theta)) >> 12) * 40;
    SetRGB(128, 0, 0);
    SetSemiTransparent();
    mLifetime = uint16_t(10 + Rand_Int(20));
    // The frames are stored in falling order, 18 to 11. A missing one is null, and ShowFrame then
    // keeps the frame before it.
    for (int32_t i = 0; i < 8; ++i)
        mpFrames[i] = Thrakul_GroupTexture(GROUP_MISC, DROPLET_FRAME - i);
    ShowFrame(mpFrames[0]);
    SetSize(int16_t(80 + Rand_Int(300)));
}

// A textured bit's frame is set once; the droplet's own frame record is given back before the next.
void CThrakulDroplet::ShowFrame(STextureEntry* pEntry) {
    if (!pEntry) return;
    if (mpPSXAnim && mDeleteAnimOnDestruction) {
        Mem_Delete(const_cast<uint8_t*>(mpPSXAnim));
        mpPSXAnim = mpCurrentFrame = nullptr;
        mDeleteAnimOnDestruction = 0;
    }
    SetTexture(pEntry);
}

void CThrakulDroplet::Update() {
    mPos += mVel;
    // Larger y is lower, so this is the ground crossed. The drip is set at mGround, not at the
    // depth the droplet overshot to.
    if (mPos.y > mGround) {
        new CThrakulDrip(CVector(mPos.x, mGround, mPos.z), CSVector(0, -4096, 0));
        Die();
        return;
    }
    // Gravity of about 3.6 units per update squared; a droplet leaving straight up at 40 stops
    // rising after about 11 updates.
    mVel.y += 14792;
    mAnimFrame = int8_t((mAnimFrame + 1) & 7);
    ShowFrame(mpFrames[mAnimFrame]);
    // Tested before the decrement, so a lifetime of 10 ends in the eleventh update. A droplet that
    // dies in the air leaves no drip.
    if (mLifetime == 0) {
        Die();
        return;
    }
    --mLifetime;
}
