// The zip from standing: swing pressed in front of a wall, the hero leaps, his swing web hangs from the
// first control point of the way to the wall, high above the line between them, not from the wall itself,
// and the swing, measured about the way's normal, ends at the wall, where he clings.
#include <gtest/gtest.h>

#include <algorithm>

#include "effects/bit.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "hero/web_swing.h"
#include "tests/hero/hero_fixture.h"
#include "tests/replay/tape.h"

namespace {
class CZipTest : public CHeroTest {
protected:
    void SetUp() override {
        CHeroTest::SetUp();
        SetHeroRig({{273, 16}});  // the zip's leap comes at its frame 13
        SetLevel();
    }
};
}  // namespace

TEST_F(CZipTest, AZipFromStandingSwingsFromAboveTheWayToTheWall) {
    // On the floor 1000 units in front of the wall at z = -1500, facing it.
    CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, -500 * U));
    p->mGroundNormal = CSVector(0, -4096, 0);
    p->SetOrientation(true, CVector(0, 0, 4096));
    const std::vector<SPadScript> settle = {{0, 0, 0, 0}};
    int32_t t = 0;
    for (; t < 40; t += 2)
        Frame(p, settle, t);
    ASSERT_EQ(p->mState, PS_STAND);
    const std::vector<SPadScript> swing = {{0, 1u << BTN_SWING, 0, 0}, {t + 2, 0, 0, 0}};
    CTape<uint32_t> state{"hero state"};
    CTape<int32_t> z{"hero z"}, y{"hero y"}, above{"swing anchor above the hero"};
    CTape<int32_t> fromControlPoint{"the swing web hangs from the first control point"};
    CVector firstControlPoint;
    for (int32_t end = t + 240; t < end; t += 2) {
        Frame(p, swing, t);
        state.Record(uint64_t(t), p->mState);
        z.Record(uint64_t(t), p->mPos.z >> 12);
        y.Record(uint64_t(t), p->mPos.y >> 12);
        if (p->mState == PS_ZIP) firstControlPoint = p->mZipPath[0];
        if (p->mpSwingWeb) {
            above.Record(uint64_t(t), (p->mPos.y - p->mpSwingWeb->mAnchor.y) >> 12);
            fromControlPoint.Record(uint64_t(t), p->mpSwingWeb->mAnchor == firstControlPoint);
        }
    }
    EXPECT_NE(state.values().end(), std::find(state.values().begin(), state.values().end(), PS_ZIP)) << state;
    EXPECT_NE(state.values().end(), std::find(state.values().begin(), state.values().end(), PS_SWING)) << state;
    ASSERT_FALSE(above.empty()) << state;
    EXPECT_GT(*std::min_element(above.values().begin(), above.values().end()), 0) << above;
    EXPECT_EQ(*std::min_element(fromControlPoint.values().begin(), fromControlPoint.values().end()), 1)
        << fromControlPoint;
    // He stays on his side of the wall and clings to it where the web took it.
    EXPECT_GT(*std::min_element(z.values().begin(), z.values().end()), -1500) << z;
    EXPECT_EQ(p->mState, PS_STAND) << state;
    EXPECT_EQ(p->mOnWall, 1);
    EXPECT_EQ(p->mCrawling, 1);
    EXPECT_NEAR(p->mPos.z / U, -1500 + p->mFootHeight, 2);  // his feet on the wall
    EXPECT_NEAR(p->mPos.y / U, p->mAimPoint.y / U, 100) << y;
    delete p;
    Bit_DeleteAll();  // the let-go line
}
