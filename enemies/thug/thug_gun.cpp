// The gangs' guns: the thug fires four bullets a firing anim from one pistol whose arm follows the hero's
// height, the henchman one from each of two guns; and the henchman's spit.
#include <algorithm>

#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "enemies/thug/thug_gun_internal.h"
#include "enemies/thug/thug_internal.h"
#include "hero/hero.h"
#include "render/m3dutils.h"
#include "world/coll.h"
#include "world/world_services.h"

namespace {
constexpr uint16_t BANK = 0x8000;  // ids of the level's sound bank
constexpr int32_t SHOT_ARG = 500;
constexpr int32_t RELOAD_DELAY = 66;  // frames from a shot to the reload sound
constexpr int32_t U = 4096;
constexpr uint8_t THUG_RGB[3] = {100, 100, 255};
constexpr uint8_t HENCHMAN_RGB[3] = {255, 128, 0};

void PlaySoundAt(uint16_t id, const CVector& at) {
    if (WorldServices.mpPlayPositional) WorldServices.mpPlayPositional(id, at, 0);
}
}  // namespace

// ---- The marks of a bullet ----

CThugBulletTracer::CThugBulletTracer(const CVector& start, const CVector& end, CItem* pTarget, const SLineCheck* pLine,
                                     int32_t r, int32_t g, int32_t b) {
    if (pTarget && pLine) Sys_Assert("pSuper and pLineInfo are both non-NULL in call to CThugBulletTracer");
    mPos = start;
    if (pLine) Thug_SpawnRicochet(pLine, r, g, b);
    if (pTarget) {
        SSegmentHit hit;
        if (WorldServices.mpTestSegmentModel && WorldServices.mpTestSegmentModel(pTarget, start, end, &hit, 4096)) {
            const SHookRecord hook{CSVector(hit.mPoint.x, hit.mPoint.y, hit.mPoint.z), hit.mPart};
            new CThugHitPing(pTarget, &hook);
        }
    }
    LayRibbons(start, end, r, g, b);
}

void Thug_SpawnRicochet(const SLineCheck* pLine, int32_t r, int32_t g, int32_t b) {
    // A check that stopped on nothing has no point or face to ricochet from.
    if (!pLine || !pLine->mpHitItem) return;
    PlaySoundAt(uint16_t(BANK | ((b == 255 ? 39 : 12) + Rand_Int(2))), pLine->mHitPoint);
    CVector streak, side, third;
    Cop_RicochetAxes(*pLine, streak, side, third);
    new CThugRicochet(pLine->mHitPoint, streak, side, r, g, b);
    new CThugRicochet(pLine->mHitPoint, streak, third, r, g, b);
}

// ---- The guns ----

int32_t CThug::FireGun() { return IsHenchman() ? FireSwatShot(1) : FireShot(1); }

int32_t CThug::ShotIndex() const { return int32_t((mNodeFlags & THUG_SHOT_MASK) >> THUG_SHOT_SHIFT); }

void CThug::CountShot() {
    const uint32_t next = uint32_t(ShotIndex() + 1) << THUG_SHOT_SHIFT;
    mNodeFlags = (mNodeFlags & ~THUG_SHOT_MASK) | (next & THUG_SHOT_MASK);
    PlaySound(uint16_t(BANK | ((IsHenchman() ? 9 : 2) + Rand_Int(2))), SHOT_ARG);
    if (mReloadTimer == 0) mReloadDelay = RELOAD_DELAY;
}

int32_t CThug::FireShot(int32_t aimed) {
    if (IsHenchman()) return FireSwatShot(aimed);
    delete mpShotLine;
    mpShotLine = nullptr;
    AimArm(GunHook(0));
    const int32_t shot = ShotIndex();
    if (mAnim != THUG_FIRING_ANIM || shot >= int32_t(std::size(THUG_SHOT_FRAMES)) || mFrame < THUG_SHOT_FRAMES[shot])
        return 0;
    CountShot();
    // The arm has turned: the barrel runs from hook 1 through the muzzle at hook 0.
    const CVector muzzle = GunHook(0);
    const CVector barrel = muzzle - GunHook(1);
    return Discharge(muzzle, muzzle + barrel * THUG_REACH, aimed, THUG_RGB, true);
}

int32_t CThug::FireSwatShot(int32_t aimed) {
    delete mpShotLine;
    mpShotLine = nullptr;
    const int32_t shot = ShotIndex();
    if (mAnim != HENCHMAN_FIRING_ANIM || shot >= int32_t(std::size(HENCHMAN_SHOT_FRAMES)) ||
        mFrame < HENCHMAN_SHOT_FRAMES[shot])
        return 0;
    CountShot();
    // The first gun on hooks 2 and 3, the second on hooks 0 and 1.
    const CVector rear = GunHook(shot == 0 ? 2 : 0);
    const CVector front = GunHook(shot == 0 ? 3 : 1);
    const CVector barrel = front - rear;
    return Discharge(rear + barrel * HENCHMAN_MUZZLE, front + barrel * HENCHMAN_REACH, aimed, HENCHMAN_RGB, shot == 0);
}

int32_t CThug::Discharge(const CVector& muzzle, CVector end, int32_t aimed, const uint8_t* pRGB, bool showHit) {
    CVector aim = end - muzzle;
    if (aimed) AimShot(muzzle, &end, &aim, mShotSpread);
    SLineCheck line{};
    line.mStart = muzzle;
    line.mEnd = end;
    const int32_t result = TraceShot(&line, aim, aimed);
    if (result < 0) {
        delete mpShotLine;
        mpShotLine = nullptr;
        return 0;
    }
    if (!MemNearFull) {
        // The second gun shows its bullet's end as a miss; the record then holds no hit to ricochet from.
        if (result == 1 && showHit)
            new CThugBulletTracer(muzzle, line.mEnd, Hero_Get(), nullptr, pRGB[0], pRGB[1], pRGB[2]);
        else
            new CThugBulletTracer(muzzle, line.mEnd, nullptr, &line, pRGB[0], pRGB[1], pRGB[2]);
    }
    if (!(mFlags & BODYFLAG_CULLED)) {
        if (!MemNearFull)
            new CGlowFlash(muzzle, 5, pRGB[0], pRGB[1], pRGB[2], 32, 0, 0, 0, 0, 50, 20, 1, 20, 10, 40, 20, 10, 1);
        UpdateShotLine(muzzle, line.mEnd);
    }
    return result == 1 ? 1 : 0;
}

void CThug::AimArm(const CVector& muzzle) {
    const CPlayer* pHero = Hero_Get();
    int32_t wanted = 0;
    if (pHero) {
        const int32_t rise = muzzle.y - pHero->mPos.y;  // up is -y
        if (rise > U || rise < -U) {
            const int32_t straight = Vec_Distance(muzzle, pHero->mPos);
            const int32_t across = Vec_DistanceXZ(muzzle, pHero->mPos);
            const int32_t cosine = straight > 0 ? int32_t(int64_t(across) * 4096 / straight) : 0;
            wanted = Math_ArcCos(std::clamp(cosine, -4096, 4096));
            if (rise < 0) wanted = -wanted;
        }
    }
    // The arm is the one part of the thug's own table; another table in place gives way to it.
    if (mpHierarchy != THUG_ARM_PARTS || !mpParts) M3dUtils_InitHierarchy(this, THUG_ARM_PARTS);
    if (!mpParts || mpHierarchy != THUG_ARM_PARTS || mPartCount < 1) return;
    int16_t& angle = mpParts[0].mRotation.x;
    const int32_t gap = wanted - angle;
    angle = int16_t(gap < 9 && gap > -9 ? wanted : angle + gap / 8);
    if (angle != 0)
        mFlags |= BODYFLAG_POSED;
    else
        mFlags &= ~BODYFLAG_POSED;
    UpdateHierarchy(THUG_ARM_PARTS);
}

// ---- The spit ----

void CThug::Spit() {
    if (mFrame < SPIT_FRAME || mSpat) return;
    mSpat = true;
    if (mFlags & BODYFLAG_CULLED) return;
    if (!CameraList || Vec_Distance(mPos, CameraList->mPos) >= 4000) return;
    PlaySound(32785);
    CVector mouth = mPos;
    const SHookRecord hook{CSVector(0, 20, -100), 13};
    if (WorldServices.mpHookPosition) WorldServices.mpHookPosition(&mouth, this, &hook);
    // Out of the side of the mouth: the yaw turned a quarter, pointing back.
    CVector unit;
    Vec_FromAngles(unit, -256, CSVector(0, int16_t((mAngles.y + 1024) & 0xfff), 0));
    unit = CVector(unit.x >> 8, 0, unit.z >> 8);
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t speed = 4 + Rand_Int(3);
        auto* p = new CMovingGLine(mouth, unit * speed, 20, 1);
        if (!p) continue;
        p->SetStartRGB(48, 96, 48);
        p->SetEndRGB(0, 0, 0);
        p->mStartColour |= 0x02000000u;
        p->mEndColour |= 0x02000000u;
    }
}
