// Screenshots: the BMP bytes from each accepted source format, row padding, refused formats and
// files, and the numbering that never replaces an earlier shot.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/startup.h"
#include "tests/D3d/dxpoly_fakes.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/trace_capture.h"

using Lines = std::vector<std::string>;

namespace {
// The 54 header bytes of a 24-bit bottom-up BMP of this size.
ByteVec BmpHeader(uint32_t width, uint32_t height) {
    uint32_t rowBytes = (3 * width + 3) & ~3u;
    ByteVec out = {'B', 'M'};
    Fix_PutU32(out, 54 + rowBytes * height);
    Fix_PutU32(out, 0);
    Fix_PutU32(out, 54);
    Fix_PutU32(out, 40);
    Fix_PutU32(out, width);
    Fix_PutU32(out, height);
    Fix_PutU16(out, 1);
    Fix_PutU16(out, 24);
    Fix_PutU32(out, 0);
    Fix_PutU32(out, rowBytes * height);
    for (int i = 0; i < 4; i++)
        Fix_PutU32(out, 0);
    return out;
}

// A 2x2 surface of the given pixels (row 0 first) with a pitch wider than its rows.
ByteVec Surface2x2(uint32_t bytesPerPixel, const std::vector<uint32_t>& pixels, int32_t& pitch) {
    pitch = static_cast<int32_t>(2 * bytesPerPixel + 6);
    ByteVec out(static_cast<size_t>(pitch) * 2, 0xEE);
    for (size_t i = 0; i < 4; i++) {
        size_t at = (i / 2) * static_cast<size_t>(pitch) + (i % 2) * bytesPerPixel;
        for (uint32_t b = 0; b < bytesPerPixel; b++)
            out[at + b] = static_cast<uint8_t>(pixels[i] >> (8 * b));
    }
    return out;
}
}  // namespace

TEST(DXPolyBmp, EachSourceFormatGivesTheseBytes) {
    struct SRow {
        const char* name;
        SPlatPixelFormat format;
        std::vector<uint32_t> pixels;  // top-left, top-right, bottom-left, bottom-right
        ByteVec rows;                  // bottom row first, blue green red, two fill bytes a row
    } rows[] = {
        {"565",
         Plat_FormatRGB565(),
         {0xF800, 0x07E0, 0x001F, 0x8410},
         {248, 0, 0, 128, 128, 128, 0, 0, 0, 0, 248, 0, 252, 0, 0, 0}},
        {"1555",
         Plat_FormatARGB1555(),
         {0xFC00, 0x03E0, 0x001F, 0x4210},
         {248, 0, 0, 128, 128, 128, 0, 0, 0, 0, 248, 0, 248, 0, 0, 0}},
        {"4444",
         Plat_FormatARGB4444(),
         {0xF800, 0x00F0, 0x000F, 0x0123},
         {240, 0, 0, 48, 32, 16, 0, 0, 0, 0, 128, 0, 240, 0, 0, 0}},
        {"8888",
         Plat_FormatARGB8888(),
         {0x80112233, 0x00FFFFFF, 0xFF000001, 0x12345678},
         {1, 0, 0, 0x78, 0x56, 0x34, 0, 0, 0x33, 0x22, 0x11, 0xFF, 0xFF, 0xFF, 0, 0}},
        {"x888",
         Plat_FormatXRGB8888(),
         {0x80112233, 0x00FFFFFF, 0xFF000001, 0x12345678},
         {1, 0, 0, 0x78, 0x56, 0x34, 0, 0, 0x33, 0x22, 0x11, 0xFF, 0xFF, 0xFF, 0, 0}},
    };
    CTempDir dir;
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t pitch = 0;
        ByteVec surface = Surface2x2(row.format.mBitCount / 8, row.pixels, pitch);
        ASSERT_TRUE(SaveSurfaceAsBMP("shot.bmp", surface.data(), 2, 2, pitch, row.format));
        ByteVec expected = BmpHeader(2, 2);
        expected.insert(expected.end(), row.rows.begin(), row.rows.end());
        ByteVec written = Fix_ReadFile("shot.bmp");
        for (size_t fill : {6u, 7u, 14u, 15u})
            written[54 + fill] = 0;  // fill bytes are free
        EXPECT_EQ(written, expected);
    }
    EXPECT_FALSE(std::filesystem::exists("shot.bmp.tmp"));
}

TEST(DXPolyBmp, RowsArePaddedToFourBytes) {
    CTempDir dir;
    for (int32_t width : {640, 642, 1, 0}) {
        SCOPED_TRACE(width);
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * 2 + 2, 0);
        ASSERT_TRUE(SaveSurfaceAsBMP("row.bmp", pixels.data(), width, 1, width * 2 + 2, Plat_FormatRGB565()));
        ByteVec written = Fix_ReadFile("row.bmp");
        uint32_t rowBytes = width == 640 ? 1920 : width == 642 ? 1928 : width == 1 ? 4 : 0;
        ASSERT_EQ(written.size(), 54 + rowBytes);
        EXPECT_EQ(ByteVec(written.begin(), written.begin() + 54), BmpHeader(static_cast<uint32_t>(width), 1));
    }
}

TEST(DXPolyBmp, RefusedFormatsAndFilesWriteNothing) {
    CTempDir dir;
    CTraceCapture capture;
    uint8_t pixels[64] = {};
    EXPECT_FALSE(SaveSurfaceAsBMP("a.bmp", pixels, 2, 2, 8, Plat_FormatRGB555()));
    EXPECT_TRUE(capture.Saw("SaveTex(): Unknown format = [00000000, 00007C00, 000003E0, 0000001F]\r\n"));
    EXPECT_FALSE(SaveSurfaceAsBMP("a.bmp", pixels, 2, 2, 8, Plat_FormatPalette8()));
    EXPECT_FALSE(std::filesystem::exists("a.bmp"));
    EXPECT_FALSE(SaveSurfaceAsBMP("nofolder/a.bmp", pixels, 2, 2, 8, Plat_FormatRGB565()));
    EXPECT_TRUE(capture.Saw("SaveSurfaceAsBMP(): Problems creating: nofolder/a.bmp...\r\n"));
    EXPECT_FALSE(SaveSurfaceAsBMP("a.bmp", pixels, -2, 2, 8, Plat_FormatRGB565()));
    EXPECT_FALSE(SaveSurfaceAsBMP("a.bmp", nullptr, 2, 2, 8, Plat_FormatRGB565()));
    EXPECT_FALSE(std::filesystem::exists("a.bmp"));
}

TEST_F(CDXPolyTest, ScreenshotIsThePrimaryAsLastPresented) {
    CTempDir dir;
    CTraceCapture capture;
    uint16_t red = 0xF800;
    std::memcpy(mPrimary.mMemory.data() + static_cast<size_t>(mPrimary.mPitch) * 479, &red, 2);  // bottom left
    DXPOLY_SaveScreenshot();
    EXPECT_EQ(Log(), (Lines{"Lock 1 readonly", "Unlock 1"}));
    EXPECT_TRUE(capture.Saw("Saved Screenshot 1.\r\n"));
    ByteVec written = Fix_ReadFile("scrn0001.bmp");
    ASSERT_EQ(written.size(), 54u + 1920 * 480);
    EXPECT_EQ(ByteVec(written.begin(), written.begin() + 54), BmpHeader(640, 480));
    EXPECT_EQ(ByteVec(written.begin() + 54, written.begin() + 60), (ByteVec{0, 0, 248, 0, 0, 0}));
    DXPOLY_SaveScreenshot();
    EXPECT_TRUE(std::filesystem::exists("scrn0002.bmp"));
    EXPECT_EQ(ScreenshotNumber, 2);
}

TEST_F(CDXPolyTest, ScreenshotsContinueFromTheFirstUnusedNumber) {
    CTempDir dir;
    ASSERT_TRUE(Fix_WriteFile("scrn0001.bmp", {1}));
    ASSERT_TRUE(Fix_WriteFile("scrn0002.bmp", {2}));
    ASSERT_TRUE(Fix_WriteFile("scrn0004.bmp", {4}));
    ASSERT_TRUE(Fix_WriteFile("scrn0003.bmp.tmp", {9}));  // a stale temporary file names no shot
    DXPOLY_SaveScreenshot();
    DXPOLY_SaveScreenshot();
    EXPECT_EQ(ScreenshotNumber, 5);
    EXPECT_EQ(Fix_ReadFile("scrn0001.bmp"), ByteVec{1});
    EXPECT_EQ(Fix_ReadFile("scrn0002.bmp"), ByteVec{2});
    EXPECT_EQ(Fix_ReadFile("scrn0004.bmp"), ByteVec{4});
    EXPECT_EQ(Fix_ReadFile("scrn0003.bmp").size(), 54u + 1920 * 480);
    EXPECT_EQ(Fix_ReadFile("scrn0005.bmp").size(), 54u + 1920 * 480);
    EXPECT_FALSE(std::filesystem::exists("scrn0003.bmp.tmp"));
}

// What a shot killed before its rename left blocks no later shot of the number: a folder at the old
// temporary name stays, a temporary file of an ended run goes.
TEST_F(CDXPolyTest, AKilledShotsTemporaryFileBlocksNoLaterShot) {
    CTempDir dir;
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    int status = 0;
    waitpid(ended, &status, 0);
    const std::string stale = "scrn0001.bmp." + std::to_string(ended) + "-1.tmp";
    ASSERT_TRUE(Fix_WriteFile("scrn0001.bmp.tmp/keep", {1}));
    ASSERT_TRUE(Fix_WriteFile(stale, {2}));
    DXPOLY_SaveScreenshot();
    EXPECT_EQ(ScreenshotNumber, 1);
    EXPECT_EQ(Fix_ReadFile("scrn0001.bmp").size(), 54u + 1920 * 480);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_EQ(Fix_ReadFile("scrn0001.bmp.tmp/keep"), ByteVec{1});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 2);
}

TEST_F(CDXPolyTest, ScreenshotNumbersGrowPastFourDigits) {
    CTempDir dir;
    ScreenshotNumber = 9999;
    DXPOLY_SaveScreenshot();
    EXPECT_TRUE(std::filesystem::exists("scrn10000.bmp"));
}

TEST_F(CDXPolyTest, ScreenshotLockFailures) {
    CTempDir dir;
    mPrimary.mBusyLocks = 1;  // still drawing: waited for
    DXPOLY_SaveScreenshot();
    EXPECT_EQ(Log(), (Lines{"Lock 1 readonly", "Lock 1 readonly wait", "Unlock 1"}));
    EXPECT_TRUE(std::filesystem::exists("scrn0001.bmp"));
    FakeLog().clear();
    mPrimary.mLockResult = PLATERR_SURFACELOST;
    DXPOLY_SaveScreenshot();
    EXPECT_EQ(Log(), (Lines{"Lock 1 readonly"}));
    EXPECT_EQ(Stub_Log(), (Lines{"DXINIT_ReportD3DError D3d\\DXPoly 887601c2", "DXINIT_FatalExit 887601c2"}));
    EXPECT_FALSE(std::filesystem::exists("scrn0002.bmp"));
}

// A file-size limit below the shot's size makes the write fail as a full disk would: the failure is
// traced, no temporary file stays, and the game takes the next shot once there is room.
TEST_F(CDXPolyTest, AShotPastTheFileSizeLimitFailsAndTheGameGoesOn) {
    CTempDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CTraceCapture capture;
        Plat_Startup(EPlatBackend::Null);
        rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t before = limit.rlim_cur;
        limit.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &limit);
        DXPOLY_SaveScreenshot();
        if (!capture.Saw("SaveSurfaceAsBMP: cannot write scrn0001.bmp: File too large\r\n")) _exit(1);
        // The player hears of it too, not only the trace.
        const std::string told = "vantor: the screenshot scrn0001.bmp could not be written in " +
                                 std::filesystem::current_path().string() + ": File too large\n";
        if (capture.Errors() != std::vector<std::string>{told}) _exit(5);
        if (capture.Saw("Saved Screenshot 1.")) _exit(2);
        if (std::filesystem::exists("scrn0001.bmp.tmp") || std::filesystem::exists("scrn0001.bmp")) _exit(3);
        limit.rlim_cur = before;
        setrlimit(RLIMIT_FSIZE, &limit);
        DXPOLY_SaveScreenshot();
        if (!capture.Saw("Saved Screenshot 2.\r\n") || Fix_ReadFile("scrn0002.bmp").size() != 54u + 1920 * 480)
            _exit(4);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the shot ended the game with signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: no trace, 2: reported as saved, 3: a file left, 4: no next shot, 5: nothing on standard error";
}
