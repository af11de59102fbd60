// The back end's perspective primitives: near clipping in view space, vertex fog, depth layers of
// model triangles, and software-mode corners.
#include <limits>

#include "tests/render/pcrender_fixture.h"

namespace {
// A view-space point projected the way the model renderer does: centre (320, 240), distance H.
struct SViewPoint3 {
    float x, y, z;
};
SEmitterSlot Project(const SViewPoint3& p, float u = 0, float v = 0, uint32_t colour = 0xFF204060) {
    return {0, 320.0f + p.x * 276.0f / p.z, 240.0f + p.y * 276.0f / p.z, 1.0f / p.z, u, v, colour, 0};
}
}  // namespace

class PCRenderClipTest : public CPCRenderTest {};

TEST_F(PCRenderClipTest, TrianglesAreCutAtTheNearDistance) {
    struct SRow {
        const char* mName;
        float z[3];
        uint32_t mCorners;  // 0: nothing submitted
    };
    const SRow rows[] = {
        {"all beyond", {100, 200, 300}, 3},
        {"one nearer: a quad", {5, 200, 300}, 4},
        {"two nearer: a smaller triangle", {5, 6, 300}, 3},
        {"all nearer: nothing", {5, 6, 7}, 0},
        {"one exactly at the near distance stays", {10, 200, 300}, 3},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mName);
        Submitted().clear();
        const SEmitterSlot slots[3] = {Project({-50, -50, row.z[0]}), Project({50, -50, row.z[1]}),
                                       Project({0, 50, row.z[2]})};
        const uint16_t indices[3] = {0, 1, 2};
        PCRender_DrawClippedPoly(slots, 0, indices, 3);
        if (row.mCorners == 0) {
            EXPECT_TRUE(Submitted().empty());
            continue;
        }
        ASSERT_EQ(Submitted().size(), 1u);
        EXPECT_EQ(Submitted()[0].mPoly.mVertexCount, row.mCorners);
        for (uint32_t i = 0; i < row.mCorners; ++i)
            EXPECT_GE(276.0f / Submitted()[0].mPoly.mVertices[i].rhw, 10.0f - 1e-3f);
    }
}

TEST_F(PCRenderClipTest, NewCornersAreInterpolatedInViewSpace) {
    // An edge from (0, 0, 5) to (200, 100, 405) meets z = 10 at (2.5, 1.25, 10), whatever the screen.
    const SEmitterSlot slots[3] = {Project({0, 0, 5}, 0, 0), Project({200, 100, 405}, 1, 0),
                                   Project({-200, 100, 405}, 0, 1)};
    const uint16_t indices[3] = {0, 1, 2};
    PCRender_DrawClippedPoly(slots, 0, indices, 3);
    ASSERT_EQ(Submitted().size(), 1u);
    const SDXPoly& poly = Submitted()[0].mPoly;
    ASSERT_EQ(poly.mVertexCount, 4u);
    // The triangle's fan after the cut: the new corner on edge 0-1, corners 1 and 2, the one on 2-0.
    const SDXVertex& cut = poly.mVertices[0];
    EXPECT_NEAR(cut.x, 320.0f + 2.5f * 276.0f / 10.0f, 1e-3);
    EXPECT_NEAR(cut.y, 240.0f + 1.25f * 276.0f / 10.0f, 1e-3);
    EXPECT_NEAR(cut.rhw, 27.6f, 1e-4);
    EXPECT_NEAR(cut.u, 5.0f / 400.0f, 1e-6);  // attributes run straight in view space too
    EXPECT_NEAR(cut.z, 0.0f, 1e-6);
    const SDXVertex& back = poly.mVertices[3];
    EXPECT_NEAR(back.x, 320.0f - 2.5f * 276.0f / 10.0f, 1e-3);
    EXPECT_NEAR(back.v, 5.0f / 400.0f, 1e-6);
}

TEST_F(PCRenderClipTest, TexQuadsAreSplitAndEachHalfClipped) {
    PCRender_SetTexture(8, 0);
    const SPCPerspVertex a{0, 0, 1.0f / 100, 0, 0, 0xFF000000}, b{10, 0, 1.0f / 100, 1, 0, 0xFF000000},
        c{0, 10, 1.0f / 5, 0, 1, 0xFF000000}, d{10, 10, 1.0f / 100, 1, 1, 0xFF000000};
    PCRender_DrawTexQuad(a, b, c, d);
    ASSERT_EQ(Submitted().size(), 2u);
    EXPECT_EQ(Submitted()[0].mPoly.mVertexCount, 3u);  // (0, 1, 3), all beyond
    EXPECT_EQ(Submitted()[0].mPoly.mVertices[2].x, 10.0f);
    EXPECT_EQ(Submitted()[1].mPoly.mVertexCount, 4u);  // (0, 3, 2) with corner 2 cut off
    // A triangle is not clipped.
    Submitted().clear();
    PCRender_DrawTexTriangle(a, b, c);
    ASSERT_EQ(Submitted().size(), 1u);
    EXPECT_NEAR(Submitted()[0].mPoly.mVertices[2].rhw, 276.0f / 5.0f, 1e-3);
    EXPECT_EQ(Submitted()[0].mPoly.mVertices[2].z, 0.0f);  // nearer than near: clamped
}

TEST_F(PCRenderClipTest, ColoursAreHalvedThenFogged) {
    PCRender_SetFog(100.0f, 200.0f, 0x00102030);
    PCRender_BeginFrame(1, -1);  // the fade tables follow the fog
    EXPECT_EQ(PCRender_HalveColour(0x80FF8040), 0x808E4F2Fu);
    EXPECT_EQ(PCRender_HalveColour(0x7F000000), 0x7F000000u);
    EXPECT_EQ(PCRender_FogVertexColour(0x80405060, 50.0f), 0x80405060u);
    EXPECT_EQ(PCRender_FogVertexColour(0x80405060, 250.0f), 0x80102030u);
    EXPECT_EQ(PCRender_FogVertexColour(0x80405060, std::numeric_limits<float>::quiet_NaN()), 0x80405060u);

    // Through a draw: the near corner keeps its halved colour, the far one takes the fog's (alpha kept),
    // both then through the gamma ramp (gamma 1.0 doubles).
    PCRender_SetTexture(8, 0);
    ASSERT_TRUE(PCTextureFog);
    const SPCPerspVertex nearV{0, 0, 1.0f / 50, 0, 0, 0x40202020}, farV{10, 0, 1.0f / 300, 0, 0, 0x40202020};
    PCRender_DrawTexTriangle(nearV, farV, farV);
    ASSERT_EQ(Submitted().size(), 1u);
    EXPECT_EQ(Submitted()[0].mPoly.mVertices[0].mColour, 0x403E3E3Eu);  // (0x10 + 0x0f) x 2
    EXPECT_EQ(Submitted()[0].mPoly.mVertices[1].mColour, 0x40204060u);
    // A texture that is never fogged, or the fog setting off, leaves colours alone.
    MakeTexture(9, 16, 16, PCTEXFLAG_NOFOG);
    PCRender_SetTexture(9, 0);
    EXPECT_FALSE(PCTextureFog);
    PCRender_SetTexture(8, 0);
    PCRender_SetRenderSetting(4, 15);
    EXPECT_FALSE(PCTextureFog);
}

TEST_F(PCRenderClipTest, DepthLayersOffsetModelTrianglesInHardwareOnly) {
    const SEmitterSlot slots[3] = {Project({0, 0, 100}), Project({10, 0, 100}), Project({0, 10, 100})};
    const uint16_t indices[3] = {0, 1, 2};
    PCDepthLayer = 40;
    PCRender_DrawClippedPoly(slots, 0, indices, 3);
    ASSERT_EQ(Submitted().size(), 1u);
    EXPECT_EQ(Submitted()[0].mZOffset, 40);
    EXPECT_NEAR(Submitted()[0].mDepth, (100.0f + 40 * 8038.0f / 4096.0f - 10.0f) / 8038.0f, 1e-6);
    // A blended polygon is sorted without its layer.
    PCRender_SetTexture(8, 1);
    PCRender_DrawClippedPoly(slots, 0, indices, 3);
    EXPECT_EQ(Submitted()[1].mZOffset, 0);
    EXPECT_EQ(Submitted()[1].mPoly.BlendMode(), 1u);

    // Software mode: no depth offset, the layer still passed on, u and v times the reciprocal.
    PCRender_EndFrame(0);
    SoftRenderMode = 1;
    PCRender_SetTexture(8, 0);
    Submitted().clear();
    const SEmitterSlot uv[3] = {Project({0, 0, 100}, 0.5f, 0.25f), Project({10, 0, 100}), Project({0, 10, 100})};
    PCRender_DrawClippedPoly(uv, 0, indices, 3);
    ASSERT_EQ(Submitted().size(), 1u);
    const SSubmission& s = Submitted()[0];
    EXPECT_EQ(s.mZOffset, 40);
    EXPECT_NEAR(s.mDepth, 90.0f / 8038.0f, 1e-6);
    EXPECT_EQ(s.mPoly.mState & (SOFTSTATE_TEXTURED | SOFTSTATE_PERSPECTIVE),
              SOFTSTATE_TEXTURED | SOFTSTATE_PERSPECTIVE);
    EXPECT_NEAR(s.mPoly.mVertices[0].u, 0.5f * 2.76f, 1e-5);
    EXPECT_NEAR(s.mPoly.mVertices[0].v, 0.25f * 2.76f, 1e-5);
    EXPECT_EQ(s.mPoly.mTextureHandle, 8);
    PCDepthLayer = 0;
}

TEST_F(PCRenderClipTest, BrokenSlotsAndIndicesDoNotCrash) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const SEmitterSlot slots[4] = {{0, nan, 0, 0.01f, 0, 0, 0xFF000000, 0},
                                   {0, 10, 0, 0.0f, 0, 0, 0xFF000000, 0},  // depth value 0: infinitely far
                                   {0, 0, 10, nan, 0, 0, 0xFF000000, 0},
                                   {0, 1e30f, -1e30f, 0.01f, 0, 0, 0xFF000000, 0}};
    const uint16_t indices[] = {0, 1, 3, 1, 2, 3, 1, 3, 9999, 3, 3, 3, 0, 1};  // an index past the slots, a stray pair
    PCRender_DrawClippedPoly(slots, 0, indices, int32_t(std::size(indices)));
    for (const SSubmission& s : Submitted())
        for (uint32_t i = 0; i < s.mPoly.mVertexCount; ++i) {
            EXPECT_TRUE(std::isfinite(s.mPoly.mVertices[i].x));
            EXPECT_GE(s.mPoly.mVertices[i].z, 0.0f);
            EXPECT_LE(s.mPoly.mVertices[i].z, 0.9999f);
        }
    EXPECT_EQ(Submitted().size(), 1u);  // only the degenerate one of finite corners
    const SPCPerspVertex zero{0, 0, 0, 0, 0, 0}, ok{1, 1, 0.5f, 0, 0, 0};
    // A zero reciprocal is infinitely far: cutting an edge to it at the near distance gives no number,
    // so both halves of the quad are dropped; the triangle, never clipped, is drawn.
    PCRender_DrawTexQuad(zero, ok, ok, zero);
    PCRender_DrawTexTriangle(ok, zero, ok);
    EXPECT_EQ(Submitted().size(), 2u);
}
