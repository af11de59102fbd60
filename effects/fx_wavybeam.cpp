// The wavy beam: a gouraud ribbon between two ends whose inner points ride two sine waves and jitter
// along the beam, with a brighter core ribbon following it.
#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/fx_internal.h"

namespace {
uint32_t Frame() { return FxFrameCount ? *FxFrameCount : 0; }
int32_t Doubled(int32_t channel) { return channel >= 128 ? 255 : 2 * channel; }
}  // namespace

CWavyBeam::CWavyBeam(int32_t r, int32_t g, int32_t b, int32_t, int32_t segments, int32_t, int32_t width,
                     const int32_t waves[6])
    : GouraudRibbon(segments + 1, 0) {
    mAmplitudeA = waves[0];
    mAmplitudeB = waves[1];
    mWaveNumberA = waves[2];
    mWaveSpeedA = waves[3];
    mWaveNumberB = waves[4];
    mWaveSpeedB = waves[5];
    mPhase = Rand_Int(4096);
    if (mNumPoints < 2) {
        // No segments: no step between the ends, and nothing to draw.
        Sys_Assert("Bad segment count sent to CWavyBeam");
        return;
    }
    const int32_t last = mNumPoints - 1;
    SetRGB(r, g, b);
    for (int32_t i : {0, last}) {
        mPoints[i].r = uint8_t((r >> 1) & 0x7F);
        mPoints[i].g = uint8_t((g >> 1) & 0x7F);
        mPoints[i].b = uint8_t((b >> 1) & 0x7F);
    }
    SetWidth(width / 20);
    mPoints[0].mWidth = mPoints[last].mWidth = uint16_t(width / 40);
    mpCore = new GouraudRibbon(mNumPoints, 0);
    if (!mpCore || mpCore->mNumPoints != mNumPoints) {
        // A beam without its core is not half drawn: short of memory it holds nothing and draws nothing.
        delete mpCore;
        mpCore = nullptr;
        Mem_Delete(mPoints);
        mPoints = nullptr;
        mNumPoints = 0;
        return;
    }
    mpCore->mProtected = 1;
    mpCore->SetRGB(Doubled(r), Doubled(g), Doubled(b));
    mpCore->SetWidth(width / 80);
}

CWavyBeam::~CWavyBeam() { delete mpCore; }

void CWavyBeam::SetEnds(const CVector& start, const CVector& end) {
    if (mNumPoints < 2) return;
    mStartPoint = start;
    mStep = (end - start) / (mNumPoints - 1);
    CSVector angles;
    Math_AnglesToPoint(angles, start, end);
    Vec_FromAngles(mAxisA, mAmplitudeA, CSVector(angles.x & 0xFFF, (angles.y + 1024) & 0xFFF, 0));
    Vec_FromAngles(mAxisB, mAmplitudeB, CSVector((angles.x + 1024) & 0xFFF, angles.y & 0xFFF, 0));
}

void CWavyBeam::Update() {
    if (mNumPoints < 2) return;
    const int32_t last = mNumPoints - 1;
    const int32_t frame = int32_t(Frame());
    mPoints[0].mPos = mStartPoint;
    mPoints[last].mPos = mStartPoint + mStep * last;
    for (int32_t i = 1; i < last; ++i) {
        if (Rand_Int(15) == 0) mPhase = Rand_Int(4096);
        const CVector base = mStartPoint + mStep * i;
        const int32_t j = Math_Sin((mPhase + 130 * frame) & 0xFFF);
        CVector point = base + ((mStep >> 6) * j) / 64;
        const int32_t sa = Math_Sin(mPhase + i * mWaveNumberA + 2 * mWaveSpeedA * frame);
        const int32_t sb = Math_Sin(mPhase + i * mWaveNumberB + 2 * mWaveSpeedB * frame);
        point += (mAxisA * sa) / 4096 + (mAxisB * sb) / 4096;
        mPoints[i].mPos = point;
    }
    if (mpCore && mpCore->mNumPoints == mNumPoints)
        for (int32_t i = 0; i < mNumPoints; ++i)
            mpCore->mPoints[i].mPos = mPoints[i].mPos;
}
