// Start-up and shut-down, the run limit, the processor test and the SDL key translation.
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <cstdlib>
#include <string>

#include "platform/cpu.h"
#include "platform/plat_internal.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace {
intptr_t QuietProc(PlatWindowId, uint32_t, uintptr_t, intptr_t) { return 0; }

TEST(PlatStartup, StartTwiceAndStopTwiceAreHarmless) {
    Plat_Shutdown();  // without a start
    EXPECT_STREQ(Plat_BackendName(), "none");
    ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
    ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
    EXPECT_STREQ(Plat_BackendName(), "null");
    Plat_Shutdown();
    Plat_Shutdown();
    EXPECT_STREQ(Plat_BackendName(), "none");
}

// While the platform runs, a write past the file-size limit fails instead of ending the process; the
// shut-down gives the signal back its earlier handling.
TEST(PlatStartup, FileSizeSignalIsIgnoredWhileStarted) {
    Plat_Shutdown();
    struct sigaction before;
    ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &before), 0);
    ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
    struct sigaction now;
    sigaction(SIGXFSZ, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    Plat_Shutdown();
    sigaction(SIGXFSZ, nullptr, &now);
    EXPECT_EQ(now.sa_handler, before.sa_handler);
}

// The null backend leaves SDL alone: it starts no subsystem and shuts down none it did not start.
TEST(PlatStartup, NullBackendTouchesNoSdl) {
    Plat_Shutdown();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0) << SDL_GetError();  // someone else's use of SDL
    const char* old = std::getenv("VANTOR_PLATFORM");
    std::string saved = old ? old : "";
    setenv("VANTOR_PLATFORM", "null", 1);
    for (EPlatBackend backend : {EPlatBackend::Null, EPlatBackend::Auto}) {
        ASSERT_TRUE(Plat_Startup(backend));
        EXPECT_STREQ(Plat_BackendName(), "null");
        EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), SDL_INIT_TIMER);
        Plat_Shutdown();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), SDL_INIT_TIMER);
    }
    if (old)
        setenv("VANTOR_PLATFORM", saved.c_str(), 1);
    else
        unsetenv("VANTOR_PLATFORM");
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    SDL_Quit();
    EXPECT_EQ(SDL_WasInit(0), 0u);
}

TEST(PlatStartup, AutoPicksNullWhenAsked) {
    const char* old = std::getenv("VANTOR_PLATFORM");
    std::string saved = old ? old : "";
    setenv("VANTOR_PLATFORM", "null", 1);
    Plat_Shutdown();
    ASSERT_TRUE(Plat_Startup(EPlatBackend::Auto));
    EXPECT_STREQ(Plat_BackendName(), "null");
    Plat_Shutdown();
    if (old)
        setenv("VANTOR_PLATFORM", saved.c_str(), 1);
    else
        unsetenv("VANTOR_PLATFORM");
}

TEST(PlatStartup, FrameLimitPostsOneClose) {
    Plat_Shutdown();
    ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
    IPlatWindow& w = Plat_Window();
    ASSERT_TRUE(w.RegisterClass("Vantor PC", QuietProc));
    PlatWindowId id = w.CreateWindow("Vantor PC", "Vantor PC", 0, 0, 640, 480);
    ASSERT_NE(id, 0u);

    Plat_SetFrameLimit(3);
    SPlatMsg msg{};
    int closes = 0;
    for (uint64_t frame = 1; frame <= 6; ++frame) {
        Plat_FrameDone();
        EXPECT_EQ(Plat_FramesDone(), frame);
        while (w.PeekMessage(id, msg, true)) {
            EXPECT_EQ(msg.mMessage, PLATMSG_CLOSE);
            EXPECT_EQ(msg.mWindow, id);
            EXPECT_EQ(frame, 3u);
            ++closes;
        }
    }
    EXPECT_EQ(closes, 1);

    Plat_SetFrameLimit(0);
    for (int i = 0; i < 10; ++i)
        Plat_FrameDone();
    EXPECT_FALSE(w.PeekMessage(id, msg, false));
    Plat_Shutdown();
}

// A flip waits for the next refresh unless the frame already waited for a timer callback since the one
// before: on a manual clock, two flips in a row move it one period, a flip after a wait does not.
TEST(PlatStartup, AFlipWaitsForTheNextRefreshOnlyWhenNoneCameSinceTheLast) {
    Plat_Shutdown();
    ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
    auto owned = std::make_unique<CManualTimer>();
    CManualTimer& clock = *owned;
    Plat_SetTimer(std::move(owned));
    int ticks = 0;
    ASSERT_NE(clock.SetEvent(16, 1, [](uint32_t, void* p) { ++*static_cast<int*>(p); }, &ticks), 0u);
    Plat_WaitForVerticalBlank();  // the first flip on this clock has nothing to wait for
    EXPECT_EQ(ticks, 0);
    for (int i = 1; i <= 3; ++i) {
        Plat_WaitForVerticalBlank();
        EXPECT_EQ(ticks, i);
    }
    EXPECT_EQ(clock.NowMs(), 48u);
    clock.WaitForCallback();  // the frame waited a tick itself
    Plat_WaitForVerticalBlank();
    EXPECT_EQ(ticks, 4);
    Plat_WaitForVerticalBlank();
    EXPECT_EQ(ticks, 5);
    Plat_Shutdown();
}

TEST(PlatCpu, MmxOverride) {
    struct SRow {
        int mKnob;
        bool mExpected;
    };
    const SRow rows[] = {{0, false}, {1, true}};
    for (const SRow& r : rows) {
        PlatFaults.mCpuHasMMX = r.mKnob;
        EXPECT_EQ(Plat_CpuHasMMX(), r.mExpected) << r.mKnob;
    }
    PlatFaults.mCpuHasMMX = -1;
#if defined(__x86_64__)
    EXPECT_TRUE(Plat_CpuHasMMX());
#endif
}

TEST(PlatSdlKeys, KeyEventsBecomeClassicKeyMessages) {
    struct SRow {
        int32_t mKey;
        uint16_t mMod;
        bool mDown;
        uint32_t mMessage;
        uint32_t mVk;
    };
    const SRow rows[] = {
        {SDLK_TAB, KMOD_NONE, true, PLATMSG_KEYDOWN, PLATKEY_TAB},
        {SDLK_LSHIFT, KMOD_LSHIFT, true, PLATMSG_KEYDOWN, PLATKEY_SHIFT},
        {SDLK_RCTRL, KMOD_NONE, false, PLATMSG_KEYUP, PLATKEY_CONTROL},
        {SDLK_LALT, KMOD_LALT, true, PLATMSG_SYSKEYDOWN, PLATKEY_ALT},
        {SDLK_RALT, KMOD_NONE, false, PLATMSG_SYSKEYUP, PLATKEY_ALT},
        {SDLK_LGUI, KMOD_NONE, true, PLATMSG_KEYDOWN, PLATKEY_LWIN},
        {SDLK_RGUI, KMOD_NONE, true, PLATMSG_KEYDOWN, PLATKEY_RWIN},
        {SDLK_APPLICATION, KMOD_NONE, true, PLATMSG_KEYDOWN, PLATKEY_APPS},
        {SDLK_F1, KMOD_NONE, true, PLATMSG_KEYDOWN, PLATKEY_F1},
        {SDLK_F10, KMOD_NONE, true, PLATMSG_KEYDOWN, PLATKEY_F10},
        {SDLK_F12, KMOD_NONE, true, PLATMSG_KEYDOWN, PLATKEY_F12},
        {SDLK_F4, KMOD_LALT, true, PLATMSG_SYSKEYDOWN, 115},
        {SDLK_TAB, KMOD_RALT, false, PLATMSG_SYSKEYUP, PLATKEY_TAB},
        {SDLK_a, KMOD_NONE, true, PLATMSG_KEYDOWN, 'A'},
        {SDLK_z, KMOD_LSHIFT, true, PLATMSG_KEYDOWN, 'Z'},
        {SDLK_0, KMOD_NONE, true, PLATMSG_KEYDOWN, '0'},
        {SDLK_9, KMOD_NONE, false, PLATMSG_KEYUP, '9'},
        {SDLK_ESCAPE, KMOD_NONE, true, PLATMSG_KEYDOWN, PLATKEY_ESCAPE},
        {SDLK_RETURN, KMOD_NONE, true, PLATMSG_KEYDOWN, PLATKEY_RETURN},
        {SDLK_SPACE, KMOD_NONE, true, PLATMSG_KEYDOWN, PLATKEY_SPACE},
    };
    for (const SRow& r : rows) {
        SPlatMsg m{};
        ASSERT_TRUE(PlatSdl_KeyMessage(7, r.mDown, r.mKey, r.mMod, 0, 30, m)) << r.mKey;
        EXPECT_EQ(m.mWindow, 7u);
        EXPECT_EQ(m.mMessage, r.mMessage) << r.mKey;
        EXPECT_EQ(m.mWParam, r.mVk) << r.mKey;
        uint32_t l = static_cast<uint32_t>(m.mLParam);
        EXPECT_EQ(l & 0xFFFF, 1u);
        EXPECT_EQ((l >> 16) & 0xFF, 30u);
        EXPECT_EQ((l >> 31) != 0, !r.mDown) << r.mKey;
    }
    SPlatMsg m{};
    EXPECT_FALSE(PlatSdl_KeyMessage(7, true, SDLK_UP, KMOD_NONE, 0, 0, m));
    EXPECT_EQ(PlatSdl_KeyToVk(SDLK_UNKNOWN), 0u);
}
}  // namespace
