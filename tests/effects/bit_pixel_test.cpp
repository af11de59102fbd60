// Pixels and sparks: the start settings, the size setting and its limit, the spread, the damped flight
// and the wrapping fade, and the draw of squares scaled to the display, skipped behind the camera.
#include <cmath>

#include "core/util/utils.h"
#include "tests/effects/bit_flat_fixture.h"

namespace {
class BitPixelTest : public CBitFlatTest {};

TEST_F(BitPixelTest, ASparkOfTheStartSettingsIsOneGreyPixelThatFadesBy4) {
    auto* p = new CSpark(CVector(0, 0, 500 * U), 10, 0, 1000);
    EXPECT_EQ(p->mColour, 0x6A808080u);
    EXPECT_EQ(p->mPixelSize, 1u);
    std::vector<uint32_t> greys;
    for (int32_t i = 0; i < 3; ++i) {
        Frame();
        greys.push_back(p->mColour & 0xFF);
    }
    EXPECT_EQ(greys, (std::vector<uint32_t>{124, 120, 116}));
    // A spark that outlives its black wraps round to bright.
    p->mColour = 0x6A020202u;
    Frame();
    EXPECT_EQ(p->mColour, 0x6AFEFEFEu);
}

TEST_F(BitPixelTest, ASparkFliesTenThenEightPointSevenFiveThenAbout7Point66) {
    auto* p = new CSpark(CVector(), 10, 0, 1000);
    std::vector<int32_t> steps;
    for (int32_t i = 0; i < 3; ++i) {
        const CVector before = p->mPos;
        Frame();
        const CVector d = p->mPos - before;
        steps.push_back(int32_t(std::lround(std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z))));
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{40960, 35840, 31360}));
}

TEST_F(BitPixelTest, TheSettingsShapeTheNextSpark) {
    Bit_SetSparkSize(3);
    EXPECT_EQ(SparkSettings.mSize, 0x30003u);
    Bit_SetSparkRGB(10, 20, 30);
    Bit_SetSparkFade(1, 2, 3);
    Bit_SetSparkAngles(CSVector(0, 1000, 0));
    Bit_SetSparkSpread(CVector(0, 100, 0));
    const SRandState seed = RandState;
    auto* p = new CSpark(CVector(), 5, 7, 40);
    EXPECT_EQ(p->mColour, 0x621E140Au);
    EXPECT_EQ(p->mPixelSize, 0x30003u);
    EXPECT_EQ(p->mFadeRGB[2], 3);
    EXPECT_EQ(p->mAcc, CVector(0, 7, 0));
    RandState = seed;
    const int32_t turn = Rand_Int(100) - 50;
    EXPECT_GE(turn, -50);
    EXPECT_LE(turn, 49);
    CVector expected;
    Vec_FromAngles(expected, 5, CSVector(0, int16_t(1000 + turn), 0));
    EXPECT_EQ(p->mVel, expected);
    EXPECT_EQ(p->mLifetime, Rand_Int(40));
    Bit_SetSparkSize(16);
    EXPECT_TRUE(Traced("Daft spark size"));
}

TEST_F(BitPixelTest, PixelsAreDrawnAsScaledSquaresExceptBehindTheCamera) {
    Bit_SetSparkSize(3);
    auto* pBehind = new CSpark(CVector(0, 0, -10 * U), 0, 0, 1000);
    auto* pSquare = new CSpark(CVector(100 * U, 50 * U, 500 * U), 0, 0, 1000);
    auto* pOpaque = new CPixel;
    pOpaque->mPos = CVector(0, 0, 200 * U);
    pOpaque->mColour = 0x68112233u;
    pOpaque->mPixelSize = 0x10001u;  // the draw reads the low 4 bits
    Draw();
    ASSERT_EQ(Rects().size(), 2u);
    const SRecordedRect& opaque = Rects()[0];
    EXPECT_FLOAT_EQ(opaque.mWidth, 1.25f);
    EXPECT_FLOAT_EQ(opaque.mHeight, 2.0f);
    EXPECT_EQ(opaque.mColour, 0xFF332211u);
    EXPECT_EQ(opaque.mTrans, 0);
    const SRecordedRect& square = Rects()[1];
    EXPECT_FLOAT_EQ(square.mX, 100.0f / 500.0f);
    EXPECT_FLOAT_EQ(square.mY, 50.0f / 500.0f);
    EXPECT_FLOAT_EQ(square.mWidth, 3 * 1.25f);
    EXPECT_FLOAT_EQ(square.mHeight, 3 * 2.0f);
    EXPECT_FLOAT_EQ(square.mLayer, 1.0f / 500.0f - 7.0710726f);
    EXPECT_EQ(square.mColour, 0x80808080u);
    EXPECT_EQ(square.mTrans, 2);
    const CVector before = pBehind->mPos;
    pBehind->mVel = CVector(U, 0, 0);
    Frame();
    EXPECT_NE(pBehind->mPos, before) << "a spark behind the camera still updates";
    (void)pSquare;
}
}  // namespace
