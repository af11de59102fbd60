// Smoke rings: a flat ring of sectors, each an outer and an inner textured band shaded from black at the
// edges to the ring's colour at its middle circle, projected join by join and drawn semi-transparent.
// The bands built for each join are drawn through the back end: left undrawn, neither a ring nor an
// explosion's shock ring would ever be seen.
#include <algorithm>

#include "D3d/pctex.h"
#include "core/math/gte.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "effects/bit_internal.h"
#include "effects/fx_internal.h"
#include "render/pcrender.h"
#include "render/spool.h"
#include "world/camera.h"

namespace {
constexpr uint8_t SEMI_TRANSPARENT = 0x02;
constexpr uint32_t WINDOW_BYTES = 8 * 4, QUAD_BYTES = 13 * 4;
constexpr int32_t DEPTH_LIMIT = 20000;

struct SRingPoint {
    int32_t mX, mY, mZ;
    float mRhw;
    bool mUsable;
};

SRingPoint ProjectRingPoint(const CVector& p) {
    const CVector relative = (p >> 12) - CameraPosition;
    Gte_LoadV0(&relative);
    Gte_RotTransPerspV0();
    int32_t packed = 0, z = 0;
    Gte_StoreScreenXY(packed);
    Gte_StoreMac3(z);
    const int32_t x = int16_t(packed & 0xFFFF), y = int16_t(uint32_t(packed) >> 16);
    const bool saturated = (x == -1024 || x == 1023) && (y == -1024 || y == 1023);
    const float rhw = Fx_Reciprocal(float(p.x) / 4096.0f, float(p.y) / 4096.0f, float(p.z) / 4096.0f);
    return {x, y, z, rhw, !saturated && z >= -DEPTH_LIMIT && z <= DEPTH_LIMIT};
}

struct SSectorView {
    SRingPoint mOuter, mMiddle, mInner;
    int32_t mNearest;
};

// Corners 0 to 3 of a band in the template's colours and texels, at the points given.
void SubmitBand(const SSmokeRingQuad& band, const SRingPoint* const corners[4], float su, float sv) {
    SPCPerspVertex v[4];
    for (int32_t k = 0; k < 4; ++k) {
        const uint32_t colour = 0xFF000000u | uint32_t(band.mRGB[k][0]) << 16 | uint32_t(band.mRGB[k][1]) << 8 |
                                band.mRGB[k][2];
        v[k] = {float(corners[k]->mX) * Fx_ScaleX(), float(corners[k]->mY) * Fx_ScaleY(), corners[k]->mRhw,
                float(band.mUV[k][0]) * su, float(band.mUV[k][1]) * sv, colour};
    }
    BitDrawTexQuad(v[0], v[1], v[2], v[3]);
}
}  // namespace

CSmokeRing::CSmokeRing(int32_t sectors, uint32_t textureChecksum) {
    if (sectors <= 0) {
        // No sectors give no angle step: the ring stays empty and draws nothing.
        Sys_Assert("Zero sectors sent to smoke ring");
        return;
    }
    mpSectors =
        static_cast<SSmokeRingSector*>(Mem_NewAligned(sizeof(SSmokeRingSector) * size_t(sectors), 0, 1, 0, 1));
    if (!mpSectors) return;
    mNumSectors = sectors;
    mpTexture = Spool_FindTexture(textureChecksum);
    if (!mpTexture) Sys_Assert("Could not find smoke ring texture");
    for (int32_t i = 0; i < sectors; ++i) {
        SSmokeRingSector& s = mpSectors[i];
        s = SSmokeRingSector{};
        for (SSmokeRingQuad* q : {&s.mOuterBand, &s.mInnerBand}) {
            q->mCode |= SEMI_TRANSPARENT;
            if (mpTexture) {
                q->mHandle = mpTexture->mHandle;
                q->mPage = mpTexture->mPage;
            }
        }
    }
    SetRGB(128, 128, 128);
    SetUV(0, 0, 2);
    mSectorMask = 0xFFFFFFFFu;
}

CSmokeRing::~CSmokeRing() {
    if (mpSectors) Mem_Delete(mpSectors);
}

void CSmokeRing::SetGeometry(const CVector& centre, int32_t radius, int32_t width) {
    mPos = centre;
    mRadius = radius;
    mWidth = width;
    if (mNumSectors <= 0) return;
    const int16_t step = int16_t(4096 / mNumSectors);
    CSVector angles = mOrientation;
    for (int32_t i = 0; i < mNumSectors; ++i) {
        SSmokeRingSector& s = mpSectors[i];
        CVector d;
        Vec_FromAngles(d, 1, angles);
        s.mInner = centre + d * mRadius;
        s.mMiddle = s.mInner + d * mWidth;
        s.mOuter = s.mMiddle + d * mWidth;
        angles.y = int16_t(angles.y + step);
    }
}

void CSmokeRing::SetRGB(int32_t r, int32_t g, int32_t b) {
    const uint8_t colour[3] = {uint8_t(std::max(r, 0)), uint8_t(std::max(g, 0)), uint8_t(std::max(b, 0))};
    for (int32_t i = 0; i < mNumSectors; ++i) {
        SSmokeRingSector& s = mpSectors[i];
        for (int32_t k = 0; k < 4; ++k)
            for (int32_t c = 0; c < 3; ++c) {
                s.mOuterBand.mRGB[k][c] = k >= 2 ? colour[c] : 0;
                s.mInnerBand.mRGB[k][c] = k < 2 ? colour[c] : 0;
            }
    }
}

void CSmokeRing::SetUV(int32_t uOffset, int32_t vOffset, int32_t repeats) {
    mUOffset = uOffset;
    mVOffset = vOffset;
    if (mNumSectors <= 0 || !mpTexture) return;
    const uint8_t h = uint8_t((uOffset & 63) + mpTexture->mX0);
    const uint8_t f = uint8_t(repeats * 64 / mNumSectors);
    const uint8_t e = uint8_t((vOffset & 63) + mpTexture->mY0);
    const uint8_t outerV[4] = {e, e, uint8_t(e + 32), uint8_t(e + 32)};
    const uint8_t innerV[4] = {uint8_t(e + 32), uint8_t(e + 32), uint8_t(e + 64), uint8_t(e + 64)};
    for (int32_t i = 0; i < mNumSectors; ++i) {
        SSmokeRingSector& s = mpSectors[i];
        for (int32_t k = 0; k < 4; ++k) {
            const uint8_t u = (k & 1) ? uint8_t(h + f) : h;
            s.mOuterBand.mUV[k][0] = s.mInnerBand.mUV[k][0] = u;
            s.mOuterBand.mUV[k][1] = outerV[k];
            s.mInnerBand.mUV[k][1] = innerV[k];
        }
    }
}

void CSmokeRing::Draw() {
    if (mNumSectors <= 0 || !mpTexture) return;
    Fx_LoadViewMatrix();
    Fx_LoadCameraRotation();
    const int32_t n = mNumSectors;
    const auto view = [&](int32_t i) {
        const SSmokeRingSector& s = mpSectors[i % n];
        SSectorView v{ProjectRingPoint(s.mOuter), ProjectRingPoint(s.mMiddle), ProjectRingPoint(s.mInner), 0};
        v.mNearest = v.mOuter.mUsable ? v.mOuter.mZ : 0;
        for (const SRingPoint* p : {&v.mMiddle, &v.mInner})
            if (p->mUsable && p->mZ < v.mNearest) v.mNearest = p->mZ;
        return v;
    };
    float su = 0, sv = 0;
    PCTEX_GetSize(mpTexture->mHandle, &su, &sv);
    // Every sector's texels come from the first sector's bands.
    const SSmokeRingQuad& outerBand = mpSectors[0].mOuterBand;
    const SSmokeRingQuad& innerBand = mpSectors[0].mInnerBand;
    BitSetTexture(mpTexture->mHandle, 1);
    SSectorView previous = view(0);
    for (int32_t i = 1; i <= n; ++i) {
        const SSectorView current = view(i);
        const bool wanted = (mSectorMask >> (i & 31) & 1) && std::min(previous.mNearest, current.mNearest) != 0;
        if (wanted) {
            if (!Fx_TakePrimitive(WINDOW_BYTES)) return;
            if (previous.mOuter.mUsable && previous.mMiddle.mUsable && current.mOuter.mUsable &&
                current.mMiddle.mUsable) {
                if (!Fx_TakePrimitive(QUAD_BYTES)) return;
                const SRingPoint* corners[4] = {&previous.mOuter, &current.mOuter, &previous.mMiddle,
                                                &current.mMiddle};
                SubmitBand(outerBand, corners, su, sv);
            }
            if (previous.mInner.mUsable && previous.mMiddle.mUsable && current.mInner.mUsable &&
                current.mMiddle.mUsable) {
                if (!Fx_TakePrimitive(QUAD_BYTES)) return;
                const SRingPoint* corners[4] = {&previous.mMiddle, &current.mMiddle, &previous.mInner,
                                                &current.mInner};
                SubmitBand(innerBand, corners, su, sv);
            }
        }
        previous = current;
    }
}
