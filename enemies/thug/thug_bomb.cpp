// The henchman's bomb: its launch on a parabola to the aim point, bounces, rest, glow, blink and blast.
#include "enemies/thug/thug_bomb.h"

#include <algorithm>
#include <cstdlib>

#include "core/math/matrix.h"
#include "core/system/pctimer.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "effects/fx.h"
#include "render/spool.h"
#include "world/coll.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
// Flies, bounces and blows up a thrown bomb, in 20.12 fixed point with y pointing down. The
// constructor stores the target list and position, lets Init set up the model, fuse and glow, and
// then takes its speed from LaunchVelocity. Update moves the bomb until mLanded is set, and goes
// on with shadow, blink and fuse after that. When the fuse runs out or mExplodeDue is set, Blast
// hurts what is near and kills the bomb.
constexpr int32_t U = 4096;
constexpr int32_t RAISE = 20 * U;  // the tests are made this far above the bomb
constexpr int32_t GRAVITY = 0x8000;
constexpr uint32_t DEFAULT_MODEL = 0x51e46aafu;

// Finds the root rounded down, one binary digit at a time, starting from the largest power of four
// not above n. For 10 that is 4: r becomes 4, then 3, and 3 is returned. Zero and negative input
// give 0.
int32_t Sqrt64(int64_t n) {
    if (n <= 0) return 0;
    int64_t r = 0, bit = int64_t(1) << 62;
    while (bit > n)
        bit >>= 2;
    while (bit) {
        if (n >= r + bit) {
            n -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return int32_t(r);
}
}  // namespace

CVector CThugBomb::LaunchVelocity(const CVector& start, const CVector& aim, int32_t speed) {
    const int64_t dx = (int64_t(aim.x) - start.x) >> 12, dy = (int64_t(aim.y) - start.y) >> 12;
    const int64_t dz = (int64_t(aim.z) - start.z) >> 12;
    const int32_t length = Sqrt64(dx * dx + dz * dz);
    // Both values are divisors below, directly or through h. A throw with no horizontal distance
    // goes straight up at 20 units a frame.
    if (length == 0 || speed <= 0) return CVector(0, -20 * U, 0);
    // In 64 bits and 20.12: the horizontal speed is nine tenths of the throw's, and the rise is the one
    // that brings the bomb to the aim height as it covers the distance at that speed.
    const int64_t h = int64_t(speed) * 9 * U / 10;  // 20.12 a frame
    const int64_t vx = h * dx / length, vz = h * dz / length;
    // Half of gravity times the flight time is taken off, which makes the bomb rise. For 900 units
    // on the level at speed 40, h is 36 units a frame, the flight lasts 25 frames and vy is -100
    // units.
    const int64_t vy = h * dy / length - int64_t(GRAVITY / 2) * length * U / h;
    return CVector(int32_t(vx), int32_t(vy), int32_t(vz));
}

CThugBomb::CThugBomb(const CVector& start, const CVector& aim, int32_t speed, int16_t damage, uint16_t radius,
                     CItem** ppTargets, uint32_t model, uint8_t explodeOnContact, uint8_t)
    : mDamage(damage), mBlastRadius(radius) {
    // The list and the position must be set before Init, which reads the list to choose the type
    // and copies the position into the glow.
    mppTargets = ppTargets;
    mPos = start;
    Init(model, explodeOnContact);
    mVel = LaunchVelocity(start, aim, speed);
}

void CThugBomb::Init(uint32_t model, uint8_t explodeOnContact) {
    AddToList(&BulletList);
    mType = mppTargets == &MechList ? 63 : 64;
    const int32_t found = Spool_GetModel(model ? model : DEFAULT_MODEL, model ? ObjFileRegion : int32_t(ItemsRegion));
    // A bomb whose model is not found is hidden but otherwise runs as usual, blast included.
    if (found < 0)
        mFlags |= BODYFLAG_HIDDEN;
    else
        mModel = uint16_t(found);
    mStartTick = GameTicks.load();
    // Moves the start 120 to 599 ticks into the future, so the age in Update begins negative and
    // has to be read as signed.
    if (Trig_GetLevelId() == LONG_FUSE_LEVEL) mStartTick += uint32_t(120 + Rand_Int(480));
    mExplodeOnContact = explodeOnContact;
    mStrength = uint16_t(mDamage);
    mRadius = mBlastRadius;
    if (mppTargets == &MechList) mItemFlags &= uint16_t(~ITEMFLAG_TARGETABLE);
    mShadowSize = 300;
    mpGlow = new CGlow(4, 2);
    if (mpGlow) {
        mpGlow->mProtected = 1;
        mpGlow->SetFringeWidth(0, 16);
        mpGlow->SetFringeWidth(1, 16);
        mpGlow->SetCentreRGB(0, 0, 0);
        mpGlow->SetRingRGB(0, 0, 0);
        mpGlow->SetFringeRGB(0, mGlowColour[0], mGlowColour[1], mGlowColour[2]);
        mpGlow->SetFringeRGB(1, 0, 0, 0);
        mpGlow->SetRadius(0);
        mpGlow->mPos = mPos;
        Rand_Int(1024);  // the glow's random turn
    }
}

CThugBomb::~CThugBomb() {
    // The bomb owns its glow, so it goes with the bomb.
    delete mpGlow;
    mpGlow = nullptr;
    // The item's destructor unlinks it from its list.
}

void CThugBomb::Update() {
    // Every test below uses the raised position. The same amount is added back before the blast
    // and the glow, so no early return may be put in between.
    mPos.y -= RAISE;
    if (!mLanded) {
        SLineCheck check{};
        check.mStart = mPos;
        // The line reaches two steps ahead, but a hit counts only if it lies within one step's
        // travel, measured after gravity has been added.
        check.mEnd = mPos + mVel * 2;
        Coll_InitLine(&check);
        const bool hit = WorldServices.mpCheckLine && WorldServices.mpCheckLine(&check, 0);
        mPos += mVel;
        mVel.y += GRAVITY;
        const int32_t travel = Vec_Distance(CVector(), mVel);
        if (hit && Vec_Distance(check.mStart, check.mHitPoint) <= travel) {
            mPos = check.mHitPoint;
            if (WorldServices.mpPlayPositional) WorldServices.mpPlayPositional(42, mPos, 0);
            // The blast waits for the end of this update, when the raise has been taken back.
            if (mExplodeOnContact) mExplodeDue = 1;
            // Reflected about the face and halved, with a kick sideways.
            const CVector n(check.mHitNormal.x, check.mHitNormal.y, check.mHitNormal.z);
            // The normal has 4096 as one, hence the shift. Falling at 40 units onto a level floor,
            // n.y is -4096 and dot is -40 units, so the speed turns to -40 and is halved to -20.
            const int64_t dot = (int64_t(mVel.x) * n.x + int64_t(mVel.y) * n.y + int64_t(mVel.z) * n.z) >> 12;
            CVector v(int32_t(mVel.x - 2 * dot * n.x / 4096), int32_t(mVel.y - 2 * dot * n.y / 4096),
                      int32_t(mVel.z - 2 * dot * n.z / 4096));
            v = CVector(v.x / 2, v.y / 2, v.z / 2);
            v.x += (Rand_Int(11) - 5) * U;
            v.z += (Rand_Int(11) - 5) * U;
            mVel = v;
            // The bomb rests when it rebounds at less than about 15 units a frame from a face
            // within some 31 degrees of level. The rebound of 20 above would bounce again.
            if (mVel.y >= -0xefff && n.y < -3500) {
                mLanded = 1;
                if (Trig_GetLevelId() == LONG_FUSE_LEVEL) {
                    int32_t floor = 0;
                    // No floor near: it stays at the height it came to rest.
                    if (WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(mPos, 50, 50, &floor, nullptr))
                        mPos.y = floor;
                    mVel.Clear();
                }
            }
        }
        const int32_t speed = Vec_Distance(CVector(), mVel);
        mAngles.x = int16_t((mAngles.x + speed * 410 / 128) & 0xfff);
        // A z speed under one unit is kept out of the division; the heading is then a quarter turn
        // to the side of x, or stays as it was if x is small too.
        if (std::abs(mVel.z) < U)
            mAngles.y = int16_t(std::abs(mVel.x) < U ? mAngles.y : (mVel.x < 0 ? -1024 : 1024) & 0xfff);
        else
            mAngles.y = int16_t(Math_ArcTan(int32_t(int64_t(mVel.x) * 4096 / mVel.z)) & 0xfff);
    }
    // The shadow on what lies below.
    {
        SLineCheck down{};
        down.mStart = mPos;
        down.mEnd = mPos + CVector(0, 3000 * U, 0);
        Coll_InitLine(&down);
        if (WorldServices.mpCheckLine && WorldServices.mpCheckLine(&down, 0)) {
            mShadowPos = down.mHitPoint;
            // The shadow fades with height: 29 at 128 units, and 0 from 305 units on. The height
            // includes the raise.
            const int32_t level = 50 - ((down.mHitPoint.y - mPos.y) >> 12) * 21 / 128;
            mShadowLevel = level < 0 ? 0 : level;
            EnableShadow();
        } else {
            DisableShadow();
        }
    }
    const int32_t age = int32_t(GameTicks.load() - mStartTick);  // before the start on the long-fuse level
    if (age > BLINK && mpGlow) {
        // Bit 1 of the frame count changes every two frames, so the glow alternates between its
        // own colour and one twice as bright, capped at 255.
        const bool bright = WorldServices.mpLevelFrameCount && (*WorldServices.mpLevelFrameCount & 2);
        auto channel = [&](int32_t i) { return bright ? std::min(2 * mGlowColour[i], 255) : int32_t(mGlowColour[i]); };
        mpGlow->SetFringeRGB(0, channel(0), channel(1), channel(2));
    }
    mPos.y += RAISE;
    if (age > FUSE || mExplodeDue) {
        Blast();
        return;
    }
    if (mpGlow) mpGlow->mPos = mPos;
}

void CThugBomb::Blast() {
    if (mppTargets) BlastItems(*mppTargets, mBlastRadius, 100, 10, 29);
    BlastItems(EnvironmentalObjectList, mBlastRadius, 100, 10, 29);
    // Skipped when MechList was already the target list, so that nothing in it is hit twice by one
    // blast.
    if (mppTargets != &MechList) BlastItems(MechList, mBlastRadius, 100, 10, 29);
    BlastEnviroItems(mBlastRadius);
    for (int32_t i = 0; i < 2; ++i)
        new CExplosionTracker(mPos + CVector(Rand_Int(50) * U, Rand_Int(50) * U, Rand_Int(50) * U));
    if (WorldServices.mpPlayPositional) WorldServices.mpPlayPositional(32809, mPos, 0);
    if (CGlowFlash::Ends(1, 4))
        new CGlowFlash(mPos, 5, 255, 255, 255, 1, 128, 100, 0, 1, 60, 0, 1, 100, 120, 80, 100, 10, 4);
    // Comes last because the effects above still use the bomb's position.
    Kill();
}
