// The software rasteriser's clipping against the frame: rejection, pass-through, the interpolated
// values of new corners, and the 12-vertex limit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/render/softrend_testkit.h"

namespace {

SSoftVertex SV(float x, float y, float red = 0.0f, float u = 0.0f) {
    SSoftVertex v{};
    v.x = x;
    v.y = y;
    v.z = 0.25f;
    v.rhw = 1.0f;
    v.mColour = 0x11223344;
    v.u = u;
    v.red = red;
    return v;
}

class SoftRendClip : public ::testing::Test {
protected:
    void SetUp() override { mFrame.Begin(0); }
    CGuardedFrame mFrame{64, 48};
};

TEST_F(SoftRendClip, AllCornersBeyondOneEdgeGiveNothing) {
    const std::vector<std::vector<SSoftVertex>> polys = {
        {SV(-5, 0), SV(-1, 10), SV(-3, 40)},     // left
        {SV(65, 0), SV(70, 10), SV(64.5f, 4)},   // right
        {SV(0, -1), SV(60, -2), SV(30, -0.5f)},  // above
        {SV(0, 49), SV(60, 50), SV(30, 48.1f)},  // below
    };
    for (const auto& p : polys)
        EXPECT_EQ(SoftRend_ClipPoly(p.data(), uint32_t(p.size()), true, true), 0u);
}

TEST_F(SoftRendClip, InsideCornersAreCopied) {
    // Corners on the frame's edges (x = width, y = height) are inside.
    const std::vector<SSoftVertex> p = {SV(0, 0), SV(64, 0), SV(64, 48), SV(0, 48)};
    ASSERT_EQ(SoftRend_ClipPoly(p.data(), 4, true, true), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(SoftClipBuffer.mVertices[i].x, p[size_t(i)].x);
        EXPECT_EQ(SoftClipBuffer.mVertices[i].y, p[size_t(i)].y);
    }
}

TEST_F(SoftRendClip, CornerCrossingIsClippedOnTwoEdges) {
    const std::vector<SSoftVertex> p = {SV(-10, -10, 0.0f, 0.0f), SV(10, -10, 1.0f, 1.0f), SV(10, 10, 1.0f, 1.0f),
                                        SV(-10, 10, 0.0f, 0.0f)};
    ASSERT_EQ(SoftRend_ClipPoly(p.data(), 4, true, true), 4u);
    const float expected[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i) {
        const SSoftVertex& v = SoftClipBuffer.mVertices[i];
        bool found = false;
        for (const auto& e : expected)
            found = found || (v.x == e[0] && v.y == e[1]);
        EXPECT_TRUE(found) << v.x << "," << v.y;
        EXPECT_GE(v.x, 0.0f);
        EXPECT_GE(v.y, 0.0f);
        // Halfway across the left edge: red and u are interpolated; z and the colour word are not.
        if (v.x == 0.0f) {
            EXPECT_FLOAT_EQ(v.red, 0.5f);
            EXPECT_FLOAT_EQ(v.u, 0.5f);
        }
        EXPECT_EQ(v.z, 0.25f);
        EXPECT_EQ(v.mColour, 0x11223344u);
    }
}

TEST_F(SoftRendClip, TextureValuesOnlyWhenTexturedColoursOnlyWhenColoured) {
    const std::vector<SSoftVertex> p = {SV(-10, 5, 0.0f, 0.0f), SV(10, 5, 1.0f, 1.0f), SV(10, 20, 1.0f, 1.0f)};
    ASSERT_EQ(SoftRend_ClipPoly(p.data(), 3, false, false), 4u);
    for (uint32_t i = 0; i < SoftClipBuffer.mCount; ++i) {
        const SSoftVertex& v = SoftClipBuffer.mVertices[i];
        if (v.x != 0.0f) continue;
        // Not interpolated: the values of the edge's first corner.
        EXPECT_TRUE(v.u == 0.0f || v.u == 1.0f);
        EXPECT_TRUE(v.red == 0.0f || v.red == 1.0f);
    }
}

TEST_F(SoftRendClip, OctagonCutByAllFourEdgesHasTwelveCorners) {
    // Each of the four corners on the axes lies beyond one edge; the diagonal ones are inside.
    std::vector<SSoftVertex> p;
    for (int i = 0; i < 8; ++i) {
        const double a = i * 3.14159265358979 / 4.0;
        p.push_back(SV(float(32 + 34 * std::cos(a)), float(24 + 26 * std::sin(a))));
    }
    ASSERT_EQ(SoftRend_ClipPoly(p.data(), 8, true, true), 12u);
    for (uint32_t i = 0; i < 12; ++i) {
        const SSoftVertex& v = SoftClipBuffer.mVertices[i];
        EXPECT_TRUE(v.x >= 0.0f && v.x <= 64.0f && v.y >= 0.0f && v.y <= 48.0f) << i;
    }
    // Drawn: the whole frame but its corners.
    std::vector<SDXVertex> fan;
    for (const SSoftVertex& v : p)
        fan.push_back(Vtx(v.x, v.y, 0xFFFFFFFF));
    DrawUntextured(fan);
    SoftRend_EndFrame();
    EXPECT_EQ(mFrame.At(32, 0), 0x8410);
    EXPECT_EQ(mFrame.At(0, 24), 0x8410);
    EXPECT_EQ(mFrame.At(63, 47), 0x0000);
    EXPECT_TRUE(mFrame.GuardsIntact());
}

TEST_F(SoftRendClip, ConcavePolygonThatWouldOutgrowTheBuffersIsDropped) {
    // A comb of four teeth reaching past the left edge: the left cut alone makes 12 corners, the top
    // cut more.
    const std::vector<SSoftVertex> p = {SV(-4, -2), SV(20, 2),  SV(-4, 6),  SV(20, 10),
                                        SV(-4, 14), SV(20, 18), SV(-4, 22), SV(30, 30)};
    EXPECT_EQ(SoftRend_ClipPoly(p.data(), 8, true, true), 0u);
    EXPECT_EQ(SoftClipBuffer.mCount, 0u);
}

}  // namespace
