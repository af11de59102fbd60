// The configuration writer of the tests and the demo data agrees with the game's reader and writer.
#include "tests/fixtures/cfg_writer.h"
#include "D3d/dxinit.h"
#include "core/config/cfg.h"
#include "core/input/pcinput.h"
#include "platform/registry.h"
#include "platform/startup.h"
#include "tests/core/flow/spine_fixture.h"
#include "tests/fixtures/fixtures.h"

class CfgWriterTest : public CSpineTest {
protected:
    CTempDir mDir;
};

TEST_F(CfgWriterTest, DefaultConfigReadsAsAFirstStartAndWritesBackTheSame) {
    Plat_Registry().Clear();
    const ByteVec bytes = Fix_ConfigBytes(SFixConfig{});
    ASSERT_EQ(bytes.size(), FIX_CFG_SIZE);
    ASSERT_TRUE(Fix_WriteFile("Vantor.cfg", bytes));
    Cfg_Read();
    EXPECT_EQ(ConfigWidth, 640u);
    EXPECT_EQ(ConfigHeight, 480u);
    EXPECT_EQ(ConfigDepth, 16u);
    EXPECT_EQ(BrightnessLevel, 4);
    uint32_t code = 0;
    PCINPUT_GetKeyBinding(0x10, &code);  // jump: number pad 2
    EXPECT_EQ(code, 0x50u);
    PCINPUT_GetJoyBinding(0x1, &code);  // up: the stick, no button
    EXPECT_EQ(code, FIX_CFG_NOKEY);
    Cfg_Write();
    EXPECT_EQ(Fix_ReadFile("Vantor.cfg"), bytes);
}
