// The display options screen on the null display's plain machine (640 x 480, 800 x 600 and 1024 x 768 at
// 16 and 32 bits) with the recording device: the size and depth steps, the brightness bounds, the fit of
// a configured mode at set-up, the fixed depth without a 3D device, and the brightness applied without a
// mode change.
#include "D3d/dxinit.h"
#include "core/system/winshell.h"
#include "core/util/stublog.h"
#include "platform/display.h"
#include "tests/frontend/shell/options_rig.h"

namespace {
// Runs PcMenu_DisplayOptions from start to finish under scripted key taps, then checks what it
// left behind. A test sets the configured mode and fills Taps before the call, since the screen
// returns only after the list's closing Escape. Results are read from the Config globals and
// BrightnessLevel, the sounds played, the texts drawn on the recorder and the SetDisplayMode lines
// in the platform's call log.
constexpr const char* SCREEN = "PcMenu_DisplayOptions";

class DisplayOptionsTest : public COptionsTest {
protected:
    // The globals are saved before anything here changes them, and the driver profile is set
    // before DXINIT_Init so that the display starts on the recording device.
    void SetUp() override {
        COptionsTest::SetUp();
        mSaved = {ConfigWidth, ConfigHeight, ConfigDepth, BrightnessLevel, HasHardware3D, CpuHasMMX};
        SPlatDriverProfile p = Plat_DefaultDriverProfile();
        p.mDevice = EPlatDeviceImpl::Recording;
        Plat_SetDriverProfile(p);
        // The display's start makes an input object of its own: the rig's is kept aside until the end.
        mpRigInput = DXDirectInput;
        DXDirectInput = nullptr;
        DXINIT_Init(1, nullptr, 2);
        ASSERT_NE(DXDirectDraw, nullptr);
        // Both flags must be on for the depth to be selectable; the last test clears one at a
        // time.
        HasHardware3D = 1;
        CpuHasMMX = 1;
        BrightnessLevel = 4;
        // Clearing the log after the start keeps the start's own calls out of ModeSets.
        Plat_ClearCallLog();
        Stub_StartRecording();
    }
    // The display shuts down while DXDirectInput still holds the pointer its start left there;
    // only then does the rig's object go back. The display size is not among the saved values and
    // is set to 640 x 480 outright.
    void TearDown() override {
        DXINIT_Shutdown();
        DXDirectInput = mpRigInput;
        Plat_SetDriverProfile(Plat_DefaultDriverProfile());
        ConfigWidth = mSaved.mWidth;
        ConfigHeight = mSaved.mHeight;
        ConfigDepth = mSaved.mDepth;
        BrightnessLevel = mSaved.mBrightness;
        HasHardware3D = mSaved.mHas3D;
        CpuHasMMX = mSaved.mMMX;
        DisplayWidth = 640;
        DisplayHeight = 480;
        COptionsTest::TearDown();
    }
    static void Configure(uint32_t w, uint32_t h, uint32_t d) {
        ConfigWidth = w;
        ConfigHeight = h;
        ConfigDepth = d;
    }
    // Counts from the last Plat_ClearCallLog, so a test that loops over rows clears the log for
    // each.
    static size_t ModeSets() {
        size_t n = 0;
        for (const std::string& line : Plat_CallLog())
            if (line.starts_with("SetDisplayMode")) ++n;
        return n;
    }
    std::vector<std::string> Texts() const { return mRecorder->Texts(); }
    // Matches a whole string among the texts the recorder holds, not just the last frame's. That
    // is why "32" and "16" can both be found after one run.
    bool Shown(const std::string& text) const {
        const std::vector<std::string> t = Texts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }

private:
    SDXInputObject* mpRigInput = nullptr;
    // SetUp fills this from a brace list, so the member order must stay the same as the order
    // there.
    struct {
        uint32_t mWidth, mHeight, mDepth;
        int32_t mBrightness;
        uint8_t mHas3D, mMMX;
    } mSaved{};
};
}  // namespace

TEST_F(DisplayOptionsTest, FromThirtyTwoToSixteenBitsKeeps1024x768) {
    Configure(1024, 768, 32);
    // Keys are read a poll after they go down: the depth row in frame 2, the step in frame 6.
    Taps = {{SCREEN, 1, KEY_DOWN}, {SCREEN, 5, KEY_LEFT}, {SCREEN, 10, KEY_ESCAPE}};
    PcMenu_DisplayOptions();
    EXPECT_EQ(ConfigDepth, 16u);
    EXPECT_EQ(ConfigWidth, 1024u);
    EXPECT_EQ(ConfigHeight, 768u);
    EXPECT_EQ(Sounds, (std::vector<int32_t>{SHELL_SOUND_ACCEPT, SHELL_SOUND_BACK}));
    EXPECT_TRUE(Shown("1024x768"));
    EXPECT_TRUE(Shown("32"));
    EXPECT_TRUE(Shown("16"));
    EXPECT_EQ(DisplayWidth, 640u) << "the front end's own mode is not changed";
    EXPECT_EQ(ModeSets(), 0u);
    ReadBackConfig();
    EXPECT_EQ(ConfigDepth, 16u);
    EXPECT_EQ(ConfigWidth, 1024u);
}

TEST_F(DisplayOptionsTest, SizesStepAtTheDepthAndStopAtTheEnds) {
    Configure(640, 480, 16);
    // From poll 11, once the menu's box has opened.
    Taps = {{SCREEN, 11, KEY_RIGHT}, {SCREEN, 13, KEY_RIGHT}, {SCREEN, 15, KEY_RIGHT},
            {SCREEN, 17, KEY_LEFT},  {SCREEN, 19, KEY_LEFT},  {SCREEN, 21, KEY_LEFT},
            {SCREEN, 30, KEY_ESCAPE}};
    // Static because the lambdas below capture nothing; cleared because it outlives the test.
    static std::vector<std::pair<uint32_t, uint32_t>> sizes;
    sizes.clear();
    // Each sample comes two polls after its tap: the step tapped at 11 is seen at 13, before the
    // tap made at 13 has been read.
    for (int32_t poll : {13, 15, 17, 19, 21, 23})
        AtPoll[poll] = [] { sizes.emplace_back(ConfigWidth, ConfigHeight); };
    PcMenu_DisplayOptions();
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{800, 600}, {1024, 768}, {1024, 768},
                                                                 {800, 600}, {640, 480},  {640, 480}};
    EXPECT_EQ(sizes, expected);
    // Six taps but four sounds: the third is already at 1024 x 768 and the sixth at 640 x 480.
    EXPECT_EQ(CountSound(SHELL_SOUND_ACCEPT), 4) << "no sound where no size was found";
}

TEST_F(DisplayOptionsTest, BrightnessStopsAtZeroAndNineAndLeavingAppliesIt) {
    struct SRow {
        int32_t start;
        uint8_t key;
        int32_t end;
        int32_t sounds;
    };
    const SRow rows[] = {{0, KEY_LEFT, 0, 0}, {0, KEY_RIGHT, 1, 1}, {9, KEY_RIGHT, 9, 0}, {9, KEY_LEFT, 8, 1}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.start << " " << int(row.key));
        ReleaseKeys();
        Screens.clear();
        Sounds.clear();
        Plat_ClearCallLog();
        // Puts the brightness at the row's start value. It runs after the log is cleared, so the
        // zero expected from ModeSets covers this call too.
        DXINIT_ChangeMode(640, 480, 16, 0, row.start);
        Configure(640, 480, 16);
        // Two steps down pass the depth and reach the brightness, the third row.
        Taps = {{SCREEN, 1, KEY_DOWN}, {SCREEN, 3, KEY_DOWN}, {SCREEN, 5, row.key}, {SCREEN, 10, KEY_ESCAPE}};
        PcMenu_DisplayOptions();
        EXPECT_EQ(BrightnessLevel, row.end) << "applied on leaving, without an accept";
        EXPECT_EQ(CountSound(SHELL_SOUND_ACCEPT), row.sounds);
        EXPECT_TRUE(Shown(std::to_string(row.end)));
        EXPECT_EQ(ModeSets(), 0u) << "a brightness-only change";
    }
}

TEST_F(DisplayOptionsTest, AnAcceptAppliesTheBrightnessAtOnce) {
    Configure(640, 480, 16);
    Taps = {{SCREEN, 1, KEY_DOWN}, {SCREEN, 3, KEY_DOWN}, {SCREEN, 5, KEY_RIGHT}, {SCREEN, 7, KEY_RETURN},
            {SCREEN, 15, KEY_ESCAPE}};
    static int32_t before, after;
    // Poll 7 is when Return goes down, too early for it to have been read, so the stepped
    // brightness must still be pending; by poll 10 it must be in force.
    AtPoll[7] = [] { before = BrightnessLevel; };
    AtPoll[10] = [] { after = BrightnessLevel; };
    PcMenu_DisplayOptions();
    EXPECT_EQ(before, 4);
    EXPECT_EQ(after, 5);
    EXPECT_EQ(CountSound(SHELL_SOUND_BACK), 2) << "the accept's sound and the leaving's";
}

TEST_F(DisplayOptionsTest, ASetUpFitsAConfiguredModeTheListLacks) {
    struct SRow {
        uint32_t w, h, depth;
        uint32_t outW, outH, outDepth;
        const char* shown;
    };
    const SRow rows[] = {
        {1152, 864, 16, 1024, 768, 16, "1024x768"},  // larger than any at 16 bits: the next smaller
        {700, 500, 32, 800, 600, 32, "800x600"},     // between two sizes: the next larger
        {800, 600, 24, 800, 600, 16, "800x600"},     // a depth no mode has: the smallest listed
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.w << "x" << row.h << "x" << row.depth);
        ReleaseKeys();
        Screens.clear();
        // Without this, Shown would also find sizes drawn for the previous row.
        mRecorder->Clear();
        Configure(row.w, row.h, row.depth);
        Taps = {{SCREEN, 10, KEY_ESCAPE}};
        PcMenu_DisplayOptions();
        EXPECT_EQ(ConfigWidth, row.outW);
        EXPECT_EQ(ConfigHeight, row.outH);
        EXPECT_EQ(ConfigDepth, row.outDepth);
        EXPECT_TRUE(Shown(row.shown));
        // The size asked for must not appear, except in the last row, where 800 x 600 is kept and
        // only the depth changes from 24 to 16.
        EXPECT_FALSE(Shown(std::to_string(row.w) + "x" + std::to_string(row.h)) && row.w != row.outW);
    }
}

TEST_F(DisplayOptionsTest, WithoutA3DDeviceTheDepthIsFixed) {
    // Either lack alone must fix the depth: pass 0 has MMX but no 3D device, pass 1 the reverse.
    for (int32_t which : {0, 1}) {
        SCOPED_TRACE(which ? "no MMX" : "no 3D device");
        ReleaseKeys();
        Screens.clear();
        mRecorder->Clear();
        HasHardware3D = which ? 1 : 0;
        CpuHasMMX = which ? 0 : 1;
        Configure(640, 480, 16);
        // Down skips the depth: right then steps the brightness.
        Taps = {{SCREEN, 1, KEY_DOWN}, {SCREEN, 5, KEY_RIGHT}, {SCREEN, 10, KEY_ESCAPE}};
        // The pass before leaves 5 here; without the reset the second pass would end at 6.
        BrightnessLevel = 4;
        PcMenu_DisplayOptions();
        EXPECT_EQ(ConfigDepth, 16u);
        EXPECT_EQ(BrightnessLevel, 5);
        bool dimmed = false;
        for (const SHudDraw& d : mRecorder->mDraws)
            if (d.mText && d.mString == "16") dimmed = d.mColour == (26u << 16 | 23u << 8 | 41u);
        EXPECT_TRUE(dimmed) << "the depth is shown in the fixed colour";
    }
}
