// Trails: the ring of past positions, the fading colours and death after release, the refused sizes, and
// the strip draw's restarts after a segment out of range or of no length, and a first bit without the
// start flag.
#include "tests/effects/bit_flat_fixture.h"

namespace {
class BitTrailTest : public CBitFlatTest {
protected:
    // A ribbon segment from a to b (whole units).
    static CLinked2EndedBit* Segment(const CVector& a, const CVector& b, uint8_t flags = 0) {
        auto* p = new CLinked2EndedBit;
        p->SetAnim(2);
        p->mEnd0 = a * U;
        p->mEnd1 = b * U;
        p->mDrawFlags = flags;
        return p;
    }
    // The middle of a quad's start edge (the corners of texture v 0 and 1 at u 0).
    static std::pair<float, float> StartOf(const SRecordedQuad& q) {
        return {(q.mV[0].x + q.mV[2].x) / 2, (q.mV[0].y + q.mV[2].y) / 2};
    }
};

TEST_F(BitTrailTest, ATrailOfFourSpacedThreeKeepsARingOfNine) {
    auto* p = new CBitTrail(CVector(U, 0, 0), 4, 3, 2, 8, 300, 1);
    EXPECT_EQ(p->mNumPoints, 9);
    EXPECT_EQ(p->mPointsPerSegment, 2);
    ASSERT_NE(p->mpSegments, nullptr);
    EXPECT_EQ(Linked2EndedBitList, p->mpSegments[0]);
    EXPECT_EQ(p->mpSegments[0]->mDrawFlags, CLinked2EndedBit::END_CHAIN_START);
    EXPECT_EQ(p->mpSegments[0]->mpPSXAnim, BitTextureGroups[8]);
    EXPECT_EQ(p->mpSegments[1]->mpPSXAnim, BitTextureGroups[2]);
    EXPECT_EQ(p->mpSegments[3]->mColour & 0x02000000u, 0x02000000u);
    EXPECT_EQ(p->mpSegments[3]->mEnd0, CVector());  // nothing added yet
    for (int32_t i = 1; i <= 9; ++i)
        p->AddPoint(CVector(0, 0, i * U));
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_NE(p->mpPoints[i], CVector(U, 0, 0)) << i;
    // Each segment spans two frames of history, the last ending at the newest point.
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(p->mpSegments[i]->mEnd1, CVector(0, 0, (3 + 2 * i) * U)) << i;
        EXPECT_EQ(p->mpSegments[i]->mEnd0, CVector(0, 0, (1 + 2 * i) * U)) << i;
    }
    const int32_t bits = NumBits;
    delete p;
    EXPECT_EQ(NumBits, bits - 5);
    EXPECT_EQ(Linked2EndedBitList, nullptr);
}

TEST_F(BitTrailTest, ASpacingBelowOneOrANegativeCountIsRefused) {
    struct SRow {
        int32_t segments, spacing;
    };
    for (const SRow& row : {SRow{4, 0}, SRow{4, -3}, SRow{-2, 3}, SRow{0x7FFFFFFF, 0x7FFFFFFF}}) {
        SCOPED_TRACE(testing::Message() << row.segments << " spaced " << row.spacing);
        auto* p = new CBitTrail(CVector(), row.segments, row.spacing, 2, 2, 300, 0);
        EXPECT_EQ(p->mNumPoints, 0);
        EXPECT_EQ(p->mNumSegments, 0);
        EXPECT_EQ(p->mpPoints, nullptr);
        p->AddPoint(CVector(U, U, U));
        p->SetSize(10);
        delete p;
    }
    EXPECT_TRUE(Traced("Bad trail of 4 segments spaced 0"));
    EXPECT_EQ(Linked2EndedBitList, nullptr);
}

TEST_F(BitTrailTest, AFadingTrailDimsTowardsItsOldestEndAndDies26UpdatesAfterRelease) {
    auto* p = new CFadingBitTrail(CVector(), 4, 200, 0, 0);
    std::vector<uint32_t> reds;
    for (int32_t i = 0; i < 4; ++i)
        reds.push_back(p->mpSegments[i]->mColour & 0xFF);
    EXPECT_EQ(reds, (std::vector<uint32_t>{50, 100, 150, 200}));
    EXPECT_EQ(p->mpSegments[0]->mFadeStep, 8);
    EXPECT_EQ(p->mpSegments[0]->mSize, 400);
    for (int32_t i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(p->mpSegments[3]->mColour & 0xFF, 200u) << "nothing fades before release";
    p->mReleased = 1;
    int32_t updates = 0;
    while (NonRenderedBitList && updates < 100) {
        Frame();
        ++updates;
    }
    EXPECT_EQ(updates, 26);
    EXPECT_EQ(Linked2EndedBitList, nullptr);
}

TEST_F(BitTrailTest, TheStripRestartsFromItsOwnFirstEndAfterASkippedSegment) {
    struct SRow {
        const char* what;
        CVector middleEnd1;  // the end of the second of three segments
        bool middleDrawn;
    };
    const SRow rows[] = {
        {"all in range", CVector(0, 0, 1000), true},
        {"the middle beyond the far limit", CVector(0, 0, 40000), false},
        {"the middle of no length", CVector(-100, 0, 1000), false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Made last first: the list runs first, middle, last.
        CLinked2EndedBit* pLast = Segment(CVector(100, 0, 1000), CVector(200, 0, 1000));
        CLinked2EndedBit* pMiddle = Segment(CVector(-100, 0, 1000), row.middleEnd1);
        CLinked2EndedBit* pFirst = Segment(CVector(-200, 0, 1000), CVector(-100, 0, 1000), 0x10);
        Draw();
        ASSERT_EQ(Quads().size(), row.middleDrawn ? 3u : 2u);
        const SRecordedQuad& last = Quads().back();
        const auto [x, y] = StartOf(last);
        if (row.middleDrawn) {
            // Joined: the last starts on the middle's end edge, which lies at the middle's end.
            EXPECT_FLOAT_EQ(last.mV[0].x, Quads()[1].mV[1].x);
            EXPECT_FLOAT_EQ(last.mV[2].y, Quads()[1].mV[3].y);
        } else {
            const auto [ex, ey] = OnDisplay(pLast->mEnd0);
            EXPECT_NEAR(x, ex, 1.25f);
            EXPECT_NEAR(y, ey, 2.0f);
        }
        for (const SRecordedQuad& q : Quads()) {
            EXPECT_FLOAT_EQ(q.mV[0].u, 0.0f);
            EXPECT_FLOAT_EQ(q.mV[3].u, 1.0f);
            EXPECT_EQ(q.mTexture, GroupTexture(2)->mHandle);
        }
        delete pFirst;
        delete pMiddle;
        delete pLast;
    }
}

TEST_F(BitTrailTest, TheFlagsMirrorOrTurnTheTextureAndTheCloseFlagEndsOnTheChainsFirstEdge) {
    CLinked2EndedBit* p = Segment(CVector(-100, 0, 1000), CVector(100, 20, 1000), 0x10);
    Draw();
    ASSERT_EQ(Quads().size(), 1u);
    const SRecordedQuad plain = Quads()[0];
    // Corners by texture corner: start+, end+, start-, end- unflagged.
    enum { S_PLUS, E_PLUS, S_MINUS, E_MINUS };
    struct SRow {
        uint8_t flags;
        int32_t order[4];
    };
    const SRow rows[] = {{0x01, {S_MINUS, E_MINUS, S_PLUS, E_PLUS}},
                         {0x02, {E_MINUS, E_PLUS, S_MINUS, S_PLUS}},
                         {0x03, {E_PLUS, E_MINUS, S_PLUS, S_MINUS}}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(int(row.flags));
        p->mDrawFlags = uint8_t(0x10 | row.flags);
        Draw();
        ASSERT_EQ(Quads().size(), 1u);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(Quads()[0].mV[i].x, plain.mV[row.order[i]].x) << i;
            EXPECT_FLOAT_EQ(Quads()[0].mV[i].y, plain.mV[row.order[i]].y) << i;
        }
    }
    delete p;
    Segment(CVector(100, 20, 1000), CVector(-100, 0, 1000), 0x20);  // made first: drawn second
    Segment(CVector(-100, 0, 1000), CVector(100, 20, 1000), 0x10);
    Draw();
    ASSERT_EQ(Quads().size(), 2u);
    EXPECT_FLOAT_EQ(Quads()[1].mV[1].x, Quads()[0].mV[0].x) << "closes on the chain's first edge";
    EXPECT_FLOAT_EQ(Quads()[1].mV[3].y, Quads()[0].mV[2].y);
}

TEST_F(BitTrailTest, AFirstBitWithoutTheStartFlagStartsFromItsOwnFirstEnd) {
    CLinked2EndedBit* p = Segment(CVector(-100, 50, 1000), CVector(100, 50, 1000));
    Draw();
    ASSERT_EQ(Quads().size(), 1u);
    const auto [x, y] = StartOf(Quads()[0]);
    const auto [ex, ey] = OnDisplay(p->mEnd0);
    EXPECT_NEAR(x, ex, 1.25f) << "not from the screen point (0, 0)";
    EXPECT_NEAR(y, ey, 2.0f);
}

TEST_F(BitTrailTest, ATrailNotYetFedDrawsNothingAndAShrunkBudgetStopsTheStrip) {
    new CBitTrail(CVector(), 3, 2, 2, 2, 300, 0);
    Draw();
    EXPECT_EQ(Quads().size(), 0u) << "every end at the origin: no length";
    Segment(CVector(100, 0, 1000), CVector(200, 0, 1000));
    Segment(CVector(-100, 0, 1000), CVector(0, 0, 1000), 0x10);
    LeaveRoom(40);
    Draw();
    EXPECT_EQ(Quads().size(), 1u);
    static_cast<CBitTrail*>(NonRenderedBitList)->mProtected = 0;
}
}  // namespace
