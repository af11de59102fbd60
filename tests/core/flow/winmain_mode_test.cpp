// A configuration that names a display mode this display lacks: the start-up takes the nearest listed
// mode for the whole run, depth included, and says so naming the file.
#include <array>
#include <string>

#include "D3d/dxinit.h"
#include "core/config/cfg.h"
#include "core/flow/winmain.h"
#include "tests/core/flow/spine_fixture.h"
#include "tests/fixtures/cfg_writer.h"
#include "tests/fixtures/fixtures.h"

namespace {
class WinMainModeTest : public CSpineTest {
protected:
    void SetUp() override {
        CSpineTest::SetUp();
        mSaved = {ConfigWidth, ConfigHeight, ConfigDepth};
    }
    void TearDown() override {
        Plat_SetDriverProfile(Plat_DefaultDriverProfile());
        HasHardware3D = 1;
        ConfigWidth = mSaved[0];
        ConfigHeight = mSaved[1];
        ConfigDepth = mSaved[2];
        CSpineTest::TearDown();
    }
    CTempDir mDir;
    std::array<uint32_t, 3> mSaved{};
};
}  // namespace

TEST_F(WinMainModeTest, AModeTheDisplayLacksStartsTheGameInTheNearestListedOne) {
    SFixConfig config;
    config.width = 1000;
    config.height = 700;
    config.depth = 24;  // no mode of the display has 24 bits: the nearest of any depth
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", Fix_ConfigBytes(config)));
    // Neither a hardware device nor MMX: the run stops right after the display start-up.
    SPlatDriverProfile profile = Plat_DefaultDriverProfile();
    profile.mDevices3D = {{EPlatDevice3DKind::Rgb, "RGB Emulation", "Software rasteriser"}};
    Plat_SetDriverProfile(profile);
    PlatFaults.mCpuHasMMX = 0;
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), WIN_EXIT_REFUSED);
    EXPECT_EQ(ConfigWidth, 1024u);
    EXPECT_EQ(ConfigHeight, 768u);
    EXPECT_EQ(ConfigDepth, 16u);
    bool told = false;
    for (const std::string& e : mpCapture->Errors())
        told = told || e.find(
                           "Vantor.cfg in . asks for the display mode 1000x700x24, which this display does not have; "
                           "the game starts in 1024x768x16") != std::string::npos;
    EXPECT_TRUE(told);
}
