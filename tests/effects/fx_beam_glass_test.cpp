// The sound bit, the wavy beam and glass shards over scripted frames: one sound and death in the 51st
// update, a straight two-point beam and its core, and shards that bounce twice, glint and fade.
#include <algorithm>

#include "core/sound/dcsfx.h"
#include "core/util/rand.h"
#include "tests/effects/fx_fixture.h"

namespace {
class FxBeamGlassTest : public CFxTest {
protected:
    void SetUp() override {
        CFxTest::SetUp();
        Rand_Seed(11);
        mOldFrames = FxFrameCount;
        FxFrameCount = &mFrame;
        FxPlayPositional = RecordSound;
        Sounds().clear();
    }
    void TearDown() override {
        FxPlayPositional = DCSFX_PlayPositional;
        FxFrameCount = mOldFrames;
        CFxTest::TearDown();
    }
    static std::vector<uint16_t>& Sounds() {
        static std::vector<uint16_t> s;
        return s;
    }
    static uint32_t RecordSound(uint16_t id, const CVector&, int32_t) {
        Sounds().push_back(id);
        return 0;
    }
    void Frame() {
        ++mFrame;
        CFxTest::Frame();
    }
    uint32_t mFrame = 0;
    const uint32_t* mOldFrames = nullptr;
};

TEST_F(FxBeamGlassTest, ASoundBitPlaysOnceAndDiesInItsFiftyFirstUpdate) {
    new CSfxBit(CVector(1, 2, 3));
    ASSERT_EQ(Sounds(), std::vector<uint16_t>{1});
    for (int32_t update = 1; update <= 50; ++update) {
        Frame();
        ASSERT_NE(NonRenderedBitList, nullptr) << update;
    }
    Frame();
    EXPECT_EQ(NonRenderedBitList, nullptr);
    EXPECT_EQ(Sounds().size(), 1u);
}

const int32_t WAVES[6] = {100, 100, 440, 110, 800, 147};

TEST_F(FxBeamGlassTest, ATwoPointBeamStaysStraightAndItsCoreFollows) {
    auto* p = new CWavyBeam(200, 100, 60, 0, 1, 0, 800, WAVES);
    ASSERT_EQ(p->mNumPoints, 2);
    ASSERT_NE(p->mpCore, nullptr);
    EXPECT_EQ(p->mpCore->mProtected, 1);
    // Half as bright at the ends; the core twice as bright, 255 from 128.
    EXPECT_EQ(p->mPoints[0].r, 100);
    EXPECT_EQ(p->mPoints[1].g, 50);
    EXPECT_EQ(p->mpCore->mPoints[0].r, 255);
    EXPECT_EQ(p->mpCore->mPoints[0].g, 200);
    EXPECT_EQ(p->mPoints[0].mWidth, 800 / 40);
    EXPECT_EQ(p->mpCore->mPoints[1].mWidth, 800 / 80);
    const CVector a(0, 0, 500 * U), b(300 * U, 0, 500 * U);
    p->SetEnds(a, b);
    for (int32_t f = 0; f < 5; ++f) {
        Frame();
        EXPECT_EQ(p->mPoints[0].mPos, a);
        EXPECT_EQ(p->mPoints[1].mPos, b);
        EXPECT_EQ(p->mpCore->mPoints[1].mPos, b);
    }
    delete p;  // with its core, before the rig empties the lists
}

TEST_F(FxBeamGlassTest, InnerPointsRideTheWavesAndTheEndsStayPut) {
    auto* p = new CWavyBeam(200, 100, 60, 0, 4, 0, 800, WAVES);
    const CVector a(0, 0, 500 * U), b(400 * U, 0, 500 * U);
    p->SetEnds(a, b);
    EXPECT_EQ(p->mStep, CVector(100 * U, 0, 0));
    std::vector<int32_t> middleY;
    for (int32_t f = 0; f < 6; ++f) {
        Frame();
        EXPECT_EQ(p->mPoints[0].mPos, a);
        EXPECT_EQ(p->mPoints[4].mPos, b);
        middleY.push_back(p->mPoints[2].mPos.y);
        EXPECT_EQ(p->mpCore->mPoints[2].mPos, p->mPoints[2].mPos);
    }
    EXPECT_NE(*std::min_element(middleY.begin(), middleY.end()), *std::max_element(middleY.begin(), middleY.end()));
    delete p;
    EXPECT_EQ(SpecialDisplayList, nullptr);
}

TEST_F(FxBeamGlassTest, ABeamOfNoSegmentsIsRefused) {
    auto* p = new CWavyBeam(1, 1, 1, 0, 0, 0, 800, WAVES);
    EXPECT_TRUE(Traced("Bad segment count sent to CWavyBeam"));
    EXPECT_EQ(p->mNumPoints, 0);
    EXPECT_EQ(p->mpCore, nullptr);
    p->SetEnds(CVector(), CVector(U, U, U));
    Frame();
    Bit_Display();
    EXPECT_TRUE(Quads().empty());
}

TEST_F(FxBeamGlassTest, AShardBouncesTwiceThenRestsAndFadesToBlack) {
    const int32_t floor = 100 * U;
    auto* p = new CGlassShard(CVector(0, 0, 500 * U), CVector(0, -60000, 0), floor, 200, 100, 20, 5, 5, 5);
    EXPECT_EQ(p->mBaseRGB[0], 50);
    EXPECT_EQ(p->mBaseRGB[1], 25);
    EXPECT_EQ(p->mBaseRGB[2], 5);
    const int32_t fadeAfter = p->mLifetime;
    EXPECT_GE(fadeAfter, 30);
    EXPECT_LT(fadeAfter, 60);
    std::vector<int32_t> bounces, ys;
    int32_t frames = 0;
    while (GlassList && frames < 200) {
        Frame();
        ++frames;
        if (!GlassList) break;
        bounces.push_back(p->mAge);
        ys.push_back(p->mCorner[0].y);
    }
    EXPECT_EQ(GlassList, nullptr);
    EXPECT_EQ(bounces.back(), 2);
    // At rest: the height stops changing once both bounces are spent.
    EXPECT_EQ(ys[ys.size() - 1], ys[ys.size() - 2]);
    // Red 50 loses 4 a frame from the frame its lifetime runs out: black 13 updates later.
    EXPECT_EQ(frames, fadeAfter + 12);
}

TEST_F(FxBeamGlassTest, AShardIsDrawnFromBothSidesUntexturedAndAdditive) {
    auto* p = new CGlassShard(CVector(0, 0, 500 * U), CVector(), 1000 * U, 200, 100, 20, 5, 5, 5);
    CurrentFloatMatrix = SFloatMatrix{};  // no earlier list leaves the view matrix
    Bit_Display();
    ASSERT_EQ(Quads().size(), 2u);
    EXPECT_EQ(Quads()[0].mTexture, 1);
    EXPECT_EQ(Quads()[0].mTrans, 2);
    EXPECT_EQ(Quads()[0].mV[0].mColour, 0xA0321905u);
    EXPECT_FLOAT_EQ(Quads()[0].mV[1].x, Quads()[1].mV[2].x);
    EXPECT_FLOAT_EQ(Quads()[0].mV[3].x, Quads()[0].mV[2].x);
    EXPECT_FLOAT_EQ(Quads()[0].mV[0].rhw, 4096.0f / float(p->mCorner[0].z));
    SetPrimRoom(20);
    Quads().clear();
    Bit_Display();
    EXPECT_TRUE(Quads().empty());
}
}  // namespace
