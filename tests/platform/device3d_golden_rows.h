// The golden frames of the 3D devices: small scenes of fans, textures, blends and depth, each with the
// name of its picture under tests/golden, and the helpers that draw them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/device3d.h"
#include "platform/display.h"
#include "tests/fixtures/bmp_image.h"
#include "tests/fixtures/display_rig.h"

namespace DeviceGolden {
using RS = EPlatRenderState;
using TS = EPlatTextureStageState;

inline SPlatTLVertex V(float x, float y, float z, float rhw, uint32_t colour, float u = 0, float v = 0) {
    return SPlatTLVertex{x, y, z, rhw, colour, u, v};
}

inline SFixImage Grab(IPlatSurface& s) {
    SPlatLock lock;
    EXPECT_EQ(s.Lock(lock, true, true), PLAT_OK);
    SFixImage img = Fix_ImageOfLock(lock);
    s.Unlock();
    return img;
}

// The game's defaults for drawing, as far as these pictures need them.
inline void GameStates(IPlatDevice3D& d, bool depth) {
    d.SetRenderState(RS::ZEnable, depth);
    d.SetRenderState(RS::CullMode, PLATCULL_NONE);
    d.SetTextureStageState(0, TS::ColourOp, PLATTOP_MODULATE);
    d.SetTextureStageState(0, TS::ColourArg1, PLATTA_TEXTURE);
    d.SetTextureStageState(0, TS::ColourArg2, PLATTA_DIFFUSE);
    d.SetTextureStageState(0, TS::AlphaOp, PLATTOP_MODULATE);
    d.SetTextureStageState(0, TS::AlphaArg1, PLATTA_TEXTURE);
    d.SetTextureStageState(0, TS::AlphaArg2, PLATTA_DIFFUSE);
    d.SetTextureStageState(0, TS::AddressU, PLATTADDRESS_CLAMP);
    d.SetTextureStageState(0, TS::AddressV, PLATTADDRESS_CLAMP);
    d.SetTextureStageState(0, TS::MagFilter, PLATTFG_LINEAR);
    d.SetTextureStageState(0, TS::MinFilter, PLATTFN_LINEAR);
}

inline void Blend(IPlatDevice3D& d, uint32_t src, uint32_t dst) {
    d.SetRenderState(RS::SrcBlend, src);
    d.SetRenderState(RS::DestBlend, dst);
    d.SetRenderState(RS::AlphaBlendEnable, !(src == PLATBLEND_ONE && dst == PLATBLEND_ZERO));
}

inline void Point(IPlatDevice3D& d) {
    d.SetTextureStageState(0, TS::MagFilter, PLATTFG_POINT);
    d.SetTextureStageState(0, TS::MinFilter, PLATTFN_POINT);
}

inline void Wrap(IPlatDevice3D& d) {
    d.SetTextureStageState(0, TS::AddressU, PLATTADDRESS_WRAP);
    d.SetTextureStageState(0, TS::AddressV, PLATTADDRESS_WRAP);
}

inline void Fan(IPlatDevice3D& d, std::initializer_list<SPlatTLVertex> v) {
    EXPECT_EQ(d.DrawPrimitive(EPlatPrimitive::TriangleFan, v.begin(), static_cast<uint32_t>(v.size()), 0), PLAT_OK);
}

// A 4x4 checker of four colours with an alpha ramp, as ARGB8888.
inline std::vector<uint32_t> Checker() {
    static const uint32_t COLOURS[4] = {0xFFFF0000, 0xC000FF00, 0x800000FF, 0x40FFFFFF};
    std::vector<uint32_t> t(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            t[y * 4 + x] = COLOURS[(x + y) % 4];
    return t;
}

// A background that blends can be seen against: a horizontal grey ramp with a coloured quad.
inline void Background(IPlatDevice3D& d, float w, float h) {
    Fan(d, {V(0, 0, 0.9f, 1, 0xFF202020), V(w, 0, 0.9f, 1, 0xFFE0E0E0), V(w, h, 0.9f, 1, 0xFFE0E0E0),
            V(0, h, 0.9f, 1, 0xFF202020)});
    Fan(d, {V(w * 0.5f, 0, 0.8f, 1, 0xFF3060C0), V(w, 0, 0.8f, 1, 0xFF3060C0), V(w, h * 0.5f, 0.8f, 1, 0xFFC06030),
            V(w * 0.5f, h * 0.5f, 0.8f, 1, 0xFFC06030)});
}

// A pixel whose colour (0xRRGGBB) the scene fixes: where nothing is drawn, or inside one flat fan.
struct SGoldenPoint {
    int32_t mX, mY;
    uint32_t mRgb;
};

struct SGoldenRow {
    const char* mName;
    uint32_t mBits;
    bool mDepth;
    std::function<void(CDisplayRig&, IPlatDevice3D&)> mDraw;
    std::vector<SGoldenPoint> mPoints = {};
};

inline constexpr float W = 40, H = 30;
// Outside the blended fans only the background shows, shaded to the nearest value at the pixel centre:
// grey 0x20 + 0xC0 x (x + 0.5) / 40 along the bottom row, and the quad's 0x3060C0 a thirtieth of the way
// (0.5 / 15) toward 0xC06030 in its top right pixel.

inline const SGoldenRow GOLDEN_ROWS[] = {
    {"ref_gouraud_565", 16, false,
     [](CDisplayRig&, IPlatDevice3D& d) {
         Fan(d, {V(2.25f, 1.5f, 0, 1, 0xFFFF0000), V(37.5f, 4, 0, 1, 0xFF00FF00), V(30, 28.75f, 0, 1, 0xFF0000FF),
                 V(5, 22, 0, 1, 0xFFFFFFFF)});
     },
     {{0, 0, 0}, {0, 29, 0}, {39, 29, 0}, {39, 0, 0}}},
    {"ref_textured_point_wrap_8888", 32, false,
     [](CDisplayRig& rig, IPlatDevice3D& d) {
         auto tex = rig.MakeTexture(4, 4, Plat_FormatARGB8888(), Checker().data());
         Point(d);
         Wrap(d);
         d.SetTexture(0, tex.get());
         // Perspective: the far edge (top) has a quarter of the near edge's rhw.
         Fan(d, {V(10, 2, 0, 0.25f, 0xFFFFFFFF, 0, 0), V(30, 2, 0, 0.25f, 0xFFFFFFFF, 3, 0),
                 V(39, 29, 0, 1, 0xFFFFFFFF, 3, 3), V(1, 29, 0, 1, 0xFFFFFFFF, 0, 3)});
         d.SetTexture(0, nullptr);
     },
     {{2, 2, 0}, {37, 2, 0}}},
    {"ref_textured_bilinear_clamp_565", 16, false,
     [](CDisplayRig& rig, IPlatDevice3D& d) {
         auto tex = rig.MakeTexture(4, 4, Plat_FormatRGB565(), Checker().data());
         d.SetTexture(0, tex.get());
         Fan(d, {V(1, 1, 0, 1, 0xFFFFFFFF, -0.5f, -0.5f), V(39, 1, 0, 1, 0xFFFFFFFF, 1.5f, -0.5f),
                 V(39, 29, 0, 1, 0xFFFFC080, 1.5f, 1.5f), V(1, 29, 0, 1, 0xFF80C0FF, -0.5f, 1.5f)});
         d.SetTexture(0, nullptr);
     },
     {{0, 0, 0}, {39, 29, 0}}},
    {"ref_textured_bilinear_wrap_8888", 32, false,
     [](CDisplayRig& rig, IPlatDevice3D& d) {
         auto tex = rig.MakeTexture(4, 4, Plat_FormatARGB1555(), Checker().data());
         Wrap(d);
         d.SetTexture(0, tex.get());
         Fan(d, {V(20, 0, 0, 1, 0xFFFFFFFF, 0, 0), V(40, 15, 0, 1, 0xFFFFFFFF, 2, 0), V(20, 30, 0, 1, 0xFFFFFFFF, 2, 2),
                 V(0, 15, 0, 1, 0xFFFFFFFF, 0, 2)});
         d.SetTexture(0, nullptr);
     },
     {{0, 0, 0}, {39, 0, 0}, {0, 29, 0}, {39, 29, 0}}},
    {"ref_alpha_modulate_565", 16, false,
     [](CDisplayRig& rig, IPlatDevice3D& d) {
         Background(d, W, H);
         auto tex = rig.MakeTexture(4, 4, Plat_FormatARGB4444(), Checker().data());
         Blend(d, PLATBLEND_SRCALPHA, PLATBLEND_INVSRCALPHA);
         d.SetTexture(0, tex.get());
         Fan(d, {V(4, 4, 0, 1, 0xFFFFFFFF, 0, 0), V(36, 4, 0, 1, 0x80FFFFFF, 1, 0), V(36, 26, 0, 1, 0x20FFFFFF, 1, 1),
                 V(4, 26, 0, 1, 0xC0FFFFFF, 0, 1)});
         d.SetTexture(0, nullptr);
     },
     {{0, 29, 0x212021}, {39, 29, 0xDEDFDE}, {39, 0, 0x3161BD}}},
    {"ref_alpha_select_diffuse_8888", 32, false,
     [](CDisplayRig& rig, IPlatDevice3D& d) {
         Background(d, W, H);
         auto tex = rig.MakeTexture(4, 4, Plat_FormatARGB8888(), Checker().data());
         Blend(d, PLATBLEND_SRCALPHA, PLATBLEND_INVSRCALPHA);
         Point(d);
         d.SetTextureStageState(0, TS::AlphaOp, PLATTOP_SELECTARG2);
         d.SetTexture(0, tex.get());
         Fan(d, {V(4, 4, 0, 1, 0xFFFFFFFF, 0, 0), V(36, 4, 0, 1, 0x80FFFFFF, 1, 0), V(36, 26, 0, 1, 0x20FFFFFF, 1, 1),
                 V(4, 26, 0, 1, 0xC0FFFFFF, 0, 1)});
         d.SetTexture(0, nullptr);
     },
     {{0, 29, 0x222222}, {39, 29, 0xDEDEDE}, {39, 0, 0x3560BB}}},
    {"ref_additive_565", 16, false,
     [](CDisplayRig&, IPlatDevice3D& d) {
         Background(d, W, H);
         Blend(d, PLATBLEND_SRCALPHA, PLATBLEND_ONE);
         Fan(d, {V(20, 15, 0, 1, 0xFFFF8040), V(20, 1, 0, 1, 0x00FF8040), V(39, 15, 0, 1, 0x00FF8040),
                 V(20, 29, 0, 1, 0x00FF8040), V(1, 15, 0, 1, 0x00FF8040), V(20, 1, 0, 1, 0x00FF8040)});
     },
     {{0, 29, 0x212021}, {39, 29, 0xDEDFDE}, {39, 0, 0x3161BD}}},
    {"ref_subtractive_8888", 32, false,
     [](CDisplayRig&, IPlatDevice3D& d) {
         Background(d, W, H);
         Blend(d, PLATBLEND_ZERO, PLATBLEND_INVSRCCOLOR);
         Fan(d, {V(3, 3, 0, 1, 0xFF000000), V(37, 3, 0, 1, 0xFFFF0000), V(37, 27, 0, 1, 0xFF00FFFF),
                 V(3, 27, 0, 1, 0xFF808080)});
     },
     {{0, 29, 0x222222}, {39, 29, 0xDEDEDE}, {39, 0, 0x3560BB}}},
    {"ref_depth_on_565", 16, true,
     [](CDisplayRig&, IPlatDevice3D& d) {
         // Two triangles passing through each other: the depth test draws the crossing.
         Fan(d, {V(2, 2, 0.1f, 1, 0xFFFF0000), V(38, 15, 0.9f, 1, 0xFFFF0000), V(2, 28, 0.1f, 1, 0xFFFF0000)});
         Fan(d, {V(38, 2, 0.1f, 1, 0xFF00FF00), V(38, 28, 0.1f, 1, 0xFF00FF00), V(2, 15, 0.9f, 1, 0xFF00FF00)});
     },
     // At x 8 the red fan is the nearer (depth 0.23 against 0.77), at x 32 the green one.
     {{8, 15, 0xFF0000}, {32, 15, 0x00FF00}, {4, 5, 0xFF0000}, {20, 3, 0}}},
    {"ref_depth_off_565", 16, true,
     [](CDisplayRig&, IPlatDevice3D& d) {
         d.SetRenderState(RS::ZEnable, 0);
         Fan(d, {V(2, 2, 0.1f, 1, 0xFFFF0000), V(38, 15, 0.9f, 1, 0xFFFF0000), V(2, 28, 0.1f, 1, 0xFFFF0000)});
         Fan(d, {V(38, 2, 0.1f, 1, 0xFF00FF00), V(38, 28, 0.1f, 1, 0xFF00FF00), V(2, 15, 0.9f, 1, 0xFF00FF00)});
     },
     // Without the test the green fan, drawn second, covers the red wherever they cross.
     {{8, 15, 0x00FF00}, {32, 15, 0x00FF00}, {4, 5, 0xFF0000}, {20, 3, 0}}},
    {"ref_depth_greater_no_writes_8888", 32, true,
     [](CDisplayRig&, IPlatDevice3D& d) {
         // The far quad is drawn first with writes; then only what lies behind it passes GREATER.
         Fan(d, {V(0, 0, 0.5f, 1, 0xFF404040), V(40, 0, 0.5f, 1, 0xFF404040), V(40, 30, 0.5f, 1, 0xFF404040),
                 V(0, 30, 0.5f, 1, 0xFF404040)});
         d.SetRenderState(RS::ZFunc, PLATCMP_GREATER);
         d.SetRenderState(RS::ZWriteEnable, 0);
         Fan(d, {V(2, 2, 0.0f, 1, 0xFFFFFF00), V(38, 2, 1.0f, 1, 0xFFFFFF00), V(38, 28, 1.0f, 1, 0xFF00FFFF),
                 V(2, 28, 0.0f, 1, 0xFF00FFFF)});
         Fan(d, {V(10, 10, 0.9f, 1, 0xFFFF00FF), V(30, 10, 0.9f, 1, 0xFFFF00FF), V(30, 20, 0.1f, 1, 0xFFFF00FF)});
     },
     // Left, the second quad lies nearer than the first (depth 0.08) and fails GREATER.
     {{5, 25, 0x404040}, {1, 1, 0x404040}}},
};
}  // namespace DeviceGolden
