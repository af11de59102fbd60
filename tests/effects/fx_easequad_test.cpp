// The ease quad: its look, its placing on a surface, and its size and colour over the
// frames from its creation to its death.
#include <vector>

#include "core/math/matrix.h"
#include "core/util/rand.h"
#include "effects/fx_easequad.h"
#include "tests/effects/bit_spool_fixture.h"

namespace {
constexpr int32_t U = 4096;

class XennyFxTest : public CBitSpoolTest {
protected:
    void SetUp() override {
        CBitSpoolTest::SetUp();
        Math_BuildSinCosTable();
        mSavedRand = RandState;
        Rand_Seed(0x5eed);
    }
    void TearDown() override {
        RandState = mSavedRand;
        CBitSpoolTest::TearDown();
    }
    SRandState mSavedRand{};
};

TEST_F(XennyFxTest, AnEaseQuadLiesOnTheSurfaceInTheGooTexture) {
    Mount({{"fx.psx", Psx_WriteSequencerFile({{Group(6), 2}}, 0x700)}});
    ASSERT_EQ(Spool_PSX("fx", 0), 0);
    // The draws: the roll, then the target size in the first update.
    const int32_t roll = Rand_Int(4096), target = 30 + Rand_Int(20);
    Rand_Seed(0x5eed);
    const CVector point(100 * U, -20 * U, 300 * U);
    const CSVector up(0, -4096, 0);
    auto* p = new CXennyEaseQuad(point, up);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mType, 17);
    EXPECT_EQ(p->mpTexture, Spool_FindTexture(0x700));
    EXPECT_TRUE(p->mQuadFlags & CQuadBit::QUAD_ADDITIVE);
    EXPECT_TRUE(p->mQuadFlags & CQuadBit::QUAD_TRANSLUCENT);
    EXPECT_EQ(p->mColour, 0x370B3Bu);
    EXPECT_EQ(p->mTargetSize, target);
    // The update ran once: half the way to the target, a square of that half-width around the point.
    EXPECT_EQ(p->mSize, target / 2);
    CQuadBit ref;
    ref.SetFromNormalAndRoll(point, up, target / 2, target / 2, roll);
    EXPECT_EQ(p->mPos, ref.mPos);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(p->mCorner[i], ref.mCorner[i]) << i;
}

// Thirty frames of easing toward the target at unchanged colour, then a fade of 5 a frame to black:
// (59, 11, 55) is black after 12 fading frames, so the quad lives 42 updates, the first at its creation.
TEST_F(XennyFxTest, AnEaseQuadEasesToItsSizeThenFadesAndDiesAtBlack) {
    auto* p = new CXennyEaseQuad(CVector(), CSVector(0, 0, 4096));
    const int32_t target = p->mTargetSize;
    std::vector<int32_t> sizes{p->mSize};
    std::vector<uint32_t> reds{p->mColour & 0xFF};
    int32_t updates = 1;
    while (QuadBitList) {
        Frame();
        if (!QuadBitList) break;
        ++updates;
        sizes.push_back(p->mSize);
        reds.push_back(p->mColour & 0xFF);
    }
    EXPECT_EQ(updates, 41);  // the 42nd update blackens it and the reap deletes it
    int32_t s = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        s += (target - s) / 2;
        EXPECT_EQ(sizes[i], s) << i;
        EXPECT_EQ(reds[i], i < 30 ? 59u : uint32_t(59 - 5 * int32_t(i - 29))) << i;
    }
}
}  // namespace
