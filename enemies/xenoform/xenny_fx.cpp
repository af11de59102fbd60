// The Xenoform's goo and fire: emerging from the floor, the fire death with its fire item, embers and
// burn marks, drips and splats, the blobs and sprays of the splat death, and the module's small helpers.
#include <algorithm>

#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/probe/utils_probe.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/fx.h"
#include "enemies/xenoform/xenoform_internal.h"
#include "render/dcrender.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "world/base/object_types.h"
#include "world/camera.h"
#include "world/world_services.h"

namespace {
// int16_t(0xF000) is -4096, one unit in 4.12; up is negative because y grows downwards.
const CSVector UP(0, int16_t(0xF000), 0);  // lying on a floor, facing up
constexpr uint8_t XENNY_MODELS[] = {2, 3, 4, 5, 7, 8, 9, 10, 12, 15};  // the parts that burst into blobs

// A quad laid flat with a random roll: its centre and the half-edges of a unit of size.
void Lay(CQuadBit* pQuad, const CVector& centre, const CSVector& normal, CVector* pHalfEdge) {
    pQuad->SetFromNormalAndRoll(centre, normal, 1, 1, Rand_Int(4096));
    pHalfEdge[0] = (pQuad->mCorner[0] - pQuad->mPos) / 2;
    pHalfEdge[1] = (pQuad->mCorner[1] - pQuad->mPos) / 2;
}
// Rebuilds the corners from the centre and the vectors Lay stored, so a change of size keeps the
// roll picked at the start. Size 0 puts all four corners on the centre.
void Size(CQuadBit* pQuad, const CVector& centre, const CVector* pHalfEdge, int32_t size) {
    const CVector a = pHalfEdge[0] * size, b = pHalfEdge[1] * size;
    pQuad->SetCorners(centre - a - b, centre + a - b, centre - a + b, centre + a + b);
}
// Red is in the low byte. The masks wrap rather than clamp, 256 becoming 0, so callers must keep
// each channel within 0 to 255.
uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
    return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
}
int32_t RandRange(int32_t low, int32_t high) { return low + Rand_Int(high - low + 1); }
// Random blob and drip velocities of the splat death, whole units a frame.
CVector BurstVelocity() {
    CVector v;
    v.x = RandRange(-15, 15) << 12;
    // Negative y is upwards: the piece leaves level or rising, by whole units.
    v.y = -(Rand_Int(40) << 12);
    v.z = RandRange(-15, 15) << 12;
    return v;
}
CVector FountainVelocity(int32_t speed) {
    // The pitch stays within a quarter turn (1024 of 4096), so the y part is never downwards,
    // while the yaw covers the full circle. The vector is one unit long in 4.12, and the speed
    // turns it into world units a frame.
    const int32_t p = Rand_Int(1024), y = Rand_Int(4096);
    CVector v((Math_Sin(y) * Math_Sin(p)) >> 12, -Math_Cos(p), (Math_Cos(y) * Math_Sin(p)) >> 12);
    return v * speed;
}
// Shared by the destructors of the emergence and the fire death: each passes its own state flag,
// and the tint and sink flags go with it.
void ClearLook(CXenny* pXenny, uint32_t flag) {
    pXenny->mFlags &= ~(CBody::BODYFLAG_TINTED | CXenny::BODYFLAG_SINK);
    pXenny->mSuperFlags &= ~CXenny::SUPERFLAG_SINK;
    pXenny->mXennyFlags &= ~flag;
}
}  // namespace

// ---- Helpers. ----

CXenny* Xenny_Resolve(SMemHandle& handle) {
    auto* p = static_cast<CItem*>(Mem_GetHandlePtr(handle));
    // The type is checked before the cast, which is valid only for a Xenoform. Unlike
    // XennyBase_Resolve, this does not test for a dead item.
    if (!p || p->mType != XENOFORM) return nullptr;
    return static_cast<CXenny*>(p);
}

// A miss gives a height 5000 units below the point instead of an error, so callers can compare
// heights without a separate check.
int32_t Xenny_GroundHeight(const CVector& point, int32_t* pMotion) {
    if (pMotion) *pMotion = 0;
    int32_t height = 0;
    CItem* pItem = nullptr;
    if (!WorldServices.mpFloorHeight || !WorldServices.mpFloorHeight(point, 0, 5000, &height, &pItem))
        return point.y + (5000 << 12);
    // A moving floor carries what lies on it.
    if (pItem && pMotion) *pMotion = pItem->mVel.y;
    return height;
}

std::span<const uint8_t> Xenny_Hooks(const CSuper* pSuper) {
    if (!pSuper || pSuper->mRegion >= MAXPSXS) return {};
    const uint8_t* pTable = PSXRegions[pSuper->mRegion].mpHookTable;
    if (!pTable) return {};
    // The count is a 16-bit little-endian value in the two bytes before the table, and each record
    // takes 8 bytes: bytes 3 and 1 mean 259 records, a span of 2072 bytes.
    const size_t count = size_t(pTable[-2] | pTable[-1] << 8);
    return {pTable, count * 8};
}

// The output is the creature's own position before anything can fail, so callers that ignore the
// result still get a usable point.
bool Xenny_PartPoint(CVector* pOut, CSuper* pSuper, int32_t part, const CSVector& offset) {
    *pOut = pSuper->mPos;
    if (pSuper->mRegion >= MAXPSXS || part < 0 || part >= int32_t(PSXRegions[pSuper->mRegion].mPartCount))
        return false;
    SHookRecord hook{offset, uint16_t(part)};
    if (WorldServices.mpHookPosition) WorldServices.mpHookPosition(pOut, pSuper, &hook);
    return true;
}

bool Xenny_HookPoint(CVector* pOut, CSuper* pSuper, int32_t hook) {
    const std::span<const uint8_t> hooks = Xenny_Hooks(pSuper);
    *pOut = pSuper->mPos;
    // The whole record must fit: hook 2 needs 24 bytes.
    if (hook < 0 || size_t(hook) * 8 + 8 > hooks.size()) return false;
    const uint8_t* p = hooks.data() + 8 * hook;
    // A record is four 16-bit little-endian values, the offset's x, y and z and then the part.
    // They are put together from bytes, so the table needs no alignment.
    auto s16 = [&](int32_t i) { return int16_t(p[2 * i] | p[2 * i + 1] << 8); };
    return Xenny_PartPoint(pOut, pSuper, uint16_t(s16(3)), CSVector(s16(0), s16(1), s16(2)));
}

CVector Xenny_Direction(int32_t pitch, int32_t yaw, int32_t roll) {
    CVector v;
    // A length of 4096 units is 4096 << 12 in 20.12; the shift below leaves 4096, one unit in
    // 4.12.
    Vec_FromAngles(v, 4096, CSVector(int16_t(pitch), int16_t(yaw), int16_t(roll)));
    return v >> 12;
}

void Xenny_GooFlash(const CVector& point, int32_t ring0, int32_t ring1, int32_t ring2, int32_t ring3, int32_t last) {
    if (MemNearFull) return;
    if (auto* p = new CGlowFlash(point, 5, 255, 255, 255, 0, 100, 0, 100, 0, 9, 0, 1, ring0, ring1, ring2, ring3, 1,
                                 last))
        p->mStartAngle = int16_t(Rand_Int(4096));
}

void Xenny_SprayDrips(const CVector& point, int32_t count) {
    if (MemNearFull) return;
    int32_t motion = 0;
    // One probe at the source serves the whole spray; a drip that falls below this height probes
    // again for itself.
    const int32_t floor = Xenny_GroundHeight(point, &motion);
    for (int32_t i = 0; i < count; ++i) {
        const CVector v = FountainVelocity(10 + Rand_Int(20));
        new CXennyDrip(point, v, floor, motion);
    }
}

// The direction (4.12) turned off itself by the angle and spun about itself, times the speed.
CVector Xenny_ConeVelocity(const CVector& direction, int32_t angle, int32_t spin, int32_t speed) {
    CVector side, third;
    Vec_BasisFromDirection(direction, side, third);
    // A unit vector square to the direction, turned about it by the spin.
    const CVector across = ((side * Math_Cos(spin)) >> 12) + ((third * Math_Sin(spin)) >> 12);
    // Angle 0 keeps the direction, 1024 is square to it and 2048 reverses it.
    const CVector v = ((direction * Math_Cos(angle)) >> 12) + ((across * Math_Sin(angle)) >> 12);
    return v * speed;
}

void Xenny_SplashDrips(const CVector& point, const CVector& direction, int32_t count) {
    Xenny_GooFlash(point, 36, 120, 18, 60, 2);
    if (MemNearFull) return;
    int32_t motion = 0;
    // The probe starts 100 units out along the direction: a 4.12 unit vector times 100 is already
    // 100 units in 20.12.
    const int32_t floor = Xenny_GroundHeight(point + direction * 100, &motion);
    for (int32_t i = 0; i < count; ++i) {
        // The angle runs from -1824 to -225, about 160 to 20 degrees off the direction, and the
        // spin covers an eighth of a turn, so the drips leave as a fan to one side and not as a
        // full cone.
        const int32_t angle = Rand_Int(1600) - 1824;
        const int32_t spin = Rand_Int(512);
        const int32_t speed = 20 + Rand_Int(20);
        new CXennyDrip(point, Xenny_ConeVelocity(direction, angle, spin, speed), floor, motion);
    }
}

void Xenny_SplattyDeath(CXenny* pXenny) {
    // The creature is hidden before the memory check, so it vanishes even when there is no room
    // for the pieces. It is only hidden here; its health and state are left alone.
    pXenny->mFlags |= CBody::BODYFLAG_HIDDEN;
    pXenny->mFrameFlags |= CXenny::FF_HIDDEN;
    Xenny_GooFlash(pXenny->mPos, 36, 120, 18, 60, 2);
    if (MemNearFull) return;
    int32_t motion = 0;
    const int32_t floor = Xenny_GroundHeight(pXenny->mPos, &motion);
    for (uint8_t part : XENNY_MODELS) {
        CVector at;
        // A model without the part bursts without its blob.
        if (!Xenny_PartPoint(&at, pXenny, part)) {
            Sys_Assert("Bad model in XennyModels");
            continue;
        }
        new CXennyBlob(at, BurstVelocity(), floor);
        for (int32_t k = 0; k < 3; ++k)
            new CXennyDrip(at, FountainVelocity(20 + Rand_Int(20)), floor, motion);
    }
    // With all ten parts present this makes 13 blobs and 30 drips.
    for (int32_t k = 0; k < 3; ++k)
        new CXennyBlob(pXenny->mPos, BurstVelocity(), floor);
}

// ---- Emerging. ----

CXennyEmerge::CXennyEmerge(CXenny* pXenny) {
    if (!pXenny || pXenny->mType != XENOFORM) {
        Sys_Assert("CXennyEmerge needs a Xenoform");
        Die();
        return;
    }
    mhXenny = Mem_MakeHandle(pXenny);
    pXenny->mFlags |= CBody::BODYFLAG_TINTED | CXenny::BODYFLAG_SINK;
    pXenny->mSuperFlags |= CXenny::SUPERFLAG_SINK;
    pXenny->mXennyFlags |= CXenny::XF_EMERGING;
    pXenny->mColour = Rgb(100, 0, 0);
    // The ground level in whole units: HEIGHT below the body's position, as y grows downwards.
    mSinkLevel = (pXenny->mPos.y >> 12) + CXenny::HEIGHT;
    pXenny->mSinkLevel = int16_t(mSinkLevel);
    CVector at;
    // The point is taken before the body is moved under the floor below; afterwards the quad would
    // lie too deep.
    Xenny_PartPoint(&at, pXenny, 1);
    new CXennyEmergeQuad(at);
    pXenny->mPos.y = (mSinkLevel + 100) << 12;
}

CXennyEmerge::~CXennyEmerge() {
    if (CXenny* p = Xenny_Resolve(mhXenny)) ClearLook(p, CXenny::XF_EMERGING);
}

void CXennyEmerge::Update() {
    CXenny* p = Xenny_Resolve(mhXenny);
    if (!p) {
        Die();
        return;
    }
    // Progress waits until mFrames reaches 16, then gains 200 a frame. From 0 to 4096 takes 21
    // steps, the last one cut short by the min.
    if (++mFrames >= 16) mProgress = std::min(mProgress + 200, 4096);
    // Full progress lifts by 4096 * 200, which is 200 units in 20.12, so the body goes from 100
    // units under the ground level to 100 above it.
    p->mPos.y = ((mSinkLevel + 100) << 12) - mProgress * 200;
    const int32_t grey = mProgress * 32 / 4096;
    // The tint goes from dark red (100, 0, 0) to grey (32, 32, 32); halfway it is (66, 16, 16).
    p->mColour = Rgb(100 - mProgress * 68 / 4096, grey, grey);
    if (mProgress >= 4096) Die();
}

CXennyEmergeQuad::CXennyEmergeQuad(const CVector& point) {
    mType = BIT_TYPE;
    SetTexture(XGROUP_WEBSPLAT, 0);
    SetAdditive();
    SetRGB(100, 0, 0);
    mCentre = point;
    Lay(this, point, UP, mHalfEdge);
    // This first update picks the target size and sets the corners, so the quad has its shape
    // before its first frame.
    Update();
}

void CXennyEmergeQuad::Update() {
    if (mAge == 0) mTargetSize = 100 + Rand_Int(50);
    if (mAge < 15) {
        // Half the remaining gap each frame: for a target of 120 the size is 60, 90, 105.
        mSize += (mTargetSize - mSize) / 2;
    } else {
        // The shrink reaches 4096 in 25 steps. The size then comes out as exactly 0, which ends
        // the quad.
        mShrink = std::min(mShrink + 170, 4096);
        mSize = mTargetSize - mTargetSize * mShrink / 4096;
    }
    ++mAge;
    Size(this, mCentre, mHalfEdge, mSize);
    if (mSize <= 0 && mAge > 15) Die();
}

// ---- Fire. ----

CXennyFireDeath::CXennyFireDeath(CXenny* pXenny) {
    if (!pXenny || pXenny->mType != XENOFORM) {
        Sys_Assert("CXennyFireDeath needs a Xenoform");
        Die();
        return;
    }
    mhXenny = Mem_MakeHandle(pXenny);
    pXenny->mFlags |= CBody::BODYFLAG_TINTED | CXenny::BODYFLAG_SINK;
    pXenny->mSuperFlags |= CXenny::SUPERFLAG_SINK;
    pXenny->mXennyFlags |= CXenny::XF_FIRE_DEATH;
    mSinkLevel = (pXenny->mPos.y >> 12) + CXenny::HEIGHT;
    pXenny->mSinkLevel = int16_t(mSinkLevel);
    pXenny->mColour = Rgb(32, 32, 32);
    const int32_t hooks = int32_t(Xenny_Hooks(pXenny).size() / 8);
    // No room for the points: the creature burns without burn marks.
    if (hooks > 0) mpPoints = static_cast<CVector*>(Mem_NewAligned(sizeof(CVector) * size_t(hooks), 0, 1, 0, 1));
    if (mpPoints) {
        // The count is set only together with the memory, so Update's loop has nothing to walk
        // when the allocation failed.
        mNumPoints = hooks;
        for (int32_t i = 0; i < hooks; ++i)
            Xenny_HookPoint(&mpPoints[i], pXenny, i);
    }
    // The flame stands at ground level, HEIGHT below the body's position.
    new CXennyFire(pXenny->mPos + CVector(0, CXenny::HEIGHT << 12, 0));
}

CXennyFireDeath::~CXennyFireDeath() {
    if (CXenny* p = Xenny_Resolve(mhXenny)) ClearLook(p, CXenny::XF_FIRE_DEATH);
    if (mpPoints) Mem_Free(mpPoints);
    mpPoints = nullptr;
}

void CXennyFireDeath::Update() {
    CXenny* p = Xenny_Resolve(mhXenny);
    if (!p) {
        Die();
        return;
    }
    // The sum runs from 106 to 306 and is cut at 255, since Rgb would wrap a larger value to a
    // dark red.
    const int32_t c = std::min(((Math_Sin(mPhase) * 100) >> 12) + 206, 255);
    mPhase = (mPhase + 80) & 0xFFF;
    p->mColour = Rgb(c, (c * 123) >> 8, 0);
    // Set again each frame, so the tint holds even if the flag was cleared since the last one.
    p->mFlags |= CBody::BODYFLAG_TINTED;
    const int32_t hooks = int32_t(Xenny_Hooks(p).size() / 8);
    for (int32_t k = 0; k < 2 && hooks > 0; ++k) {
        CVector at;
        Xenny_HookPoint(&at, p, Rand_Int(hooks));
        // Only x and z come from the hook; the ember starts on the ground below or above it.
        at.y = mSinkLevel << 12;
        new CXennyEmber(at, 256);
    }
    // The creature burns in place for the first 30 frames; the sinking below starts after them.
    if (++mFrames <= 30) return;
    const int32_t sink = mSinkLevel << 12;
    for (int32_t i = 0; i < mNumPoints; ++i) {
        CVector& q = mpPoints[i];
        // Tested before the move, so each point leaves its mark once, on the frame it crosses.
        // With the ground at 400, a point at 398 goes to 402 and marks; next frame it is already
        // under. A point that began below the ground leaves none.
        const bool above = q.y <= sink;
        q.y += 4 << 12;
        if (above && q.y > sink) new CXennyGrowQuad(CVector(q.x, sink, q.z));
    }
    // The body sinks at the same 4 units a frame as the saved points, which keeps the marks in
    // step with it.
    p->mPos.y += 4 << 12;
    // The creature dies only once its position is 100 units under the ground level, and the effect
    // ends with it.
    if (p->mPos.y > (mSinkLevel + 100) << 12) {
        p->Die(0);
        Die();
    }
}

CXennyFire::CXennyFire(const CVector& position) {
    SetModel("fire");
    mPos = position;
    mFlags |= BODYFLAG_SUPER | BODYFLAG_SCALED | BODYFLAG_TINTED;
    // The height starts at 0, so the flame grows out of the ground.
    mScale = CSVector(3000, 0, 3000);
    mColour = 0xFFFFFFu;
    AddToList(&MiscList);
    // Counts the live flames; the destructor takes this one off again, so the two must stay
    // paired.
    ++XenBurnCount;
}

CXennyFire::~CXennyFire() { --XenBurnCount; }

void CXennyFire::Update() {
    // Half a turn is added to the camera's yaw, so the flame faces the camera.
    if (CCamera* pCamera = Cam_Get()) mAngles.y = int16_t((pCamera->mAngles.y + 2048) & 0xFFF);
    mScale.x = mScale.z = 3000;
    if (++mFrames <= 60) {
        mGrey = std::min(mGrey, 128);
        mScale.y = int16_t(std::min(mScale.y + 800, 4096));
    } else {
        // A grey of 128 is gone in 32 frames, while the full height of 4096 would take 55, so the
        // flame fades out before it has shrunk flat.
        mGrey = std::max(mGrey - 4, 0);
        mScale.y = int16_t(std::max(mScale.y - 75, 0));
        if (mGrey == 0 || mScale.y == 0) Kill();
    }
    mColour = Rgb(mGrey, mGrey, mGrey);
    DCRender_SetItemMatrix(this);
}

CXennyEmber::CXennyEmber(const CVector& position, int32_t strength) {
    SetAnim(XGROUP_MISC);
    SetFrame(5);
    SetSemiTransparent();
    mPos = position;
    mCentre = position;
    mRadius = 10 + Rand_Int(10);
    mPhaseA = Rand_Int(4096);
    mPhaseB = Rand_Int(4096);
    mSize = int16_t(350 + Rand_Int(200));
    // Strength 256 is full: a delay of 5 to 9 frames and a rise of 6 to 10 units a frame. A
    // strength of 128 gives about half of both.
    mRiseDelay = strength * (5 + Rand_Int(5)) / 256;
    mRiseSpeed = strength * (6 + Rand_Int(5)) / 256;
    SetRGB(255, 128, 0);
}

void CXennyEmber::Update() {
    mPos.y -= mRiseSpeed << 12;
    // The ember circles its centre by mPhaseA while mPhaseB swells and shrinks the radius.
    const int32_t f = Math_Sin(mPhaseB) * mRadius;  // 20.12
    mPos.x = mCentre.x + int32_t((int64_t(f) * Math_Sin(mPhaseA)) >> 12);
    mPos.z = mCentre.z + int32_t((int64_t(f) * Math_Cos(mPhaseA)) >> 12);
    mPhaseA = (mPhaseA + 100) & 0xFFF;
    mPhaseB = (mPhaseB + 100) & 0xFFF;
    // The delay holds back the fading; the ember rises from its first update.
    if (mRiseDelay > 0) {
        --mRiseDelay;
    } else {
        // mRGB holds the steady colour and loses 15 a frame, so red goes from 255 to 0 in 17
        // frames.
        for (uint8_t& c : mRGB)
            c = uint8_t(std::max(int32_t(c) - 15, 0));
        if ((mRGB[0] | mRGB[1] | mRGB[2]) == 0) {
            Die();
            return;
        }
    }
    // The flicker scales only the drawn colour. Writing it back to mRGB would make the ember
    // darken at random and die early.
    const int32_t m = Rand_Int(256);
    mColour = (mColour & 0xFF000000u) | Rgb(mRGB[0] * m / 256, mRGB[1] * m / 256, mRGB[2] * m / 256);
}

CXennyGrowQuad::CXennyGrowQuad(const CVector& point) {
    mType = BIT_TYPE;
    SetTexture(XGROUP_WEBSPLAT, 0);
    SetAdditive();
    SetRGB(255, 0, 0);
    mCentre = point;
    Lay(this, point, UP, mHalfEdge);
    Update();
}

void CXennyGrowQuad::Update() {
    if (mAge++ == 0) mTargetSize = 70 + Rand_Int(50);
    if (mSize < mTargetSize) {
        // Grows by 10 a frame and stops exactly on the target; only then does the fade start, and
        // the quad ends once it is black.
        mSize = std::min(mSize + 10, mTargetSize);
    } else {
        Bit_FadeColour(mColour, 10);
        if ((mColour & 0xFFFFFFu) == 0) Die();
    }
    Size(this, mCentre, mHalfEdge, mSize);
}

// ---- Goo. ----

CXennyDrip::CXennyDrip(const CVector& position, const CVector& velocity, int32_t floorHeight, int32_t floorMotion) {
    mType = BIT_TYPE;
    SetTexture(XGROUP_XENDROP, 0);
    SetAdditive();
    SetRGB(59, 11, 55);
    // Head and tail start together, so the streak has no length until the first update.
    mHead = position;
    mPrev = position;
    mVel = velocity;
    mFloor = floorHeight;
    mMotion = floorMotion;
    Lay();
}

void CXennyDrip::Lay() {
    CVector side;
    Vec_CameraFacingSide(mPrev, mHead, side);
    side = side * 10;
    SetCorners(mHead - side, mHead + side, mPrev - side, mPrev + side);
}

void CXennyDrip::Update() {
    mPrev = mHead;
    mHead += mVel;
    mVel.y += XENNY_GRAVITY;
    // The floor given at birth was probed at the source, so it is looked up once more where the
    // drip really comes down. If that floor is lower, the drip falls on.
    if (mHead.y > mFloor && !mReprobed) {
        mReprobed = 1;
        mFloor = Xenny_GroundHeight(mPrev, &mMotion);
    }
    if (mHead.y > mFloor) mHead.y = mFloor;
    Lay();
    // Both ends must be down. With the floor at 100, a head going from 96 to 104 is held at 100
    // and the streak is still drawn; on the next frame the tail is at 100 too and the splat
    // replaces it.
    if (mPrev.y >= mFloor && mHead.y >= mFloor) {
        new CXennySplat(mHead, mMotion);
        Die();
        return;
    }
    // Ends a drip that has met no floor by then.
    if (++mAge > 60) Die();
}

CXennySplat::CXennySplat(const CVector& position, int32_t floorMotion) {
    mType = BIT_TYPE;
    SetTexture(XGROUP_SPLATS, Rand_Int(3));
    SetOpaque();
    SetRGB(47, 9, 44);
    mMotion = floorMotion;
    mCentre = position;
    mTargetSize = 20 + Rand_Int(10);
    Lay(this, position, UP, mHalfEdge);
    Size(this, mCentre, mHalfEdge, mSize);
}

void CXennySplat::Update() {
    // The splat rides on a moving floor at the speed found by the drip's probe.
    mCentre.y += mMotion;
    // The whole-number division stops once the gap is under 4: a target of 28 is left at 25.
    mSize += (mTargetSize - mSize) / 4;
    Size(this, mCentre, mHalfEdge, mSize);
    if (++mAge <= 30) return;
    // An opaque quad would fade to black; added to the picture, a black one shows nothing, so the
    // splat fades away.
    SetAdditive();
    Bit_FadeColour(mColour, 5);
    if ((mColour & 0xFFFFFFu) == 0) Die();
}

CXennyBlob::CXennyBlob(const CVector& position, const CVector& velocity, int32_t floorHeight) {
    SetModel("xenblob");
    mPos = position;
    mVel = velocity;
    mFloor = floorHeight;
    mFlags |= BODYFLAG_SCALED;
    mScale = CSVector(256, 256, 256);
    mAngles.x = int16_t(Rand_Int(4096));
    mAngles.y = int16_t(Rand_Int(4096));
    mAngles.z = int16_t(Rand_Int(4096));
    mSpin.x = int16_t(Rand_Int(200));
    mSpin.z = int16_t(Rand_Int(200));
    AddToList(&BulletList);
}

void CXennyBlob::Update() {
    mPos += mVel;
    mVel.y += XENNY_GRAVITY;
    mAngles = (mAngles + mSpin).WrapAngles();
    if (mPos.y > mFloor) {
        mPos.y = mFloor;
        // Halved on each frame spent under the floor height, so the blob slides to a stop.
        mVel.x /= 2;
        mVel.z /= 2;
        // Only the first landing sets the blob upright with a random yaw and ends its tumbling;
        // later frames must not turn it again.
        if (!mLanded) {
            mLanded = 1;
            mAngles = CSVector(0, int16_t(Rand_Int(4096)), 0);
            mSpin = CSVector();
        }
    }
    DCRender_SetItemMatrix(this);
    if (++mFrames > 20) Kill();
}
