// The ways the game is made to quit from outside: SIGTERM and SIGINT (headless and in a window), the
// loss of the window's display, and the window made without OpenGL when the OpenGL one fails.
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/plat_internal.h"
#include "platform/startup.h"
#include "platform/window.h"
#include "tests/fixtures/trace_capture.h"

namespace {
intptr_t QuietProc(PlatWindowId, uint32_t, uintptr_t, intptr_t) { return 0; }

// SDL_VIDEODRIVER for the scope, put back after.
class CVideoDriver {
public:
    explicit CVideoDriver(const char* pDriver) {
        const char* p = std::getenv("SDL_VIDEODRIVER");
        mHad = p != nullptr;
        if (p) mSaved = p;
        setenv("SDL_VIDEODRIVER", pDriver, 1);
    }
    ~CVideoDriver() {
        if (mHad)
            setenv("SDL_VIDEODRIVER", mSaved.c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }

private:
    bool mHad = false;
    std::string mSaved;
};

// The closes waiting for the window.
int Closes(IPlatWindow& w, PlatWindowId id) {
    int closes = 0;
    SPlatMsg msg{};
    while (w.PeekMessage(id, msg, true))
        if (msg.mMessage == PLATMSG_CLOSE && msg.mWindow == id) ++closes;
    return closes;
}

struct SStopCase {
    const char* mpName;
    EPlatBackend mBackend;
    int mSignal;
};

void PrintTo(const SStopCase& c, std::ostream* pOut) { *pOut << c.mpName; }

class PlatStopSignal : public testing::TestWithParam<SStopCase> {};

// One signal is one close of the window, as its close button gives, and nothing else; the process goes on.
TEST_P(PlatStopSignal, ClosesTheWindowOnce) {
    CVideoDriver dummy("dummy");
    Plat_Shutdown();
    ASSERT_TRUE(Plat_Startup(GetParam().mBackend));
    IPlatWindow& w = Plat_Window();
    ASSERT_TRUE(w.RegisterClass("Vantor PC", QuietProc));
    PlatWindowId id = w.CreateWindow("Vantor PC", "Vantor PC", 0, 0, 640, 480);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Closes(w, id), 0);
    ASSERT_EQ(raise(GetParam().mSignal), 0);
    EXPECT_EQ(Closes(w, id), 1);
    EXPECT_EQ(Closes(w, id), 0);
    Plat_Shutdown();
}

INSTANTIATE_TEST_SUITE_P(HeadlessAndWindowed, PlatStopSignal,
                         testing::Values(SStopCase{"HeadlessTerm", EPlatBackend::Null, SIGTERM},
                                         SStopCase{"HeadlessInt", EPlatBackend::Null, SIGINT},
                                         SStopCase{"WindowTerm", EPlatBackend::Sdl, SIGTERM},
                                         SStopCase{"WindowInt", EPlatBackend::Sdl, SIGINT}),
                         [](const testing::TestParamInfo<SStopCase>& info) { return std::string(info.param.mpName); });

// A signal before the window exists closes it once it does: the quit asked for is not lost.
TEST(PlatStop, ASignalBeforeTheWindowClosesItWhenItComes) {
    Plat_Shutdown();
    ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
    IPlatWindow& w = Plat_Window();
    ASSERT_TRUE(w.RegisterClass("Vantor PC", QuietProc));
    ASSERT_EQ(raise(SIGTERM), 0);
    SPlatMsg msg{};
    EXPECT_FALSE(w.PeekMessage(0, msg, true));
    PlatWindowId id = w.CreateWindow("Vantor PC", "Vantor PC", 0, 0, 640, 480);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Closes(w, id), 1);
    Plat_Shutdown();
}

// The shut-down gives the signals back their earlier handling.
TEST(PlatStop, ShutdownRestoresTheSignals) {
    Plat_Shutdown();
    struct sigaction before[2];
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &before[0]), 0);
    ASSERT_EQ(sigaction(SIGINT, nullptr, &before[1]), 0);
    ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
    struct sigaction now;
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_NE(now.sa_handler, before[0].sa_handler);
    Plat_Shutdown();
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, before[0].sa_handler);
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, before[1].sa_handler);
}

// A second signal, when the quit the first asked for has not come, ends the process as the signal does.
TEST(PlatStopDeathTest, ASecondSignalEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Plat_Shutdown();
            signal(SIGTERM, SIG_DFL);
            Plat_Startup(EPlatBackend::Null);
            raise(SIGTERM);
            raise(SIGTERM);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
}

// The display's connection lost under the window: the game is told once, on standard error, the window
// closes as if closed by hand, and the run counts as failed until the shut-down.
TEST(PlatDisplayLost, ClosesTheWindowWithAMessage) {
    CVideoDriver dummy("dummy");
    Plat_Shutdown();
    ASSERT_TRUE(Plat_Startup(EPlatBackend::Sdl));
    IPlatWindow& w = Plat_Window();
    ASSERT_TRUE(w.RegisterClass("Vantor PC", QuietProc));
    PlatWindowId id = w.CreateWindow("Vantor PC", "Vantor PC", 0, 0, 640, 480);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Closes(w, id), 0);
    EXPECT_FALSE(Plat_DisplayLost());

    CTraceCapture capture;
    PlatX11_SetConnectionLost(true);
    EXPECT_EQ(Closes(w, id), 1);
    EXPECT_EQ(Closes(w, id), 0);
    EXPECT_TRUE(Plat_DisplayLost());
    const std::vector<std::string> errors = capture.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "vantor: the connection to the display was lost; the game ends\n");
    EXPECT_TRUE(w.DestroyWindow(id));
    Plat_Shutdown();
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);  // nothing of the video side was shut down
    EXPECT_FALSE(Plat_DisplayLost());
    EXPECT_FALSE(PlatX11_ConnectionLost());
    SDL_Quit();  // the video side a lost display keeps (the dummy driver's here)
}

// The window maker's steps, on fakes: which windows are made with and without OpenGL, which are dropped.
struct SFakeWindows {
    bool mGlFails = false;
    bool mGlRaisesXError = false;
    bool mPlainFails = false;
    std::vector<std::string> mSteps;
    int mMade = 0;
};
int FakeWindowIds[8];

void* FakeCreate(void* pUser, bool gl) {
    auto* f = static_cast<SFakeWindows*>(pUser);
    f->mSteps.push_back(gl ? "create gl" : "create plain");
    if (gl ? f->mGlFails : f->mPlainFails) return nullptr;
    return &FakeWindowIds[f->mMade++];
}
void FakeDestroy(void* pUser, void*) { static_cast<SFakeWindows*>(pUser)->mSteps.push_back("destroy"); }
void FakeBegin(void* pUser) { static_cast<SFakeWindows*>(pUser)->mSteps.push_back("trap"); }
bool FakeEnd(void* pUser, void*) {
    auto* f = static_cast<SFakeWindows*>(pUser);
    f->mSteps.push_back("untrap");
    return f->mGlRaisesXError;
}

struct SMakerCase {
    const char* mpName;
    bool mGlFails, mGlRaisesXError, mPlainFails;
    std::vector<std::string> mSteps;
    bool mWindow, mGl;
};

void PrintTo(const SMakerCase& c, std::ostream* pOut) { *pOut << c.mpName; }

class PlatWindowMaker : public testing::TestWithParam<SMakerCase> {};

TEST_P(PlatWindowMaker, FallsBackToAWindowWithoutOpenGl) {
    const SMakerCase& c = GetParam();
    SFakeWindows f;
    f.mGlFails = c.mGlFails;
    f.mGlRaisesXError = c.mGlRaisesXError;
    f.mPlainFails = c.mPlainFails;
    const SPlatWindowMaker maker{&FakeCreate, &FakeDestroy, &FakeBegin, &FakeEnd, &f};
    bool gl = !c.mGl;
    void* pWindow = PlatSdl_MakeWindowFallingBack(maker, gl);
    EXPECT_EQ(pWindow != nullptr, c.mWindow);
    if (c.mWindow) {
        EXPECT_EQ(pWindow, &FakeWindowIds[c.mGl ? 0 : f.mMade - 1]);
    }
    EXPECT_EQ(gl, c.mGl);
    EXPECT_EQ(f.mSteps, c.mSteps);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlatWindowMaker,
    testing::Values(
        SMakerCase{"OpenGl", false, false, false, {"trap", "create gl", "untrap"}, true, true},
        // The X error of a driver that cannot be loaded: the window made is dropped.
        SMakerCase{"XError", false, true, false, {"trap", "create gl", "untrap", "destroy", "create plain"}, true,
                   false},
        SMakerCase{"NoOpenGl", true, false, false, {"trap", "create gl", "untrap", "create plain"}, true, false},
        SMakerCase{"NoOpenGlAndXError", true, true, false, {"trap", "create gl", "untrap", "create plain"}, true,
                   false},
        SMakerCase{"NoWindow", true, false, true, {"trap", "create gl", "untrap", "create plain"}, false, false}),
    [](const testing::TestParamInfo<SMakerCase>& info) { return std::string(info.param.mpName); });
}  // namespace
