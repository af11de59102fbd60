// The camera-facing textured ribbon as recorded draws: faces shown, face 0's texture, side vectors, and
// counts and indices out of range clamped or ignored.
#include "render/spool.h"
#include "tests/effects/fx_fixture.h"

namespace {
class FxRibbonSimpleTest : public CFxTest {
protected:
    // A ribbon along x at depth 500, its points 100 units apart.
    static CSimpleTexturedRibbon* Ribbon(int32_t faces) {
        auto* p = new CSimpleTexturedRibbon(faces);
        for (int32_t i = 0; i <= faces; ++i)
            p->mpPoints[i].mPos = CVector((i * 100 - 150) * U, 0, 500 * U);
        p->SetWidth(10);
        return p;
    }
};

TEST_F(FxRibbonSimpleTest, ThreeFacesShowingTwoAreDrawnInFaceZerosTexture) {
    CSimpleTexturedRibbon* p = Ribbon(3);
    EXPECT_EQ(p->mNumFacesToDisplay, 3);
    STextureEntry first{}, second{};
    first.mHandle = 7;
    second.mHandle = 9;
    p->SetTexture(&second);
    p->SetTexturei(0, &first);
    p->SetAdditive();
    p->SetRGB(0x10, 0x20, 0x30);
    p->mpColours[1] = 0x000000FF;
    p->mNumFacesToDisplay = 2;
    Bit_Display();
    ASSERT_EQ(Quads().size(), 2u);
    for (const SRecordedQuad& q : Quads()) {
        EXPECT_EQ(q.mTexture, 7);
        EXPECT_EQ(q.mTrans, 2);
    }
    // Face i's corners all in colour word i, alpha 0x80 for an additive ribbon.
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(Quads()[0].mV[k].mColour, 0x80102030u);
        EXPECT_EQ(Quads()[1].mV[k].mColour, 0x80FF0000u);
    }
    // Sent right, left, next right, next left: the corners keep their texture coordinates.
    const float u[4] = {0.01f, 0.01f, 0.99f, 0.99f}, v[4] = {0.99f, 0.01f, 0.99f, 0.01f};
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(Quads()[0].mV[k].u, u[k]);
        EXPECT_FLOAT_EQ(Quads()[0].mV[k].v, v[k]);
        EXPECT_FLOAT_EQ(Quads()[0].mV[k].rhw, 1.0f / 500.0f);
    }
    // The third point's side comes from the second segment; the fourth point is not reached.
    EXPECT_NE(p->mpPoints[2].mSide, CVector());
    EXPECT_EQ(p->mpPoints[3].mSide, CVector());
    // Left and right of a point lie across the strip, on either side of it.
    EXPECT_GT(Quads()[0].mV[0].y, Quads()[0].mV[1].y);
}

// The start-up cull state drops faces running counter-clockwise on the screen (y down): whichever way
// the ribbon runs before the camera, both triangles of each face must turn the other way.
TEST_F(FxRibbonSimpleTest, EveryFaceTurnsClockwiseOnTheScreenWhicheverWayTheRibbonRuns) {
    const CVector dirs[] = {{100, 0, 0}, {-100, 0, 0}, {0, 100, 0}, {0, -100, 0}, {70, 70, 40}, {-60, 30, -80}};
    for (const CVector& d : dirs) {
        auto* p = new CSimpleTexturedRibbon(1);
        p->mpPoints[0].mPos = CVector(-d.x * U / 2, -d.y * U / 2, (500 - d.z / 2) * U);
        p->mpPoints[1].mPos = CVector(d.x * U / 2, d.y * U / 2, (500 + d.z / 2) * U);
        p->SetWidth(10);
        Bit_Display();
        ASSERT_EQ(Quads().size(), 1u);
        const auto& v = Quads()[0].mV;
        auto turn = [&](int a, int b, int c) {
            return (v[b].x - v[a].x) * (v[c].y - v[a].y) - (v[b].y - v[a].y) * (v[c].x - v[a].x);
        };
        EXPECT_GT(turn(0, 1, 3), 0.0f) << d.x << "," << d.y << "," << d.z;
        EXPECT_GT(turn(0, 3, 2), 0.0f) << d.x << "," << d.y << "," << d.z;
        delete p;
        Quads().clear();
    }
}

TEST_F(FxRibbonSimpleTest, TheBlendOfFaceZeroChoosesTranslucencyAndAlpha) {
    struct SRow {
        uint8_t flags;
        int32_t trans;
        uint32_t alpha;
    };
    const SRow rows[] = {{0x01, 0, 0xFF}, {0x41, 1, 0xFF}, {0xC1, 2, 0x80}, {0x81, 0, 0xFF}};
    CSimpleTexturedRibbon* p = Ribbon(1);
    for (const SRow& row : rows) {
        SCOPED_TRACE(int(row.flags));
        p->mpFaces[0].mFlags = row.flags;
        Quads().clear();
        Bit_Display();
        ASSERT_EQ(Quads().size(), 1u);
        EXPECT_EQ(Quads()[0].mTrans, row.trans);
        EXPECT_EQ(Quads()[0].mV[0].mColour >> 24, row.alpha);
    }
}

TEST_F(FxRibbonSimpleTest, FacesBeyondThoseMadeOrBeyondTheScratchAreClamped) {
    struct SRow {
        int32_t faces, shown;
        size_t drawn;
        const char* message;
    };
    const SRow rows[] = {{3, 5, 3, "Bad mNumFacesToDisplay"},
                         {600, 600, 499, "CSimpleTexturedRibbon::mNumFacesToDisplay too big to display"},
                         {499, 499, 499, nullptr}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.faces);
        CSimpleTexturedRibbon* p = Ribbon(row.faces);
        p->mNumFacesToDisplay = uint16_t(row.shown);
        Quads().clear();
        Bit_Display();
        EXPECT_EQ(Quads().size(), row.drawn);
        if (row.message) {
            EXPECT_TRUE(Traced(row.message));
        }
        delete p;
    }
}

TEST_F(FxRibbonSimpleTest, SettersWithBadIndicesChangeNothing) {
    CSimpleTexturedRibbon* p = Ribbon(3);
    STextureEntry t{};
    t.mHandle = 5;
    p->SetTexturei(3, &t);
    p->SetTexturei(-1, &t);
    p->SetWidthi(4, 99);
    p->SetWidthi(-1, 99);
    p->SetTexture(static_cast<const STextureEntry*>(nullptr));
    EXPECT_TRUE(Traced("Bad i in call to CSimpleTexturedRibbon::SetTexturei"));
    EXPECT_TRUE(Traced("Bad i in call to CSimpleTexturedRibbon::SetWidthi"));
    EXPECT_TRUE(Traced("NULL pTex sent to SetTexture"));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(p->mpFaces[i].mHandle, 0);
    p->SetWidthi(3, 42);  // the last point of three faces is point 3
    EXPECT_EQ(p->mpPoints[3].mHalfWidth, 42);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(p->mpPoints[i].mHalfWidth, 10);
}

TEST_F(FxRibbonSimpleTest, ZeroFacesMakesAnEmptyRibbonThatDrawsNothing) {
    auto* p = new CSimpleTexturedRibbon(0);
    EXPECT_TRUE(Traced("Zero NumFaces"));
    EXPECT_EQ(p->mNumFaces, 0);
    p->SetRGB(1, 2, 3);
    p->SetWidth(3);
    p->SetAdditive();
    Bit_Display();
    EXPECT_TRUE(Quads().empty());
}
}  // namespace
