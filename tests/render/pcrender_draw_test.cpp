// The back end's screen primitives: the polygons each draw call makes, depth layers, sprites and their
// clipping, the 2-D depth counters, the polygon limit and corners that are not numbers.
#include <functional>
#include <limits>

#include "render/spool.h"
#include "tests/render/pcrender_fixture.h"

namespace {
struct SCorner {
    float x, y, u, v;
};

SPCScreenVertex Screen(float x, float y, float u, float v) { return {x, y, u, v, 0xFF404040}; }
}  // namespace

class PCRenderDrawTest : public CPCRenderTest {};

TEST_F(PCRenderDrawTest, EachDrawCallMakesItsPolygon) {
    const float layer100Depth = 100.0f / 4096.0f;
    struct SRow {
        const char* mName;
        std::function<void()> mDraw;
        std::vector<SCorner> mCorners;
        int32_t mForced;
        float mDepth;
    };
    const SRow rows[] = {
        {"line along x",
         [] { PCRender_DrawLine(0, 0, -7.0710726f + 0.5f, 0xFF000000, 10, 0, -7.0710726f + 0.5f, 0xFF000000, 2); },
         {{-1, -1, 1, 0}, {11, -1, 1, 1}, {11, 1, 0, 1}, {-1, 1, 0, 0}},
         -1,
         0},
        {"zero-length line",
         [] { PCRender_DrawLine(5, 5, 0.5f - 7.0710726f, 0xFF000000, 5, 5, 0.5f - 7.0710726f, 0xFF000000, 2); },
         {{6, 4, 1, 0}, {6, 6, 1, 1}, {4, 6, 0, 1}, {4, 4, 0, 0}},
         -1,
         0},
        {"rectangle at layer 3",
         [] { PCRender_DrawRect(10, 20, 30, 40, 0.25f, 0.5f, 0.5f, 0.25f, 0xFF404040, 3.0f, 0); },
         {{10, 20, 0.25f, 0.5f}, {40, 20, 0.75f, 0.5f}, {40, 60, 0.75f, 0.75f}, {10, 60, 0.25f, 0.75f}},
         3,
         3.0f / 4096.0f},
        {"rectangle at layer 100",
         [] { PCRender_DrawRect(0, 0, 8, 8, 0, 0, 1, 1, 0xFF404040, 100.0f, 0); },
         {{0, 0, 0, 0}, {8, 0, 1, 0}, {8, 8, 1, 1}, {0, 8, 0, 1}},
         -1,
         layer100Depth},
        {"quad in strip order",
         [] {
             PCRender_DrawQuad(Screen(0, 0, 0, 0), Screen(8, 0, 1, 0), Screen(0, 8, 0, 1), Screen(8, 8, 1, 1), 5.0f);
         },
         {{0, 0, 0, 0}, {8, 0, 1, 0}, {8, 8, 1, 1}, {0, 8, 0, 1}},
         5,
         5.0f / 4096.0f},
        {"triangle",
         [] { PCRender_DrawTriangle(Screen(1, 2, 0, 0), Screen(3, 4, 1, 0), Screen(5, 6, 1, 1), 0.0f); },
         {{1, 2, 0, 0}, {3, 4, 1, 0}, {5, 6, 1, 1}},
         0,
         0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mName);
        Submitted().clear();
        row.mDraw();
        ASSERT_EQ(Submitted().size(), 1u);
        const SSubmission& s = Submitted()[0];
        ASSERT_EQ(s.mPoly.mVertexCount, row.mCorners.size());
        for (size_t i = 0; i < row.mCorners.size(); ++i) {
            const SDXVertex& v = s.mPoly.mVertices[i];
            EXPECT_NEAR(v.x, row.mCorners[i].x, 1e-4) << i;
            EXPECT_NEAR(v.y, row.mCorners[i].y, 1e-4) << i;
            EXPECT_FLOAT_EQ(v.u, row.mCorners[i].u) << i;
            EXPECT_FLOAT_EQ(v.v, row.mCorners[i].v) << i;
        }
        EXPECT_EQ(s.mForced, row.mForced);
        EXPECT_EQ(s.mZOffset, 0);
        EXPECT_NEAR(s.mDepth, row.mDepth, 1e-6);
    }
}

TEST_F(PCRenderDrawTest, ScreenCornersTakeTheLayersDepthAndTheGammaRamp) {
    PCRender_DrawRect(0, 0, 8, 8, 0, 0, 1, 1, 0x80641E90, 100.0f, 0);
    ASSERT_EQ(Submitted().size(), 1u);
    const SDXVertex& v = Submitted()[0].mPoly.mVertices[0];
    float z = 10.0f + 8038.0f / 4096.0f * 100.0f;
    EXPECT_FLOAT_EQ(v.rhw, 276.0f / z);
    EXPECT_EQ(v.mColour, 0x80C83CFFu);  // gamma 1.0: 100 -> 200, 30 -> 60, 144 -> 255; alpha kept
    // A negative layer counts from the far plane.
    Submitted().clear();
    PCRender_DrawRect(0, 0, 8, 8, 0, 0, 1, 1, 0xFF000000, -1.0f, 0);
    ASSERT_EQ(Submitted().size(), 1u);
    EXPECT_EQ(Submitted()[0].mForced, -1);
    EXPECT_NEAR(Submitted()[0].mDepth, 1.0f - 1.0f / 4096.0f, 1e-6);
}

TEST_F(PCRenderDrawTest, InvalidLayersDrawNothing) {
    const float layers[] = {-1e9f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()};
    for (float layer : layers) {
        mpCapture->Clear();
        PCRender_DrawRect(0, 0, 8, 8, 0, 0, 1, 1, 0xFF000000, layer, 0);
        EXPECT_TRUE(mpCapture->Saw("invalid zOffset!")) << layer;
    }
    EXPECT_TRUE(Submitted().empty());
    // The forced bucket of a refused layer does not stick to the next polygon.
    PCRender_DrawRect(0, 0, 8, 8, 0, 0, 1, 1, 0xFF000000, 100.0f, 0);
    ASSERT_EQ(Submitted().size(), 1u);
    EXPECT_EQ(Submitted()[0].mForced, -1);
}

TEST_F(PCRenderDrawTest, CornersThatAreNotNumbersAreDroppedHugeOnesKept) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    PCRender_DrawRect(nan, 0, 8, 8, 0, 0, 1, 1, 0xFF000000, 1.0f, 0);
    PCRender_DrawTriangle(Screen(0, 0, 0, 0), Screen(inf, 0, 0, 0), Screen(0, 8, 0, 0), 1.0f);
    PCRender_DrawLine(0, 0, nan, 0xFF000000, 10, 10, 0.5f, 0xFF000000, 2);
    PCRender_DrawLine(0, 0, 0.5f, 0xFF000000, nan, 10, 0.5f, 0xFF000000, 2);
    EXPECT_TRUE(Submitted().empty());
    EXPECT_EQ(DXPolyCount, 0);
    PCRender_DrawRect(-1e30f, -1e30f, 2e30f, 2e30f, 0, 0, 1, 1, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(Submitted().size(), 1u);
    EXPECT_EQ(Submitted()[0].mForced, 1);
}

TEST_F(PCRenderDrawTest, ThePolygonLimitIsHandledWhereItIsReached) {
    for (int32_t i = 0; i < MAX_DXPOLYS + 5; ++i)
        PCRender_DrawRect(0, 0, 8, 8, 0, 0, 1, 1, 0xFF000000, 2.0f, 0);
    EXPECT_EQ(Submitted().size(), size_t(MAX_DXPOLYS));
    EXPECT_EQ(DXPolyCount, MAX_DXPOLYS + 5);
    // Every submission points into the buffer, the last at its last record.
    EXPECT_EQ(DXPolyBuffer[MAX_DXPOLYS - 1].mVertexCount, 4u);
    PCRender_EndFrame(1);
    EXPECT_EQ(DXPolyCount, 0);
    EXPECT_FALSE(PCRender_InFrame());
    PCRender_DrawRect(0, 0, 8, 8, 0, 0, 1, 1, 0xFF000000, 2.0f, 0);
    EXPECT_EQ(Submitted().size(), size_t(MAX_DXPOLYS) + 1);
    EXPECT_TRUE(PCRender_InFrame());  // opened by the draw call
}

TEST_F(PCRenderDrawTest, ScaledSpritesAreClippedAndPlaced) {
    const int32_t tex = 8;
    MakeTexture(tex, 64, 32);
    PCClipLeft = 16;
    PCClipTop = 8;
    PCClipRight = 400;
    PCClipBottom = 200;
    struct SRow {
        const char* mName;
        int32_t x, y;
        uint32_t mFlags;
        bool mDrawn;
        SCorner mTopLeft, mBottomRight;
    };
    const SRow rows[] = {
        {"inside, in 640 x 480 sizes", 100, 50, 0, true, {125, 100, 0, 0}, {189, 132, 1, 1}},
        {"cut on the left and top", 0, 0, 0, true, {20, 16, 0.25f, 0.25f}, {68, 40, 1, 1}},
        {"cut on the right, in console pixels",
         380,
         190,
         SPRITEFLAG_CLIP,
         true,
         {475, 380, 0, 0},
         {500, 400, 20.0f / 64, 10.0f / 32}},
        {"wholly left of and above the clip area", -200, -100, 0, false, {}, {}},
        {"wholly right of and below the clip area", 500, 300, SPRITEFLAG_CLIP, false, {}, {}},
        {"wholly right of it only", 500, 50, SPRITEFLAG_CLIP, false, {}, {}},
        {"wholly below it only", 50, 300, SPRITEFLAG_CLIP, false, {}, {}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mName);
        Submitted().clear();
        PCRender_DrawScaledSprite(tex, row.x, row.y, 1.0f, 0xFF808080, row.mFlags, 0);
        ASSERT_EQ(Submitted().size(), row.mDrawn ? 1u : 0u);
        if (!row.mDrawn) continue;
        const SDXVertex* v = Submitted()[0].mPoly.mVertices;
        EXPECT_FLOAT_EQ(v[0].x, row.mTopLeft.x);
        EXPECT_FLOAT_EQ(v[0].y, row.mTopLeft.y);
        EXPECT_FLOAT_EQ(v[0].u, row.mTopLeft.u);
        EXPECT_FLOAT_EQ(v[0].v, row.mTopLeft.v);
        EXPECT_FLOAT_EQ(v[2].x, row.mBottomRight.x);
        EXPECT_FLOAT_EQ(v[2].y, row.mBottomRight.y);
        EXPECT_FLOAT_EQ(v[2].u, row.mBottomRight.u);
        EXPECT_FLOAT_EQ(v[2].v, row.mBottomRight.v);
        // Top-left to bottom-right, never turned.
        EXPECT_LT(v[0].x, v[2].x);
        EXPECT_LT(v[0].y, v[2].y);
    }
}

TEST_F(PCRenderDrawTest, SpriteFaultsAndNothingToDraw) {
    MakeTexture(8, 64, 32);
    for (float scale : {0.0f, -1.0f, 256.0f, std::numeric_limits<float>::quiet_NaN()}) {
        mpCapture->Clear();
        PCRender_DrawScaledSprite(8, 10, 10, scale, 0xFF808080, 0, 0);
        EXPECT_TRUE(mpCapture->Saw("Improbable draw scale")) << scale;
    }
    PCRender_DrawScaledSprite(8, 10, 10, 0.01f, 0xFF808080, 0, 0);  // 64 x 0.01 truncates to 0
    PCRender_DrawTexturePoly(nullptr, 0, 0, 10, 10, 1.0f, 128);
    EXPECT_TRUE(mpCapture->Saw("no texture for draw texture poly."));
    EXPECT_TRUE(Submitted().empty());
}

TEST_F(PCRenderDrawTest, TheFrontLayerStaysInFrontAndTheBackLayerCountsUp) {
    MakeTexture(8, 16, 16);
    for (int i = 0; i < 1200; ++i)
        PCRender_DrawScaledSprite(8, 10, 10, 1.0f, 0xFF808080, SPRITEFLAG_FRONT, 0);
    ASSERT_EQ(Submitted().size(), 1200u);
    for (const SSubmission& s : Submitted())
        ASSERT_EQ(s.mForced, 0);  // a drifting layer would be depth-sorted behind the scene
    EXPECT_FLOAT_EQ(PCFrontCounter, -0.999f);

    Submitted().clear();
    for (int i = 0; i < 3; ++i)
        PCRender_DrawScaledSprite(8, 10, 10, 1.0f, 0xFF808080, 0, 0);
    EXPECT_NEAR(PCBackCounter, 0.013f, 1e-6);
    PCRender_DrawScaledSprite(8, 10, 10, 1.0f, 0xFF808080, SPRITEFLAG_DEPTH, 100.0f);
    ASSERT_EQ(Submitted().size(), 4u);
    EXPECT_EQ(Submitted()[0].mForced, 0);
    EXPECT_EQ(Submitted()[3].mForced, -1);
    EXPECT_NEAR(Submitted()[3].mDepth, 100.0f / 4096.0f, 1e-6);
    // A new frame starts both counters again.
    PCRender_EndFrame(1);
    PCRender_BeginFrame(1, -1);
    EXPECT_FLOAT_EQ(PCFrontCounter, -0.2f);
    EXPECT_FLOAT_EQ(PCBackCounter, 0.01f);
}

TEST_F(PCRenderDrawTest, SplitTexturesAreDrawnTileByTile) {
    MaxTextureWidth = MaxTextureHeight = 256;
    for (int32_t h = 9; h < 20; ++h)
        MakeTexture(h, 16, 16);  // the tiles take the next free slots
    MakeTexture(8, 512, 300);
    ASSERT_EQ(PCTEX_GetTileCount(8), 4);
    const int32_t sizes[4][2] = {{256, 256}, {256, 256}, {256, 44}, {256, 44}};
    for (int i = 0; i < 4; ++i) {
        int32_t w = 0, h = 0;
        PCTEX_GetSourceSize(20 + i, &w, &h);
        EXPECT_EQ(w, sizes[i][0]);
        EXPECT_EQ(h, sizes[i][1]);
    }
    PCRender_DrawScaledSprite(8, 0, 0, 1.0f, 0xFF808080, SPRITEFLAG_CLIP, 0);
    ASSERT_EQ(Submitted().size(), 4u);
    const float expected[4][2] = {{0, 0}, {320, 0}, {0, 512}, {320, 512}};  // console to PC pixels
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Submitted()[i].mPoly.mTextureHandle, 20 + i);
        EXPECT_FLOAT_EQ(Submitted()[i].mPoly.mVertices[0].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(Submitted()[i].mPoly.mVertices[0].y, expected[i][1]) << i;
    }
    PCRender_DrawScaledSprite(8, 4, 0, 1.0f, 0xFF808080, 0, 0);
    EXPECT_TRUE(mpCapture->Saw("Split texture drawn with x != 0"));
}

TEST_F(PCRenderDrawTest, TexturePolyStretchesTheWholeTexture) {
    STextureEntry entry{};
    entry.mHandle = 9;
    MakeTexture(9, 64, 64);
    PCRender_DrawTexturePoly(&entry, 0, 0, 512, 240, -1.0f, 128);
    ASSERT_EQ(Submitted().size(), 1u);
    const SSubmission& s = Submitted()[0];
    EXPECT_EQ(s.mPoly.mTextureHandle, 9);
    EXPECT_FLOAT_EQ(s.mPoly.mVertices[2].x, 640.0f);
    EXPECT_FLOAT_EQ(s.mPoly.mVertices[2].y, 480.0f);
    EXPECT_FLOAT_EQ(s.mPoly.mVertices[2].u, 1.0f);
    EXPECT_EQ(s.mPoly.mVertices[0].mColour, 0xFFFFFFFFu);  // grey 128, doubled by the ramp
    EXPECT_EQ(s.mForced, -1);                              // a background at the far plane
}
