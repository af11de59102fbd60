// The horned brute's stomp (shock lines and ground cracks) and wall impact, and goo strands stretched
// between two vertices of a superitem's body.
#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/reader.h"
#include "effects/fx.h"
#include "render/model.h"
#include "render/spool.h"
#include "world/coll.h"

namespace {
constexpr int32_t DECAL_GREY = 18;
constexpr int32_t WALL_FADE_AGE = 200;
constexpr int32_t STRAND_FULL_PHASE = 2048;
constexpr int32_t STRAND_LAST_AGE = 5;
}  // namespace

void Effects_StompLines(const CVector& centre) {
    for (int32_t i = 0; i < 20; ++i) {
        const int32_t a = Rand_Int(4096);
        const CVector start(centre.x - Math_Sin(a) * 80, centre.y, centre.z - Math_Cos(a) * 80);
        const int32_t speed = Rand_Int(50) + 30;
        new CFadingLine(start, CSVector(-312, int16_t(a), 0), 128, 128, 128, 15, 200, speed);
    }
}

void Effects_BrontStomp(CSuper* pBront) {
    if (!pBront) {
        Sys_Assert("NULL pBront sent to Effects_BrontStomp");
        return;
    }
    CVector feet[2];
    const uint16_t parts[2] = {3, 6};
    for (int32_t k = 0; k < 2; ++k) {
        const SHookRecord hook{CSVector(0, 400, 0), parts[k]};
        M3dUtils_GetDynamicHookPosition(&feet[k], pBront, &hook);
        feet[k].y = Coll_GetGroundHeight(feet[k]);
    }
    Effects_StompLines(CVector((feet[0].x + feet[1].x) / 2, feet[0].y, (feet[0].z + feet[1].z) / 2));
    new CBrontStomp(feet[1], pBront->mAngles.y);
    new CBrontStomp(feet[0], pBront->mAngles.y);
}

CBrontStomp::CBrontStomp(const CVector& position, int32_t yaw) {
    mType = BIT_TYPE;
    SetTextureByChecksum(Spool_GetTextureChecksum("BrontStomp"));
    SetSemiTransparent();
    SetGrey(DECAL_GREY);
    const int32_t s = Math_Sin(yaw) * 70, c = Math_Cos(yaw) * 70;
    const auto at = [&](int32_t x, int32_t z) { return CVector(position.x + x, position.y, position.z + z); };
    SetCorners(at(s - c, s + c), at(s + c, c - s), at(-s - c, s - c), at(c - s, -s - c));
}

void CBrontStomp::Update() {
    if (mDelay > 0) {
        --mDelay;
        return;
    }
    Bit_FadeColour(mColour, 1);
    if ((mColour & 0xFFFFFF) == 0) Die();
}

CBrontWallImpact::CBrontWallImpact(const SLineCheck* pLineInfo) {
    mType = BIT_TYPE;
    if (!pLineInfo) {
        Sys_Assert("NULL pLineInfo");
        Die();
        return;
    }
    SetTextureByName("BrontWallImpact");
    SetGrey(DECAL_GREY);
    SetSemiTransparent();
    CVector centre = pLineInfo->mHitPoint;
    centre.y -= 50 << 12;
    SetFromNormal(centre, pLineInfo->mHitNormal, 100, 100);
}

void CBrontWallImpact::Update() {
    ++mAge;
    if (mAge < WALL_FADE_AGE) return;
    Bit_FadeColour(mColour, 1);
    if ((mColour & 0xFFFFFF) == 0) Die();
}

CVraskWrap::CVraskWrap(CSuper* pSuper, SGooSource* pSources, int32_t count, const SGooParams* pParams) {
    mType = BIT_TYPE;
    // A strand that cannot be placed on its body goes at the next reap and touches nothing.
    if (!pSources || count <= 0) {
        Sys_Assert("NULL pGooSources");
        Die();
        return;
    }
    if (!pParams) {
        Sys_Assert("NULL pGooParams");
        Die();
        return;
    }
    if (!pSuper) {
        Sys_Assert("NULL pSuper sent to CVraskWrap");
        Die();
        return;
    }
    mSuper = Mem_MakeHandle(pSuper);
    SGooSource& source = pSources[Rand_Int(count)];
    SetTextureByChecksum(Rand_Int(2) ? source.mTexture2 : source.mTexture1);
    SetAdditive();
    mQuadFlags &= ~QUAD_TRANSLUCENT;
    if (pSuper->mFlags & CBody::BODYFLAG_SEMITRANS) {
        mQuadFlags |= QUAD_TRANSLUCENT;
        SetGrey(int32_t(pSuper->mColour & 0xFF));
    }
    const SPSXRegion* pRegion = pSuper->mRegion < MAXPSXS ? &PSXRegions[pSuper->mRegion] : nullptr;
    if (!pRegion || source.mModel >= pRegion->mModelCount) {
        Sys_Assert("Bad Model");
        Die();
        return;
    }
    const std::span<uint8_t> model = Item_GetModelBytes(pSuper->mRegion, source.mModel);
    const uint32_t vertices = model.size() >= PSXMODEL_HEADER_SIZE ? Get_U16(model.data() + 2) : 0;
    const bool fits = PSXMODEL_HEADER_SIZE + 8 * size_t(vertices) <= model.size();
    if (!fits || source.mVertA >= vertices) {
        Sys_Assert("Bad VertA");
        Die();
        return;
    }
    if (source.mVertB >= vertices) {
        Sys_Assert("Bad VertB");
        Die();
        return;
    }
    uint8_t a = source.mVertA, b = source.mVertB;
    if (source.mSwap) std::swap(a, b);
    source.mSwap ^= 1;
    const auto hook = [&](uint8_t v) {
        const uint8_t* p = model.data() + PSXMODEL_HEADER_SIZE + 8 * size_t(v);
        return SHookRecord{CSVector(Get_S16(p), Get_S16(p + 2), Get_S16(p + 4)), uint16_t(source.mModel)};
    };
    mHookA = hook(a);
    mHookB = hook(b);
    mSpeedA = pParams->mSpeedBase + Rand_Int(pParams->mSpeedRange);
    mSpeedB = pParams->mSpeedBase + Rand_Int(pParams->mSpeedRange);
    mAmplitude = pParams->mAmplitudeBase + Rand_Int(pParams->mAmplitudeRange);
    mOffset = Effects_RandomOffset(pParams->mOffsetRange);
}

void CVraskWrap::Update() {
    auto* pSuper = static_cast<CSuper*>(Mem_GetHandlePtr(mSuper));
    if (!pSuper) {
        Die();
        return;
    }
    if (pSuper->mFlags & CBody::BODYFLAG_SEMITRANS) {
        mQuadFlags |= QUAD_TRANSLUCENT;
        SetGrey(int32_t(pSuper->mColour & 0xFF));
    }
    CVector a, b;
    M3dUtils_GetDynamicHookPosition(&a, pSuper, &mHookA);
    M3dUtils_GetDynamicHookPosition(&b, pSuper, &mHookB);
    CVector v = ((a + b) >> 1) - pSuper->mPos + mOffset;
    const int32_t length = (v >> 12).Length();
    if (length != 0) v = CVector(v.x / length, v.y / length, v.z / length);
    mPhaseA = std::min(mPhaseA + mSpeedA, STRAND_FULL_PHASE);
    mPhaseB = std::min(mPhaseB + mSpeedB, STRAND_FULL_PHASE);
    if (mPhaseA == STRAND_FULL_PHASE && mPhaseB == STRAND_FULL_PHASE && ++mAge >= STRAND_LAST_AGE) {
        Die();
        return;
    }
    CVector target[2] = {a + v * ((Math_Sin(mPhaseA) * mAmplitude) >> 12),
                         b + v * ((Math_Sin(mPhaseB) * mAmplitude) >> 12)};
    if (mHasPrevious)
        for (int32_t k = 0; k < 2; ++k)
            target[k] = mPrevious[k] + ((target[k] - mPrevious[k]) >> 2);
    SetCorners(target[0], target[1], a, b);
    mPrevious[0] = target[0];
    mPrevious[1] = target[1];
    mHasPrevious = 1;
}
