// The colour fade: its per-frame tape, which fades replace a running one, its quad, and the room it
// needs in the primitive buffer (with the marker's and the wipe's).
#include <functional>

#include "tests/effects/screen_fixture.h"

class ScreenFadeTest : public CScreenTest {};

TEST_F(ScreenFadeTest, RedOver255FramesStepsOneAFrameAndDrawsNothingFromUpdate255On) {
    Screen_StartFade(255, 0, 0, 255, 0, 0);
    EXPECT_EQ(ScreenFade.mRedStep, 0x10000u);
    std::vector<uint32_t> drawnTape, redTape;  // the colour drawn before each update (0: nothing), red after it
    for (int32_t frame = 0; frame < 260; ++frame) {
        Submitted().clear();
        Screen_DrawFade();
        drawnTape.push_back(Submitted().empty() ? 0 : Submitted()[0].mPoly.mVertices[0].mColour);
        Screen_UpdateFade();
        redTape.push_back(ScreenFade.mRed);
    }
    for (int32_t frame = 0; frame < 260; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(drawnTape[size_t(frame)], frame < 255 ? Shown(0x20000000u | uint32_t(255 - frame) << 16) : 0u);
        if (frame < 254) {
            EXPECT_EQ(redTape[size_t(frame)], uint32_t(254 - frame) << 16);
        }
    }
    EXPECT_EQ(ScreenFade.mFramesLeft, 0);
    EXPECT_EQ(ScreenFade.mPriority, 0);
}

TEST_F(ScreenFadeTest, ANewFadeReplacesTheRunningOneUnlessItsPriorityIsLowerOrItHasNoFrames) {
    struct SRow {
        const char* mName;
        int32_t mRunningPriority;
        int32_t mPriority;
        int32_t mFrames;
        bool mReplaced;
    };
    const SRow rows[] = {
        {"equal priority 0", 0, 0, 50, true}, {"equal priority 2", 2, 2, 50, true},
        {"higher", 1, 2, 50, true},           {"lower", 2, 1, 50, false},
        {"no frames", 0, 0, 0, false},        {"a negative count of frames", 0, 0, -5, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mName);
        ScreenFade = {};
        Screen_StartFade(10, 20, 30, 100, row.mRunningPriority, 7);
        const SScreenFade before = ScreenFade;
        Screen_StartFade(200, 100, 50, row.mFrames, row.mPriority, 9);
        if (!row.mReplaced) {
            EXPECT_EQ(ScreenFade, before);
            continue;
        }
        EXPECT_EQ(ScreenFade.mRed, 200u << 16);
        EXPECT_EQ(ScreenFade.mGreen, 100u << 16);
        EXPECT_EQ(ScreenFade.mBlue, 50u << 16);
        EXPECT_EQ(ScreenFade.mBlueStep, (50u << 16) / 50u);
        EXPECT_EQ(ScreenFade.mFramesLeft, row.mFrames);
        EXPECT_EQ(ScreenFade.mPriority, row.mPriority);
        EXPECT_EQ(ScreenFade.mMode, 9);  // kept, never read
    }
}

TEST_F(ScreenFadeTest, AFadeThatRanOutGivesItsPriorityBack) {
    Screen_StartFade(255, 255, 255, 2, 5, 0);
    Screen_StartFade(1, 1, 1, 10, 4, 0);
    EXPECT_EQ(ScreenFade.mFramesLeft, 2);
    Screen_UpdateFade();
    Screen_UpdateFade();
    EXPECT_EQ(ScreenFade.mPriority, 0);
    Screen_StartFade(1, 1, 1, 10, 0, 0);
    EXPECT_EQ(ScreenFade.mFramesLeft, 10);
}

TEST_F(ScreenFadeTest, ResetEndsTheFadeAndFinishedAlwaysAnswersTrue) {
    EXPECT_TRUE(Screen_FadeFinished());
    Screen_StartFade(255, 0, 0, 100, 3, 0);
    EXPECT_TRUE(Screen_FadeFinished());  // nothing starts a fade up
    Screen_ResetFade();
    EXPECT_EQ(ScreenFade.mFramesLeft, 0);
    EXPECT_EQ(ScreenFade.mPriority, 0);
    Submitted().clear();
    Screen_DrawFade();
    EXPECT_TRUE(Submitted().empty());
    Screen_StartFade(0, 0, 255, 10, 0, 0);  // the priority went with it
    EXPECT_EQ(ScreenFade.mFramesLeft, 10);
}

TEST_F(ScreenFadeTest, TheFadeIsOneAlphaBlendedUntexturedQuadOverTheScreenAtLayer7) {
    Screen_StartFade(0x12, 0x34, 0x56, 10, 0, 0);
    Screen_DrawFade();
    ASSERT_EQ(Submitted().size(), 1u);
    const SSubmission& s = Submitted()[0];
    EXPECT_EQ(s.mPoly.BlendMode(), 1u);
    EXPECT_EQ(s.mPoly.mTextureHandle, PCRENDER_NO_TEXTURE);
    EXPECT_EQ(s.mForced, PCRENDER_FORCED_NONE);  // layer 7 is depth-sorted, in front of the scene
    EXPECT_NEAR(s.mDepth, 7.0f / 4096.0f, 1e-6);
    const float corners[4][2] = {{0, 0}, {640, 0}, {640, 480}, {0, 480}};
    ASSERT_EQ(s.mPoly.mVertexCount, 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(s.mPoly.mVertices[i].x, corners[i][0]) << i;
        EXPECT_FLOAT_EQ(s.mPoly.mVertices[i].y, corners[i][1]) << i;
        EXPECT_EQ(s.mPoly.mVertices[i].mColour, Shown(0x20123456u)) << i;
    }
}

TEST_F(ScreenFadeTest, EachScreenEffectDrawsOnlyWhenItsRoomIsLeftInThePrimitiveBuffer) {
    struct SRow {
        const char* mName;
        std::function<void()> mStart;
        std::function<void()> mDraw;
        size_t mRoom;
        size_t mPolys;
    };
    const SRow rows[] = {
        {"fade", [] { Screen_StartFade(255, 0, 0, 10, 0, 0); }, Screen_DrawFade, 24, 1},
        {"target marker",
         [] {
             Screen_SetTargetMarker(CVector(0, 0, 1000 << 12), 20, 0);
             Screen_ShowTargetMarker(1);
         },
         Screen_DrawTargetMarker, 80, 4},
        {"box wipe", [] { Screen_StartBoxWipe(8); }, Screen_DrawBoxWipe, 1200, 50},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mName);
        for (size_t room : {row.mRoom - 1, row.mRoom}) {
            SCOPED_TRACE(room);
            row.mStart();
            LeaveRoom(room);
            Submitted().clear();
            row.mDraw();
            const bool fits = room == row.mRoom;
            EXPECT_EQ(Submitted().size(), fits ? row.mPolys : 0u);
            EXPECT_EQ(PrimCursor, fits ? PolyBufferEnd : PolyBufferEnd - room);
        }
    }
    // Without a primitive buffer there is no room.
    PrimCursor = PolyBufferEnd = nullptr;
    Screen_StartFade(255, 0, 0, 10, 0, 0);
    Submitted().clear();
    Screen_DrawFade();
    EXPECT_TRUE(Submitted().empty());
}
