// The flash where a web meets a surface: its texture, blend and placing off the surface, and the ease
// quad's update that it shares, run once at its creation and then to its death.
#include <vector>

#include "core/math/matrix.h"
#include "core/util/rand.h"
#include "hero/player.h"
#include "tests/effects/bit_spool_fixture.h"

namespace {
// Checks the web impact flash in two tests, one on a fresh flash and one over its whole life. Both
// rely on the constructor having already run one update, so the first state they see is a flash
// halfway to its target size. U is one world unit in 12-bit fixed point.
constexpr int32_t U = 4096;

class WebFlashTest : public CBitSpoolTest {
protected:
    void SetUp() override {
        CBitSpoolTest::SetUp();
        Math_BuildSinCosTable();
        // Saved before seeding, so that TearDown gives back the generator state from before the
        // test.
        mSavedRand = RandState;
        Rand_Seed(0x3af6);
    }
    void TearDown() override {
        RandState = mSavedRand;
        CBitSpoolTest::TearDown();
    }
    SRandState mSavedRand{};
};

TEST_F(WebFlashTest, AFlashLiesTenUnitsOffTheSurfaceInItsOwnTexture) {
    Mount({{"web.psx", Spool_ModelFile(1, 0x900, CWebImpactFlash::TEXTURE)}});
    ASSERT_EQ(Spool_PSX("web", 0), 0);
    // Drawn in the constructor's own order, roll before size; the reseed below makes it draw the
    // same two numbers.
    const int32_t roll = Rand_Int(4096), target = 30 + Rand_Int(20);
    Rand_Seed(0x3af6);
    const CVector point(40 * U, -300 * U, 0);
    const CSVector wall(4096, 0, 0);
    auto* p = new CWebImpactFlash(point, wall);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mType, 40);
    ASSERT_NE(p->mpTexture, nullptr);
    EXPECT_EQ(p->mpTexture->mChecksum, 0x3af6dff3u);
    EXPECT_TRUE(p->mQuadFlags & CQuadBit::QUAD_ADDITIVE);
    EXPECT_TRUE(p->mQuadFlags & CQuadBit::QUAD_TRANSLUCENT);
    EXPECT_EQ(p->mCentre, CVector(50 * U, -300 * U, 0));
    EXPECT_EQ(p->mTargetSize, target);
    CQuadBit ref;
    // Half the target, because the update at creation has closed half the gap from 0.
    ref.SetFromNormalAndRoll(p->mCentre, wall, target / 2, target / 2, roll);
    EXPECT_EQ(p->mPos, ref.mPos);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(p->mCorner[i], ref.mCorner[i]) << i;
    EXPECT_EQ(p->mPos.x, 50 * U);  // flat on the wall's plane
    EXPECT_FALSE(Traced("Can't find texture"));
}

// White flashes (128) fade for 26 frames after 30 of easing, fire flashes (255, 123, 0) for 51.
TEST_F(WebFlashTest, AFlashEasesOutThenFadesToBlackAndDies) {
    const struct {
        int32_t r, g, b;
        // Counts both the update at creation and the one that kills the flash.
        int32_t updates;
    } rows[] = {{128, 128, 128, 56}, {255, 123, 0, 81}};
    for (const auto& row : rows) {
        auto* p = new CWebImpactFlash(CVector(), CSVector(0, -4096, 0));
        p->SetRGB(row.r, row.g, row.b);
        const int32_t target = p->mTargetSize;
        std::vector<int32_t> sizes{p->mSize};
        std::vector<uint32_t> colours{p->mColour};
        while (true) {
            Frame();
            // The last update deletes the flash, so the list is checked before p is read.
            if (!QuadBitList) break;
            sizes.push_back(p->mSize);
            colours.push_back(p->mColour);
        }
        EXPECT_EQ(int32_t(sizes.size()), row.updates - 1) << row.r;
        int32_t s = 0;
        for (size_t i = 0; i < sizes.size(); ++i) {
            // Whole-number halving stops one short: a target of 30 gives 15, 22, 26, 28, 29, 29.
            s += (target - s) / 2;
            EXPECT_EQ(sizes[i], s) << i;
            uint32_t expected = uint32_t(row.r | row.g << 8 | row.b << 16);
            // Sample 30 is the 31st update and the first to fade; white is down to 3 at sample 54.
            if (i >= 30) Bit_FadeColour(expected, 5 * int32_t(i - 29));
            EXPECT_EQ(colours[i], expected) << i;
        }
    }
}
}  // namespace
