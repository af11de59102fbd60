// The 252-byte configuration file and the display device named in the registry.
#include <algorithm>
#include <cstring>

#include "D3d/dxinit.h"
#include "core/config/cfg.h"
#include "core/input/pcinput.h"
#include "core/sound/dcsfx.h"
#include "platform/registry.h"
#include "platform/startup.h"
#include "tests/core/flow/spine_fixture.h"
#include "tests/fixtures/cfg_writer.h"

namespace {
// A config that differs from the defaults in every group of fields.
SFixConfig SampleConfig() {
    SFixConfig c;
    c.width = 1024;
    c.height = 768;
    c.depth = 32;
    c.brightness = 6;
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
    Plat_Registry().Clear();
    Plat_Registry().Set(CFG_REGISTRY_KEY, "DisplayDevice", pNumber);
    Plat_Registry().Set(CFG_REGISTRY_KEY, "DisplayDeviceName", pName);
}
}  // namespace

class CfgTest : public CSpineTest {
protected:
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
    uint32_t key = 0;
    PCINPUT_GetKeyBinding(1u << 4, &key);
    EXPECT_EQ(key, 0x39u);
    Cfg_Write();
    EXPECT_EQ(Fix_ReadFile("Vantor.cfg"), bytes);
}

TEST_F(CfgTest, SoftwareFlagIsDiscarded) {
    SetRegistryDevice("0", "Primary Display");
    SFixConfig fields = SampleConfig();
    fields.softRender = 1;
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", CfgBytes(fields)));
    Cfg_Read();
    EXPECT_EQ(SoftRenderMode, 0);
}

TEST_F(CfgTest, DeviceChangeResetsTheModeAndKeepsTheRest) {
    SetRegistryDevice("2", "New Card");
    SFixConfig fields = SampleConfig();
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", CfgBytes(fields)));
    Cfg_Read();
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
    Cfg_Read();
    SetRegistryDevice("1", "Card");
    Cfg_Read();
    fields.width = 640;
    fields.height = 480;
    fields.depth = 16;
    fields.device = "Card";
    EXPECT_EQ(Fix_ReadFile("Vantor.cfg"), CfgBytes(fields));
}

TEST_F(CfgTest, NoRegistryEmptiesTheDeviceName) {
    Plat_Registry().Clear();
    SFixConfig fields = SampleConfig();
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", CfgBytes(fields)));
    Cfg_Read();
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
    EXPECT_EQ(ConfigWidth, 1024u);
    EXPECT_EQ(BrightnessLevel, 4);
    EXPECT_EQ(SfxLevel, 12287);
    EXPECT_EQ(VoiceLevel, 201);
}

TEST_F(CfgTest, BadValuesFromTheFileAreRefused) {
    SetRegistryDevice("0", "Primary Display");
    PCINPUT_SetKeyBinding(1u << 0, 0xC8);
    PCINPUT_SetJoyBinding(1u << 5, 1);
    SFixConfig fields = SampleConfig();
    fields.width = 0xFFFFFFFF;
    fields.brightness = 12;  // the level indexes the gamma table: 0..9
    fields.keys[0] = 0x12345;
    fields.buttons[5] = 99;
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", CfgBytes(fields)));
    Cfg_Read();
    EXPECT_EQ(ConfigWidth, 640u);
    EXPECT_EQ(ConfigHeight, 480u);
    EXPECT_EQ(BrightnessLevel, 4);
    uint32_t key = 0, button = 0;
    PCINPUT_GetKeyBinding(1u << 0, &key);
    PCINPUT_GetJoyBinding(1u << 5, &button);
    EXPECT_EQ(key, 0xC8u);
    EXPECT_EQ(button, 1u);
}

TEST_F(CfgTest, FoundWhateverTheCaseOfItsName) {
    SetRegistryDevice("0", "Primary Display");
    SFixConfig fields = SampleConfig();
    ASSERT_TRUE(Fix_WriteFile("VANTOR.CFG", CfgBytes(fields)));
    Cfg_Read();
    EXPECT_EQ(ConfigWidth, 1024u);
    Cfg_Write();  // written back over the same file, not beside it
    EXPECT_FALSE(std::filesystem::exists("Vantor.cfg") && std::filesystem::exists("VANTOR.CFG") &&
                 !std::filesystem::equivalent("Vantor.cfg", "VANTOR.CFG"));
    EXPECT_EQ(Fix_ReadFile("VANTOR.CFG"), CfgBytes(fields));
}

TEST_F(CfgTest, DeviceNameWithoutTerminatorIsBounded) {
    SetRegistryDevice("0", std::string(127, 'a').c_str());
    SFixConfig fields = SampleConfig();
    ByteVec bytes = CfgBytes(fields);
    std::memset(bytes.data() + 108, 'a', 128);
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", bytes));
    Cfg_Read();
    EXPECT_EQ(ConfigWidth, 1024u);  // the first 127 characters match the registry
}
