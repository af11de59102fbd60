// The illusionist's bowl and shock wave, and his module's palette fade: the circles' spins, the angry
// bowl, the goldfish of the contest cheat that the level's cleanup may delete first, the stomp burst, and
// the fade's steps over a palette list in memory, its turn back, its exact arrival and what its
// destructor restores.
#include <gtest/gtest.h>

#include "core/system/sys.h"
#include "effects/fx.h"
#include "render/palette.h"
#include "tests/bosses/phantaze/phantaze_fixture.h"

namespace {
// Runs the effects against three palettes of its own, chained on PaletteUsedList, and keeps both
// draw buffers' background colours so that a fade can change them freely. The tests drive each
// effect by direct Update calls, so every expected value is a known number of steps away.
class PhantazeEffectsTest : public PhantazeWorldTest {
protected:
    void SetUp() override {
        PhantazeWorldTest::SetUp();
        mSavedUsed = PaletteUsedList;
        for (int32_t i = 0; i < 2; ++i)
            for (int32_t c = 0; c < 3; ++c)
                mSavedBackground[i][c] = DrawBuffer[i].mBackground[c];
        // Two 16-colour palettes and one of 256 colours.
        mPalettes[0] = SPalette{0, 1, PALETTE_KIND16, 1, 1, 1, &mPalettes[1]};
        mPalettes[1] = SPalette{0, 2, PALETTE_KIND16, 1, 1, 2, &mPalettes[2]};
        mPalettes[2] = SPalette{0, 1, PALETTE_KIND256, 1, 1, 3, nullptr};
        PaletteUsedList = &mPalettes[0];
    }
    // The base teardown deletes items and effects first, while mPalettes is still on the list. The
    // saved colours are written last, over anything those deletions put in the draw buffers.
    void TearDown() override {
        PhantazeWorldTest::TearDown();
        PaletteUsedList = mSavedUsed;
        for (int32_t i = 0; i < 2; ++i)
            for (int32_t c = 0; c < 3; ++c)
                DrawBuffer[i].mBackground[c] = mSavedBackground[i][c];
    }
    // Packs five bits a channel with red lowest and does not mask, so each argument must be 0 to
    // 31. Rgb15(2, 30, 12) is 2 + 960 + 12288 = 0x33C2. Bit 15 stays clear; a test that wants it
    // adds 0x8000.
    static uint16_t Rgb15(int32_t r, int32_t g, int32_t b) { return uint16_t(r | g << 5 | b << 10); }
    // Passes the colour as a pointer to three 0 to 255 values. The array is static, so the pointer
    // stays valid after the return, but the next call overwrites it.
    static intptr_t Up(uint32_t r, uint32_t g, uint32_t b) {
        static uint32_t args[3];
        args[0] = r;
        args[1] = g;
        args[2] = b;
        return Phantaze_FadePalettesUp(intptr_t(args), 0);
    }
    // Resolves the handle afresh on each call, so it gives null once the fade has been deleted.
    static CPaletteFade* Fade() { return static_cast<CPaletteFade*>(Mem_GetHandlePtr(PaletteFadeHandle)); }

    SPalette mPalettes[3]{};
    SPalette* mSavedUsed = nullptr;
    uint8_t mSavedBackground[2][3] = {};
};

TEST_F(PhantazeEffectsTest, TwoCirclesSpinOppositeWaysAtTheirOwnRates) {
    // The count is global, so it starts from zero here; the fixture's teardown puts the earlier
    // value back.
    BowlCircleCount = 0;
    CPhantaze* p = MakeWith({1});
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->mpBowlGlow, nullptr);
    CBowlCircle* a = p->mpBowlGlow->mpCircles[0];
    CBowlCircle* b = p->mpBowlGlow->mpCircles[1];
    ASSERT_TRUE(a && b);
    // The two ranges have opposite signs and do not overlap in size (50 to 149 against 150 to
    // 249), so the circles can never turn at the same rate.
    EXPECT_GE(a->mSpin, 50);
    EXPECT_LE(a->mSpin, 149);
    EXPECT_LE(b->mSpin, -150);
    EXPECT_GE(b->mSpin, -249);
    EXPECT_EQ(BowlCircleCount, 2);
    EXPECT_EQ(p->mpBowlGlow->mProtected, 1);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_GE(p->mpBowlGlow->mPointSpeed[i], 200);
        EXPECT_LE(p->mpBowlGlow->mPointSpeed[i], 249);
    }
    const int32_t spinA = a->mSpin;
    p->mpBowlGlow->MakeAngry();
    EXPECT_EQ(a->mSpin, 2 * spinA);
    EXPECT_EQ(a->mFast, 1);
    // Anger replaces the 200 to 249 speed with one fixed value, while a circle's spin is doubled
    // from whatever it was.
    EXPECT_EQ(p->mpBowlGlow->mPointSpeed[3], 550);
    EXPECT_EQ(p->mpBowlGlow->mpRing[0].mColour & 0xFFFFFF, 0x0032FFu);
    delete p;
    EXPECT_EQ(BowlCircleCount, 0);
}

TEST_F(PhantazeEffectsTest, TheGlowRingWobblesAndTheAngryBowlFlames) {
    CPhantaze* p = MakeWith({1});
    ASSERT_NE(p, nullptr);
    CBowlGlow* g = p->mpBowlGlow;
    ASSERT_NE(g, nullptr);
    const int32_t phase = g->mPointPhase[0];
    g->Update();
    // The phase wraps at 4096 steps to a turn: 4000 plus a speed of 220 gives 4220, which becomes
    // 124.
    EXPECT_EQ(g->mPointPhase[0], (phase + g->mPointSpeed[0]) & 0xFFF);
    // The calm ring swings 52 either side of 150: a sine of 4096 gives 202 and one of -4096 gives
    // 98. The angry ring below swings 55 around 175.
    EXPECT_EQ(g->mpRing[0].mLength, Math_Sin(g->mPointPhase[0]) * 52 / 4096 + 150);
    EXPECT_EQ(g->mStartAngle, 30);
    g->MakeAngry();
    int32_t flames = 0;
    for (int32_t i = 0; i < 20; ++i)
        g->Update();
    for (CBit* b = QuadBitList; b; b = b->mpNext)
        flames += dynamic_cast<CBowlFlame*>(b) != nullptr;
    EXPECT_GT(flames, 0);
    EXPECT_EQ(g->mpRing[1].mLength, Math_Sin(g->mPointPhase[1]) * 55 / 4096 + 175);
}

TEST_F(PhantazeEffectsTest, TheContestFishSwimsAndMaySafelyGoFirst) {
    // Must be set before the boss is made, because his bowl decides then whether it holds the fish
    // or the circles.
    ElsewhenContest = 1;
    CPhantaze* p = MakeWith({1});
    ASSERT_NE(p, nullptr);
    CBowlGlow* g = p->mpBowlGlow;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->mpCircles[0], nullptr);
    CBowlFish* fish = g->Fish();
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(fish->mType, 506);
    EXPECT_EQ(fish->mScale.x, 10000);
    g->MakeAngry();
    EXPECT_EQ(fish->mFast, 1);
    g->Update();
    EXPECT_NE(fish->mPos, CVector());
    // The level's cleanup of MiscList deletes the fish before the boss deletes his bowl.
    while (MiscList)
        delete MiscList;
    delete p;
    // Deleting the boss deletes his bowl, which must notice that the fish has gone; a second free
    // would leave this trace.
    EXPECT_EQ(Traced("Freed block sent to Mem_Delete"), 0u);
}

TEST_F(PhantazeEffectsTest, TheStompBurstSendsRaysAGlowAndAWave) {
    Phantaze_StompBurst(CVector(0, 0, 0));
    int32_t rays = 0, waves = 0;
    for (CBit* b = GLineList; b; b = b->mpNext)
        rays += dynamic_cast<CFadingLine*>(b) != nullptr;
    for (CBit* b = GlowList; b; b = b->mpNext)
        if (auto* w = dynamic_cast<CGrenadeWave*>(b)) {
            ++waves;
            // The mask has its six lowest bits clear, and the start angle of 1024 is a quarter of
            // a 4096-step turn.
            EXPECT_EQ(w->mSegmentMask, 0xFFFFFFC0u);
            EXPECT_EQ(w->mStartAngle, 1024);
        }
    EXPECT_EQ(rays, 20);
    EXPECT_EQ(waves, 1);
}

TEST_F(PhantazeEffectsTest, TheFadeStepsTowardTheColourAndArrivesExactly) {
    // Set before the fade is made, since the colours found at that moment are the ones it later
    // returns to.
    DrawBuffer[0].mBackground[0] = DrawBuffer[1].mBackground[0] = 0;
    Up(255, 8, 100);
    CPaletteFade* f = Fade();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PaletteFadeActive, 1);
    EXPECT_EQ(f->mSmallCount, 2);
    EXPECT_EQ(f->mLargeCount, 1);
    // Targets are cut from eight bits to five by dropping the low three: 255 gives 31, 8 gives 1
    // and 100 gives 12.
    EXPECT_EQ(f->mTarget[0], 31);
    EXPECT_EQ(f->mTarget[1], 1);
    EXPECT_EQ(f->mTarget[2], 12);
    uint16_t* copy = f->mSmallCopies[0];
    // Both halves of the copy get the same colour: the fade steps the working one and needs the
    // saved one for the way back.
    CPaletteFade::Saved(copy)[1] = CPaletteFade::Working(copy, 16)[1] = uint16_t(0x8000 | Rgb15(2, 30, 12));
    CPaletteFade::Saved(copy)[2] = CPaletteFade::Working(copy, 16)[2] = 0;  // transparent
    f->Update();
    // Each channel moves 3 a step: red 2 to 5, green 30 to 27, while blue already stands at its
    // target of 12. Bit 15 is kept.
    EXPECT_EQ(CPaletteFade::Working(copy, 16)[1], 0x8000 | Rgb15(5, 27, 12));
    EXPECT_EQ(DrawBuffer[0].mBackground[0], 3 << 3);
    EXPECT_EQ(DrawBuffer[1].mBackground[0], 3 << 3);
    // Twelve updates in all. The background needs eleven, since 10 steps reach 30 and the next is
    // held at 31 instead of passing it.
    for (int32_t i = 0; i < 11; ++i)
        f->Update();
    EXPECT_EQ(CPaletteFade::Working(copy, 16)[1], 0x8000 | Rgb15(31, 1, 12));
    EXPECT_EQ(CPaletteFade::Working(copy, 16)[2], 0) << "the transparent colour stays";
    EXPECT_EQ(DrawBuffer[0].mBackground[0], 31 << 3);
    EXPECT_EQ(f->mState, CPaletteFade::TOWARD);
    // The state changes one update after the last step, so the thirteenth call begins the hold.
    f->Update();
    EXPECT_EQ(f->mState, CPaletteFade::HOLDING);
    f->Update();
    EXPECT_EQ(CPaletteFade::Working(copy, 16)[1], 0x8000 | Rgb15(31, 1, 12));
    Phantaze_FadePalettesDown(0, 0);
    EXPECT_EQ(f->mState, CPaletteFade::BACK);
    for (int32_t i = 0; i < 12; ++i)
        f->Update();
    EXPECT_EQ(CPaletteFade::Working(copy, 16)[1], 0x8000 | Rgb15(2, 30, 12));
    EXPECT_EQ(DrawBuffer[0].mBackground[0], 0);
    EXPECT_EQ(f->mState, CPaletteFade::FINISHED);
    // A fade down on a finished fade must not start it again; the next update marks it dead.
    Phantaze_FadePalettesDown(0, 0);
    EXPECT_EQ(f->mState, CPaletteFade::FINISHED);
    f->Update();
    EXPECT_EQ(f->mDead, 1);
}

TEST_F(PhantazeEffectsTest, AFadeDownDuringTheFadeUpTurnsItBackFromWhereItIs) {
    Up(0, 0, 0);
    CPaletteFade* f = Fade();
    ASSERT_NE(f, nullptr);
    uint16_t* copy = f->mSmallCopies[1];
    CPaletteFade::Saved(copy)[0] = CPaletteFade::Working(copy, 16)[0] = Rgb15(30, 30, 30);
    for (int32_t i = 0; i < 4; ++i)
        f->Update();
    // Four steps of 3 take 30 down to 18.
    EXPECT_EQ(CPaletteFade::Working(copy, 16)[0], Rgb15(18, 18, 18));
    Phantaze_FadePalettesDown(0, 0);
    EXPECT_EQ(f->mAge, 0);
    // The colour is back after four steps, yet the state lasts the full twelve updates: the age,
    // reset by the turn, ends it and not the colours.
    for (int32_t i = 0; i < 11; ++i)
        f->Update();
    EXPECT_EQ(CPaletteFade::Working(copy, 16)[0], Rgb15(30, 30, 30));
    EXPECT_EQ(f->mState, CPaletteFade::BACK);
    f->Update();
    EXPECT_EQ(f->mState, CPaletteFade::FINISHED);
}

TEST_F(PhantazeEffectsTest, AFadeTowardBlackIsUndone) {
    Up(0, 0, 0);
    CPaletteFade* f = Fade();
    ASSERT_NE(f, nullptr);
    uint16_t* copy = f->mLargeCopies[0];
    CPaletteFade::Saved(copy)[7] = CPaletteFade::Working(copy, 256)[7] = Rgb15(6, 0, 3);
    for (int32_t i = 0; i < 13; ++i)
        f->Update();
    // The working colour is now 0, the same value as a transparent entry. The way back must
    // therefore judge by the saved colour, or this entry would stay black.
    EXPECT_EQ(CPaletteFade::Working(copy, 256)[7], 0);
    Phantaze_FadePalettesDown(0, 0);
    for (int32_t i = 0; i < 12; ++i)
        f->Update();
    EXPECT_EQ(CPaletteFade::Working(copy, 256)[7], Rgb15(6, 0, 3));
}

TEST_F(PhantazeEffectsTest, ASecondFadeUpIsRefusedAndTheDestructorRestores) {
    DrawBuffer[0].mBackground[1] = DrawBuffer[1].mBackground[1] = 80;
    Up(255, 255, 255);
    CPaletteFade* f = Fade();
    ASSERT_NE(f, nullptr);
    for (int32_t i = 0; i < 6; ++i)
        f->Update();
    // The refused call leaves the running fade and its handle as they were, and only its own
    // message is traced.
    Up(0, 0, 0);
    EXPECT_EQ(Fade(), f);
    EXPECT_EQ(Traced("Tried to do two fade ups"), 1u);
    EXPECT_EQ(Traced("Tried to create two global fade palettes"), 0u);
    // 80 is 10 in five bits; six steps of 3 make it 28, stored as 224.
    EXPECT_NE(DrawBuffer[1].mBackground[1], 80);
    // Deleted in mid-fade, so the backgrounds come back through the destructor and not through a
    // fade down.
    delete f;
    EXPECT_EQ(DrawBuffer[0].mBackground[1], 80);
    EXPECT_EQ(DrawBuffer[1].mBackground[1], 80);
    EXPECT_EQ(PaletteFadeActive, 0);
    EXPECT_EQ(Fade(), nullptr);
    // A fade down with none alive does nothing.
    Phantaze_FadePalettesDown(0, 0);
}
}  // namespace

namespace {
TEST_F(PhantazeEffectsTest, PalettesBeyondTheLimitsAreReportedAndNotCopied) {
    std::vector<SPalette> many(PALETTE_SLOTS16 + 1);
    // Each entry points into the vector itself, which must not grow after this loop.
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = SPalette{0, 1, PALETTE_KIND16, 1, 1, uint32_t(10 + i), i + 1 < many.size() ? &many[i + 1] : nullptr};
    PaletteUsedList = many.data();
    Up(10, 10, 10);
    CPaletteFade* f = Fade();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->mSmallCount, 192);
    EXPECT_EQ(f->mLargeCount, 0);
    // One palette too many gives one report, and the 192 that fit are still copied.
    EXPECT_EQ(Traced("More 16C palettes used than expected"), 1u);
    delete f;
    // The local vector dies at the end of the test, so the global list must stop pointing into it.
    PaletteUsedList = &mPalettes[0];
}
}  // namespace
