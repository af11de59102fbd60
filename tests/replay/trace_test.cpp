// Input traces: the text form and its faults, the replay feeding the null devices frame by frame, the
// recorder writing what the reads took, the files both open, and the fixed tick they run on.
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/system/pctimer.h"
#include "platform/input.h"
#include "platform/replay.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/trace_capture.h"

namespace {
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(TraceFormatTest, RowsReadAndWrittenBack) {
    const std::string text =
        "VTRACE 1\n"
        "# comment\n"
        "\n"
        "0\n"
        "12 k1c kcb\r\n"
        "40 j0 j31 x-1000 y1000 h27000\n"
        "41 h-1\n";
    std::vector<SPlatTraceRow> rows;
    std::string error;
    ASSERT_TRUE(Plat_ParseTrace(text, "t.trace", rows, error)) << error;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].mFrame, 12u);
    EXPECT_TRUE(rows[1].mState.mKeys.test(0x1c));
    EXPECT_TRUE(rows[1].mState.mKeys.test(0xcb));
    EXPECT_EQ(rows[1].mState.mKeys.count(), 2u);
    EXPECT_EQ(rows[2].mState.mJoyButtons, 0x80000001u);
    EXPECT_EQ(rows[2].mState.mX, -1000);
    EXPECT_EQ(rows[2].mState.mY, 1000);
    EXPECT_EQ(rows[2].mState.mHat, 27000);
    EXPECT_EQ(rows[3].mState, SPlatTraceState{});
    EXPECT_EQ(Plat_FormatTraceRow(rows[1]), "12 k1c kcb");
    EXPECT_EQ(Plat_FormatTraceRow(rows[2]), "40 j0 j31 x-1000 y1000 h27000");

    std::vector<SPlatTraceRow> again;
    ASSERT_TRUE(Plat_ParseTrace(Plat_FormatTrace(rows), "t.trace", again, error)) << error;
    ASSERT_EQ(again.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(again[i].mFrame, rows[i].mFrame);
        EXPECT_EQ(again[i].mState, rows[i].mState);
    }
}

TEST(TraceFormatTest, BadTracesNameTheFileAndLine) {
    // Appended rather than concatenated in the table: GCC 12 at -O3 misreads the temporary's bounds.
    std::string tooLong = "VTRACE 1\n1 k1c";
    tooLong.append(PLAT_TRACE_MAX_LINE, ' ');
    tooLong += '\n';
    struct SCase {
        std::string mText;
        std::string mError;
    } cases[] = {
        {"", "t.trace: line 1: not a trace (no \"VTRACE 1\" line)"},
        {"10 k1c\n", "t.trace: line 1: not a trace (no \"VTRACE 1\" line)"},
        {"VTRACE 2\n", "t.trace: line 1: version 2 unknown"},
        {"VTRACE 1\n5\n5 k01\n", "t.trace: line 3: frames do not rise"},
        {"VTRACE 1\n5\n4\n", "t.trace: line 3: frames do not rise"},
        {"VTRACE 1\n-1\n", "t.trace: line 2: bad frame \"-1\""},
        {"VTRACE 1\n99999999999999999999999\n", "t.trace: line 2: bad frame \"99999999999999999999999\""},
        {"VTRACE 1\n1 k100\n", "t.trace: line 2: \"k100\" out of range"},
        {"VTRACE 1\n1 j32\n", "t.trace: line 2: \"j32\" out of range"},
        {"VTRACE 1\n1 x1001\n", "t.trace: line 2: \"x1001\" out of range"},
        {"VTRACE 1\n1 h36000\n", "t.trace: line 2: \"h36000\" out of range"},
        {"VTRACE 1\n1 h-2\n", "t.trace: line 2: \"h-2\" out of range"},
        {"VTRACE 1\n1 kzz\n", "t.trace: line 2: bad word \"kzz\""},
        {"VTRACE 1\n1 q1\n", "t.trace: line 2: bad word \"q1\""},
        {"VTRACE 1\n1 k\n", "t.trace: line 2: bad word \"k\""},
        {tooLong, "t.trace: line 2: line too long"},
        {std::string("VTRACE 1\n1 k1c\0\n", 16), "t.trace: line 2: a NUL byte"},
        // A file cut short inside its last row: "942" of "942 kcd j0" would hold nothing.
        {"VTRACE 1\n5 k1c\n942", "t.trace: line 3: no end of line (the file is cut short)"},
        {"VTRACE 1\n5 k1c\n2113 kd", "t.trace: line 3: no end of line (the file is cut short)"},
        {"VTRACE 1", "t.trace: line 1: no end of line (the file is cut short)"},
    };
    for (const SCase& c : cases) {
        std::vector<SPlatTraceRow> rows(1);
        std::string error;
        EXPECT_FALSE(Plat_ParseTrace(c.mText, "t.trace", rows, error)) << c.mText;
        EXPECT_EQ(error, c.mError) << c.mText;
        EXPECT_TRUE(rows.empty());
    }
}

TEST(TraceFormatTest, OnlyRegularFilesOfABoundedSizeAreRead) {
    CTempDir dir;
    std::vector<SPlatTraceRow> rows;
    std::string error;
    ASSERT_EQ(mkfifo("pipe.trace", 0600), 0);
    EXPECT_FALSE(Plat_LoadTrace("pipe.trace", rows, error));
    EXPECT_EQ(error, "pipe.trace: not a regular file");
    EXPECT_FALSE(Plat_LoadTrace("missing.trace", rows, error));
    EXPECT_EQ(error, "missing.trace: No such file or directory");
    std::ofstream("big.trace") << "VTRACE 1\n" << std::string(PLAT_TRACE_MAX_BYTES, '#');
    EXPECT_FALSE(Plat_LoadTrace("big.trace", rows, error));
    EXPECT_EQ(error, "big.trace: larger than 1048576 bytes");

    // The recorder neither writes into a pipe nor blocks opening one.
    EXPECT_FALSE(Plat_StartRecording("pipe.trace", error));
    EXPECT_EQ(error, "pipe.trace: not a regular file");
    std::filesystem::create_directory("folder");
    EXPECT_FALSE(Plat_StartRecording("folder", error));
    EXPECT_EQ(error, "folder: not a regular file");
}

class TraceDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Plat_ResetInputScript();
        Plat_SetFrameLimit(0);
        ASSERT_EQ(Plat_CreateInput(mpInput), PLAT_OK);
    }
    void TearDown() override {
        mpKeyboard.reset();
        mpJoystick.reset();
        mpInput.reset();
        Plat_StopReplayAndRecording();
        Plat_ResetInputScript();
        Plat_SetFrameLimit(0);
    }
    void MakeDevices() {
        ASSERT_EQ(mpInput->CreateDevice(EPlatInputDevice::Keyboard, 0, mpKeyboard), PLAT_OK);
        ASSERT_EQ(mpKeyboard->SetBufferSize(PLAT_INPUT_BUFFER), PLAT_OK);
        ASSERT_EQ(mpKeyboard->Acquire(), PLAT_OK);
        if (mpInput->CreateDevice(EPlatInputDevice::Joystick, 0, mpJoystick) == PLAT_OK) {
            ASSERT_EQ(mpJoystick->SetBufferSize(PLAT_INPUT_BUFFER), PLAT_OK);
            ASSERT_EQ(mpJoystick->Acquire(), PLAT_OK);
        }
    }
    static std::vector<SPlatInputEvent> Read(IPlatInputDevice& device) {
        SPlatInputEvent events[PLAT_INPUT_BUFFER];
        uint32_t count = PLAT_INPUT_BUFFER;
        EXPECT_EQ(device.GetBufferedData(events, count), PLAT_OK);
        return {events, events + count};
    }

    CTempDir mDir;
    std::unique_ptr<IPlatInput> mpInput;
    std::unique_ptr<IPlatInputDevice> mpKeyboard, mpJoystick;
};

TEST_F(TraceDeviceTest, ReplayFeedsEachRowAtItsFrameAndAControllerWhenTheTraceUsesOne) {
    std::ofstream("t.trace") << "VTRACE 1\n2 k1c x-600\n3 k1c kcb\n5\n";
    std::string error;
    ASSERT_TRUE(Plat_StartReplay("t.trace", error)) << error;
    ASSERT_EQ(Plat_InputScript().mJoysticks.size(), 1u);
    MakeDevices();
    ASSERT_TRUE(mpJoystick);
    using E = SPlatInputEvent;
    using O = EPlatInputObject;
    EXPECT_TRUE(Read(*mpKeyboard).empty());  // frame 1: nothing yet
    Plat_FrameDone();
    EXPECT_EQ(Read(*mpKeyboard), (std::vector<E>{{O::Key, 0x1c, 1}}));
    EXPECT_EQ(Read(*mpJoystick), (std::vector<E>{{O::AxisX, 0, -600}}));
    Plat_FrameDone();
    EXPECT_EQ(Read(*mpKeyboard), (std::vector<E>{{O::Key, 0xcb, 1}}));
    EXPECT_EQ(Read(*mpJoystick), (std::vector<E>{{O::AxisX, 0, 0}}));
    // Frames without a read still get their rows, in order, at the next read.
    Plat_FrameDone();
    Plat_FrameDone();
    EXPECT_EQ(Read(*mpKeyboard), (std::vector<E>{{O::Key, 0x1c, 0}, {O::Key, 0xcb, 0}}));
    EXPECT_TRUE(Plat_ReplayActive());
    Plat_StopReplayAndRecording();
    EXPECT_FALSE(Plat_ReplayActive());
}

TEST_F(TraceDeviceTest, RecorderWritesWhatTheReadsTookAtEachFrameEnd) {
    Plat_AttachJoystick({});
    std::string error;
    ASSERT_TRUE(Plat_StartRecording("rec.trace", error)) << error;
    MakeDevices();
    ASSERT_TRUE(mpJoystick);
    EXPECT_EQ(ReadAll("rec.trace"), "VTRACE 1\n");  // the header at once
    Plat_FrameDone();  // frame 1: nothing
    Plat_QueueInput(EPlatInputDevice::Keyboard, {EPlatInputObject::Key, 0x1c, 1});
    Plat_QueueInput(EPlatInputDevice::Joystick, {EPlatInputObject::Button, 3, 1});
    Plat_QueueInput(EPlatInputDevice::Joystick, {EPlatInputObject::Hat, 0, 9000});
    Read(*mpKeyboard);
    Read(*mpJoystick);
    Plat_FrameDone();  // frame 2
    // Each row is in the file, whole, once its frame has ended: a run killed now keeps it.
    EXPECT_EQ(ReadAll("rec.trace"), "VTRACE 1\n2 k1c j3 h9000\n");
    Plat_QueueInput(EPlatInputDevice::Keyboard, {EPlatInputObject::Key, 0x1c, 0});
    Plat_FrameDone();  // frame 3: queued but not read yet
    Read(*mpKeyboard);
    Plat_FrameDone();  // frame 4
    // A focus loss lets go of the keys unseen.
    Plat_QueueInput(EPlatInputDevice::Keyboard, {EPlatInputObject::Key, 0x50, 1});
    Read(*mpKeyboard);
    Plat_FrameDone();  // frame 5
    Plat_SetInputFocus(false);
    Plat_FrameDone();  // frame 6
    Plat_SetInputFocus(true);
    Plat_StopReplayAndRecording();
    EXPECT_EQ(ReadAll("rec.trace"), "VTRACE 1\n2 k1c j3 h9000\n4 j3 h9000\n5 k50 j3 h9000\n6 h9000\n");

    // What was recorded plays back as it was taken.
    std::vector<SPlatTraceRow> rows;
    ASSERT_TRUE(Plat_LoadTrace("rec.trace", rows, error)) << error;
    EXPECT_EQ(rows.size(), 4u);
}

// The fixed tick: every wait for one tick runs exactly one timer callback, which is exactly one tick, on
// the waiting thread.
TEST(FixedTickTest, EachWaitStepsOneTick) {
    auto previous = Plat_SetTimer(std::make_unique<CManualTimer>());
    Plat_SetFixedTick(true);
    TickCount = 0;
    PCTimer_Init();
    ASSERT_TRUE(PCTimer_IsRunning());
    IPlatTimer& timer = Plat_Timer();
    for (uint32_t i = 1; i <= 100; ++i) {
        Utils_WaitTicks(1);
        EXPECT_EQ(TickCount.load(), i);
        EXPECT_EQ(timer.CallbackCount(), i);
    }
    EXPECT_EQ(timer.NowMs(), 1600u);
    PCTimer_Kill();
    Plat_SetFixedTick(false);
    TickCount = 0;
    Plat_SetTimer(std::move(previous));
}

TEST(FixedTickTest, StartUpMakesAClockThatMovesOnlyWhenWaitedOn) {
    auto previous = Plat_SetTimer(nullptr);
    Plat_SetFixedTick(true);
    ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
    EXPECT_NE(dynamic_cast<CManualTimer*>(&Plat_Timer()), nullptr);
    Plat_Shutdown();
    Plat_SetFixedTick(false);
    Plat_SetTimer(std::move(previous));
}

// The start-up reads VANTOR_REPLAY: a bad trace stops it with the file and line at fault, and leaves the
// platform down.
TEST(TraceStartUpTest, ABadTraceStopsTheStart) {
    CTempDir dir;
    std::ofstream("bad.trace") << "VTRACE 1\n4 k1c\n3\n";
    CTraceCapture capture;
    ASSERT_EQ(setenv("VANTOR_REPLAY", "bad.trace", 1), 0);
    const bool started = Plat_Startup(EPlatBackend::Null);
    unsetenv("VANTOR_REPLAY");
    EXPECT_FALSE(started);
    EXPECT_STREQ(Plat_BackendName(), "none");
    EXPECT_FALSE(Plat_ReplayActive());
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"vantor: bad.trace: line 3: frames do not rise\n"}));
}

// A recording that cannot be made stops the start with its one message, even with a good trace already
// playing, which then reports nothing.
TEST(TraceStartUpTest, AnUnwritableRecordingStopsTheStartWithItsOneMessage) {
    CTempDir dir;
    std::ofstream("good.trace") << "VTRACE 1\n1 k1c\n";
    std::filesystem::create_directory("folder");
    CTraceCapture capture;
    ASSERT_EQ(setenv("VANTOR_REPLAY", "good.trace", 1), 0);
    ASSERT_EQ(setenv("VANTOR_RECORD", "folder", 1), 0);
    const bool started = Plat_Startup(EPlatBackend::Null);
    unsetenv("VANTOR_REPLAY");
    unsetenv("VANTOR_RECORD");
    EXPECT_FALSE(started);
    EXPECT_FALSE(Plat_ReplayActive());
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"vantor: folder: not a regular file\n"}));
}
