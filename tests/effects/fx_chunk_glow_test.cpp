// Chunks, glows and text boxes as recorded draws: the chunk's apex and four triangles, the glow's fade,
// depth window and segment mask, and the text box opening and closing.
#include "core/system/pctimer.h"
#include "core/util/rand.h"
#include "tests/effects/fx_fixture.h"

namespace {
class FxChunkGlowTest : public CFxTest {};

CChunkBit* Chunk(int32_t z) {
    const int16_t c0[3] = {0, 0, 0}, c1[3] = {10, 0, 0}, c2[3] = {0, 0, 10};
    auto* p = new CChunkBit(c0, c1, c2);
    p->mPos = CVector(0, 0, z * 4096);
    p->ComputeWorldVertices();
    return p;
}

TEST_F(FxChunkGlowTest, AChunksApexStandsAlongTheNormalOfItsTriangle) {
    Rand_Seed(3);
    for (int32_t i = 0; i < 8; ++i) {
        CChunkBit* p = Chunk(500);
        EXPECT_EQ(p->mApex[0], 0);
        EXPECT_EQ(p->mApex[2], 0);
        EXPECT_GE(p->mApex[1], 128);
        EXPECT_LE(p->mApex[1], 223);
        delete p;
    }
}

TEST_F(FxChunkGlowTest, AChunkIsFourTrianglesAndNoneWithACornerBehindTheCamera) {
    CChunkBit* p = Chunk(500);
    p->SetRGB(200, 100, 50);
    EXPECT_EQ(p->mVertexColour[0], 0x3264C8u);
    p->mUV[0] = 1, p->mUV[1] = 2, p->mUV[2] = 3, p->mUV[3] = 4, p->mUV[4] = 5, p->mUV[5] = 6;
    // Whatever matrix the last draw left is replaced by the view's.
    CurrentFloatMatrix = SFloatMatrix{};
    Bit_DrawChunkBits(&ChunkBitList);
    ASSERT_EQ(Triangles().size(), 4u);
    const int32_t corners[4][3] = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}};
    for (size_t t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        for (int32_t k = 0; k < 3; ++k) {
            const SPCPerspVertex& v = Triangles()[t].mV[k];
            const CVector& w = p->mWorldVertex[corners[t][k]];
            EXPECT_FLOAT_EQ(v.rhw, 1.0f / float(w.z));
            EXPECT_FLOAT_EQ(v.x, float(w.x) / float(w.z));
            EXPECT_FLOAT_EQ(v.u, p->mUV[2 * k]);
            EXPECT_FLOAT_EQ(v.v, p->mUV[2 * k + 1]);
            EXPECT_EQ(v.mColour, 0xFF000000u | (p->mVertexColour[corners[t][k]] & 0xFF) << 16 |
                                     (p->mVertexColour[corners[t][k]] & 0xFF00) |
                                     (p->mVertexColour[corners[t][k]] >> 16 & 0xFF));
        }
    }
    // Only the apex behind the camera.
    p->mWorldVertex[3].z = -50;
    Triangles().clear();
    Bit_DrawChunkBits(&ChunkBitList);
    EXPECT_TRUE(Triangles().empty());
}

// A glow of 8 points and one fringe straight ahead at depth z.
CGlow* Glow(int32_t z) {
    auto* p = new CGlow(CVector(0, 0, z * 4096), 20, 10, 200, 200, 200, 100, 100, 100);
    return p;
}

TEST_F(FxChunkGlowTest, AGlowFadesNearTheCameraAndIsDrawnOnlyInsideItsDepthWindow) {
    struct SRow {
        int32_t z;
        size_t quads;
        uint32_t ring;  // the ring vertices' colour
    };
    // f = z x 255 / 700 + 1: 128 at 350; full brightness from 700.
    const SRow rows[] = {{4, 0, 0}, {350, 16, 0xA0323232u}, {700, 16, 0xA0646464u}, {20001, 0, 0}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.z);
        CGlow* p = Glow(row.z);
        Quads().clear();
        Bit_Display();
        ASSERT_EQ(Quads().size(), row.quads);
        if (row.quads) {
            EXPECT_EQ(Quads()[0].mTexture, 1);
            EXPECT_EQ(Quads()[0].mTrans, 2);
            EXPECT_EQ(Quads()[0].mV[1].mColour, row.ring);
            EXPECT_EQ(Quads()[1].mV[3].mColour >> 24, 0xA0u);
        }
        delete p;
    }
}

TEST_F(FxChunkGlowTest, AGlowDrawnFirstInTheFrameUsesTheViewMatrix) {
    Glow(1000);
    Fx_LoadCameraRotation();              // as the bit display leaves it
    CurrentFloatMatrix = SFloatMatrix{};  // what some other draw left
    Bit_DrawGlows(&GlowList);
    ASSERT_EQ(Quads().size(), 16u);
    // 1 / 1000, pulled by 1 + 100 / 500 (half the distance from the origin), times 1.03.
    EXPECT_FLOAT_EQ(Quads()[0].mV[0].rhw, 1.0f / 1000.0f * (1.0f + 100.0f / 500.0f) * 1.03f);
}

// A larger glow bias (the character viewer's for the illusionist) pulls only glows beyond it.
TEST_F(FxChunkGlowTest, TheGlowBiasPullsOnlyGlowsFartherThanIt) {
    const float saved = GlowDepthBias;
    GlowDepthBias = 3850.0f;
    Glow(1000);
    Fx_LoadCameraRotation();
    Bit_DrawGlows(&GlowList);
    GlowDepthBias = saved;
    ASSERT_EQ(Quads().size(), 16u);
    EXPECT_FLOAT_EQ(Quads()[0].mV[0].rhw, 1.0f / 1000.0f * 1.03f);  // 500 is nearer than the bias
}

TEST_F(FxChunkGlowTest, TheSegmentMaskChoosesTheWedgesAndTheRingCloses) {
    CGlow* p = Glow(1000);
    p->mSegmentMask = 0;
    Bit_Display();
    EXPECT_TRUE(Quads().empty());
    p->mSegmentMask = 1;
    Bit_Display();
    ASSERT_EQ(Quads().size(), 2u);  // the centre triangle and one fringe quad
    const SRecordedQuad centre = Quads()[0];
    EXPECT_FLOAT_EQ(centre.mV[2].x, centre.mV[3].x);  // a triangle as a quad
    // Radius 20 at depth 1000: R' = 8; the start at angle 0 lies straight up, the next point at 512.
    const float sx = 640.0f / 512.0f, sy = 2.0f;
    EXPECT_FLOAT_EQ(centre.mV[1].y, float(120 - 8) * sy);
    EXPECT_FLOAT_EQ(centre.mV[1].x, 256.0f * sx);
    EXPECT_FLOAT_EQ(centre.mV[2].x, float(256 + ((8 * ((Math_Sin(512) * 400) >> 8)) >> 12)) * sx);
    // The last wedge ends where the first began.
    p->mSegmentMask = 0x80;
    Quads().clear();
    Bit_Display();
    ASSERT_EQ(Quads().size(), 2u);
    EXPECT_FLOAT_EQ(Quads()[0].mV[2].x, centre.mV[1].x);
    EXPECT_FLOAT_EQ(Quads()[0].mV[2].y, centre.mV[1].y);
    p->mNoCentre = 1;
    Quads().clear();
    Bit_Display();
    EXPECT_EQ(Quads().size(), 1u);
}

TEST_F(FxChunkGlowTest, AGlowOfNoPointsOrABadFringeIsRefused) {
    auto* p = new CGlow(0, 1);
    EXPECT_TRUE(Traced("Bad NumPoints sent to CGlow"));
    EXPECT_EQ(p->mNumGlowPoints, 0);
    p->SetRadius(5);
    p->SetRingRGB(1, 1, 1);
    p->mPos = CVector(0, 0, 1000 * U);
    Bit_Display();
    EXPECT_TRUE(Quads().empty());
    CGlow* q = Glow(1000);
    q->SetFringeWidth(1, 99);
    q->SetFringeRGB(-1, 9, 9, 9);
    EXPECT_TRUE(Traced("Bad Fringe sent to SetFringeWidth"));
    EXPECT_TRUE(Traced("Bad Fringe sent to SetFringeRGB"));
    for (int32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(q->mpFringes[k].mLength, 10);
        EXPECT_EQ(q->mpFringes[k].mColour, 0x3A000000u);
    }
    q->SetFringeRGB(0, 1, 2, 3);
    EXPECT_EQ(q->mpFringes[7].mColour, 0x3A030201u);
}

TEST_F(FxChunkGlowTest, AFullPrimitiveBufferStopsTheGlowsForTheFrame) {
    Glow(1000);
    SetPrimRoom(8 + 28 + 36 + 28);  // the centre, one wedge and a triangle
    Bit_Display();
    EXPECT_EQ(Quads().size(), 3u);
}

class FxTextBoxTest : public CFxTest {
protected:
    void SetUp() override {
        CFxTest::SetUp();
        mOldTicks = GameTicks;
        GameTicks = 1000;
    }
    void TearDown() override {
        GameTicks = mOldTicks;
        CFxTest::TearDown();
    }
    uint32_t mOldTicks = 0;
};

TEST_F(FxTextBoxTest, ABoxOpensFromItsCentreLineAndClosesAgain) {
    TextBox_Create(100, 50, 200, 40, 100, 0x11, 0x22, 0x33);
    ASSERT_NE(TextBoxList, nullptr);
    struct SRow {
        uint32_t ticks;  // since creation
        int32_t top, height;
    };
    const SRow rows[] = {{0, 70, 0}, {8, 60, 20}, {16, 50, 40}, {84, 50, 40}, {92, 60, 20}, {100, 70, 0}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.ticks);
        GameTicks = 1000 + row.ticks;
        Frame();
        ASSERT_NE(TextBoxList, nullptr);
        ScreenQuads().clear();
        Bit_Display();
        ASSERT_EQ(ScreenQuads().size(), 1u);
        const SRecordedScreenQuad& q = ScreenQuads()[0];
        EXPECT_FLOAT_EQ(q.mV[0].y, float(row.top) * 2.0f);
        EXPECT_FLOAT_EQ(q.mV[3].y - q.mV[0].y, float(row.height) * 2.0f);
        EXPECT_FLOAT_EQ(q.mV[1].x, 300.0f * 1.25f);
        EXPECT_EQ(q.mV[0].mColour, 0xA0112233u);
        EXPECT_FLOAT_EQ(q.mLayer, 5.0f);
    }
    GameTicks = 1101;
    Frame();
    EXPECT_EQ(TextBoxList, nullptr);
}

TEST_F(FxTextBoxTest, ALifetimeAbove32767TicksStillEnds) {
    TextBox_Create(0, 0, 10, 10, 40000, 1, 1, 1);
    for (uint32_t t = 20000; t <= 40000; t += 20000) {
        GameTicks = 1000 + t;
        Frame();
        ASSERT_NE(TextBoxList, nullptr);
    }
    GameTicks = 1000 + 40001;
    Frame();
    EXPECT_EQ(TextBoxList, nullptr);
}

TEST_F(FxTextBoxTest, ClearingRemovesEveryBox) {
    for (int32_t i = 0; i < 3; ++i)
        TextBox_Create(i, 0, 10, 10, 100, 1, 1, 1);
    Bit_ClearTextBoxes();
    EXPECT_EQ(TextBoxList, nullptr);
    EXPECT_EQ(NumBits, 0);
}
}  // namespace
