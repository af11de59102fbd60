// The controller-removed screen: nothing while pad 0 has a controller, and the controller model's fall
// and damped bounce over its frames, hanging on its web strand.
#include <algorithm>
#include <cstdlib>

#include "core/system/sys.h"
#include "hero/player.h"
#include "tests/frontend/shell/shell_fixture.h"

class ControllerTest : public CShellTest {};

TEST_F(ControllerTest, WithAControllerNothingHappens) {
    Pads[0].mPadType = PADTYPE_DIGITAL;
    Plat_SetFrameLimit(0);
    const uint64_t ended = DrawBuffersEnded;
    CheckForPadUnplugged();
    EXPECT_EQ(Plat_FramesDone(), 0u);
    EXPECT_EQ(DrawBuffersEnded, ended);
    EXPECT_TRUE(Screens.empty());
}

TEST_F(ControllerTest, AMissingPadRunsTheScreenUntilAPollFindsOne) {
    // This platform's pads report a controller at every poll: the screen shows one frame.
    Pads[0].mPadType = 0;
    Plat_SetFrameLimit(0);
    const uint64_t ended = DrawBuffersEnded;
    CheckForPadUnplugged();
    EXPECT_EQ(Screens, (std::vector<std::string>{"CheckForPadUnplugged"}));
    EXPECT_EQ(DrawBuffersEnded - ended, 2u);  // its frame's draw buffer and the leaving one
    EXPECT_EQ(Plat_FramesDone(), 1u);         // the one frame shown
    EXPECT_EQ(Pads[0].mPadType, PADTYPE_DIGITAL);
}

TEST_F(ControllerTest, TheControllerFallsThenBouncesLessAndLess) {
    Math_BuildSinCosTable();
    CShellPad* pPad = new CShellPad;
    const CVector hook = pPad->mHookPos;
    ASSERT_NE(pPad->mWebLine, nullptr);
    EXPECT_TRUE(pPad->mWebLine->mProtected);
    std::vector<int32_t> states, amplitudes, twangs;
    int32_t frames = 0;
    while (pPad->mState != 2 && frames < 200) {
        pPad->Update();
        states.push_back(pPad->mState);
        amplitudes.push_back(pPad->mBounceAmplitude);
        twangs.push_back(pPad->mWebLine->mTwang);
        // The strand runs from where the controller hung down to the web patch over the controller.
        EXPECT_EQ(pPad->mWebLine->mStart, hook);
        const CVector d = pPad->mWebLine->LastPoint() - pPad->mWebQuadA->mCorner[0];
        EXPECT_LE(std::abs(d.x) + std::abs(d.y) + std::abs(d.z), 64) << frames;  // the line's spacing rounds
        ++frames;
    }
    EXPECT_EQ(pPad->mState, 2);
    // It falls for a few frames, then the amplitude shrinks by 3100/4096 a frame.
    int32_t falling = 0;
    while (states[falling] == 0)
        ++falling;
    EXPECT_GT(falling, 1);
    EXPECT_EQ(amplitudes[falling], 163840);
    // The landing asks the strand to twang (the line takes the request at its own update, not run here).
    EXPECT_EQ(std::find(twangs.begin(), twangs.end(), 1) - twangs.begin(), falling);
    EXPECT_EQ(amplitudes[falling + 1], (163840 * 3100) >> 12);
    for (size_t i = falling + 2; i < amplitudes.size(); ++i)
        EXPECT_EQ(amplitudes[i], (amplitudes[i - 1] * 3100) >> 12);
    EXPECT_LT(amplitudes.back(), 13000);
    EXPECT_GE(amplitudes[amplitudes.size() - 2], 13000);
    EXPECT_EQ(pPad->mHookPos, hook) << "the strand's top stays where the controller hung";
    EXPECT_EQ(pPad->mAngles.z, 80);
    delete pPad;
}
