// The ambient sequencer on a manual tick, a chosen level name and a hero record: the level sequences,
// their timing and restart entries, and the fight-music rules.
#include "hero/player.h"
#include "tests/core/sound/sound_fixture.h"
#include "world/trig.h"

namespace {
// A level bank whose every alias the sequencer plays names a sample of its own: alias 300 + k is
// sample k, aliases 4 and 5 samples 8 and 9, 482 to 485 samples 10 to 13.
CPkrWriter AmbientArchive() {
    std::vector<SSfxFix> effects;
    const uint16_t aliases[] = {300, 301, 302, 303, 304, 305, 306, 307, 4, 5, 482, 483, 484, 485};
    for (uint8_t i = 0; i < std::size(aliases); ++i)
        effects.push_back({0, i, 0, 60, 1000, 0x1000, aliases[i]});
    const ByteVec kat = KatFix_File(std::vector<SKatFix>(14));
    const ByteVec sfx = SfxFix_File(effects);
    CPkrWriter w;
    w.Dir("data\\");
    for (const char* pLevel : {"l2a1", "l2a2", "l1a1", "l3a1", "l5a6"}) {
        w.Stored(std::string(pLevel) + ".kat", kat);
        w.Stored(std::string(pLevel) + ".sfx", sfx);
    }
    return w;
}

class AmbientTest : public CSoundTest {
protected:
    CPkrWriter Archive() override { return AmbientArchive(); }
    void SetUp() override {
        CSoundTest::SetUp();
        AmbientLastTick = 0;
        AmbientElapsed = AMBIENT_STEP_ENDED;
        AmbientPos = 0;
        AmbientVariant = 0;
        FightMusicSubTicks = FightMusicStep = 0;
        FightMusicVariant = 0;
        FightMusicDone = 1;
    }
    void Level(const char* pName) {
        std::strcpy(GameState.LevelName, pName);
        DCSFX_LoadLevelBank(std::string(pName, 4).c_str());
        ASSERT_EQ(LevelBank.mLoaded, 1u);
    }
    // One call at the given tick; the sample it started (-1: none). Each start is the only busy voice.
    int32_t At(uint32_t tick) {
        TickCount = tick;
        Ambient_Update();
        int32_t sample = -1;
        for (int32_t v = 1; v < SFX_VOICES; ++v)
            if (Voices[v].mBusy) sample = Voices[v].mSample;
        DCSFX_StopAll();
        return sample;
    }
    // The ticks at which pieces start over a run of one call per tick, with their samples.
    std::vector<std::pair<uint32_t, int32_t>> Run(uint32_t from, uint32_t to) {
        std::vector<std::pair<uint32_t, int32_t>> starts;
        for (uint32_t t = from; t <= to; ++t)
            if (int32_t s = At(t); s >= 0) starts.push_back({t, s});
        return starts;
    }
};

TEST_F(AmbientTest, TheLevelIdComesFromTheLevelName) {
    struct SRow {
        const char* name;
        int32_t id;
    };
    for (const SRow row : {SRow{"l1a1_t", 0x0101}, SRow{"lba2", 0x1102}, SRow{"LB_3", 0x1103}, SRow{"d1a4", 0x9904},
                           SRow{"l#a0", 0x2300}}) {
        std::strcpy(GameState.LevelName, row.name);
        EXPECT_EQ(Trig_GetLevelId(), row.id) << row.name;
    }
}

TEST_F(AmbientTest, ASequenceStepsByItsDurationsAndLoops) {
    Level("l2a1");  // five pieces of 202 ticks
    const std::vector<std::pair<uint32_t, int32_t>> expected = {{1, 1},   {204, 2}, {407, 3},
                                                                {610, 4}, {813, 0}, {1016, 1}};
    EXPECT_EQ(Run(1, 1100), expected);
}

TEST_F(AmbientTest, TheNearEndFlagMarksTheLastThreeTicksOfAStep) {
    Level("l2a1");
    At(1);  // elapsed 0 in a 202-tick step
    for (uint32_t elapsed = 1; elapsed <= 203; ++elapsed) {
        At(1 + elapsed);
        EXPECT_EQ(AmbientNearEnd, elapsed >= 199 && elapsed <= 202 ? 1 : 0) << elapsed;
    }
}

TEST_F(AmbientTest, TheSequenceFollowsTheTickThroughPausesAndStartsOverWhenItGoesBack) {
    Level("l2a1");
    At(1);
    At(100);
    const uint32_t elapsed = AmbientElapsed;
    GamePaused = 1;
    EXPECT_EQ(At(5000), -1);
    EXPECT_EQ(AmbientLastTick, 5000u);
    EXPECT_EQ(AmbientElapsed, elapsed);
    GamePaused = 0;
    EXPECT_EQ(At(5001), -1);
    EXPECT_EQ(AmbientElapsed, elapsed + 1);  // one tick after the pause
    AmbientNearEnd = 1;
    EXPECT_EQ(At(5001), -1);  // the same tick: only the flag is cleared
    EXPECT_EQ(AmbientNearEnd, 0);
    EXPECT_EQ(AmbientElapsed, elapsed + 1);
    EXPECT_EQ(At(3), 1);  // the tick went back: position 0, and entry 1 plays
    EXPECT_EQ(AmbientPos, 1u);
}

TEST_F(AmbientTest, VariantsRestartEntriesAndPositionsBeyondAShorterSequence) {
    Level("l2a2");
    AmbientVariant = 2;
    AmbientElapsed = 40;
    EXPECT_EQ(At(1), -1);  // no sequence: silence, and the step does not advance
    EXPECT_EQ(AmbientElapsed, 40u);
    AmbientVariant = 1;  // one entry: it follows itself
    AmbientPos = 7;      // left by a longer sequence, without the end marker
    EXPECT_EQ(At(2), 0);
    EXPECT_EQ(AmbientPos, 0u);
    AmbientVariant = 0;
    AmbientElapsed = AMBIENT_STEP_ENDED;
    EXPECT_EQ(At(3), 2);  // entry 1 of 301, 302

    std::strcpy(GameState.LevelName, "lha1");  // 0x1701 restarts at entry 3 (301)
    AmbientPos = 25;
    AmbientElapsed = AMBIENT_STEP_ENDED;
    EXPECT_EQ(At(4), 1);
    EXPECT_EQ(AmbientPos, 3u);
    std::strcpy(GameState.LevelName, "l9a9");  // no sequence, no fight music
    AmbientElapsed = AMBIENT_STEP_ENDED;
    EXPECT_EQ(At(5), -1);
}

class FightMusicTest : public AmbientTest {
protected:
    void SetUp() override {
        AmbientTest::SetUp();
        mpHero = new CPlayer;
    }
    // One call at a tick, the fight tune's voice kept playing.
    void Tick(uint32_t tick) {
        TickCount = tick;
        Ambient_Update();
    }
    int32_t TuneSample() const {
        const int32_t v = VoiceOf(mpHero->mFightMusicVoice);
        return v > 0 && Voices[v].mBusy ? Voices[v].mSample : -1;
    }
    CPlayer* mpHero = nullptr;
};

TEST_F(FightMusicTest, EngagedEnemiesRestartTheTuneAtTheirLevelEveryInterval) {
    Level("l1a1");
    mpHero->mFightersEngaged = 2;
    std::vector<uint32_t> starts;
    for (uint32_t t = 1; t <= 1000; ++t) {
        const uint32_t voice = mpHero->mFightMusicVoice;
        Tick(t);
        if (mpHero->mFightMusicTicks == 0 && mpHero->mFightMusicVoice != 0 &&
            (voice != mpHero->mFightMusicVoice || t == 301))
            starts.push_back(t);
    }
    EXPECT_EQ(starts, (std::vector<uint32_t>{301, 602, 903}));
    EXPECT_EQ(mpHero->mFightMusicLevel, 0x3400);
    EXPECT_EQ(TuneSample(), 8);  // alias 4
    EXPECT_EQ(Voices[VoiceOf(mpHero->mFightMusicVoice)].mLevel, 0x3400);
    mpHero->mRecentActionTicks = 100;  // after a hit: alias 5
    for (uint32_t t = 1001; t <= 1204; ++t)
        Tick(t);
    EXPECT_EQ(TuneSample(), 9);
    EXPECT_EQ(FightMusicVariant, 1);
}

TEST_F(FightMusicTest, WithoutEnemiesTheRestartsFadeToSilence) {
    struct SRow {
        int32_t engaged;
        int32_t level;
    };
    Level("l3a1");
    const SRow byEngaged[] = {{1, 0x3000}, {2, 0x3400}, {3, 0x3800}, {4, 0x3C00}, {5, 0x3FFF}, {9, 0x3FFF}};
    uint32_t t = 1;
    for (const SRow& row : byEngaged) {
        mpHero->mFightersEngaged = row.engaged;
        mpHero->mFightMusicTicks = mpHero->mFightMusicTime + 1;
        Tick(t++);
        EXPECT_EQ(mpHero->mFightMusicLevel, row.level) << row.engaged;
    }
    mpHero->mFightersEngaged = 0;
    std::vector<int32_t> levels;
    for (int i = 0; i < 12; ++i) {
        mpHero->mFightMusicTicks = mpHero->mFightMusicTime + 1;
        Tick(t++);
        levels.push_back(mpHero->mFightMusicLevel);
    }
    EXPECT_EQ(levels,
              (std::vector<int32_t>{0x3BFF, 0x37FF, 0x33FF, 0x2FFF, 0x27FF, 0x1FFF, 0x17FF, 0x0FFF, 0x07FF, 0, 0, 0}));
}

TEST_F(FightMusicTest, TheChainOfLevel0506PlaysItsPiecesThenRestarts) {
    Level("l5a6");
    mpHero->mFightersEngaged = 1;
    std::vector<std::pair<uint32_t, int32_t>> pieces;
    for (uint32_t t = 1; t <= 301 + 209 + 207 + 67 + 1; ++t) {
        Tick(t);
        if (mpHero->mFightMusicVoice == 0) continue;
        pieces.push_back({t, TuneSample()});
        DCSFX_Stop(mpHero->mFightMusicVoice);  // each piece seen once
        mpHero->mFightMusicVoice = 0;
    }
    // Tune 4 at the restart, its chain's pieces 482 and 483 after 209 and 207 ticks, then at once a
    // restart in the call that ends the chain, 66 ticks later.
    ASSERT_GE(pieces.size(), 4u);
    EXPECT_EQ(pieces[0], (std::pair<uint32_t, int32_t>{301, 8}));
    EXPECT_EQ(pieces[1], (std::pair<uint32_t, int32_t>{510, 10}));
    EXPECT_EQ(pieces[2], (std::pair<uint32_t, int32_t>{717, 11}));
    EXPECT_EQ(pieces[3], (std::pair<uint32_t, int32_t>{783, 8}));
}

TEST_F(FightMusicTest, FadesSetTheTuneLevelAndAnEmptyVoiceMaskIsHarmless) {
    Level("l1a1");
    mpHero->mFightersEngaged = 2;
    Tick(1);
    for (uint32_t t = 2; t <= 302; ++t)
        Tick(t);
    const int32_t v = VoiceOf(mpHero->mFightMusicVoice);
    ASSERT_GT(v, 0);
    mpHero->mFightMusicFadeDown = 1;
    mpHero->mFightMusicFade = 0x800;
    Tick(303);
    EXPECT_EQ(Voices[v].mLevel, 0x1A00);  // half of 0x3400, without the SfxLevel scaling
    EXPECT_EQ(mpHero->mFightMusicFadeDown, 1);
    mpHero->mFightMusicFadeDown = 0;
    mpHero->mFightMusicFadeUp = 1;
    mpHero->mFightMusicFade = 0x1000;
    Tick(304);
    EXPECT_EQ(Voices[v].mLevel, 0x3400);
    EXPECT_EQ(mpHero->mFightMusicFadeUp, 0);  // full: the request is done
    mpHero->mFightMusicVoice = 0;
    mpHero->mFightMusicFadeDown = 1;
    Tick(305);  // no voice: the level goes nowhere
    EXPECT_EQ(Voices[v].mLevel, 0x3400);
}

// The level id comes from the world and the fight music from the hero's calls; without them the
// sequencer only keeps time.
TEST_F(FightMusicTest, TheLevelAndTheFightMusicComeThroughWhatTheStartUpInstalled) {
    // Put back however the test ends.
    struct SKeep {
        SSoundServices mSound = SoundServices;
        SHeroCalls mCalls = HeroCalls;
        ~SKeep() {
            SoundServices = mSound;
            HeroCalls = mCalls;
        }
    };
    {
        const SKeep keep;
        Level("l2a1");
        SoundServices.mpLevelId = nullptr;
        EXPECT_EQ(At(1), -1);
        EXPECT_EQ(AmbientLastTick, 1u);
        EXPECT_EQ(AmbientPos, 0u);
        SoundServices.mpLevelId = [] { return int32_t(0x0201); };
        EXPECT_EQ(At(2), 1);  // the sequence of 0x0201 whatever the level name says

        static SHeroFightMusic fight;
        fight = {};
        fight.mFightersEngaged = 2;
        fight.mFightMusicTicks = fight.mFightMusicTime + 1;
        SoundServices.mpLevelId = [] { return int32_t(0x0101); };
        HeroCalls.mpFightMusic = nullptr;  // the hero is there, but not through the calls
        mpHero->mFightersEngaged = 2;
        mpHero->mFightMusicTicks = mpHero->mFightMusicTime + 1;
        Tick(3);
        EXPECT_EQ(mpHero->mFightMusicLevel, 0);
        EXPECT_EQ(mpHero->mFightMusicTicks, mpHero->mFightMusicTime + 1);
        EXPECT_EQ(mpHero->mFightMusicVoice, 0u);
        HeroCalls.mpFightMusic = [] { return &fight; };
        Tick(4);
        EXPECT_EQ(fight.mFightMusicLevel, 0x3400);
        EXPECT_EQ(fight.mFightMusicTicks, 0);
        ASSERT_NE(fight.mFightMusicVoice, 0u);
        EXPECT_EQ(Voices[VoiceOf(fight.mFightMusicVoice)].mSample, 8);  // alias 4
        EXPECT_EQ(mpHero->mFightMusicLevel, 0);
    }
    EXPECT_EQ(HeroCalls.mpFightMusic(), mpHero);  // as the test main installed them
    EXPECT_EQ(SoundServices.mpLevelId, &Trig_GetLevelId);
}

TEST_F(FightMusicTest, WithTheMusicOffTheCountersRunButNothingPlays) {
    Level("l1a1");
    mpHero->mFightersEngaged = 3;
    mpHero->mFightMusicOn = 0;
    for (uint32_t t = 1; t <= 400; ++t)
        Tick(t);
    EXPECT_EQ(mpHero->mFightMusicTicks, 400);
    EXPECT_EQ(FightMusicSubTicks, 400u);
    EXPECT_EQ(mpHero->mFightMusicVoice, 0u);
    EXPECT_EQ(VoiceCount, 0);
}
}  // namespace
