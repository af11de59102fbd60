// The officer's gun: one hitscan bullet per firing anim, aimed at the hero with a spread and a lagging
// height, traced against the world and the hero, and shown as a tracer, a muzzle flash and a faint line.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "enemies/police/police_gun_internal.h"
#include "enemies/police/police_internal.h"
#include "hero/hero.h"
#include "world/coll.h"
#include "world/world_services.h"

namespace {
constexpr uint16_t BANK = 0x8000;  // ids of the level's sound bank
constexpr int32_t GUNSHOT_ARG = 100;
constexpr int64_t CLOSE_AIM = int64_t(3000) << 12;  // |x| + |z| below which a close aim is doubled
constexpr int32_t SHOT_LINE_REACH = 1000;             // whole units within which the line shows blue

const SCopGun& GunOf(uint16_t type) {
    for (const SCopGun& gun : COP_GUNS)
        if (gun.mType == type) return gun;
    return COP_GUNS[0];
}

CVector Midpoint(const CVector& a, const CVector& b) {
    return CVector(int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2),
                   int32_t((int64_t(a.z) + b.z) / 2));
}

int64_t Abs64(int32_t v) { return std::abs(int64_t(v)); }

// Whole units, in 64 bits: an aim vector may be longer than the 32-bit square allows.
int32_t WholeLength(const CVector& v) {
    const double x = double(v.x >> 12), y = double(v.y >> 12), z = double(v.z >> 12);
    return int32_t(std::sqrt(x * x + y * y + z * z));
}

int32_t SpreadError(int32_t spread) { return (Rand_Int(spread) - spread / 2) * 4096; }
}  // namespace

CVector CCop::GunHook(int32_t hook) {
    CVector out;
    const std::span<const uint8_t> table = Variant().mHookTable;
    const auto word = [&](size_t at) { return uint16_t(table[at] | table[at + 1] << 8); };
    const size_t at = 4 + size_t(hook) * 8;
    if (hook < 0 || table.size() < 4 || hook >= word(2) || at + 8 > table.size()) {
        Sys_Assert("Bad gun hook %d", hook);
        return out;
    }
    const SHookRecord record{CSVector(int16_t(word(at)), int16_t(word(at + 2)), int16_t(word(at + 4))), word(at + 6)};
    if (WorldServices.mpHookPosition) WorldServices.mpHookPosition(&out, this, &record);
    return out;
}

int32_t CCop::FireShot(int32_t aimed) {
    if (mType == SWAT) return FireSwatShot(aimed);
    return Shoot(GunOf(POLICE), aimed);
}

int32_t CCop::FireSwatShot(int32_t aimed) { return Shoot(GunOf(SWAT), aimed); }

int32_t CCop::Shoot(const SCopGun& gun, int32_t aimed) {
    delete mpShotLine;
    mpShotLine = nullptr;
    if (mAnim != COP_FIRING_ANIM || mFrame < COP_FIRING_FRAME || (mNodeFlags & COP_NODEFLAG_FIRED)) return 0;
    mNodeFlags |= COP_NODEFLAG_FIRED;
    PlaySound(uint16_t(BANK | (9 + Rand_Int(2))), GUNSHOT_ARG);

    CVector rear = Midpoint(GunHook(0), GunHook(2));
    rear.y -= gun.mRearLift;
    CVector front = gun.mFrontPair ? Midpoint(GunHook(1), GunHook(3)) : GunHook(1);
    front.y -= gun.mFrontLift;
    const CVector barrel = front - rear;
    const CVector muzzle = rear + barrel * 2;
    CVector end = front + barrel * gun.mReach;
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
    const uint8_t* pRGB = gun.mTracerRGB;
    if (!MemNearFull) {
        if (result == 1)
            new CCopBulletTracer(muzzle, line.mEnd, Hero_Get(), nullptr, pRGB[0], pRGB[1], pRGB[2]);
        else
            new CCopBulletTracer(muzzle, line.mEnd, nullptr, &line, pRGB[0], pRGB[1], pRGB[2]);
    }
    if (!(mFlags & BODYFLAG_CULLED)) {
        if (!MemNearFull)
            new CGlowFlash(muzzle, 5, pRGB[0], pRGB[1], pRGB[2], 32, 0, 0, 0, 0, 50, 20, 1, 20, 10, 40, 20, 10, 1);
        UpdateShotLine(muzzle, line.mEnd);
    }
    return result == 1 ? 1 : 0;
}

void CCop::AimShot(const CVector& muzzle, CVector* pEnd, CVector* pAim, int32_t spread) {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    const int32_t heroY = pHero->mPos.y;
    const int32_t shift = GunOf(IsSwat() ? SWAT : POLICE).mAimShift;  // the henchman aims as SWAT do
    mAimHeight += (heroY - mAimHeight) / (1 << shift);
    CVector aim = pHero->mPos - muzzle;
    aim.y += mAimHeight - heroY;

    // A close aim is lengthened, its spread with it. A hero straight above or below has no horizontal
    // aim to lengthen, and the doubling stops before the vector or the spread leave their ranges.
    spread = std::clamp(spread, 0, RAND_MAX_RANGE);
    for (int32_t n = 0; n < COP_AIM_MAX_DOUBLINGS; ++n) {
        const int64_t across = Abs64(aim.x) + Abs64(aim.z);
        if (across == 0 || across >= CLOSE_AIM) break;
        const int64_t largest = std::max({Abs64(aim.x), Abs64(aim.y), Abs64(aim.z)});
        if (2 * largest > int64_t(COP_AIM_MAX_COMPONENT) << 12 || 2 * spread > RAND_MAX_RANGE) break;
        aim *= 2;
        spread *= 2;
    }
    const int32_t across = SpreadError(spread);
    if (aim.x > aim.z)
        aim.z += across;
    else
        aim.x += across;
    aim.y += SpreadError(spread);
    *pAim = aim;
    *pEnd = muzzle + aim;
}

int32_t CCop::TraceShot(SLineCheck* pLine, const CVector& aim, int32_t aimed) {
    SLineCheck gun{};
    gun.mStart = mPos;
    gun.mEnd = pLine->mStart;
    Coll_InitLine(&gun);
    if (WorldServices.mpCheckLine(&gun, 1)) return -1;

    const CVector muzzle = pLine->mStart;
    CPlayer* pHero = Hero_Get();
    bool onHero = false;
    if (aimed && pHero && WorldServices.mpLineCheckItems(muzzle, pLine->mEnd, MechList, this) == pHero) {
        const int32_t reach = WholeLength(aim);
        const int64_t f = reach ? int64_t(Vec_Distance(pHero->mPos, muzzle)) * 4096 / reach : 0;
        const CVector step = aim >> 12;
        pLine->mEnd = muzzle + CVector(int32_t(step.x * f), int32_t(step.y * f), int32_t(step.z * f));
        onHero = true;
    }
    // Up to the hero when he is on the line: anything nearer stops the bullet short of him.
    Coll_InitLine(pLine);
    if (WorldServices.mpCheckLine(pLine, 1) && pLine->mpHitItem != pHero && pLine->mpHitItem != this) {
        pLine->mEnd = pLine->mHitPoint;
        return 0;
    }
    pLine->mpHitItem = nullptr;  // the record holds no hit to ricochet from
    if (onHero) return 1;
    pLine->mEnd = muzzle + aim / 8;
    return 0;
}

void CCop::UpdateShotLine(const CVector& muzzle, const CVector& end) {
    if (!mpShotLine) {
        if (MemNearFull) return;
        mpShotLine = new CGPolyLine(1);
        if (!mpShotLine) return;
        mpShotLine->mProtected = 1;
        mpShotLine->mLineColour = (mpShotLine->mLineColour & 0xFF000000u) | 80u << 16;
        if (mpShotLine->mpPoints) mpShotLine->mpPoints[0].mColour &= 0xFFFF0000u;
        mpShotLine->SetSemiTransparent();
    }
    const int32_t length = Vec_ApproxDistance(muzzle, end);
    const uint32_t blue = length < SHOT_LINE_REACH ? uint32_t(((SHOT_LINE_REACH - length) * 320) >> 12) : 0;
    if (mpShotLine->mpPoints) mpShotLine->mpPoints[0].mColour = (mpShotLine->mpPoints[0].mColour & 0xFF00FFFFu) | blue << 16;
    mpShotLine->SetLine(muzzle, end);
}
