// The smoke jet: ten points of textured ribbon that sway, flicker in width, hide far from the hero and
// hurt the hero, and with a damage of 1000 or more the baddies too, along their length.
#include <algorithm>
#include <cstdlib>

#include "core/math/matrix.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit_internal.h"
#include "effects/fx_internal.h"
#include "render/spool.h"
#include "world/coll.h"
#include "world/base/item.h"

namespace {
constexpr int32_t MISC_GROUP = 14;
constexpr int32_t MISC_JET_FRAME = 4;
constexpr int32_t FAR_FROM_HERO = 10000;  // whole units
constexpr uint16_t ENDLESS = 0xFFFF;
constexpr int16_t HIT_COOLDOWN = 15;  // frames
constexpr int32_t HIT_KIND = 30;

const STextureEntry* JetTexture() {
    const uint8_t* pGroup = BitTextureGroups[MISC_GROUP];
    if (!pGroup || Bit_AnimFrameCount(pGroup) <= uint32_t(MISC_JET_FRAME)) return nullptr;
    return Bit_FrameTexture(pGroup + BIT_FRAME_SIZE * MISC_JET_FRAME);
}

uint32_t LevelFrame() { return FxLevelFrameCount ? *FxLevelFrameCount : 0; }

// True when an item of the list stands on the jet's line; it is hit.
bool HitAlong(CItem* pList, const CVector& a, const CVector& b, const CVector& direction, uint16_t damage) {
    CVector point;
    CItem* pItem = Coll_FindItemOnLine(a, b, &point, pList, nullptr, 4096);
    if (!pItem) return false;
    HITINFO hit;
    hit.mFlags = 14;
    hit.mKind = HIT_KIND;
    hit.mDamage = int16_t(damage);
    hit.mDirection = direction;
    pItem->Hit(&hit);
    return true;
}
}  // namespace

CSmokeJet::CSmokeJet(const CVector& origin, const CSVector& angles, int32_t length, uint16_t lifetime,
                     uint16_t damage, int32_t r, int32_t g, int32_t b, uint8_t scrollSpeed)
    : CTexturedRibbon(POINTS) {
    mTexture = JetTexture();
    if (!mTexture) Sys_Assert("no texture for ribbon");
    CVector reach;
    Vec_FromAngles(reach, length, angles);
    const CVector step = reach / (POINTS - 1);
    mLifetime = lifetime;
    if (damage >= 1000) {
        mHurtsBaddies = 1;
        damage = uint16_t(damage - 1000);
    }
    mDamage = damage;
    mScrollSpeed = scrollSpeed;
    if (mNumPoints != POINTS) return;
    for (int32_t i = 0; i < POINTS; ++i) {
        SRibbonPoint& p = mPoints[i];
        p.mPos = origin + step * i;
        mBaseX[i] = p.mPos.x;
        mPhase[i] = Rand_Int(4096);
        mWaveSpeed[i] = 80;
        mAmplitude[i] = i == 0 ? 0 : length / 80;
        mWidthTimer[i] = Rand_Int(16);
        mTargetWidth[i] = i == 0 ? Rand_Int(60) + 20 : mTargetWidth[i - 1] * 148 / 128;
        p.mWidth = uint16_t(mTargetWidth[i]);
        p.mOuterWidth = uint16_t(p.mWidth + 40);
        const int32_t br = (9 - i) * r / 9, bg = (9 - i) * g / 9, bb = (9 - i) * b / 9;
        SetPointRGB2(i, br, bg, bb);
        SetPointRGB(i, br * 48 / 256, bg * 48 / 256, bb * 48 / 256);
    }
}

void CSmokeJet::Update() {
    if (mNumPoints != POINTS) return;
    if (mLifetime == ENDLESS) {
        if (const CItem* pHero = MechList) {
            const int32_t dx = std::abs((pHero->mPos.x - mPoints[0].mPos.x) >> 12);
            const int32_t dz = std::abs((pHero->mPos.z - mPoints[0].mPos.z) >> 12);
            if (std::max(dx, dz) + std::min(dx, dz) / 2 > FAR_FROM_HERO) {
                mHidden = 1;
                return;
            }
        }
    } else if (mLifetime != 0 && --mLifetime == 0) {
        Die();
    }
    mHidden = 0;
    const uint32_t frame = LevelFrame();
    if (mTexture && mTexture->mChecksum != STILL_TEXTURE) mUOffset = Math_Sin(int32_t(frame * 16)) * 32 / 4096;
    mVOffset += mScrollSpeed;
    for (int32_t i = 0; i < POINTS; ++i) {
        const int32_t s = Math_Sin(int32_t((uint32_t(mPhase[i]) + uint32_t(mWaveSpeed[i]) * frame) & 4095));
        mPoints[i].mPos.x = mBaseX[i] + ((s * mAmplitude[i]) / 4096) * 4096;
    }
    mPoints[0].mWidth = 20;
    mPoints[0].mOuterWidth = 60;
    mTargetWidth[0] = Rand_Int(60) + 20;
    for (int32_t i = 1; i < POINTS; ++i) {
        SRibbonPoint& p = mPoints[i];
        p.mWidth = uint16_t(p.mWidth + (mTargetWidth[i] - p.mWidth) / 8);
        p.mOuterWidth = uint16_t(p.mWidth + 40);
        if (mWidthTimer[i] == int32_t(frame & 15)) {
            mWidthTimer[i] = Rand_Int(16);
            mTargetWidth[i] = mTargetWidth[i - 1] * 148 / 128;
        }
    }
    if (mHitCooldown != 0) --mHitCooldown;
    // A jet made with 1000 or more hurts with the damage above 1000, which may be 0; only a jet made with
    // 0 tests nothing.
    if (mHitCooldown != 0 || (mDamage == 0 && !mHurtsBaddies)) return;
    const CVector& a = mPoints[0].mPos;
    const CVector& b = mPoints[POINTS - 1].mPos;
    CVector direction;
    Vec_Normalise((b - a) >> 12, direction);
    if (HitAlong(MechList, a, b, direction, mDamage)) mHitCooldown = HIT_COOLDOWN;
    if (mHurtsBaddies && HitAlong(BaddyList, a, b, direction, mDamage)) mHitCooldown = HIT_COOLDOWN;
}
