// A training mission on the demo data, from the level's start to its result screen: the speed course ends
// when the hero passes the finish, his time is the mission's first record, the typed initials go into it
// and "retry" starts the level again.
#include <cstring>
#include <string>

#include "core/flow/main.h"
#include "frontend/training/training.h"
#include "tests/replay/replay_rig.h"
#include "world/hud_state.h"

namespace {
constexpr uint64_t FRAMES = 700;
constexpr int32_t SPEED_COURSE_ID = 0x1301;  // "lda1_t"
constexpr uint64_t RESTART_FRAME = 455;      // the first level turns into the course here
constexpr int32_t SPEED_MISSION = 16;        // "speed training 1"

int32_t Initials(const char* p) { return p[0] << 16 | p[1] << 8 | p[2]; }
}  // namespace

class TrainingReplayTest : public CReplayTest {
protected:
    void TearDown() override {
        TrainingRecords = mSavedRecords;
        TrainingTimeLimit = -1;
        CReplayTest::TearDown();
    }
    STrainingRecords mSavedRecords = TrainingRecords;
};

TEST_F(TrainingReplayTest, ASpeedCourseEndsInTheResultScreenWithInitials) {
    TrainingRecords = STrainingRecords{{'a', 'a', 'a'}, {}};
    const auto& ended = tapes.custom("result shown", SPEED_COURSE_ID, [] { return TrainingResultShown; });
    const auto& entering = tapes.custom("entering initials", SPEED_COURSE_ID, [] {
        return pRecordBox ? std::optional(int32_t(pRecordBox->mEnteringName)) : std::nullopt;
    });
    // The first record's initials, three characters in one number, and its score.
    const auto& initials = tapes.custom("first record's initials", SPEED_COURSE_ID, [] {
        const STrainingRecord& r = TrainingRecords.Records[SPEED_MISSION][0];
        return r.Initials[0] ? std::optional(Initials(r.Initials)) : std::nullopt;
    });
    const auto& score = tapes.custom("first record's score", SPEED_COURSE_ID, [] {
        const STrainingRecord& r = TrainingRecords.Records[SPEED_MISSION][0];
        return r.Initials[0] ? std::optional(int32_t(Record_GetScore(r))) : std::nullopt;
    });
    const auto& endCode = tapes.custom("end code", SPEED_COURSE_ID, [] { return EndCode; });
    const auto& courseTime = tapes.custom("course time", SPEED_COURSE_ID, [] { return int32_t(CountdownTicks); });
    ASSERT_EQ(Run("training.trace", {.mFrames = FRAMES,
                                     .mAtFrameEnd =
                                         [](uint64_t frame) {
                                             if (frame != RESTART_FRAME) return;
                                             std::strcpy(GameState.LevelName, "lda1_t");
                                             EndCode = 8;
                                         }}),
              0);
    ASSERT_FALSE(ended.empty());
    const uint64_t finish = ended.firstFrameOf(1);
    ASSERT_NE(finish, 0u) << ended;
    // The result holds the time the course took, entered under the typed initials.
    ASSERT_FALSE(score.empty()) << score;
    const int32_t time = courseTime.at(finish);
    EXPECT_GT(time, 0);
    EXPECT_EQ(score.at(finish), time);
    EXPECT_EQ(score.last(), time);
    EXPECT_EQ(initials.at(finish), Initials("aaa")) << initials;
    EXPECT_EQ(entering.at(finish), 1);
    EXPECT_EQ(initials.last(), Initials("ABC")) << initials;
    EXPECT_EQ(entering.last(), 0) << entering;
    EXPECT_EQ(std::string(TrainingRecords.TrainingInitials, 3), "ABC");
    // "retry" restarts the course: the result is gone and the course's clock starts from 0 again.
    const uint64_t left = ended.firstFrameOf(0, finish);
    ASSERT_NE(left, 0u) << ended;
    EXPECT_EQ(ended.last(), 0) << ended;
    EXPECT_NE(courseTime.firstFrameOf(0, left), 0u) << courseTime;
    EXPECT_EQ(endCode.last(), 0) << endCode;
}
