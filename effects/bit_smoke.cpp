// The smoke emitter: an undrawn bit that lets rising smoke sprites go every update for its duration.
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "effects/bit.h"

namespace {
constexpr uint16_t SMOKE_FOR_EVER = 0xFFFF;
constexpr int32_t GROUP_SMOKE = 1;
constexpr int16_t SMOKE_FADE_STEP = 10;
}  // namespace

CSmokeEmitter::CSmokeEmitter(const CVector& position, int32_t duration, int32_t perFrame, int32_t r, int32_t g,
                             int32_t b, int32_t riseMin, int32_t riseRange, int32_t sizeMin, int32_t sizeRange) {
    mPos = position;
    mLifetime = uint16_t(duration);
    if (mLifetime == 0) {
        // The age would have to wrap all the way round to meet 0: such an emitter lives one update.
        Sys_Assert("Smoke duration must be non zero");
        mLifetime = 1;
    }
    mDepthBias = 100;
    mPerFrame = perFrame;
    mSmokeRGB[0] = uint8_t(r);
    mSmokeRGB[1] = uint8_t(g);
    mSmokeRGB[2] = uint8_t(b);
    mRiseMin = riseMin;
    mRiseRange = riseRange;
    mSizeMin = sizeMin;
    mSizeRange = sizeRange;
}

void CSmokeEmitter::Update() {
    for (int32_t i = 0; i < mPerFrame; ++i) {
        const int32_t rise = Rand_Int(mRiseRange) + mRiseMin;
        const int32_t size = Rand_Int(mSizeRange) + mSizeMin;
        CMovingFlatBit* p = new CMovingFlatBit(mPos, CVector(0, -rise << 12, 0), GROUP_SMOKE, size, 0, SMOKE_FADE_STEP);
        if (!p) continue;
        p->mDepthBias = mDepthBias;
        p->mAngle = uint16_t(Rand_Int(4096));
        p->SetRGB(mSmokeRGB[0], mSmokeRGB[1], mSmokeRGB[2]);
    }
    ++mAge;
    if (uint16_t(mAge) == mLifetime && mLifetime != SMOKE_FOR_EVER) Die();
}
