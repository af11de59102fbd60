// Glows: an additive halo of a centre, a ring of points and fringes shaded out to their own colour.
#include <algorithm>
#include <cmath>

#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "effects/bit_internal.h"
#include "effects/fx_internal.h"
#include "render/dcrender.h"
#include "render/pcrender.h"

float GlowDepthBias = 100.0f;

namespace {
constexpr uint32_t FRINGE_CODE = 0x3A000000u, CENTRE_CODE = 0x32000000u;
constexpr int32_t MIN_DEPTH = 5, MAX_DEPTH = 20000, FADE_DEPTH = 700;
constexpr uint32_t CENTRE_BYTES = 8, TRIANGLE_BYTES = 28, QUAD_BYTES = 36;
constexpr float DEPTH_SCALE = 1.03f;

uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
    return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
}

// Each channel times f / 256.
uint32_t Scaled(uint32_t colour, int32_t f) {
    const auto ch = [&](int32_t shift) { return ((int32_t(colour >> shift & 0xFF) * f) >> 8) & 0xFF; };
    return Rgb(ch(0), ch(8), ch(16));
}
}  // namespace

void CGlow::Allocate(int32_t points, int32_t fringes) {
    if (points <= 0 || fringes < 0) {
        // A ring of no points has no angle step; the glow stays empty and draws nothing.
        Sys_Assert("Bad NumPoints sent to CGlow");
        return;
    }
    const size_t count = size_t(fringes + 1) * size_t(points);
    mpRing = static_cast<SGlowPoint*>(Mem_NewAligned(sizeof(SGlowPoint) * count, 0, 1, 0, 1));
    if (!mpRing) return;
    for (size_t i = 0; i < count; ++i)
        mpRing[i] = SGlowPoint{0, i < size_t(points) ? 0u : FRINGE_CODE};
    mNumGlowPoints = points;
    mNumFringes = fringes;
    mpFringes = mpRing + points;
    mAngleStep = int16_t(4096 / points);
}

CGlow::CGlow(int32_t halfRing, int32_t fringes) {
    Allocate(2 * halfRing, fringes);
    AddToList(&GlowList);
}

CGlow::CGlow(const CVector& position, int32_t radius, int32_t fringeWidth, int32_t cr, int32_t cg, int32_t cb,
             int32_t rr, int32_t rg, int32_t rb) {
    Allocate(8, 1);
    mPos = position;
    SetRadius(radius);
    SetFringeWidth(0, fringeWidth);
    SetRingRGB(rr, rg, rb);
    SetCentreRGB(cr, cg, cb);
    AddToList(&GlowList);
}

CGlow::~CGlow() {
    if (mpRing) Mem_Delete(mpRing);
    RemoveFromList(&GlowList);
}

void CGlow::SetRadius(int32_t radius) {
    for (int32_t k = 0; k < mNumGlowPoints; ++k)
        mpRing[k].mLength = radius;
}

void CGlow::SetRingRGB(int32_t r, int32_t g, int32_t b) {
    for (int32_t k = 0; k < mNumGlowPoints; ++k)
        mpRing[k].mColour = Rgb(r, g, b);
}

void CGlow::SetFringeWidth(int32_t fringe, int32_t width) {
    if (fringe < 0 || fringe >= mNumFringes) {
        Sys_Assert("Bad Fringe sent to SetFringeWidth");
        return;
    }
    for (int32_t k = 0; k < mNumGlowPoints; ++k)
        mpFringes[fringe * mNumGlowPoints + k].mLength = width;
}

void CGlow::SetFringeRGB(int32_t fringe, int32_t r, int32_t g, int32_t b) {
    if (fringe < 0 || fringe >= mNumFringes) {
        Sys_Assert("Bad Fringe sent to SetFringeRGB");
        return;
    }
    for (int32_t k = 0; k < mNumGlowPoints; ++k)
        mpFringes[fringe * mNumGlowPoints + k].mColour = FRINGE_CODE | Rgb(r, g, b);
}

void CGlow::SetCentreRGB(int32_t r, int32_t g, int32_t b) { mCentreColour = CENTRE_CODE | Rgb(r, g, b); }

namespace {
struct SGlowFrame {
    int32_t mCx, mCy, mZ;
    float mRhw;
    int32_t mFade;  // 256: full brightness
};

// A point of the glow, or its centre when centre is set.
SPCPerspVertex GlowVertex(const SGlowFrame& f, int32_t angle, int32_t length, uint32_t colour, bool centre = false) {
    int32_t x = f.mCx, y = f.mCy;
    if (!centre) {
        const int32_t r = length * 400 / f.mZ;
        const int32_t s = (Math_Sin(angle) * 400) >> 8, c = Math_Cos(angle);
        x = std::clamp(f.mCx + ((r * s) >> 12), -100, 612);
        y = std::clamp(f.mCy - ((r * c) >> 12), -100, 340);
    }
    const uint32_t shaded = f.mFade < 256 ? Scaled(colour, f.mFade) : colour;
    return {float(x) * Fx_ScaleX(), float(y) * Fx_ScaleY(), f.mRhw, 0, 0, Fx_ToArgb(shaded, 0xA0)};
}

// The distance of edge e (0 the ring, f + 1 fringe f) from the centre at point k.
int32_t EdgeLength(const CGlow& g, int32_t e, int32_t k) {
    int32_t length = g.mpRing[k].mLength;
    for (int32_t f = 0; f < e; ++f)
        length += g.mpFringes[f * g.mNumGlowPoints + k].mLength;
    return length;
}

uint32_t EdgeColour(const CGlow& g, int32_t e, int32_t k) {
    return e == 0 ? g.mpRing[k].mColour : g.mpFringes[(e - 1) * g.mNumGlowPoints + k].mColour;
}

// False when the primitive buffer is full and the list stops for this frame.
bool DrawGlow(const CGlow& g) {
    const SFxProjected p = Fx_Project(g.mPos);
    if (!Fx_TakePrimitive(CENTRE_BYTES)) return false;
    float rhw = p.mRhw;
    const double x = g.mPos.x >> 12, y = g.mPos.y >> 12, z = g.mPos.z >> 12;
    const int32_t d = int32_t(std::sqrt(x * x + y * y + z * z)) / 2;
    if (float(d) - GlowDepthBias >= 10.0f) rhw *= 1.0f + GlowDepthBias / float(d);
    if (p.mZ < MIN_DEPTH || p.mZ > MAX_DEPTH || g.mNumGlowPoints <= 0) return true;
    SGlowFrame f{p.mX, p.mY, p.mZ, rhw * DEPTH_SCALE, 256};
    if (p.mZ < FADE_DEPTH) f.mFade = p.mZ * 255 / FADE_DEPTH + 1;
    const int32_t spriteDepth = RenderView.mProjectionDistance;
    if (p.mZ < spriteDepth / 2) {
        f.mCx = std::clamp(spriteDepth * p.mX / p.mZ + RenderView.mCentreX, -1024, 1023);
        f.mCy = std::clamp(spriteDepth * p.mY / p.mZ + RenderView.mCentreY, -1024, 1023);
    }
    if (f.mCx == -1024 || f.mCx == 1023 || f.mCy == -1024 || f.mCy == 1023) return true;
    const int32_t n = g.mNumGlowPoints;
    const auto angleOf = [&](int32_t k) {
        return k < 0 || k == n - 1 ? int32_t(g.mStartAngle) : g.mStartAngle + (k + 1) * g.mAngleStep;
    };
    for (int32_t k = 0; k < n; ++k) {
        if (!(g.mSegmentMask >> (k & 31) & 1)) continue;
        const int32_t prev = k == 0 ? n - 1 : k - 1;
        const int32_t prevAngle = angleOf(k - 1), angle = angleOf(k);
        if (!g.mNoCentre) {
            if (!Fx_TakePrimitive(TRIANGLE_BYTES)) return false;
            const uint32_t ring = g.mpRing[k].mColour;
            const SPCPerspVertex c = GlowVertex(f, 0, 0, g.mCentreColour, true);
            const SPCPerspVertex a = GlowVertex(f, prevAngle, EdgeLength(g, 0, prev), ring);
            const SPCPerspVertex b = GlowVertex(f, angle, EdgeLength(g, 0, k), ring);
            BitDrawTexQuad(c, a, b, b);
        }
        for (int32_t e = 1; e <= g.mNumFringes; ++e) {
            if (!Fx_TakePrimitive(QUAD_BYTES)) return false;
            const uint32_t inner = EdgeColour(g, e - 1, k), outer = EdgeColour(g, e, k);
            BitDrawTexQuad(GlowVertex(f, prevAngle, EdgeLength(g, e - 1, prev), inner),
                           GlowVertex(f, angle, EdgeLength(g, e - 1, k), inner),
                           GlowVertex(f, prevAngle, EdgeLength(g, e, prev), outer),
                           GlowVertex(f, angle, EdgeLength(g, e, k), outer));
        }
    }
    return true;
}
}  // namespace

void Bit_DrawGlows(CBit** ppList) {
    BitSetTexture(1, 2);
    // Loaded here: with no list drawn before this one the current matrix would be another draw's.
    Fx_LoadViewMatrix();
    for (CBit* p = *ppList; p; p = p->mpNext)
        if (!DrawGlow(*static_cast<const CGlow*>(p))) return;
}
