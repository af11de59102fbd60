// The game-state record as stored bytes, its check word, the level lookups and the option sync.
#include <gtest/gtest.h>

#include <cstring>

#include "core/config/cfg.h"
#include "core/input/pad.h"
#include "core/system/sys.h"
#include "core/util/stublog.h"
#include "core/util/utils.h"
#include "frontend/front.h"
#include "tests/fixtures/savegame_writer.h"

namespace {
// Every global the record's functions touch, put back as it was.
class CFrontStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        mState = GameState;
        mDifficulty = Difficulty;
        mKid = KidModeControls;
        mPad = Pads[0];
        std::memcpy(mBuffers, DrawBuffer, sizeof mBuffers);
        mLevels[0] = SfxLevel, mLevels[1] = MovieLevel, mLevels[2] = VoiceLevel;
        mMono = MonoSound;
    }
    void TearDown() override {
        GameState = mState;
        Difficulty = mDifficulty;
        KidModeControls = mKid;
        Pads[0] = mPad;
        std::memcpy(DrawBuffer, mBuffers, sizeof mBuffers);
        SfxLevel = mLevels[0], MovieLevel = mLevels[1], VoiceLevel = mLevels[2];
        MonoSound = mMono;
        Stub_StopRecording();
    }
    SSaveGame mState{};
    int32_t mDifficulty = 0;
    uint8_t mKid = 0, mMono = 0;
    SPad mPad{};
    SDrawBuffer mBuffers[2]{};
    int16_t mLevels[3]{};
};

SSaveGame Filled() {
    SSaveGame s = DefaultGameState;
    std::strcpy(s.LevelName, "l5a3_t");
    std::strcpy(s.PlayerName, "ABC");
    s.WebFluid = 4000;
    s.WebCartridges = -2;
    s.ArmourPoints = 77;
    s.Difficulty = -1;
    s.LevelCounts[33] = 255;
    s.CurrentCostume = 9;
    s.Pad125[1] = 0x5A;
    s.Comics = 0x80000001u;
    s.ScreenOffsetY = -12;
    s.PadButtons[7] = 0xBEEF;
    return s;
}
}  // namespace

TEST_F(CFrontStateTest, CheckWordRotatesAndAddsTheWordsAfterIt) {
    struct SRow {
        const char* mWhat;
        size_t mAt;
        uint8_t mValue;
        bool mDefault;
        uint32_t mCheck;
    };
    const SRow rows[] = {
        {"all zero", 0, 0, false, 0x1},
        {"byte 4 = 1", 4, 1, false, 0x2001},
        {"byte 84 = 3", 84, 3, false, 0x06000001},
        {"the check word itself is not summed", 0, 0xFF, false, 0x1},
        {"the default record", 0, 0, true, 0x2783DB65},
    };
    for (const SRow& row : rows) {
        SSaveGame s = row.mDefault ? DefaultGameState : SSaveGame{};
        ByteVec bytes = Fix_SaveGameBytes(s);
        bytes[row.mAt] = row.mValue;
        ASSERT_EQ(bytes.size(), FIX_SAVEGAME_SIZE);
        EXPECT_EQ(Fix_SaveGameCheck(bytes), row.mCheck) << row.mWhat;
        EXPECT_EQ(Front_CalcCheck(std::span<const uint8_t, SAVEGAME_SIZE>(bytes.data(), SAVEGAME_SIZE)), row.mCheck)
            << row.mWhat;
        EXPECT_EQ(Front_CalcCheck(Fix_ReadSaveGame(bytes)), row.mCheck) << row.mWhat;
    }
}

TEST_F(CFrontStateTest, RecordBytesAreWrittenAndReadFieldByField) {
    const SSaveGame s = Filled();
    uint8_t bytes[SAVEGAME_SIZE];
    Front_WriteSaveGame(s, bytes);
    const ByteVec expected = Fix_SaveGameBytes(s);
    EXPECT_EQ(ByteVec(bytes, bytes + SAVEGAME_SIZE), expected);
    EXPECT_EQ(bytes[84], 0xFF);
    EXPECT_EQ(bytes[187], 0xBE);

    SSaveGame back{};
    ASSERT_TRUE(Front_ReadSaveGame(expected, &back));
    EXPECT_EQ(Fix_SaveGameBytes(back), expected);

    // A short record is refused and the output kept; unterminated names are cut at their last byte.
    SSaveGame kept = DefaultGameState;
    EXPECT_FALSE(Front_ReadSaveGame(std::span<const uint8_t>(expected.data(), SAVEGAME_SIZE - 1), &kept));
    EXPECT_EQ(Fix_SaveGameBytes(kept), Fix_SaveGameBytes(DefaultGameState));
    ByteVec unterminated = expected;
    std::memset(unterminated.data() + 4, 'x', 9);
    ASSERT_TRUE(Front_ReadSaveGame(unterminated, &back));
    EXPECT_STREQ(back.LevelName, "xxxxxxxx");
}

TEST_F(CFrontStateTest, LevelLookupsCompareTheLevelAndAreaDigits) {
    struct SRow {
        const char* mName;
        int32_t mIndex;
    };
    const SRow rows[] = {
        {"l1a1_t", 0}, {"l1a2a_t", 1}, {"L1A2_T", 1}, {"l8a6_t", 33}, {"l5a5_t", 16}, {"l8a7_t", -1},
        {"l9a1_t", -1}, {"lga1_t", -1}, {"l1", -1}, {"", -1}, {nullptr, -1},
    };
    for (const SRow& row : rows) {
        const char* pShown = row.mName ? row.mName : "(null)";
        EXPECT_EQ(Front_GetLevelIndex(row.mName), row.mIndex) << pShown;
        const SLevelInfo* pLevel = Front_GetLevel(row.mName);
        EXPECT_EQ(pLevel, row.mIndex < 0 ? nullptr : &LevelTable[row.mIndex]) << pShown;
    }
    EXPECT_EQ(Front_GetNumCostumes(), 10);
}

TEST_F(CFrontStateTest, SyncOptionsCopiesBetweenTheRecordAndTheLiveSettings) {
    struct SRow {
        int8_t mDifficulty;
        int32_t mLive;
        uint8_t mKid;
    };
    const SRow rows[] = {{0, 0, 1}, {1, 1, 0}, {3, 3, 0}, {-1, -1, 0}};
    for (const SRow& row : rows) {
        GameState = DefaultGameState;
        GameState.Difficulty = row.mDifficulty;
        GameState.ScreenOffsetX = 0x12340005;
        GameState.ScreenOffsetY = -3;
        const uint16_t buttons[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        std::memcpy(GameState.PadButtons, buttons, sizeof buttons);
        SfxLevel = 9000;
        MovieLevel = 100;
        VoiceLevel = 50;
        MonoSound = 1;
        Front_SyncOptions();
        EXPECT_EQ(Difficulty, row.mLive);
        EXPECT_EQ(KidModeControls, row.mKid);
        EXPECT_EQ(GameState.MusicSfxLevel, 9000);
        EXPECT_EQ(GameState.MovieLevel, 100);
        EXPECT_EQ(GameState.VoiceLevel, 50);
        EXPECT_EQ(GameState.Mono, 1);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Pads[0].mButtonConfig[i], i + 1);
            EXPECT_EQ(Pads[0].mButtonConfigExtra[i], i + 5);
            EXPECT_EQ(Pads[0].mButtonPriority[i], 3 - i);
        }
        for (const SDrawBuffer& b : DrawBuffer) {
            EXPECT_EQ(b.mOffsetX, 5);
            EXPECT_EQ(b.mOffsetY, -3);
        }
    }
}

TEST_F(CFrontStateTest, InitResetsTheRecordAndSyncs) {
    std::strcpy(GameState.LevelName, "l7a1_t");
    GameState.Started = 1;
    Difficulty = 0;
    Stub_StartRecording();
    Front_Init();
    EXPECT_EQ(Fix_SaveGameBytes(GameState), Fix_SaveGameBytes([] {
                  SSaveGame s = DefaultGameState;
                  s.MusicSfxLevel = SfxLevel, s.MovieLevel = MovieLevel, s.VoiceLevel = VoiceLevel;
                  s.Mono = MonoSound;
                  return s;
              }()));
    EXPECT_EQ(Difficulty, 2);
    EXPECT_EQ(KidModeControls, 0);
    EXPECT_EQ(BackupReadyPrev, 1);
}
