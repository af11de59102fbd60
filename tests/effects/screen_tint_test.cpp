// The water tint: drawn only while its flag is set and the game runs, its colour following GameTicks.
#include "tests/effects/screen_fixture.h"

class ScreenTintTest : public CScreenTest {};

TEST_F(ScreenTintTest, TheTintShowsOnlyWhileFlaggedAndUnpaused) {
    struct SRow {
        const char* mName;
        uint8_t mFlag;
        int32_t mPaused;
        uint32_t mTicks;
        uint32_t mColour;  // 0: nothing drawn
    };
    const SRow rows[] = {
        {"tick 0: cosine 64, sine 0", 1, 0, 0, 0x30804032},
        // index 1536: sine 2896 >> 6 = 45, cosine -2896 >> 6 = -46
        {"tick 64", 1, 0, 64, 0x306E6D32},
        {"paused", 1, 1, 0, 0},
        {"flag off", 0, 0, 0, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mName);
        WaterEffectFlag = row.mFlag;
        GamePaused = row.mPaused;
        GameTicks = row.mTicks;
        Submitted().clear();
        Hud_DrawWaterTint();
        if (row.mColour == 0) {
            EXPECT_TRUE(Submitted().empty());
            continue;
        }
        ASSERT_EQ(Submitted().size(), 1u);
        const SSubmission& s = Submitted()[0];
        EXPECT_EQ(s.mPoly.BlendMode(), 1u);
        EXPECT_EQ(s.mForced, 6);
        const float corners[4][2] = {{0, 0}, {640, 0}, {640, 480}, {0, 480}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(s.mPoly.mVertices[i].x, corners[i][0]) << i;
            EXPECT_FLOAT_EQ(s.mPoly.mVertices[i].y, corners[i][1]) << i;
            EXPECT_EQ(s.mPoly.mVertices[i].mColour, Shown(row.mColour)) << i;
        }
    }
}
