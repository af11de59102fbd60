// The window class, the one window and the message queue, on the null backend.
#include <gtest/gtest.h>

#include <vector>

#include "platform/plat_internal.h"
#include "platform/startup.h"
#include "platform/window.h"
#include "tests/fixtures/trace_capture.h"

namespace {
// Runs the window calls and the message queue on the null backend, which the fixture starts afresh
// for each test. Posted messages wait in the queue until they are taken out, while dispatching and
// destroying call the window procedure directly. RecordProc notes what reaches it in this list and
// completes the closing chain: a close goes to DefWindowProc, which destroys the window, and the
// destroy message posts the quit that ends the pump. The list and the flag after it are globals,
// because the procedure gets no user pointer, so SetUp must clear them.
std::vector<SPlatMsg> Seen;
bool ValidDuringDestroy = false;

// The message is recorded before it is acted on. Handling a close enters this procedure again for
// the destroy, so a dispatched close leaves close, then destroy, in Seen.
intptr_t RecordProc(PlatWindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Seen.push_back({window, message, wParam, lParam});
    if (message == PLATMSG_DESTROY) {
        ValidDuringDestroy = Plat_Window().IsWindow(window);
        Plat_Window().PostQuitMessage(0);
    }
    if (message == PLATMSG_CLOSE) return Plat_Window().DefWindowProc(window, message, wParam, lParam);
    // A nonzero result lets a test tell an answer from this procedure from the 0 that
    // DispatchMessage gives when no live window matches.
    return 0x55;
}

class PlatWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Faults are cleared before start-up and again after shutdown, so a failure set by one
        // test can't reach the next.
        PlatFaults = {};
        Seen.clear();
        ValidDuringDestroy = false;
        ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
    }
    void TearDown() override {
        Plat_Shutdown();
        PlatFaults = {};
    }
    // Call it once per start-up, since a second RegisterClass is refused. It uses EXPECT because
    // the ASSERT macros return without a value and do not compile in a function that returns one.
    PlatWindowId Open() {
        IPlatWindow& w = Plat_Window();
        EXPECT_TRUE(w.RegisterClass("Vantor PC", RecordProc));
        return w.CreateWindow("Vantor PC", "Vantor PC", 0, 0, 640, 480);
    }
    static int Pump(PlatWindowId window) {  // the game's pump, as its shell runs it
        IPlatWindow& w = Plat_Window();
        SPlatMsg msg;
        // Peeking without removal leaves the message for GetMessage, which reports -1 on an empty
        // queue. An empty queue thus ends the loop with 117, and a quit or a dead window with -1.
        while (w.PeekMessage(window, msg, false)) {
            int r = w.GetMessage(window, msg);
            if (r == 0 || r == -1) return -1;
            w.TranslateMessage(msg);
            w.DispatchMessage(msg);
        }
        return 117;
    }
};

TEST_F(PlatWindowTest, QueueIsFifoAndPeekLeavesTheMessage) {
    PlatWindowId id = Open();
    ASSERT_NE(id, 0u);
    IPlatWindow& w = Plat_Window();
    // The parameters differ from the message number and from each other, so swapped fields would
    // show; the -1 checks that lParam keeps its sign.
    for (uint32_t m : {PLATMSG_SIZE, PLATMSG_ACTIVATE, PLATMSG_KEYDOWN})
        EXPECT_TRUE(w.PostMessage(id, m, m + 1, -1));

    SPlatMsg msg{};
    ASSERT_TRUE(w.PeekMessage(id, msg, false));
    EXPECT_EQ(msg.mMessage, PLATMSG_SIZE);
    ASSERT_TRUE(w.PeekMessage(id, msg, false));
    EXPECT_EQ(msg.mMessage, PLATMSG_SIZE);

    for (uint32_t m : {PLATMSG_SIZE, PLATMSG_ACTIVATE, PLATMSG_KEYDOWN}) {
        ASSERT_EQ(w.GetMessage(id, msg), 1);
        EXPECT_EQ(msg.mWindow, id);
        EXPECT_EQ(msg.mMessage, m);
        EXPECT_EQ(msg.mWParam, m + 1);
        EXPECT_EQ(msg.mLParam, -1);
    }
    EXPECT_FALSE(w.PeekMessage(id, msg, false));
    EXPECT_EQ(w.GetMessage(id, msg), -1);  // empty: never blocks
}

TEST_F(PlatWindowTest, FiltersMatchTheWindowAnyAndQuit) {
    PlatWindowId id = Open();
    IPlatWindow& w = Plat_Window();
    ASSERT_TRUE(w.PostMessage(id, PLATMSG_SIZE, 0, 0));
    SPlatMsg msg{};
    EXPECT_FALSE(w.PeekMessage(id + 1, msg, false));
    EXPECT_TRUE(w.PeekMessage(0, msg, false));
    EXPECT_TRUE(w.PeekMessage(id, msg, true));
    EXPECT_FALSE(w.PeekMessage(0, msg, false));

    w.PostQuitMessage(3);
    // A quit passes every filter here, even id + 1, which names no window. Peeking leaves it in
    // place for all three rounds; GetMessage then removes it and returns 0, with the exit code in
    // mWParam.
    for (PlatWindowId filter : {id, id + 1, 0u}) {
        ASSERT_TRUE(w.PeekMessage(filter, msg, false)) << filter;
        EXPECT_EQ(msg.mMessage, PLATMSG_QUIT);
    }
    EXPECT_EQ(w.GetMessage(id, msg), 0);
    EXPECT_EQ(msg.mWParam, 3u);
    EXPECT_FALSE(w.PeekMessage(0, msg, false));
}

TEST_F(PlatWindowTest, PostToNoWindowGoesToTheCurrentOne) {
    IPlatWindow& w = Plat_Window();
    EXPECT_FALSE(w.PostMessage(0, PLATMSG_CLOSE, 0, 0));  // no window yet
    PlatWindowId id = Open();
    ASSERT_TRUE(w.PostMessage(0, PLATMSG_CLOSE, 0, 0));
    SPlatMsg msg{};
    ASSERT_EQ(w.GetMessage(id, msg), 1);
    // The 0 is replaced by the real window id in the stored message, so dispatching it later finds
    // the window.
    EXPECT_EQ(msg.mWindow, id);
    EXPECT_FALSE(w.PostMessage(id + 7, PLATMSG_CLOSE, 0, 0));
}

TEST_F(PlatWindowTest, QueueIsBounded) {
    PlatWindowId id = Open();
    IPlatWindow& w = Plat_Window();
    for (size_t i = 0; i < PLAT_MAX_QUEUED; ++i)
        ASSERT_TRUE(w.PostMessage(id, PLATMSG_SIZE, i, 0));
    EXPECT_FALSE(w.PostMessage(id, PLATMSG_SIZE, 0, 0));
    SPlatMsg msg{};
    ASSERT_EQ(w.GetMessage(id, msg), 1);
    EXPECT_EQ(msg.mWParam, 0u);
    // Taking one message out of the full queue frees one place.
    EXPECT_TRUE(w.PostMessage(id, PLATMSG_SIZE, 0, 0));
}

TEST_F(PlatWindowTest, DestroySendsDestroyAndInvalidates) {
    PlatWindowId id = Open();
    IPlatWindow& w = Plat_Window();
    ASSERT_TRUE(w.PostMessage(id, PLATMSG_KEYDOWN, PLATKEY_F1, 0));
    // The destroy message is sent inside this call, while the id is still valid. The id then
    // becomes invalid and the window's queued messages go, but the quit posted by RecordProc has
    // to survive.
    ASSERT_TRUE(w.DestroyWindow(id));

    ASSERT_EQ(Seen.size(), 1u);  // sent, not queued
    EXPECT_EQ(Seen[0].mMessage, PLATMSG_DESTROY);
    EXPECT_EQ(Seen[0].mWindow, id);
    EXPECT_TRUE(ValidDuringDestroy);
    EXPECT_FALSE(w.IsWindow(id));
    EXPECT_FALSE(w.DestroyWindow(id));
    EXPECT_FALSE(w.PostMessage(id, PLATMSG_SIZE, 0, 0));

    SPlatMsg msg{};
    // A dead window gives -1 even though a quit is waiting, and leaves that quit in the queue for
    // the peek below.
    EXPECT_EQ(w.GetMessage(id, msg), -1);
    ASSERT_TRUE(w.PeekMessage(0, msg, true));  // the key message went with the window
    EXPECT_EQ(msg.mMessage, PLATMSG_QUIT);
    EXPECT_FALSE(w.PeekMessage(0, msg, false));

    // The class outlives its window, so no new registration is needed.
    PlatWindowId again = w.CreateWindow("Vantor PC", "", 0, 0, 1, 1);
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, id);  // an old id never comes back to life
}

TEST_F(PlatWindowTest, DefWindowProcDestroysOnCloseOnly) {
    PlatWindowId id = Open();
    IPlatWindow& w = Plat_Window();
    EXPECT_EQ(w.DefWindowProc(id, PLATMSG_KEYDOWN, PLATKEY_ESCAPE, 0), 0);
    EXPECT_TRUE(w.IsWindow(id));
    EXPECT_EQ(w.DefWindowProc(id, PLATMSG_CLOSE, 0, 0), 0);
    EXPECT_FALSE(w.IsWindow(id));
    // DefWindowProc was called directly, so RecordProc saw the destroy it sent but not the close.
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].mMessage, PLATMSG_DESTROY);
}

TEST_F(PlatWindowTest, DispatchCallsTheProcedureOfTheLiveWindow) {
    PlatWindowId id = Open();
    IPlatWindow& w = Plat_Window();
    EXPECT_EQ(w.DispatchMessage({id, PLATMSG_SIZE, 4, 5}), 0x55);
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].mWParam, 4u);
    EXPECT_EQ(Seen[0].mLParam, 5);
    // A stale id and a quit without a window both give 0 and don't reach the procedure, so Seen
    // keeps its one entry.
    EXPECT_EQ(w.DispatchMessage({id + 1, PLATMSG_SIZE, 0, 0}), 0);
    EXPECT_EQ(w.DispatchMessage({0, PLATMSG_QUIT, 0, 0}), 0);
    EXPECT_EQ(Seen.size(), 1u);
}

TEST_F(PlatWindowTest, CloseEndsTheClassicPump) {
    PlatWindowId id = Open();
    IPlatWindow& w = Plat_Window();
    EXPECT_EQ(Pump(id), 117);
    ASSERT_TRUE(w.PostMessage(id, PLATMSG_CLOSE, 0, 0));
    EXPECT_EQ(Pump(id), -1);  // close -> destroy -> quit
    EXPECT_FALSE(w.IsWindow(id));
    // GetMessage returned -1 for the dead window without taking the quit out, and the quit still
    // passes the peek filter, so this pump stops as well.
    EXPECT_EQ(Pump(id), -1);  // the quit stays for every later pump
}

TEST_F(PlatWindowTest, RegisterAndCreateFailures) {
    struct SRow {
        const char* mName;
        bool mRegisterFails, mCreateFails;
        const char* mCreateClass;
        bool mRegistered, mCreated;
    };
    const SRow rows[] = {
        {"normal", false, false, "Vantor PC", true, true},
        {"class names ignore case", false, false, "VANTOR pc", true, true},
        {"unknown class", false, false, "Other", true, false},
        {"null class", false, false, nullptr, true, false},
        {"register knob", true, false, "Vantor PC", false, false},
        {"create knob", false, true, "Vantor PC", true, false},
    };
    for (const SRow& r : rows) {
        // A fresh start for each row, because a class registered by the row before would make
        // RegisterClass fail.
        Plat_Shutdown();
        ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
        PlatFaults = {};
        PlatFaults.mRegisterClassFails = r.mRegisterFails;
        PlatFaults.mCreateWindowFails = r.mCreateFails;
        IPlatWindow& w = Plat_Window();
        EXPECT_EQ(w.RegisterClass("Vantor PC", RecordProc), r.mRegistered) << r.mName;
        PlatWindowId id = w.CreateWindow(r.mCreateClass, "Vantor PC", 0, 0, 640, 480);
        EXPECT_EQ(id != 0, r.mCreated) << r.mName;
        // Where creation failed, id is 0, so this also checks that 0 does not count as a window.
        EXPECT_EQ(w.IsWindow(id), r.mCreated) << r.mName;
    }
}

TEST_F(PlatWindowTest, OneClassAndOneWindow) {
    PlatWindowId id = Open();
    ASSERT_NE(id, 0u);
    IPlatWindow& w = Plat_Window();
    EXPECT_FALSE(w.RegisterClass("Vantor PC", RecordProc));
    EXPECT_FALSE(w.RegisterClass("Another", RecordProc));
    EXPECT_EQ(w.CreateWindow("Vantor PC", "second", 0, 0, 1, 1), 0u);
    EXPECT_TRUE(w.IsWindow(id));
}

TEST_F(PlatWindowTest, NullBackendScreenAndMessageBox) {
    IPlatWindow& w = Plat_Window();
    int width = 0, height = 0;
    w.ScreenSize(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    PlatWindowId id = Open();
    // The null backend writes the message box to the trace as an error, title first. The capture
    // starts just before the call, so it holds that one line.
    CTraceCapture capture;
    w.MessageBox(id, "Something went wrong.", "VantorPC Fatal Error");
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{"VantorPC Fatal Error: Something went wrong.\n"});
}

TEST_F(PlatWindowTest, ShutdownDropsTheWindowWithoutCallingTheProcedure) {
    Open();
    // Unlike DestroyWindow, shutdown sends no destroy message. TearDown shuts down once more
    // afterwards, so a repeated shutdown has to be harmless.
    Plat_Shutdown();
    EXPECT_TRUE(Seen.empty());
    EXPECT_STREQ(Plat_BackendName(), "none");
}
}  // namespace
