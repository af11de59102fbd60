// The helicopter's trigger commands run from a command list: with no helicopter each skips its words
// and does nothing, so the list's next command still reads right; with one they drive it.
#include <gtest/gtest.h>

#include "effects/bit.h"
#include "enemies/chopper/chopper_internal.h"
#include "tests/world/trig_fixture.h"

namespace {

STrgList ChopperList() {
    return STrgList()
        .Op(203).W(90)             // SetChopperAngle
        .Op(204).W(2)              // ChopperFollowWayPoints
        .Op(205)                   // ChopperContinue
        .Op(206).W(33)             // ChopperVelocity
        .Op(207).W(2)              // ChopperMinHeight
        .Op(210).W(0).W(0)         // ChopperSetFlag
        .Op(212).W(2).W(2)         // ChopperFireMachineGunAtWayPoint
        .Op(208).W(100).W(50).W(0).W(20).W(60).W(255).W(128).W(10);  // a text box after them
}

TEST_F(CTrigTest, ChopperCommandsWithoutAHelicopterSkipTheirWords) {
    STrgFile f;
    f.mNodes = {Trg_CommandPoint({1}, 1, ChopperList()), Trg_Point({}, {1, 2, 3}),
                Trg_IdScriptPoint(0, {}, {10, -400, 30})};
    ASSERT_TRUE(Load(f));
    Trig_ExecuteCommandList(Trig_FindCommandPoint(0)->mpList, 0, 0);
    EXPECT_NE(TextBoxList, nullptr) << "the command after them was read at its own words";
    Bit_ClearTextBoxes();
}

TEST_F(CTrigTest, ChopperCommandsDriveTheHelicopter) {
    STrgFile f;
    f.mNodes = {Trg_CommandPoint({1}, 1, ChopperList()), Trg_Point({}, {1, 2, 3}),
                Trg_IdScriptPoint(0, {}, {10, -400, 30})};
    ASSERT_TRUE(Load(f));
    static constexpr uint8_t PLACEMENT[CChopper::PLACEMENT] = {};
    auto* p = new CChopper(PLACEMENT, 0);
    Trig_ExecuteCommandList(Trig_FindCommandPoint(0)->mpList, 0, 0);
    EXPECT_EQ(p->mBaseAngle, (90 * 182) >> 4);
    EXPECT_EQ(p->mScriptNode, 2);
    EXPECT_NE(p->mBaddyFlags & CChopper::FLAG_FOLLOW, 0u);
    EXPECT_NE(p->mBaddyFlags & CChopper::FLAG_CONTINUE, 0u);
    EXPECT_EQ(p->mSpeed, 33);
    EXPECT_EQ(p->mMinHeight, -400 * 4096);
    EXPECT_EQ(p->mMayFire, 0);
    EXPECT_EQ(p->mState, CHOPPER_STRAFE);
    EXPECT_EQ(p->mRegs[0], 2);
    EXPECT_EQ(p->mTargetPos, CVector(10 * 4096, -400 * 4096, 30 * 4096));
    EXPECT_NE(TextBoxList, nullptr);
    Bit_ClearTextBoxes();
}

}  // namespace
