// A rig for the options screens: the shell's rig with keys held over ranges of polls, joystick buttons and
// mouse steps by poll, a check run at chosen polls, the speech requests noted, the audio levels and the
// bindings put back, and the configuration file written to a folder of the test's.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/config/cfg.h"
#include "core/config/pcinput_bindings.h"
#include "core/save/savegame.h"
#include "core/system/sys.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/hud_anims.h"
#include "tests/frontend/shell/shell_fixture.h"

// A primitive buffer for the screens' frames, which open on the next draw buffer's: while it lives both
// draw buffers have it, so the 2-D quads a screen draws reach the recorder.
class CScreenPrims {
public:
    CScreenPrims()
        : mPrims(SYS_PRIMBUFFER_SIZE),
          mSavedBuffer(CurrentDrawBuffer),
          mpSavedPrims{DrawBuffer[0].mpPrimBuffer, DrawBuffer[1].mpPrimBuffer} {
        CurrentDrawBuffer = 0;
        DrawBuffer[0].mpPrimBuffer = DrawBuffer[1].mpPrimBuffer = mPrims.data();
        PrimCursor = mPrims.data();
    }
    ~CScreenPrims() {
        DrawBuffer[0].mpPrimBuffer = mpSavedPrims[0];
        DrawBuffer[1].mpPrimBuffer = mpSavedPrims[1];
        CurrentDrawBuffer = mSavedBuffer;
    }
    CScreenPrims(const CScreenPrims&) = delete;
    CScreenPrims& operator=(const CScreenPrims&) = delete;

private:
    std::vector<uint8_t> mPrims;
    int32_t mSavedBuffer;
    uint8_t* mpSavedPrims[2];
};

class COptionsTest : public CShellTest {
public:
    struct SHold {
        int32_t mFrom, mTo;  // polls of the current screen's visit, both included
        uint8_t mKey;
    };
    struct SJoyTap {
        int32_t mPoll;
        uint8_t mButton;
    };
    static inline std::vector<SHold> Holds;
    static inline std::vector<SJoyTap> JoyTaps;
    // What a poll does besides the taps, run at its start: mouse steps, checks of the screen's state.
    static inline std::map<int32_t, std::function<void()>> AtPoll;
    static inline std::vector<std::string> SpeechLog;
    static inline std::vector<int32_t> MusicAtPoll;  // SfxLevel as each poll starts

    static constexpr int32_t POLL_LIMIT = 1000;  // a screen still open then never leaves: close the window

    static void OnOptionsPoll() {
        OnPoll();
        if (Poll > POLL_LIMIT) {
            if (!WinQuitSeen) ADD_FAILURE() << Current << " still open after " << POLL_LIMIT << " polls";
            WinQuitSeen = true;
        }
        MusicAtPoll.push_back(SfxLevel);
        for (const SHold& h : Holds) {
            if (h.mFrom == Poll) Key(h.mKey, true);
            if (h.mTo + 1 == Poll) Key(h.mKey, false);
        }
        for (const SJoyTap& t : JoyTaps) {
            if (t.mPoll == Poll) JoyButton(t.mButton, true);
            if (t.mPoll + 1 == Poll) JoyButton(t.mButton, false);
        }
        if (auto it = AtPoll.find(Poll); it != AtPoll.end()) it->second();
    }

    // The pointer to a point of the menu space as a driver moves it: from two pixels to the left, so the
    // menus see a movement (sensitivity 1).
    static void MoveTo(int32_t x, int32_t y) {
        PCINPUT_SetMousePos(x * 640 / 512 - 2, y * 2);
        MouseMove(2, 0);
    }

protected:
    void SetUp() override {
        CShellTest::SetUp();
        Holds.clear();
        JoyTaps.clear();
        AtPoll.clear();
        SpeechLog.clear();
        MusicAtPoll.clear();
        PcMenuReadObserver = OnOptionsPoll;
        ShellSpeechObserver = [](int32_t line, int32_t variant) {
            SpeechLog.push_back(line < 0 ? "stop" : std::to_string(line) + " " + std::to_string(variant));
        };
        mSaved = {SfxLevel, VoiceLevel, MovieLevel, MonoSound};
        Cfg_SetFolder(mFolder.path().c_str());
    }
    void TearDown() override {
        Cfg_SetFolder(nullptr);
        SfxLevel = mSaved.mSfx;
        VoiceLevel = mSaved.mVoice;
        MovieLevel = mSaved.mMovie;
        MonoSound = mSaved.mMono;
        ShellSpeechObserver = nullptr;
        PCINPUT_DefaultKeyBindings();
        PCINPUT_DefaultJoyBindings();
        AtPoll.clear();
        Holds.clear();
        JoyTaps.clear();
        CShellTest::TearDown();
    }

    // The slider picture: four 16 x 16 frames, left cap, bar, right cap and knob (textures 100 to 103).
    static CHudAnims SliderAnims() { return CHudAnims(3, 4, {CHudAnims::Anim("slider", 4, 0, 16, 16)}); }
    // The quads drawn with the texture of a slider frame.
    std::vector<SHudDraw> FrameQuads(int32_t frame) const {
        std::vector<SHudDraw> out;
        for (const SHudDraw& d : mRecorder->Quads())
            if (d.mHandle == 100 + frame) out.push_back(d);
        return out;
    }
    // The configuration file read back into the settings.
    static void ReadBackConfig() {
        SfxLevel = VoiceLevel = MovieLevel = 0;
        MonoSound = 0;
        GameState = DefaultGameState;
        PCINPUT_DefaultKeyBindings();
        PCINPUT_DefaultJoyBindings();
        Cfg_Read();
    }

    CTempDir mFolder{false};

private:
    struct {
        int16_t mSfx, mVoice, mMovie;
        uint8_t mMono;
    } mSaved{};
};
