// The shell's frame loop on the game's own two draw buffers: every frame starts on a fresh primitive
// buffer, so a screen left open for minutes draws all of its 2-D pieces in its last frame as in its first.
#include "core/system/sys.h"
#include "tests/fixtures/hud_anims.h"
#include "tests/frontend/shell/options_rig.h"

namespace {
class ShellFrameTest : public COptionsTest {
protected:
    void SetUp() override {
        COptionsTest::SetUp();
        mSavedBuffer = CurrentDrawBuffer;
        Sys_AllocDrawBuffers();
    }
    void TearDown() override {
        Sys_FreeDrawBuffers();
        CurrentDrawBuffer = mSavedBuffer;
        COptionsTest::TearDown();
    }
    int32_t mSavedBuffer = -1;
};
}  // namespace

// 32 thumbnails a frame fill a buffer of 94208 bytes within 80 frames were it never started again.
TEST_F(ShellFrameTest, ALongOpenScreenStillDrawsEveryPieceInItsLastFrame) {
    CHudAnims anims(3, 32, {CHudAnims::Anim("comics", 32, 0, 40, 32)});
    GameState.Comics = 0xFFFFFFFFu;
    constexpr int32_t LAST = 300;  // ten seconds of frames
    static size_t before, after;
    before = after = 0;
    AtPoll[LAST - 1] = [this] { before = mRecorder->mDraws.size(); };
    AtPoll[LAST] = [this] { after = mRecorder->mDraws.size(); };
    Taps = {{"Shell_ComicCollection", LAST, KEY_ESCAPE}};
    Shell_ComicCollection();
    size_t thumbs = 0;
    for (size_t i = before; i < after; ++i) {
        const SHudDraw& d = mRecorder->mDraws[i];
        thumbs += !d.mText && d.mHandle >= 100 && d.mHandle < 132;
    }
    EXPECT_EQ(thumbs, 32u);
}
