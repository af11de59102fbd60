// Pixels and sparks: the coloured square at a world point, the spark settings each new spark copies, the
// spark's flight and the draw of the pixel list.
#include "D3d/dxinit.h"
#include "core/math/floatmatrix.h"
#include "core/math/gte.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "effects/bit_internal.h"
#include "render/dcrender.h"

namespace {
constexpr uint32_t PIXEL_CODE_SINGLE = 0x68, PIXEL_CODE_SQUARE = 0x60, PIXEL_SEMI_TRANSPARENT = 0x02;
constexpr int32_t UNTEXTURED_HANDLE = 1;
constexpr float PIXEL_DEPTH_OFFSET = 7.0710726f;
}  // namespace

SSparkSettings SparkSettings = SPARK_START_SETTINGS;

CPixel::CPixel() { AddToList(&PixelList); }

CPixel::~CPixel() { RemoveFromList(&PixelList); }

void Bit_SetSparkAngles(const CSVector& angles) {
    SparkSettings.mAngles[0] = angles.x;
    SparkSettings.mAngles[1] = angles.y;
    SparkSettings.mAngles[2] = angles.z;
}

void Bit_SetSparkSpread(const CVector& spread) {
    SparkSettings.mSpread[0] = int16_t(spread.x);
    SparkSettings.mSpread[1] = int16_t(spread.y);
    SparkSettings.mSpread[2] = int16_t(spread.z);
}

void Bit_SetSparkSize(int32_t size) {
    if (size >= 16) Sys_Assert("Daft spark size");
    SparkSettings.mSize = uint32_t(size) & 0xFFFF;
    SparkSettings.mSize |= SparkSettings.mSize << 16;
}

void Bit_SetSparkRGB(int32_t r, int32_t g, int32_t b) {
    SparkSettings.mRGB[0] = uint8_t(r);
    SparkSettings.mRGB[1] = uint8_t(g);
    SparkSettings.mRGB[2] = uint8_t(b);
}

void Bit_SetSparkFade(int32_t r, int32_t g, int32_t b) {
    SparkSettings.mFade[0] = uint8_t(r);
    SparkSettings.mFade[1] = uint8_t(g);
    SparkSettings.mFade[2] = uint8_t(b);
}

CSpark::CSpark(const CVector& position, int32_t speed, int32_t gravity, int32_t lifetimeRange) {
    mPos = position;
    uint32_t code = PIXEL_CODE_SQUARE;
    mPixelSize = SparkSettings.mSize;
    if ((SparkSettings.mSize & 0xF) == 1) {
        code = PIXEL_CODE_SINGLE;
        mPixelSize = 1;
    }
    const uint8_t* rgb = SparkSettings.mRGB;
    mColour = code << 24 | uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
    for (int32_t i = 0; i < 3; ++i)
        mFadeRGB[i] = SparkSettings.mFade[i];
    int16_t angles[3];
    for (int32_t i = 0; i < 3; ++i) {
        angles[i] = SparkSettings.mAngles[i];
        const int32_t spread = SparkSettings.mSpread[i];
        if (spread != 0) angles[i] = int16_t(angles[i] + Rand_Int(spread) - (spread >> 1));
    }
    Vec_FromAngles(mVel, speed, CSVector(angles[0], angles[1], angles[2]));
    mAcc = CVector(0, gravity, 0);
    mLifetime = uint16_t(Rand_Int(lifetimeRange));
    if (SparkSettings.mSemiTransparent) mColour |= PIXEL_SEMI_TRANSPARENT << 24;
}

void CSpark::Update() {
    int32_t* const pos[3] = {&mPos.x, &mPos.y, &mPos.z};
    int32_t* const vel[3] = {&mVel.x, &mVel.y, &mVel.z};
    const int32_t acc[3] = {mAcc.x, mAcc.y, mAcc.z};
    for (int32_t i = 0; i < 3; ++i) {
        *pos[i] += *vel[i];
        const int32_t v = *vel[i] + acc[i];
        *vel[i] = v - (v >> 3);
    }
    ++mAge;
    if (uint16_t(mAge) >= mLifetime) Die();
    // Each channel wraps below 0: a spark that outlives its black turns bright again.
    uint32_t colour = mColour & 0xFF000000u;
    for (int32_t i = 0; i < 3; ++i)
        colour |= uint32_t(uint8_t((mColour >> (8 * i)) - mFadeRGB[i])) << (8 * i);
    mColour = colour;
}

void Bit_DrawPixels(CBit** ppList) {
    CurrentFloatMatrix = ViewProjFloatMatrix;
    const float toDisplayX = float(DisplayWidth) / float(GteProjection.Width);
    const float toDisplayY = float(DisplayHeight) / float(GteProjection.Height);
    for (CBit* pBit = *ppList; pBit; pBit = pBit->mpNext) {
        const CPixel& pixel = *static_cast<const CPixel*>(pBit);
        float x = 0.0f, y = 0.0f;
        const float rhw = Bit_FloatRhw(pixel.mPos, &x, &y);
        if (!(rhw > 0.0f)) continue;
        const float n = float(pixel.mPixelSize & 0xF);
        const bool semi = (pixel.mColour >> 24) & PIXEL_SEMI_TRANSPARENT;
        BitSetTexture(UNTEXTURED_HANDLE, semi ? 2 : 0);
        BitDrawRect(x, y, n * toDisplayX, n * toDisplayY, 0.0f, 0.0f, 1.0f, 1.0f,
                    Bit_ToArgb(pixel.mColour, semi ? 0x80 : 0xFF), rhw - PIXEL_DEPTH_OFFSET, 0);
    }
}
