// Lines: the refused point counts, the laid-out shaded line, points behind the camera, the depth bias of
// the single line, a shrunk budget, the falling streak's lifetime in ticks and the smoke emitter.
#include "tests/effects/bit_flat_fixture.h"

namespace {
class BitLineTest : public CBitFlatTest {};

TEST_F(BitLineTest, PointCountsOutside1To99AreRefused) {
    for (const int32_t n : {0, -1, 100, 1 << 30}) {
        SCOPED_TRACE(n);
        auto* pFlat = new CPolyLine(n);
        auto* pShaded = new CGPolyLine(n);
        EXPECT_EQ(pFlat->mpPoints, nullptr);
        EXPECT_EQ(pFlat->mNumPoints, 0);
        EXPECT_EQ(pShaded->mpPoints, nullptr);
        pFlat->SetSemiTransparent();
        pShaded->SetLine(CVector(), CVector(U, U, U));
        Draw();
        EXPECT_TRUE(Lines().empty());
        delete pFlat;
        delete pShaded;
    }
    EXPECT_TRUE(Traced("Bad numsegs sent to polyline constructor"));
    EXPECT_TRUE(Traced("Bad numsegs sent to gpolyline constructor"));
    auto* p = new CPolyLine(99);
    EXPECT_EQ(p->mNumPoints, 99);
    EXPECT_EQ(p->mpPoints[98].mColour, 0x40FFFFFFu);
}

TEST_F(BitLineTest, AShadedLineOfFourIsLaidOutEvenlyAndShadedPointToPoint) {
    auto* p = new CGPolyLine(4);
    p->SetLine(CVector(0, 0, 500 * U), CVector(400 * U, 0, 500 * U));
    std::vector<int32_t> xs;
    for (int32_t i = 0; i < 4; ++i)
        xs.push_back(p->mpPoints[i].mPos.x / U);
    EXPECT_EQ(xs, (std::vector<int32_t>{100, 200, 300, 400}));
    EXPECT_EQ(p->mStart, CVector(0, 0, 500 * U));
    p->mpPoints[0].mColour = 0x50000010u;
    p->SetSemiTransparent();
    Draw();
    ASSERT_EQ(Lines().size(), 4u);
    EXPECT_EQ(Lines()[0].mColour0, 0x80FFFFFFu) << "from the line colour";
    EXPECT_EQ(Lines()[0].mColour1, 0x80100000u);
    EXPECT_EQ(Lines()[1].mColour0, 0x80100000u) << "from the point before";
    EXPECT_EQ(Lines()[0].mTrans, 2);
    EXPECT_FLOAT_EQ(Lines()[3].mX1, 400.0f / 500.0f);
    EXPECT_FLOAT_EQ(Lines()[3].mR1, 1.0f / 500.0f);
    EXPECT_FLOAT_EQ(Lines()[3].mWidth, 1.0f);
}

TEST_F(BitLineTest, APointBehindTheCameraSuppressesItsTwoSegments) {
    auto* p = new CPolyLine(4);
    p->mStart = CVector(0, 0, 100 * U);
    const int32_t zs[4] = {200, -50, 300, 400};
    for (int32_t i = 0; i < 4; ++i)
        p->mpPoints[i].mPos = CVector(i * U, 0, zs[i] * U);
    Draw();
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_FLOAT_EQ(Lines()[0].mR0, 1.0f / 100.0f);
    EXPECT_FLOAT_EQ(Lines()[1].mR0, 1.0f / 300.0f);
    EXPECT_EQ(Lines()[1].mColour1, 0xFFFFFFFFu);
    EXPECT_EQ(Lines()[1].mTrans, 0);
    // A budget for two segments stops the polylines after them.
    LeaveRoom(48);
    for (int32_t i = 0; i < 4; ++i)
        p->mpPoints[i].mPos.z = 500 * U;
    Draw();
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(BitLineTest, TheDepthBiasKeepsALineFromTheNearLimit) {
    struct SRow {
        const char* what;
        int32_t nearer, farther;
        uint16_t bias;
        bool drawn;
    };
    const int32_t nearLimit = RenderView.mNear;
    const SRow rows[] = {
        {"50 beyond the near limit, no bias", nearLimit + 50, 800, 0, true},
        {"50 beyond the near limit, bias 100", nearLimit + 50, 800, 100, false},
        {"an end nearer than the limit", nearLimit - 1, 800, 0, false},
        {"an end beyond the far limit", 500, 30001, 0, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        auto* p = new CGLine;
        EXPECT_EQ(p->mStartColour, 0x50808080u);
        EXPECT_EQ(p->mEndColour, 0x55808080u);
        p->mEnd0 = CVector(0, 0, row.nearer * U);
        p->mEnd1 = CVector(10 * U, 0, row.farther * U);
        p->mDepthBias = row.bias;
        p->SetStartRGB(1, 2, 3);
        p->SetEndRGB(4, 5, 6);
        Draw();
        ASSERT_EQ(Lines().size(), row.drawn ? 1u : 0u);
        if (row.drawn) {
            const SRecordedLine& l = Lines()[0];
            EXPECT_EQ(l.mColour0, 0xFF010203u);
            EXPECT_EQ(l.mColour1, 0xFF040506u);
            EXPECT_FLOAT_EQ(l.mR0, 1.0f / float(row.nearer) - 7.0710726f);
            EXPECT_FLOAT_EQ(l.mWidth, 2.0f);
            EXPECT_FLOAT_EQ(l.mX0, 256 * 1.25f);
        }
        delete p;
    }
}

TEST_F(BitLineTest, AMovingLineLivesItsTicksAndTrailsItsLastHead) {
    auto* p = new CMovingGLine(CVector(0, 0, 0), CVector(U, 0, 0), 10, 2);
    EXPECT_EQ(p->mAcc.y, 2 * U);
    GameTicks += 10;
    Frame();
    ASSERT_NE(GLineList, nullptr) << "survives 10 ticks";
    EXPECT_EQ(p->mLifetime, 0);
    EXPECT_EQ(p->mEnd1, CVector());
    EXPECT_EQ(p->mEnd0, CVector(10 * U, 20 * U, 0));
    Frame();
    ASSERT_NE(GLineList, nullptr) << "no tick passed";
    GameTicks += 1;
    Frame();
    EXPECT_EQ(GLineList, nullptr);
}

TEST_F(BitLineTest, ASmokeEmitterReleasesForItsDurationAndDiesInTheLast) {
    struct SRow {
        int32_t duration;
        std::vector<size_t> sprites;  // live after each update
        int32_t updates;              // until the emitter died
    };
    for (const SRow& row : {SRow{3, {2, 4, 6}, 3}, SRow{0, {2}, 1}}) {
        SCOPED_TRACE(row.duration);
        new CSmokeEmitter(CVector(0, 0, U), row.duration, 2, 10, 20, 30, 5, 20, 1000, 700);
        std::vector<size_t> sprites;
        int32_t updates = 0;
        while (NonRenderedBitList && updates < 10) {
            Frame();
            ++updates;
            size_t n = 0;
            for (CBit* p = FlatBitList; p; p = p->mpNext)
                ++n;
            sprites.push_back(n);
        }
        EXPECT_EQ(updates, row.updates);
        EXPECT_EQ(sprites, row.sprites);
        auto* pSmoke = static_cast<CMovingFlatBit*>(FlatBitList);
        EXPECT_EQ(pSmoke->mDepthBias, 100);
        EXPECT_EQ(pSmoke->mColour & 0xFFFFFFu, 0x1E140Au);
        EXPECT_EQ(pSmoke->mFadeStep, 10);
        EXPECT_EQ(pSmoke->mpPSXAnim, BitTextureGroups[1]);
        EXPECT_LE(pSmoke->mVel.y, -5 * U);
        EXPECT_GE(pSmoke->mSize, 1000);
        while (FlatBitList)
            delete FlatBitList;
    }
    EXPECT_TRUE(Traced("Smoke duration must be non zero"));
    // 0xFFFF: until deleted.
    auto* p = new CSmokeEmitter(CVector(), 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0);
    for (int32_t i = 0; i < 70000 && !p->mDead; ++i)
        p->Update();
    EXPECT_EQ(p->mDead, 0);
}
}  // namespace
