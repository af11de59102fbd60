// The options menu and the audio screen: the default codes, the joystick entry, the held-key steps of
// the levels, the voice samples, the mono switch, the reset, the sliders' drawing and dragging, and the
// configuration file written on leaving.
#include <algorithm>

#include "core/input/pcinput.h"
#include "core/sound/speech.h"
#include "tests/frontend/shell/options_rig.h"

namespace {

class OptionsMenuTest : public COptionsTest {};
class AudioOptionsTest : public COptionsTest {};
}  // namespace

TEST_F(OptionsMenuTest, TheDefaultCodeSelectsItsEntry) {
    struct SRow {
        bool joystick;
        int32_t defaultCode, result;
    };
    const SRow rows[] = {{true, SHELL_MEMORYCARD, SHELL_MEMORYCARD}, {true, SHELL_KEYBOARD, SHELL_KEYBOARD},
                         {true, SHELL_JOYSTICK, SHELL_JOYSTICK},     {true, SHELL_AUDIO, SHELL_AUDIO},
                         {true, SHELL_DISPLAY, SHELL_DISPLAY},       {false, SHELL_JOYSTICK, SHELL_KEYBOARD},
                         {false, SHELL_AUDIO, SHELL_AUDIO}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.joystick << " " << row.defaultCode);
        if (row.joystick) AttachPad();
        StartDevices();
        ReleaseKeys();
        Sounds.clear();
        Screens.clear();
        Taps = {{"Shell_Config", 1, KEY_RETURN}};
        EXPECT_EQ(Shell_Config(row.defaultCode), row.result);
        EXPECT_EQ(Sounds, std::vector<int32_t>{SHELL_SOUND_ACCEPT});
        Plat_ResetInputScript();
    }
}

TEST_F(OptionsMenuTest, ABadDefaultIsReportedAndTheFirstEntrySelected) {
    Taps = {{"Shell_Config", 1, KEY_RETURN}};
    EXPECT_EQ(Shell_Config(SHELL_TRAINING), SHELL_KEYBOARD);
    EXPECT_TRUE(mCapture.Saw("Bad default sent to Shell_Config"));
}

TEST_F(OptionsMenuTest, WithoutJoystickButtonsTheJoystickEntryIsSkippedAndTheTextsMoveUp) {
    // Down from the keyboard entry lands on "music and sound".
    Taps = {{"Shell_Config", 1, KEY_DOWN}, {"Shell_Config", 40, KEY_RETURN}};
    EXPECT_EQ(Shell_Config(SHELL_KEYBOARD), SHELL_AUDIO);
    bool found = false;
    for (const SHudDraw& d : mRecorder->mDraws)
        if (d.mText && d.mString == "adjust volume settings") {
            EXPECT_EQ(d.y, 180);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(OptionsMenuTest, WithJoystickButtonsTheDescriptionsSitALineLower) {
    AttachPad();
    StartDevices();
    ReleaseKeys();
    Taps = {{"Shell_Config", 40, KEY_RETURN}};
    EXPECT_EQ(Shell_Config(SHELL_JOYSTICK), SHELL_JOYSTICK);
    std::vector<std::pair<std::string, int32_t>> lines;
    for (const SHudDraw& d : mRecorder->mDraws)
        if (d.mText && (d.mString == "change button configuration" || d.mString == "and controller settings"))
            lines.emplace_back(d.mString, d.y);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], (std::pair<std::string, int32_t>{"change button configuration", 198}));
    EXPECT_EQ(lines[1], (std::pair<std::string, int32_t>{"and controller settings", 211}));
}

TEST_F(OptionsMenuTest, BackReturnsNothingAndReturnToTitleLeavesAtOnce) {
    Taps = {{"Shell_Config", 3, KEY_ESCAPE}};
    EXPECT_EQ(Shell_Config(SHELL_AUDIO), 0);
    EXPECT_EQ(Sounds, std::vector<int32_t>{SHELL_SOUND_BACK});
    Sounds.clear();
    Screens.clear();
    ReturnToTitle = 1;
    Taps = {{"Shell_Config", 1, KEY_RETURN}};
    EXPECT_EQ(Shell_Config(SHELL_AUDIO), 0);
    EXPECT_TRUE(Sounds.empty());
    ReturnToTitle = 0;
}

TEST_F(AudioOptionsTest, HoldingRightStepsOnTheFirstFrameThenTheTwentyThirdThenEverySecond) {
    SfxLevel = 0;
    Holds = {{1, 60, KEY_RIGHT}};
    Taps = {{"Shell_AudioOptions", 70, KEY_ESCAPE}};
    Shell_AudioOptions();
    // MusicAtPoll[p] is the level as poll p + 1 starts, after the frames of polls 1 to p. A key put down
    // at a poll is read by the next one: the key is held from frame 2.
    std::vector<int32_t> changedAfter;
    for (size_t p = 1; p < MusicAtPoll.size(); ++p)
        if (MusicAtPoll[p] != MusicAtPoll[p - 1]) changedAfter.push_back(int32_t(p) - 1);
    std::vector<int32_t> expected = {1};
    for (int32_t frame = 23; frame <= 51; frame += 2)
        expected.push_back(frame);
    EXPECT_EQ(changedAfter, expected) << "frames of the hold that changed the level: 16 steps from 0, the last clamped";
    EXPECT_EQ(MusicAtPoll[2], 1024);
    EXPECT_EQ(SfxLevel, 16383);
    EXPECT_EQ(GameState.MusicSfxLevel, 16383);
    ReadBackConfig();
    EXPECT_EQ(SfxLevel, 16383) << "the file written on leaving holds the level";
    EXPECT_EQ(GameState.MusicSfxLevel, 16383);
}

TEST_F(AudioOptionsTest, LeftStopsAtZeroAndTheOtherLevelsStepBySixteenUpTo255) {
    // Two presses of the key each: the voice from 250 up to 255, the movie level from 10 down to 0.
    VoiceLevel = 250;
    MovieLevel = 10;
    Taps = {{"Shell_AudioOptions", 1, KEY_DOWN},  {"Shell_AudioOptions", 5, KEY_RIGHT},
            {"Shell_AudioOptions", 7, KEY_RIGHT}, {"Shell_AudioOptions", 9, KEY_DOWN},
            {"Shell_AudioOptions", 11, KEY_LEFT}, {"Shell_AudioOptions", 13, KEY_LEFT},
            {"Shell_AudioOptions", 20, KEY_ESCAPE}};
    Shell_AudioOptions();
    EXPECT_EQ(VoiceLevel, 255);
    EXPECT_EQ(GameState.VoiceLevel, 255);
    EXPECT_EQ(MovieLevel, 0);
    EXPECT_EQ(GameState.MovieLevel, 0);
}

TEST_F(AudioOptionsTest, TheVoiceRowAsksForSamplesUntilItsLevelChangesAndStopsTheLineOnLeaving) {
    // Onto the voice row, one step right at poll 10, a confirm at 15, up to the music row at 20.
    Taps = {{"Shell_AudioOptions", 1, KEY_DOWN},
            {"Shell_AudioOptions", 10, KEY_RIGHT},
            {"Shell_AudioOptions", 15, KEY_RETURN},
            {"Shell_AudioOptions", 20, KEY_UP},
            {"Shell_AudioOptions", 25, KEY_ESCAPE}};
    static std::vector<size_t> requestsAt;
    requestsAt.assign(1, 0);
    for (int32_t poll = 2; poll <= 25; ++poll)
        AtPoll[poll] = [] { requestsAt.push_back(SpeechLog.size()); };
    Shell_AudioOptions();
    // requestsAt[k] counts the requests made by the frames of polls 1 to k; a key put down at a poll is
    // read by the next, so the voice row is reached in frame 2, the level changes in frame 11, the confirm
    // is frame 16 and the row is left in frame 21.
    for (int32_t frame = 2; frame <= 10; ++frame)
        EXPECT_EQ(requestsAt[size_t(frame)], size_t(frame - 1)) << "a sample asked for every frame, frame " << frame;
    EXPECT_EQ(requestsAt[15], 9u) << "none after the change until a confirm";
    EXPECT_EQ(requestsAt[16], 10u);
    EXPECT_EQ(requestsAt[20], 10u);
    ASSERT_EQ(SpeechLog.size(), 11u);
    EXPECT_EQ(SpeechLog.back(), "stop") << "leaving the row after a change stops the line";
    for (size_t i = 0; i + 1 < SpeechLog.size(); ++i)
        EXPECT_TRUE(SpeechLog[i] == "58 8" || SpeechLog[i] == "64 12") << SpeechLog[i];
}

TEST_F(AudioOptionsTest, AConfirmOrAKeyOnAudioSwitchesBetweenStereoAndMono) {
    MonoSound = 0;
    Taps = {{"Shell_AudioOptions", 1, KEY_DOWN},    {"Shell_AudioOptions", 3, KEY_DOWN},
            {"Shell_AudioOptions", 5, KEY_DOWN},    {"Shell_AudioOptions", 30, KEY_RETURN},
            {"Shell_AudioOptions", 35, KEY_LEFT},   {"Shell_AudioOptions", 40, KEY_RETURN},
            {"Shell_AudioOptions", 45, KEY_ESCAPE}};
    static std::vector<std::pair<uint8_t, uint8_t>> modes;  // (MonoSound, GameState.Mono)
    modes.clear();
    for (int32_t poll : {31, 32, 37, 42})
        AtPoll[poll] = [] { modes.emplace_back(MonoSound, GameState.Mono); };
    Shell_AudioOptions();
    const std::vector<std::pair<uint8_t, uint8_t>> expected = {{0, 0}, {1, 1}, {0, 0}, {1, 1}};
    EXPECT_EQ(modes, expected);
    EXPECT_EQ(CountSound(SHELL_SOUND_ACCEPT), 3);
    const std::vector<std::string> texts = mRecorder->Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "mono"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "stereo"), texts.end());
    ReadBackConfig();
    EXPECT_EQ(MonoSound, 1);
}

TEST_F(AudioOptionsTest, InitialSettingsResetTheLevelsButNotTheMode) {
    SfxLevel = 100;
    VoiceLevel = 3;
    MovieLevel = 4;
    MonoSound = 1;
    Taps = {{"Shell_AudioOptions", 1, KEY_DOWN},  {"Shell_AudioOptions", 3, KEY_DOWN},
            {"Shell_AudioOptions", 5, KEY_DOWN},  {"Shell_AudioOptions", 7, KEY_DOWN},
            {"Shell_AudioOptions", 30, KEY_RETURN}, {"Shell_AudioOptions", 40, KEY_ESCAPE}};
    Shell_AudioOptions();
    EXPECT_EQ(SfxLevel, 11087);
    EXPECT_EQ(MovieLevel, 177);
    EXPECT_EQ(VoiceLevel, 201);
    EXPECT_EQ(GameState.MusicSfxLevel, 11087);
    EXPECT_EQ(GameState.MovieLevel, 177);
    EXPECT_EQ(GameState.VoiceLevel, 201);
    EXPECT_EQ(MonoSound, 1);
}

TEST_F(AudioOptionsTest, SlidersPlaceTheKnobByValueAndGreyTheUnselectedOnes) {
    CHudAnims anims = SliderAnims();
    struct SRow {
        int32_t value;
        float knobX;
    };
    const SRow rows[] = {{0, 109}, {173, 230}  /* the music slider after the reset: 11087 x 256 / 16383 */, {254, 287}, {255, 289}, {256, 289}, {300, 289}, {-5, 109}};
    for (const SRow& row : rows) {
        mRecorder->Clear();
        Shell_DrawSlider(100, 50, row.value, 0);
        const std::vector<SHudDraw> knob = FrameQuads(3);
        ASSERT_EQ(knob.size(), 1u);
        EXPECT_FLOAT_EQ(knob[0].Left(), row.knobX) << row.value;
        EXPECT_FLOAT_EQ(knob[0].Top(), 48.0f);
        EXPECT_FLOAT_EQ(knob[0].Width(), 14.0f);
    }
    for (int32_t dimmed : {0, 1}) {
        mRecorder->Clear();
        Shell_DrawSlider(100, 50, 128, dimmed);
        const uint32_t grey = dimmed ? 0xFF404040u : 0xFF808080u;
        struct SPiece {
            int32_t frame;
            float x, w;
        };
        for (const SPiece& p : {SPiece{0, 105, 10}, SPiece{1, 115, 180}, SPiece{2, 295, 10}, SPiece{3, 199, 14}}) {
            const std::vector<SHudDraw> q = FrameQuads(p.frame);
            ASSERT_EQ(q.size(), 1u) << p.frame;
            EXPECT_FLOAT_EQ(q[0].Left(), p.x) << p.frame;
            EXPECT_FLOAT_EQ(q[0].Width(), p.w) << p.frame;
            EXPECT_EQ(q[0].mV[0].mColour, grey) << p.frame;
            if (p.frame == 3) {
                EXPECT_LT(q[0].mLayer, FrameQuads(1)[0].mLayer) << "the knob is in front";
            }
        }
        // The stretched bar stops a texel short of its far edges.
        STexAnimFrame f{};
        ASSERT_TRUE(Hud_GetAnimFrame(Spool_FindPSXAnim("slider"), 1, &f));
        const float texels = float(f.mpTexture->mX1 - f.mpTexture->mX0);
        const SHudDraw bar = FrameQuads(1)[0];
        EXPECT_FLOAT_EQ(bar.mV[3].u, 1.0f - 1.0f / texels);
        EXPECT_FLOAT_EQ(bar.mV[3].v, 1.0f - 1.0f / texels);
        EXPECT_FLOAT_EQ(FrameQuads(0)[0].mV[3].u, 1.0f);
    }
}

TEST_F(AudioOptionsTest, DraggingTheKnobStepsTheLevelAndAClickOnTheBarOnlySelectsTheRow) {
    // Music at 8191: slider value 127, knob x 368 to 382 on the row at y 81.
    SfxLevel = 8191;
    VoiceLevel = 100;
    AtPoll[1] = [] {
        MoveTo(375, 86);
        MouseButton(0, true);
    };
    AtPoll[3] = [] { MoveTo(420, 86); };  // right of the knob: +1
    AtPoll[5] = [] { MoveTo(300, 86); };  // left of it again: -1
    AtPoll[6] = [] { MouseButton(0, false); };
    AtPoll[7] = [] { MoveTo(450, 86); };  // released: no change
    // A click on the voice row's bar, far from its knob: the row is selected, the level stays.
    AtPoll[11] = [] { MouseButton(0, false); };
    static size_t requestsBeforeClick;
    AtPoll[10] = [] {
        requestsBeforeClick = SpeechLog.size();
        MoveTo(470, 106);
        MouseButton(0, true);
    };
    Taps = {{"Shell_AudioOptions", 20, KEY_ESCAPE}};
    Shell_AudioOptions();
    EXPECT_EQ(requestsBeforeClick, 0u);
    EXPECT_FALSE(SpeechLog.empty()) << "the voice row is selected: its samples are asked for";
    ASSERT_GE(MusicAtPoll.size(), 9u);
    EXPECT_EQ(MusicAtPoll[2], 8191) << "a press on the knob alone changes nothing";
    EXPECT_EQ(MusicAtPoll[3], 9215);
    EXPECT_EQ(MusicAtPoll[5], 8191);
    EXPECT_EQ(MusicAtPoll[8], 8191);
    EXPECT_EQ(SfxLevel, 8191);
    EXPECT_EQ(VoiceLevel, 100);
    EXPECT_EQ(SliderDragging, 0);
}

TEST_F(AudioOptionsTest, ADragEndsWithTheButtonWhereverItIsReleased) {
    // Press on the music knob, go down to "audio" with the keys, release there, come back up: moving the
    // pointer right of the knob then changes nothing. And a drag held when the screen is left does not
    // carry into the next visit.
    SfxLevel = 8191;
    AtPoll[1] = [] {
        MoveTo(375, 86);
        MouseButton(0, true);
    };
    AtPoll[2] = [] { MoveTo(375, 200); };  // off the rows, still held
    AtPoll[9] = [] { MouseButton(0, false); };
    AtPoll[20] = [] { MoveTo(420, 200); };
    AtPoll[22] = [] { MoveTo(440, 200); };
    Taps = {{"Shell_AudioOptions", 3, KEY_DOWN},  {"Shell_AudioOptions", 5, KEY_DOWN},
            {"Shell_AudioOptions", 7, KEY_DOWN},  {"Shell_AudioOptions", 11, KEY_UP},
            {"Shell_AudioOptions", 13, KEY_UP},   {"Shell_AudioOptions", 15, KEY_UP},
            {"Shell_AudioOptions", 30, KEY_ESCAPE}};
    Shell_AudioOptions();
    EXPECT_EQ(SfxLevel, 8191);

    // Held through Escape and released outside the screen, then a new visit with the pointer moving
    // beside the knob.
    ReleaseKeys();
    Screens.clear();
    AtPoll.clear();
    AtPoll[1] = [] {
        MoveTo(375, 86);
        MouseButton(0, true);
    };
    Taps = {{"Shell_AudioOptions", 2, KEY_ESCAPE}};
    Shell_AudioOptions();
    MouseButton(0, false);
    Pad_Poll();
    Pad_Poll();
    Screens.clear();
    AtPoll.clear();
    AtPoll[2] = [] { MoveTo(420, 86); };
    AtPoll[4] = [] { MoveTo(440, 86); };
    Taps = {{"Shell_AudioOptions", 10, KEY_ESCAPE}};
    Shell_AudioOptions();
    EXPECT_EQ(SfxLevel, 8191);
}
