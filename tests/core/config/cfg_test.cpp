// The 252-byte configuration file and the display device named in the registry.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "D3d/dxinit.h"
#include "core/config/cfg.h"
#include "core/input/pcinput.h"
#include "core/sound/dcsfx.h"
#include "platform/registry.h"
#include "platform/startup.h"
#include "tests/core/flow/spine_fixture.h"
#include "tests/fixtures/cfg_writer.h"
#include "tests/fixtures/trace_capture.h"

namespace {
// A config that differs from the defaults in every group of fields.
SFixConfig SampleConfig() {
    SFixConfig c;
    c.width = 1024;
    c.height = 768;
    c.depth = 32;
    c.brightness = 6;
    // The position in both arrays is the action number, and the binding calls take it as a bit:
    // keys[4], 0x39, is read back with the mask 1u << 4.
    const uint32_t keys[11] = {0xC8, 0xD0, 0xCB, 0xCD, 0x39, 0x2D, 0x2C, 0x1F, 0x1E, 0x10, 0x11};
    const uint32_t buttons[11] = {0x4000, 0x4000, 0x4000, 0x4000, 0, 1, 2, 3, 4, 5, 6};
    std::copy(std::begin(keys), std::end(keys), c.keys);
    std::copy(std::begin(buttons), std::end(buttons), c.buttons);
    c.device = "Primary Display";
    c.sfxLevel = 10000;
    c.movieLevel = 100;
    c.voiceLevel = 150;
    c.mono = 1;
    return c;
}

ByteVec CfgBytes(const SFixConfig& c) { return Fix_ConfigBytes(c); }

void SetRegistryDevice(const char* pNumber, const char* pName) {
    // Clearing first leaves just these two values. The number is stored as text, and "1" comes
    // back as DisplayDeviceIndex 1.
    Plat_Registry().Clear();
    Plat_Registry().Set(CFG_REGISTRY_KEY, "DisplayDevice", pNumber);
    Plat_Registry().Set(CFG_REGISTRY_KEY, "DisplayDeviceName", pName);
}
}  // namespace

// Cfg_Read and Cfg_Write work on globals and on a file in the current folder, so a test arranges
// both, calls them, and then compares the globals or the bytes on disk. Several tests count the
// entries of the current folder and so depend on starting in an empty one.
class CfgTest : public CSpineTest {
protected:
    void TearDown() override {
        // Runs even when a test stops at a failed ASSERT, so a folder named by one test does not
        // carry over to the next.
        Cfg_SetFolder(nullptr);
        CSpineTest::TearDown();
    }
    CTempDir mDir;
};

TEST_F(CfgTest, MissingFileGivesTheDefaults) {
    Cfg_Read();
    EXPECT_EQ(ConfigWidth, 640u);
    EXPECT_EQ(ConfigHeight, 480u);
    EXPECT_EQ(ConfigDepth, 16u);
    EXPECT_EQ(BrightnessLevel, 4);
    EXPECT_EQ(SfxLevel, 12287);
    EXPECT_EQ(MovieLevel, 167);
    EXPECT_EQ(VoiceLevel, 201);
    EXPECT_EQ(MonoSound, 0);
}

TEST_F(CfgTest, RoundTripIsByteForByte) {
    // The registry has to name the same device as the file, or the read would reset the mode and
    // rewrite the file.
    SetRegistryDevice("1", "Primary Display");
    SFixConfig fields = SampleConfig();
    ByteVec bytes = CfgBytes(fields);
    ASSERT_EQ(bytes.size(), 252u);
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", bytes));
    Cfg_Read();
    EXPECT_EQ(ConfigWidth, 1024u);
    EXPECT_EQ(DisplayDeviceIndex, 1);
    EXPECT_EQ(SfxLevel, 10000);
    EXPECT_EQ(MonoSound, 1);
    // Binding 4 of the file must arrive at action bit 4.
    uint32_t key = 0;
    PCINPUT_GetKeyBinding(1u << 4, &key);
    EXPECT_EQ(key, 0x39u);
    Cfg_Write();
    // Comparing all 252 bytes also covers parts of the file that no global checked here shows.
    EXPECT_EQ(Fix_ReadFile("Vantor.cfg"), bytes);
}

TEST_F(CfgTest, SoftwareFlagIsDiscarded) {
    SetRegistryDevice("0", "Primary Display");
    SFixConfig fields = SampleConfig();
    fields.softRender = 1;
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", CfgBytes(fields)));
    Cfg_Read();
    // The file holds 1, yet the mode stays 0: the flag in the file has no effect on the run.
    EXPECT_EQ(SoftRenderMode, 0);
}

TEST_F(CfgTest, DeviceChangeResetsTheModeAndKeepsTheRest) {
    SetRegistryDevice("2", "New Card");
    SFixConfig fields = SampleConfig();
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", CfgBytes(fields)));
    Cfg_Read();
    // The file names "Primary Display" and the registry "New Card", so 1024x768x32 gives way to
    // the default mode. The test never calls Cfg_Write: the read itself rewrites the file.
    EXPECT_EQ(ConfigWidth, 640u);
    EXPECT_EQ(ConfigHeight, 480u);
    EXPECT_EQ(ConfigDepth, 16u);
    EXPECT_EQ(DisplayDeviceIndex, 2);
    // Rewritten with the registry's name, the bindings and the audio levels.
    SFixConfig expected = fields;
    expected.width = 640;
    expected.height = 480;
    expected.depth = 16;
    expected.device = "New Card";
    EXPECT_EQ(Fix_ReadFile("Vantor.cfg"), CfgBytes(expected));
    Cfg_Read();  // the next start finds them equal
    EXPECT_EQ(Fix_ReadFile("Vantor.cfg"), CfgBytes(expected));
}

TEST_F(CfgTest, ShorterDeviceNameLeavesNoTailOfTheOldOne) {
    SetRegistryDevice("0", "Primary Display");
    SFixConfig fields = SampleConfig();
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", CfgBytes(fields)));
    // This read finds the names equal and leaves "Primary Display" in memory for the next one to
    // replace.
    Cfg_Read();
    SetRegistryDevice("1", "Card");
    Cfg_Read();
    fields.width = 640;
    fields.height = 480;
    fields.depth = 16;
    fields.device = "Card";
    // "Card" and its terminator cover only the first five characters of the old name. If the rest
    // were not cleared, "ry Display" would follow in the file and the byte comparison would fail.
    EXPECT_EQ(Fix_ReadFile("Vantor.cfg"), CfgBytes(fields));
}

TEST_F(CfgTest, NoRegistryEmptiesTheDeviceName) {
    Plat_Registry().Clear();
    SFixConfig fields = SampleConfig();
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", CfgBytes(fields)));
    Cfg_Read();
    // -1 stands for no device, and the name becomes an empty string.
    EXPECT_EQ(DisplayDeviceIndex, -1);
    EXPECT_EQ(ConfigDeviceName[0], 0);
    EXPECT_EQ(ConfigWidth, 640u);  // the file named a device: it differs
}

TEST_F(CfgTest, ShortFileTakesDefaultsBeyondItsEnd) {
    SFixConfig fields = SampleConfig();
    ByteVec bytes = CfgBytes(fields);
    bytes.resize(12);  // the mode only
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", bytes));
    Cfg_Read();
    // The 12 bytes end before the device name, so there is no name to compare and the mode from
    // the file stands.
    EXPECT_EQ(ConfigWidth, 1024u);
    EXPECT_EQ(BrightnessLevel, 4);
    EXPECT_EQ(SfxLevel, 12287);
    EXPECT_EQ(VoiceLevel, 201);
}

TEST_F(CfgTest, BadValuesFromTheFileAreRefused) {
    SetRegistryDevice("0", "Primary Display");
    PCINPUT_SetKeyBinding(1u << 0, 0xC8);
    // Button 1 differs from the default 4 expected below, which tells falling back to the default
    // apart from keeping the earlier binding.
    PCINPUT_SetJoyBinding(1u << 5, 1);
    SFixConfig fields = SampleConfig();
    // One bad dimension discards the whole mode: the valid height of 768 becomes 480 as well.
    fields.width = 0xFFFFFFFF;
    fields.brightness = 12;  // the level indexes the gamma table: 0..9
    fields.keys[0] = 0x12345;
    fields.buttons[5] = 99;
    fields.buttons[6] = 32;  // one past the last of the 32 buttons
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", CfgBytes(fields)));
    CTraceCapture capture;
    Cfg_Read();
    EXPECT_EQ(ConfigWidth, 640u);
    EXPECT_EQ(ConfigHeight, 480u);
    EXPECT_EQ(BrightnessLevel, 4);
    // Out-of-range bindings fall back to the action's default, with a trace naming the file.
    uint32_t key = 0, button = 0, punch = 0;
    PCINPUT_GetKeyBinding(1u << 0, &key);
    PCINPUT_GetJoyBinding(1u << 5, &button);
    PCINPUT_GetJoyBinding(1u << 6, &punch);
    EXPECT_EQ(key, 0xC8u);
    EXPECT_EQ(button, 4u);  // kick
    EXPECT_EQ(punch, 0u);
    EXPECT_TRUE(
        capture.Saw("CFG: Vantor.cfg: key code 0x12345 of action 0x1 is out of range: the default key is used"));
    // The trace gives the action as its bit, so binding 5 appears as 0x20 and binding 6 as 0x40.
    EXPECT_TRUE(capture.Saw("CFG: Vantor.cfg: joystick button 99 of action 0x20 is out of range"));
    EXPECT_TRUE(capture.Saw("CFG: Vantor.cfg: joystick button 32 of action 0x40 is out of range"));
}

TEST_F(CfgTest, FoundWhateverTheCaseOfItsName) {
    SetRegistryDevice("0", "Primary Display");
    SFixConfig fields = SampleConfig();
    ASSERT_TRUE(Fix_WriteFile("VANTOR.CFG", CfgBytes(fields)));
    Cfg_Read();
    EXPECT_EQ(ConfigWidth, 1024u);
    Cfg_Write();  // written back over the same file, not beside it
    // On a file system that ignores case both names exist and lead to the same file, which
    // equivalent lets pass. Only two separate files are an error.
    EXPECT_FALSE(std::filesystem::exists("Vantor.cfg") && std::filesystem::exists("VANTOR.CFG") &&
                 !std::filesystem::equivalent("Vantor.cfg", "VANTOR.CFG"));
    EXPECT_EQ(Fix_ReadFile("VANTOR.CFG"), CfgBytes(fields));
}

TEST_F(CfgTest, DeviceNameWithoutTerminatorIsBounded) {
    SetRegistryDevice("0", std::string(127, 'a').c_str());
    SFixConfig fields = SampleConfig();
    ByteVec bytes = CfgBytes(fields);
    // The name field starts at byte 108 and is 128 bytes long, so this fills it without leaving a
    // terminator. The read has to stop after 127 characters, which then equal the registry's name
    // and keep the mode.
    std::memset(bytes.data() + 108, 'a', 128);
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", bytes));
    Cfg_Read();
    EXPECT_EQ(ConfigWidth, 1024u);  // the first 127 characters match the registry
}

namespace {
// Converts an action number to the bit the input code expects. The code starts at 0, so the result
// is defined even if nothing is written to it.
uint32_t KeyOf(int action) {
    uint32_t code = 0;
    PCINPUT_GetKeyBinding(1u << action, &code);
    return code;
}

uint32_t ButtonOf(int action) {
    uint32_t button = 0;
    PCINPUT_GetJoyBinding(1u << action, &button);
    return button;
}

// Bindings that differ from every code a test file holds, so a kept binding shows.
void SetMarkerBindings() {
    for (int i = 0; i < CFG_BINDINGS; ++i) {
        // Action 0 gets key 0x60 and button 20, action 5 gets 0x65 and 25. All of these must be in
        // the accepted ranges, keys up to 0xFF and buttons up to 31.
        PCINPUT_SetKeyBinding(1u << i, 0x60 + uint32_t(i));
        PCINPUT_SetJoyBinding(1u << i, 20 + uint32_t(i));
    }
}

// Sets a 32-bit limit on the size of any file written, so writes past it fail as on a full disk.
void LimitFileSize(rlim_t bytes) {
    // By default this signal ends the process when a write crosses the limit. Ignored, it lets the
    // write fail with an error the code can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered, since an ordinary process could not raise a lowered hard
    // limit again.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

// No file can be opened past this many descriptors (0: none), as when the process has used them up.
rlim_t SavedOpenFiles = 0;
void LimitOpenFiles(rlim_t count) {
    rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    // Kept for UnlimitOpenFiles, which must run after this function and not before it. Descriptors
    // already open go on working, only new ones are refused.
    SavedOpenFiles = limit.rlim_cur;
    limit.rlim_cur = count;
    setrlimit(RLIMIT_NOFILE, &limit);
}

void UnlimitOpenFiles() {
    rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = SavedOpenFiles;
    setrlimit(RLIMIT_NOFILE, &limit);
}

void UnlimitFileSize() {
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    // Raises the soft limit to the hard one, which needs no privilege, and then gives the signal
    // its default action back.
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_DFL);
}
}  // namespace

TEST_F(CfgTest, ShortFilesKeepEveryFieldTheyHold) {
    SFixConfig fields;
    fields.width = 800;
    fields.height = 600;
    fields.depth = 32;
    fields.brightness = 7;
    // Keys 0x10 upwards and buttons 0 upwards do not overlap the markers, so each binding shows
    // whether it came from the file.
    for (int i = 0; i < 11; ++i) {
        fields.keys[i] = 0x10 + uint32_t(i);
        fields.buttons[i] = uint32_t(i);
    }
    fields.device = "Primary Display";
    fields.sfxLevel = 9000;
    fields.movieLevel = 90;
    fields.voiceLevel = 91;
    fields.mono = 1;
    const ByteVec whole = CfgBytes(fields);

    // size is how many leading bytes of the full file are written, and the other fields are what
    // must be found after reading them.
    struct SRow {
        size_t size;
        uint32_t width, height, depth;
        int32_t brightness;
        int keys, buttons;  // how many bindings the file holds
        int16_t sfx, movie, voice;
        uint8_t mono;
    };
    // The sizes sit on field edges: keys start at byte 20, buttons at 64, the name at 108, the
    // levels at 236 and the mono flag at 251. A field counts only when it is whole: 70 bytes hold
    // one button, 64 to 67, and the two bytes after it are ignored.
    const SRow rows[] = {
        {0, 640, 480, 16, 4, 0, 0, 12287, 167, 201, 0},
        {3, 640, 480, 16, 4, 0, 0, 12287, 167, 201, 0},  // not even the width whole
        {4, 800, 480, 16, 4, 0, 0, 12287, 167, 201, 0},
        {8, 800, 600, 16, 4, 0, 0, 12287, 167, 201, 0},  // width and height at the default depth
        {11, 800, 600, 16, 4, 0, 0, 12287, 167, 201, 0},
        {12, 800, 600, 32, 4, 0, 0, 12287, 167, 201, 0},
        {16, 800, 600, 32, 7, 0, 0, 12287, 167, 201, 0},
        {24, 800, 600, 32, 7, 1, 0, 12287, 167, 201, 0},
        {64, 800, 600, 32, 7, 11, 0, 12287, 167, 201, 0},
        {70, 800, 600, 32, 7, 11, 1, 12287, 167, 201, 0},
        {236, 800, 600, 32, 7, 11, 11, 12287, 167, 201, 0},
        {240, 800, 600, 32, 7, 11, 11, 9000, 167, 201, 0},
        {251, 800, 600, 32, 7, 11, 11, 9000, 90, 91, 0},
        {252, 800, 600, 32, 7, 11, 11, 9000, 90, 91, 1},
    };
    SetRegistryDevice("0", "Primary Display");  // the device name, when the file holds it, matches
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.size);
        SetMarkerBindings();
        GameState.MusicSfxLevel = GameState.MovieLevel = GameState.VoiceLevel = 1;
        // A value of 1 is neither a default nor in the file, so a field the read fails to set is
        // noticed.
        ConfigWidth = ConfigHeight = ConfigDepth = 1;
        BrightnessLevel = 1;
        ByteVec bytes(whole.begin(), whole.begin() + long(row.size));
        ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", bytes));
        Cfg_Read();
        EXPECT_EQ(ConfigWidth, row.width);
        EXPECT_EQ(ConfigHeight, row.height);
        EXPECT_EQ(ConfigDepth, row.depth);
        EXPECT_EQ(BrightnessLevel, row.brightness);
        for (int i = 0; i < CFG_BINDINGS; ++i) {
            // Bindings beyond the end of the file keep their current value instead of going to a
            // default. With 24 bytes, action 0 reads 0x10 and action 1 stays at its marker 0x61.
            EXPECT_EQ(KeyOf(i), i < row.keys ? 0x10 + uint32_t(i) : 0x60 + uint32_t(i)) << i;
            EXPECT_EQ(ButtonOf(i), i < row.buttons ? uint32_t(i) : 20 + uint32_t(i)) << i;
        }
        EXPECT_EQ(SfxLevel, row.sfx);
        EXPECT_EQ(MovieLevel, row.movie);
        EXPECT_EQ(VoiceLevel, row.voice);
        EXPECT_EQ(MonoSound, row.mono);
        EXPECT_EQ(Fix_ReadFile("Vantor.cfg"), bytes);  // read only: the devices matched or were not read
    }
}

TEST_F(CfgTest, ImplausibleModesFallBackToTheDefaultMode) {
    struct SRow {
        uint32_t width, height, depth;
        size_t size;  // bytes of the file
        uint32_t expectWidth, expectHeight, expectDepth;
    };
    // The first row pair holds the accepted limits, 320x200 and 16384x16384, and the next ones
    // step just outside them. Depths 8 and 15 are refused. With 8 bytes the depth of 0 is not in
    // the file, so 1024x768 is judged with the default of 16 and accepted.
    const SRow rows[] = {
        {320, 200, 16, 12, 320, 200, 16},        {16384, 16384, 24, 12, 16384, 16384, 24},
        {319, 200, 16, 12, 640, 480, 16},        {320, 199, 16, 12, 640, 480, 16},
        {16385, 600, 16, 12, 640, 480, 16},      {800, 16385, 16, 12, 640, 480, 16},
        {800, 600, 8, 12, 640, 480, 16},         {800, 600, 15, 12, 640, 480, 16},
        {100, 600, 32, 4, 640, 480, 16},  // a short file's width alone is judged with the defaults
        {800, 100, 32, 8, 640, 480, 16},         {1024, 768, 0, 8, 1024, 768, 16},
        {0xFFFFFFFF, 768, 32, 12, 640, 480, 16},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height) + "x" + std::to_string(row.depth) +
                     " in " + std::to_string(row.size));
        SFixConfig fields;
        fields.width = row.width;
        fields.height = row.height;
        fields.depth = row.depth;
        ByteVec bytes = CfgBytes(fields);
        // Cuts the file before the device name, so the result depends on the mode alone and not on
        // the registry.
        bytes.resize(row.size);
        ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", bytes));
        Cfg_Read();
        EXPECT_EQ(ConfigWidth, row.expectWidth);
        EXPECT_EQ(ConfigHeight, row.expectHeight);
        EXPECT_EQ(ConfigDepth, row.expectDepth);
    }
}

TEST_F(CfgTest, BoundariesOfBrightnessKeysAndButtons) {
    enum EField { BRIGHTNESS, KEY, BUTTON };
    struct SRow {
        EField field;
        uint32_t value;
        bool accepted;
    };
    // Each accepted limit is paired with the first value beyond it. FIX_CFG_NOKEY is a single
    // exception above both ranges: it is accepted for keys and buttons, while the key value one
    // higher is refused.
    const SRow rows[] = {
        {BRIGHTNESS, 0, true},
        {BRIGHTNESS, 9, true},
        {BRIGHTNESS, 10, false},
        {BRIGHTNESS, 0xFFFFFFFF, false},  // -1
        {KEY, 0, true},
        {KEY, 0xFF, true},
        {KEY, 0x100, false},
        {KEY, FIX_CFG_NOKEY, true},
        {KEY, FIX_CFG_NOKEY + 1, false},
        {BUTTON, 0, true},
        {BUTTON, 31, true},
        {BUTTON, 32, false},
        {BUTTON, FIX_CFG_NOKEY, true},
    };
    SetRegistryDevice("0", "Primary Display");
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(int(row.field)) + " = " + std::to_string(row.value));
        SetMarkerBindings();
        SFixConfig fields = SampleConfig();
        const int action = 5;
        // The cast turns 0xFFFFFFFF into -1, which tests the lower end of the range.
        if (row.field == BRIGHTNESS) fields.brightness = int32_t(row.value);
        if (row.field == KEY) fields.keys[action] = row.value;
        if (row.field == BUTTON) fields.buttons[action] = row.value;
        ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", CfgBytes(fields)));
        Cfg_Read();
        // A refused level becomes the default 4. The sample's own level is 6, so the fallback
        // cannot be confused with it.
        const int32_t brightness = row.field == BRIGHTNESS && row.accepted ? int32_t(row.value) : 4;
        // A refused code gives the action (kick) its default binding, not the one it had.
        const uint32_t key = row.field == KEY ? (row.accepted ? row.value : 0x4Du) : fields.keys[action];
        // When another field is under test, the sample's own button 5 must come through unchanged.
        const uint32_t button = row.field == BUTTON ? (row.accepted ? row.value : 4u) : fields.buttons[action];
        EXPECT_EQ(BrightnessLevel, row.field == BRIGHTNESS ? brightness : fields.brightness);
        EXPECT_EQ(KeyOf(action), key);
        EXPECT_EQ(ButtonOf(action), button);
        EXPECT_EQ(KeyOf(action + 1), fields.keys[action + 1]);  // its neighbours are read as ever
        EXPECT_EQ(ButtonOf(action + 1), fields.buttons[action + 1]);
    }
}

TEST_F(CfgTest, OnlyARegularFileIsRead) {
    struct SRow {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. A failed ASSERT
        // inside one leaves just the lambda, not the test.
        void (*make)();
    } rows[] = {
        {"named pipe", [] { ASSERT_EQ(mkfifo("Vantor.cfg", 0666), 0); }},
        {"folder", [] { std::filesystem::create_directory("Vantor.cfg"); }},
    };
    SetRegistryDevice("0", "Primary Display");
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Removes a pipe as well as a folder, so the next row can create its own kind under the
        // same name.
        std::filesystem::remove_all("Vantor.cfg");
        row.make();
        SetMarkerBindings();
        ConfigWidth = 1024;
        BrightnessLevel = 7;
        // Both rows expect the same message, so the one from the first row must not satisfy the
        // second.
        Traces().clear();
        Cfg_Read();  // returns at once: a pipe without a writer would block an ordinary open
        EXPECT_TRUE(Traced("CFG: Vantor.cfg not read: not a regular file\r\n"));
        EXPECT_EQ(ConfigWidth, 640u);  // as when the file is missing
        EXPECT_EQ(BrightnessLevel, 4);
        EXPECT_EQ(SfxLevel, 12287);
        // The marker is still there: as with a short file, an unread file leaves the bindings
        // alone.
        EXPECT_EQ(KeyOf(0), 0x60u);
        EXPECT_EQ(DisplayDeviceIndex, 0);  // the registry was not read
    }
    // Writing replaces the pipe with the file, without blocking on it either.
    std::filesystem::remove_all("Vantor.cfg");
    ASSERT_EQ(mkfifo("Vantor.cfg", 0666), 0);
    Cfg_Write();
    EXPECT_TRUE(std::filesystem::is_regular_file("Vantor.cfg"));
    // The full size shows that a complete file was written and not an empty one.
    EXPECT_EQ(Fix_ReadFile("Vantor.cfg").size(), 252u);
}

TEST_F(CfgTest, WriteGoesThroughATemporaryFile) {
    SetRegistryDevice("0", "Primary Display");
    SFixConfig fields = SampleConfig();
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", CfgBytes(fields)));
    // A temporary file left by an earlier run, even a pipe, is replaced.
    ASSERT_EQ(mkfifo("Vantor.cfg.tmp", 0666), 0);
    Cfg_Read();
    // Changes one setting, so the write has to alter the file and cannot pass by leaving the old
    // one.
    BrightnessLevel = 2;
    Cfg_Write();
    fields.brightness = 2;
    EXPECT_EQ(Fix_ReadFile("Vantor.cfg"), CfgBytes(fields));
    EXPECT_FALSE(std::filesystem::exists("Vantor.cfg.tmp"));
    // Counts the entries of the folder, which also finds a temporary file left under some other
    // name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
}

TEST_F(CfgTest, AFailedWriteKeepsTheOldFile) {
    SetRegistryDevice("0", "Primary Display");
    SFixConfig fields = SampleConfig();
    const ByteVec old = CfgBytes(fields);
    // The message to the player carries the full path, so it is built from the current folder at
    // run time.
    const std::string where = std::filesystem::current_path().string() + "/Vantor.cfg: ";
    // arrange sets up the failure immediately before the write and restore lifts it immediately
    // after, since the checks that follow have to open files themselves.
    struct SRow {
        const char* what;
        void (*arrange)();
        void (*restore)();
        const char* pTrace;
        std::string error;  // what the player reads on standard error
    } rows[] = {
        {"temporary file cannot be made", [] { LimitOpenFiles(0); }, UnlimitOpenFiles, "CFG: cannot create Vantor.cfg.",
         "vantor: cannot save the settings to " + where + "Too many open files (they last for this run only)\n"},
        {"disk full while writing", [] { LimitFileSize(100); }, UnlimitFileSize,
         "CFG: cannot write Vantor.cfg: File too large\r\n",
         "vantor: cannot save the settings to " + where + "File too large (they last for this run only)\n"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", old));
        Cfg_Read();
        BrightnessLevel = 2;
        CTraceCapture capture;
        Traces().clear();
        // The limit of 100 is below the 252 bytes of the file, so the write breaks off part way.
        // The limits hold for the whole process, hence nothing but the write runs under them.
        row.arrange();
        Cfg_Write();
        row.restore();
        EXPECT_TRUE(capture.Saw(row.pTrace));
        EXPECT_EQ(capture.Errors(), std::vector<std::string>{row.error});
        // The old content must survive in full: a partly written temporary file may not take its
        // place.
        EXPECT_EQ(Fix_ReadFile("Vantor.cfg"), old);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
        EXPECT_EQ(BrightnessLevel, 2);  // the setting stays for the run
    }

    // A folder in place of the file: the rename fails and the folder keeps what it holds.
    std::filesystem::remove("Vantor.cfg");
    std::filesystem::create_directory("Vantor.cfg");
    // A file inside makes the folder non-empty and gives something to check for afterwards.
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg/keep", ByteVec{1, 2}));
    Traces().clear();
    Cfg_Write();
    // Renaming a file onto a folder fails with this error, which is passed on in the trace.
    EXPECT_TRUE(Traced("CFG: cannot write Vantor.cfg: Is a directory\r\n"));
    EXPECT_EQ(Fix_ReadFile("Vantor.cfg/keep"), (ByteVec{1, 2}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
}

// A folder left at the temporary name of older builds is not in the way of the write, and stays.
TEST_F(CfgTest, AFolderAtTheOldTemporaryNameBlocksNothing) {
    SetRegistryDevice("0", "Primary Display");
    SFixConfig fields = SampleConfig();
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", CfgBytes(fields)));
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg.tmp/keep", ByteVec{1}));
    Cfg_Read();
    BrightnessLevel = 2;
    CTraceCapture capture;
    Cfg_Write();
    fields.brightness = 2;
    EXPECT_EQ(Fix_ReadFile("Vantor.cfg"), CfgBytes(fields));
    EXPECT_EQ(Fix_ReadFile("Vantor.cfg.tmp/keep"), ByteVec{1});
    EXPECT_TRUE(capture.Errors().empty());
    // Two entries are expected, the configuration file and the old folder. A third would be a
    // temporary file left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 2);
}

TEST_F(CfgTest, AnotherFolderCanBeNamed) {
    SetRegistryDevice("0", "Primary Display");
    std::filesystem::create_directory("elsewhere");
    SFixConfig fields = SampleConfig();
    // The upper-case name also checks that the search ignoring case works in a named folder.
    ASSERT_TRUE(Fix_WriteFile("elsewhere/VANTOR.CFG", CfgBytes(fields)));
    Cfg_SetFolder((std::filesystem::current_path() / "elsewhere").c_str());
    Cfg_Read();
    EXPECT_EQ(ConfigWidth, 1024u);
    BrightnessLevel = 3;
    Cfg_Write();
    fields.brightness = 3;
    EXPECT_EQ(Fix_ReadFile("elsewhere/VANTOR.CFG"), CfgBytes(fields));
    // Nothing may appear in the current folder while another one is named, and no temporary file
    // may stay in the other under either spelling.
    EXPECT_FALSE(std::filesystem::exists("Vantor.cfg"));
    EXPECT_FALSE(std::filesystem::exists("elsewhere/Vantor.cfg.tmp"));
    EXPECT_FALSE(std::filesystem::exists("elsewhere/VANTOR.CFG.tmp"));
    Cfg_SetFolder(nullptr);  // back to the current folder
    Cfg_Read();
    // The current folder holds no configuration file, so the default width shows that the read no
    // longer looks in elsewhere.
    EXPECT_EQ(ConfigWidth, 640u);
}
