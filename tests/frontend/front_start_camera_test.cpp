// The level start's last word on the camera: whatever mode the restart point's list chose, the level
// begins with the camera following the hero.
#include <cstring>

#include "core/math/matrix.h"
#include "frontend/front.h"
#include "hero/player.h"
#include "tests/world/trig_fixture.h"
#include "world/camera.h"

namespace {
class FrontStartCameraTest : public CTrigTest {
protected:
    void SetUp() override {
        CTrigTest::SetUp();
        Math_BuildSinCosTable();
    }
    void TearDown() override {
        Fix_DeleteAllItems();
        Trig_ClearCommandPoints();
        Trig_FreeTriggerFile();
        Player_SetLevelModuleHook(nullptr, 0);
        CTrigTest::TearDown();
    }
};
}  // namespace

TEST_F(FrontStartCameraTest, TheCameraFollowsTheHeroAfterARestartListThatSetItsMode) {
    STrgFile f;
    f.mNodes = {Trg_AutoExec(STrgList().Op(176).S("start")),                                                     // 0
                Trg_RestartPoint({}, {10, 0, 30}, {0, 0, 0}, "start", STrgList().Op(160).W(CAMMODE_FIXEDPOS))};  // 1
    Mount({{"l2a1_t.trg", Trg_WriteFile(f)}});
    std::strcpy(GameState.LevelName, "l2a1_t");
    GameState.RestartName[0] = 0;
    Front_StartLevel(&GameState, 0);
    EXPECT_TRUE(Traced("SetCamMode"));  // the restart list ran
    CCamera* pCamera = Cam_Get();
    ASSERT_NE(pCamera, nullptr);
    EXPECT_EQ(pCamera->mMode, CAMMODE_FOLLOW);
}
