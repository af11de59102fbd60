// Glass shards: coloured triangles that fall, bounce twice on their floor height, glint and fade.
#include <cmath>

#include "core/math/floatmatrix.h"
#include "core/util/rand.h"
#include "effects/bit_internal.h"
#include "effects/fx_internal.h"
#include "render/pcrender.h"

namespace {
constexpr int32_t GRAVITY = 10000;  // 20.12 a frame
constexpr int32_t BOUNCES = 2;
constexpr uint32_t SHARD_BYTES = 28;
constexpr uint8_t GLINT[3] = {48, 48, 64};

int32_t Spread(int32_t d) { return (Rand_Int(2 * d + 1) - d) << 12; }
}  // namespace

CGlassShard::CGlassShard(const CVector& centre, const CVector& velocity, int32_t floorY, int32_t r, int32_t g,
                         int32_t b, int32_t dx, int32_t dy, int32_t dz) {
    AddToList(&GlassList);
    mPos = centre;
    for (CVector& c : mCorner) {
        const int32_t x = Spread(dx);
        const int32_t y = Spread(dy);
        const int32_t z = Spread(dz);
        c = centre + CVector(x, y, z);
    }
    mVel = velocity;
    mFloorY = floorY;
    const int32_t rgb[3] = {r, g, b};
    for (int32_t c = 0; c < 3; ++c)
        mBaseRGB[c] = mDrawRGB[c] = uint8_t((rgb[c] >> 2) & 0x3F);
    mFadeStep = 4;
    mLifetime = uint16_t(Rand_Int(30) + 30);
}

CGlassShard::~CGlassShard() { RemoveFromList(&GlassList); }

void CGlassShard::Update() {
    for (CVector& c : mCorner)
        c += mVel;
    mVel.y += GRAVITY;
    if (mCorner[0].y > mFloorY) {
        if (mAge < BOUNCES) {
            for (CVector& c : mCorner)
                c.y = mFloorY - (Rand_Int(50) << 12);
            ++mAge;
            mVel.y = (-mVel.y) >> 2;
        } else {
            mVel.y = 0;
        }
        mVel.x >>= 1;
        mVel.z >>= 1;
    }
    const bool glint = mAge < BOUNCES && Rand_Int(5) == 0;
    for (int32_t c = 0; c < 3; ++c)
        mDrawRGB[c] = glint ? GLINT[c] : mBaseRGB[c];
    // Once the lifetime has run out the base colour loses a step every frame.
    if (mLifetime != 0) --mLifetime;
    if (mLifetime == 0)
        for (uint8_t& c : mBaseRGB)
            c = c > mFadeStep ? uint8_t(c - mFadeStep) : 0;
    if (mBaseRGB[0] == 0 && mBaseRGB[1] == 0 && mBaseRGB[2] == 0) Die();
}

void Bit_DrawGlass(CBit** ppList) {
    BitSetTexture(1, 2);
    Fx_LoadViewMatrix();
    for (CBit* pBit = *ppList; pBit; pBit = pBit->mpNext) {
        if (!Fx_TakePrimitive(SHARD_BYTES)) return;
        const CGlassShard* p = static_cast<const CGlassShard*>(pBit);
        const uint32_t colour = 0xA0000000u | uint32_t(p->mDrawRGB[0]) << 16 | uint32_t(p->mDrawRGB[1]) << 8 |
                                p->mDrawRGB[2];
        SPCPerspVertex v[3];
        for (int32_t i = 0; i < 3; ++i) {
            float out[4];
            const CVector& c = p->mCorner[i];
            Math_TransformByCurrentFloatMatrix(out, float(c.x) / 4096.0f, float(c.y) / 4096.0f, float(c.z) / 4096.0f,
                                               1.0f);
            const float rhw = std::fabs(out[3]) > 1e-8f ? 1.0f / out[3] : -1.0e12f;
            v[i] = {out[0] * rhw, out[1] * rhw, rhw, 0, 0, colour};
        }
        BitDrawTexQuad(v[0], v[1], v[2], v[2]);
        BitDrawTexQuad(v[0], v[2], v[1], v[1]);
    }
}
