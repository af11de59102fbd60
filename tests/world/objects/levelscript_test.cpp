// The level-script modules through the module table: registration with the hero, the pursuit
// countdown, cues and portrait, the subway panel and end pulse, pools and the drowning respawn.
#include <gtest/gtest.h>

#include <string>

#include "core/modules/module.h"
#include "core/sound/speech.h"
#include "frontend/front.h"
#include "hero/player.h"
#include "render/spool.h"
#include "tests/fixtures/hud_recorder.h"
#include "tests/world/trig_fixture.h"
#include "world/hud_state.h"
#include "world/objects/levelscript.h"
#include "world/objects/moving_platform.h"

namespace {
// Calls level-script modules by name and slot, the way a frame would, and reads the results from
// globals, recorded calls and captured HUD quads. A test first loads a trigger file where nodes
// are needed, then the module, then sets the hero or the countdown by hand before each call. In
// the pursuit module slot 0 starts the countdown and sends the final pulse while slot 1 draws and
// speaks; in the subway module slot 1 does all of this and slot 0 handles the water. The other
// modules tested use slot 0 alone. U is one world unit in fixed point with 12 fraction bits, and y
// grows downward.
constexpr int32_t U = 4096;

class LevelScriptTest : public CTrigTest {
protected:
    // These globals outlive a test, so each one starts from the same state; difficulty 2 is what
    // the portrait's numbers below rely on.
    void SetUp() override {
        CTrigTest::SetUp();
        mpHero = new CPlayer();
        CountdownShown = CountdownRunning = 0;
        CountdownTicks = 0;
        Difficulty = 2;
        ElsewhenContest = 0;
        SpeechIdle = 1;
        SpeechPlaying = 0;
        WaterLevel = 0;
    }
    // A file with the drowning node at index 2 (pulsing it records the object's creation).
    void LoadDrowningLevel(bool withNode = true) {
        // The point takes index 0, which puts the pursuit's node at 1 and the drowning node at 2.
        // Without the latter the file simply ends after node 1.
        STrgFile f;
        f.mNodes.push_back(Trg_Point({}, {0, 0, 0}));
        // Bomb nodes: a pulse makes the bomb (its angles, model, item, empty debris list and words zero).
        f.mNodes.push_back(Trg_Object(600, {}, {}, {-419, -2730, -3826}, ByteVec(28, 0)));  // the pursuit's node
        if (withNode) f.mNodes.push_back(Trg_Object(600, {}, {}, {-5448, 1330, -7376}, ByteVec(28, 0)));
        ASSERT_TRUE(Load(f));
    }
    intptr_t Call(const char* pName, int32_t slot) { return Module_Call(pName, slot, 0, 0); }
    // Counts pulses by their effect, as each pulse of a bomb node leaves one more object of type
    // 600.
    static size_t Bombs() {
        size_t n = 0;  // a node without the active flag makes its object suspended
        for (CItem* pList : {EnvironmentalObjectList, SuspendedList})
            for (const CItem* p = pList; p; p = p->Next())
                n += p->mType == 600;
        return n;
    }
    CPlayer* mpHero = nullptr;
};

TEST_F(LevelScriptTest, EachModuleRegistersItsSlotsWithTheHero) {
    struct SRow {
        const char* mName;
        bool mPanel;
    } rows[] = {{"l2a1lsc", true},  {"l5a5lsc", true},  {"l5a6lsc", false}, {"l5a7lsc", false},
                {"l6a1lsc", false}, {"l6a2lsc", false}, {"l6a3lsc", false}};
    for (const SRow& row : rows) {
        Module_Load(row.mName, 1);
        EXPECT_STREQ(LevelModuleHookName, row.mName);
        EXPECT_EQ(LevelModuleHookMask, 1u) << row.mName;
        const SCodeModule* p = LoadedModules;
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p->mpUser[0], nullptr) << row.mName;
        // Slot 0 is filled by every module, slot 1 only by the two that draw a panel.
        EXPECT_EQ(p->mpUser[1] != nullptr, row.mPanel) << row.mName;
        EXPECT_NE(p->mpUnload, Module_NotLoaded) << row.mName;
    }
}

TEST_F(LevelScriptTest, PursuitTimesAndCueThresholdsByDifficulty) {
    // Each step from difficulty 1 upward takes 3600 ticks off. The pace shrinks in proportion, so
    // the portrait covers about the same distance each time: 12660 / 46 and 9060 / 33 are both
    // close to 275.
    const uint32_t times[] = {16260, 16260, 12660, 9060};
    const uint32_t paces[] = {59, 59, 46, 33};
    for (int32_t d = 0; d < 4; ++d) {
        EXPECT_EQ(Level_PursuitTime(d), times[d]);
        EXPECT_EQ(Level_PursuitPace(d), paces[d]);
    }
    LoadDrowningLevel();
    // Has to be set before the first slot 0 call, which takes the starting time from it.
    Difficulty = 3;
    // The speech hook is global, so the old one is kept here and put back at the end of the test.
    const auto speech = LevelSpeech;
    LevelSpeech = [](int32_t line, int32_t variant, int32_t priority) {
        Stub_RecordCall("Speech_PlayItem", {line, variant, priority});
        return 0;
    };
    Module_Load("l2a1lsc", 1);
    Call("l2a1lsc", 0);
    EXPECT_EQ(CountdownTicks, 9060u);
    EXPECT_EQ(CountdownShown, 1);
    // The cues fire below 6795, 4530, 2265 and 1132 ticks, each once.
    const struct {
        // The thresholds are fractions of the 9060 ticks: three quarters, half, a quarter and an
        // eighth, the last cut from 1132.5 to 1132. The comparison is strict, so 6795 itself is
        // silent.
        uint32_t mFrames;
        const char* mCall;
    } cues[] = {{6795, nullptr},
                {6794, "Speech_PlayItem(8,10,0)"},
                {4529, "Speech_PlayItem(8,8,0)"},
                {2264, "Speech_PlayItem(8,6,0)"},
                {1131, "Speech_PlayItem(8,9,0)"}};
    // While speech is busy the follow-ups are held back, so each row sees only its own cue.
    SpeechIdle = 0;
    for (const auto& c : cues) {
        Stub_StartRecording();
        CountdownTicks = c.mFrames;
        // Called twice with the same ticks, since the second call must not repeat the cue.
        Call("l2a1lsc", 1);
        Call("l2a1lsc", 1);
        if (c.mCall)
            EXPECT_EQ(Count(c.mCall), 1u) << c.mFrames;
        else
            EXPECT_EQ(Count("Speech_PlayItem(8,10,0)"), 0u);
    }
    // The follow-ups wait for silence; cue 2 has none without the contest.
    Stub_StartRecording();
    // All four cues have been given by now, so a single call in silence releases every waiting
    // follow-up together.
    SpeechIdle = 1;
    Call("l2a1lsc", 1);
    EXPECT_EQ(Count("Speech_PlayItem(8,9,0)"), 1u);
    EXPECT_EQ(Count("Speech_PlayItem(8,7,0)"), 1u);
    EXPECT_EQ(Count("Speech_PlayItem(8,10,0)"), 1u);
    // The total rules out a fourth line, such as one for cue 2.
    EXPECT_EQ(Stub_Log().size(), 3u);
    LevelSpeech = speech;
}

TEST_F(LevelScriptTest, PursuitPulseGoesOnceAndPortraitFollowsTheCountdown) {
    LoadDrowningLevel();
    Module_Load("l2a1lsc", 1);
    Call("l2a1lsc", 0);
    STextureEntry pursuer{};
    // Set by hand so that there is a portrait to draw; it points to a local, and the unload below
    // clears it before the test ends.
    LevelPursuitTextures[0] = &pursuer;
    // x = (S - n) / pace + shift + 144 at difficulty 2 (S 12660, pace 46); the last 32 ticks zoom it.
    const struct {
        // At 6330 the path is 6330 / 46 = 137, so x is 281. The shift is 32 - n in the last 32
        // ticks: at 31 it is 274 + 1 + 144 = 419, at 0 it is 275 + 32 + 144 = 451.
        uint32_t mFrames;
        int32_t mX;
    } rows[] = {{12660, 144}, {6330, 281}, {32, 418}, {31, 419}, {0, 451}};
    for (const auto& r : rows) {
        // A new recorder for each row, so the count of one quad covers this call alone.
        CHudRecorder rec;
        CountdownTicks = r.mFrames;
        Call("l2a1lsc", 1);
        // The portrait is 20 x 1.6 wide; a zoom widens it about its centre.
        const auto quads = rec.Quads();
        ASSERT_EQ(quads.size(), 1u) << r.mFrames;
        // Compares centres because the zoom changes the left edge but not the middle; 16 is half
        // of the unzoomed width of 32.
        EXPECT_FLOAT_EQ(quads[0].Left() + quads[0].Width() / 2, float(r.mX + 16)) << r.mFrames;
    }
    Stub_StartRecording();
    CountdownTicks = 0;
    Call("l2a1lsc", 0);
    Call("l2a1lsc", 0);
    EXPECT_EQ(Bombs(), 1u) << "the pursuit node is pulsed once";
    Module_Unload("l2a1lsc");
    EXPECT_EQ(LevelPursuitTextures[0], nullptr);
    EXPECT_EQ(CountdownRunning, 0);
}

TEST_F(LevelScriptTest, ZoomWidensTheQuadOnEverySide) {
    STexQuadPrim q{};
    // Corner order is top left, top right, bottom left, bottom right, for a quad 20 wide and 26
    // high.
    const int16_t xs[4] = {100, 120, 100, 120}, ys[4] = {10, 10, 36, 36};
    for (int i = 0; i < 4; ++i) {
        q.mCorners[i].x = xs[i];
        q.mCorners[i].y = ys[i];
        q.mCorners[i].v = i < 2 ? 0 : 9;
    }
    // Each side moves out by size * 3968 / 4096, cut to a whole number: 20 gives 19 and 26 gives
    // 25.
    Level_ZoomQuad(&q, 3968);  // n = 31
    EXPECT_EQ(q.mCorners[0].x, 100 - 19);
    EXPECT_EQ(q.mCorners[1].x, 120 + 19);
    EXPECT_EQ(q.mCorners[0].y, 10 - 25);
    EXPECT_EQ(q.mCorners[3].y, 36 + 25);
    // The lower texture edge is pulled in by one, from 9 to 8.
    EXPECT_EQ(q.mCorners[2].v, 8);
}

TEST_F(LevelScriptTest, SubwayPanelStartsItsCountdownAndPulsesTheEndEveryFrameAtZero) {
    LoadDrowningLevel();
    // Points the level's end at a bomb node, so every end pulse can be counted as a new object.
    EndLevelNode = 2;
    Module_Load("l5a5lsc", 1);
    Call("l5a5lsc", 1);
    EXPECT_EQ(CountdownRunning, 1);
    EXPECT_EQ(CountdownTicks, 9000u);
    EXPECT_TRUE(mCapture->Saw("Could not find texture"));
    STextureEntry car{};
    // The lookup by name has just failed, so the car's texture is supplied by hand for the drawing
    // below.
    LevelSubwayTextures[3] = &car;
    // The rows fit x = 422 - 386 * n / 9000 with the division cut: 4500 ticks take off 193 and
    // leave 229, and 1 tick takes off nothing.
    const struct {
        uint32_t mFrames;
        int32_t mX;
    } rows[] = {{9000, 36}, {4500, 229}, {1, 422}};
    // The car: 26 x 1.6 wide, 10 high, at (x, 211).
    const auto cars = [](const CHudRecorder& rec, int32_t x) {
        // The width of 41.6 is expected as the whole number 42, which is why exact float
        // comparison works here.
        size_t n = 0;
        for (const SHudDraw& q : rec.Quads())
            n += q.Left() == float(x) && q.Top() == 211.0f && q.Width() == 42.0f && q.Height() == 10.0f;
        return n;
    };
    for (const auto& r : rows) {
        CHudRecorder rec;
        CountdownTicks = r.mFrames;
        Call("l5a5lsc", 1);
        EXPECT_EQ(cars(rec, r.mX), 1u) << r.mFrames;
    }
    Stub_StartRecording();
    CountdownTicks = 0;
    CHudRecorder rec;
    for (int32_t i = 0; i < 3; ++i)
        Call("l5a5lsc", 1);
    EXPECT_EQ(Bombs(), 3u) << "the end pulse goes on every frame at 0";
    // The car is no longer drawn once the countdown stands at 0.
    EXPECT_EQ(cars(rec, 422), 0u);
    // The end node is global and must not reach the next test.
    EndLevelNode = NO_TRIGNODE;
}

TEST_F(LevelScriptTest, SubwayDrownsBeyond3250AndShakesTheHerosMotion) {
    LoadDrowningLevel();
    Module_Load("l5a5lsc", 1);
    mpHero->mPos = CVector(0, 3250 * U, 0);
    Call("l5a5lsc", 0);
    EXPECT_EQ(mpHero->mPos.y, 3250 * U);
    // One raw step, 1/4096 of a unit, is enough: the limit is strict, and here the hero drowns in
    // the same call, with no delay.
    mpHero->mPos.y += 1;
    Call("l5a5lsc", 0);
    EXPECT_EQ(mpHero->mPos, CVector(-5448 * U, 1330 * U, -7376 * U));
    bool changed = false;
    // The scale changes only on some calls, so forty are made and one change is enough; each value
    // must be either the plain 208 or within 32 to 159.
    for (int32_t i = 0; i < 40; ++i) {
        Call("l5a5lsc", 0);
        changed |= mpHero->mMotionScale != 208;
        EXPECT_TRUE(mpHero->mMotionScale == 208 || (mpHero->mMotionScale >= 32 && mpHero->mMotionScale < 160));
    }
    EXPECT_TRUE(changed);
}

TEST_F(LevelScriptTest, OpenWaterDrownsAfterMoreThanTenTicks) {
    LoadDrowningLevel();
    Module_Load("l6a2lsc", 1);
    // Each call adds these 2 ticks to the time under water, so five calls make exactly 10, which
    // is not yet more than 10. The sixth drowns the hero and clears the counter.
    mpHero->mFrames = 2;
    mpHero->mPos = CVector(0, 6800 * U, 0);
    Call("l6a2lsc", 0);
    EXPECT_FALSE(mpHero->mFlags & CBody::BODYFLAG_IN_POOL) << "6800 is dry";
    mpHero->mPos.y = 6801 * U;
    for (int32_t i = 0; i < 5; ++i) {
        Call("l6a2lsc", 0);
        EXPECT_EQ(mpHero->mPos.y, 6801 * U) << i;
    }
    EXPECT_EQ(LevelDrownFrames[3], 10);
    // The module publishes its surface height while the hero is in the water.
    EXPECT_EQ(WaterLevel, 6800 * U);
    Call("l6a2lsc", 0);
    EXPECT_EQ(mpHero->mPos, CVector(-5448 * U, 1330 * U, -7376 * U));
    EXPECT_EQ(LevelDrownFrames[3], 0);
}

TEST_F(LevelScriptTest, WithoutTheDrowningNodeTheHeroStaysAndTheSearchRepeats) {
    LoadDrowningLevel(false);
    Module_Load("l6a3lsc", 1);
    mpHero->mFrames = 6;
    mpHero->mPos = CVector(0, 3000 * U, 0);
    for (int32_t i = 0; i < 3; ++i)
        Call("l6a3lsc", 0);
    EXPECT_EQ(mpHero->mPos.y, 3000 * U);
    // Three calls of 6 ticks. The counter is past 10 from the second call on, yet it is cleared
    // only by a respawn, which has no place to go here.
    EXPECT_EQ(LevelDrownFrames[4], 18);
    EXPECT_TRUE(mCapture->Saw("No TRG_Drowning node"));
}

TEST_F(LevelScriptTest, PoolsUseTheirPlatformsHeightAndExclusiveBounds) {
    LoadDrowningLevel();
    Module_Load("l5a6lsc", 1);
    mpHero->mFrames = 2;
    // No pool object: height 0 and traced.
    mpHero->mPos = CVector(0, 3000 * U, 4300 * U);
    Call("l5a6lsc", 0);
    EXPECT_TRUE(mpHero->mFlags & CBody::BODYFLAG_IN_POOL);
    EXPECT_TRUE(mCapture->Saw("Pool object not found"));
    // Both indices fall back to height 0, so the hero at y 3000 counted as under the surface.
    EXPECT_EQ(Level_L5a6PoolHeight(0), 0);
    EXPECT_EQ(Level_L5a6PoolHeight(9), 0);
    // At x = 2000 the hero is in neither of the first two pools.
    mpHero->mPos.x = 2000 * U;
    Call("l5a6lsc", 0);
    EXPECT_FALSE(mpHero->mFlags & CBody::BODYFLAG_IN_POOL);
    // Leaving the pool clears the time spent in it, so a later dip starts from nothing.
    EXPECT_EQ(LevelDrownFrames[0], 0);
}
}  // namespace
