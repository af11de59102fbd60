// The black xenoform on "l6a4": the switches its script points lead to, the switch overload with its
// failure marker and the rising object, the run to a switch, and the end of its command list there.
#include <gtest/gtest.h>

#include "tests/bosses/vrask/vrask_fixture.h"
#include "world/objects/switch.h"

namespace {
class VraskSwitchTest : public VraskWorldTest {
protected:
    static constexpr int32_t ENV_REGION = 9;
    void SetUp() override {
        VraskWorldTest::SetUp();
        mSavedEnviro = EnviroRegion;
    }
    void TearDown() override {
        EnviroRegion = mSavedEnviro;
        PSXRegions[ENV_REGION].mpImage = nullptr;
        PSXRegions[ENV_REGION] = SPSXRegion{};
        VraskWorldTest::TearDown();
    }
    // Node 1 the failure marker, node 2 the success marker; then per switch point i an ID_SWITCH_TO point
    // linked to a path end 2000 units along z.
    void LoadSwitchLevel(int32_t points, const std::vector<int16_t>& commands = {-1, 255}) {
        std::vector<TrgNode> nodes = {Trg_Object(999, {}, {}, {0, 0, 0}), Trg_Object(999, {}, {}, {1000, 0, 0})};
        for (int32_t i = 0; i < points; ++i) {
            const uint16_t start = uint16_t(3 + 2 * i);
            nodes.push_back(Trg_IdScriptPoint(ID_SWITCH_TO, {uint16_t(start + 1)}, {i * 3000, 0, 0}));
            nodes.push_back(Trg_IdScriptPoint(0, {}, {i * 3000, 0, 2000}));
        }
        Load(commands, nodes);
    }
    // A switch at the end of switch path i, in the state.
    CSwitch* AddSwitch(int32_t i, int32_t state) {
        auto* p = new CSwitch(nullptr, CItem::NO_NODE);
        p->mPos = CVector(i * 3000 * U, 0, 2000 * U);
        p->mState = state;
        return p;
    }
    CVrask* EndedList() {
        CVrask* p = Make("l6a4_t");
        if (!p) return nullptr;
        Step(p, 2);  // the list ends at once; the next update ends the scene
        return p;
    }
    int32_t mSavedEnviro = -1;
    std::vector<uint32_t> mChecksums;
};

TEST_F(VraskSwitchTest, FindsTheSwitchAtTheEndOfEachPath) {
    struct SRow {
        int32_t points, switches;
        uint32_t found, mask;
        const char* trace;
    };
    const SRow rows[] = {
        {1, 1, 1, 0x1, nullptr},
        {3, 3, 3, 0x7, nullptr},
        {5, 5, 4, 0xF, "More than 4 ID_SWITCH_TO nodes found"},
        {2, 0, 0, 0x0, "No switch found"},  // a point without its switch is not counted
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.points);
        mCapture->Clear();
        LoadSwitchLevel(row.points);
        std::vector<CSwitch*> switches;
        for (int32_t i = 0; i < row.switches; ++i)
            switches.push_back(AddSwitch(i, CSwitch::UP));
        CVrask* p = Make("l6a4_t");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mNumSwitches, row.found);
        EXPECT_EQ(p->mSwitchMask, row.mask);
        for (uint32_t i = 0; i < row.found; ++i) {
            EXPECT_EQ(p->SwitchAt(i), switches[i]);
            EXPECT_EQ(p->mSwitchNodes[i], int32_t(3 + 2 * i));
        }
        if (row.trace) {
            EXPECT_TRUE(mCapture->Saw(row.trace));
        }
        Reset();
    }
}

// From 0xE000, one switch down at normal difficulty adds 64 an update: the 2753rd passes 0x39000, and the
// failure marker is pulsed once; the rising object climbs 18 times the counter.
TEST_F(VraskSwitchTest, TheOverloadFailsTheLevelOnce) {
    struct SRow {
        int32_t down, updates;
    };
    for (const SRow row : {SRow{1, 2753}, SRow{2, 1377}}) {
        SCOPED_TRACE(row.down);
        LoadSwitchLevel(3);
        for (int32_t i = 0; i < 3; ++i)
            AddSwitch(i, i < row.down ? CSwitch::DOWN : CSwitch::OFF);  // none up: the boss presses none
        mChecksums = {0x12345678, 0x26D2DBB7};
        SPSXRegion& r = PSXRegions[ENV_REGION];
        r = SPSXRegion{};
        r.mUsable = 1;
        r.mpImage = reinterpret_cast<uint8_t*>(mChecksums.data());
        r.mChecksums = 0;
        r.mModelCount = 2;
        EnviroRegion = ENV_REGION;
        auto* pRising = new CItem;
        pRising->mRegion = ENV_REGION;
        pRising->mModel = 1;
        pRising->mPos.y = 500 * U;
        pRising->AddToList(&EnvironmentalObjectList);

        CVrask* p = Make("l6a4_t");
        ASSERT_NE(p, nullptr);
        Step(p);  // reads the list to its end
        mCapture->Clear();
        Step(p);  // the end of the list on "l6a4"
        EXPECT_EQ(p->mState, VRASK_WAIT);
        EXPECT_EQ(p->mOverload, 0xE000 + 64 * row.down);
        EXPECT_EQ(pRising->mPos.y, 500 * U - 18 * p->mOverload);
        Step(p, row.updates - 2);
        EXPECT_EQ(p->mOverload, 0xE000 + 64 * row.down * (row.updates - 1));
        EXPECT_LE(p->mOverload, VRASK_OVERLOAD_MAX);
        EXPECT_EQ(Pulses(1), 0u);
        Step(p);
        EXPECT_EQ(p->mOverload, VRASK_OVERLOAD_MAX);
        EXPECT_EQ(Pulses(1), 1u);
        Step(p, 100);
        EXPECT_EQ(Pulses(1), 1u);  // latched: the level is failed once
        EXPECT_EQ(Pulses(2), 0u);
        EXPECT_EQ(pRising->mPos.y, 500 * U - 18 * VRASK_OVERLOAD_MAX);
        Reset();
    }
}

// With every switch out of state 1 the wait gives the switch run's share to the walkabout, and a run
// started without a switch to press returns to the wait.
TEST_F(VraskSwitchTest, TheSwitchRunNeedsASwitchUp) {
    LoadSwitchLevel(2);
    AddSwitch(0, CSwitch::DOWN);
    AddSwitch(1, CSwitch::OFF);
    CVrask* p = EndedList();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mSwitchMask, 0u);
    for (int32_t i = 0; i < 200; ++i) {
        p->SetState(VRASK_WAIT, 1);
        p->mReact &= ~VRASKF_FADE_OUT;
        p->mRegs[0] = 1;
        p->Wait();
        ASSERT_NE(p->mState, VRASK_GO_TO_SWITCH);
    }
    p->SetState(VRASK_GO_TO_SWITCH);
    p->GoToSwitch();
    EXPECT_EQ(p->mState, VRASK_WAIT);
    EXPECT_TRUE(mCapture->Saw("No available switches"));
    Reset();

    // No switch at all.
    LoadSwitchLevel(0);
    p = EndedList();
    ASSERT_NE(p, nullptr);
    p->SetState(VRASK_GO_TO_SWITCH);
    p->GoToSwitch();
    EXPECT_EQ(p->mState, VRASK_WAIT);
}

// The run to a switch: the boss appears at the point, walks the path at the nodes' own height and presses
// the switch from frame 20 of animation 38.
TEST_F(VraskSwitchTest, RunsToASwitchAndPressesIt) {
    LoadSwitchLevel(1);
    CSwitch* pSwitch = AddSwitch(0, CSwitch::UP);
    CVrask* p = EndedList();
    ASSERT_NE(p, nullptr);
    p->SetState(VRASK_GO_TO_SWITCH);
    p->mReact = 0;
    Step(p);
    EXPECT_EQ(p->mSubState, 1);
    EXPECT_EQ(p->mPos.x, 0);
    EXPECT_EQ(p->mPos.z, 0);
    EXPECT_EQ(p->mPos.y, -100 * U);  // on the floor below the point
    EXPECT_EQ(p->mAnim, 12);
    EXPECT_NE(p->mReact & VRASKF_FADE_IN, 0u);
    ASSERT_FALSE(mWorld.mSpeech.empty());
    EXPECT_EQ(mWorld.mSpeech.back().first, 50);
    p->mReact &= ~VRASKF_FADE_IN;
    mpHero->mPos = CVector(0, 0, -20000 * U);  // out of sight behind it
    for (int32_t i = 0; i < 400 && p->mSubState < 3; ++i)
        Step(p);
    EXPECT_EQ(p->mSubState, 3);
    EXPECT_EQ(p->mAnim, 38);
    EXPECT_EQ(p->mPos.z, 2000 * U);
    for (int32_t i = 0; i < 100 && p->mSubState == 3; ++i)
        Step(p);
    EXPECT_EQ(p->mSubState, 4);
    EXPECT_GE(p->mFrame, 20);
    EXPECT_EQ(pSwitch->mState, CSwitch::DOWN);
    for (int32_t i = 0; i < 100 && p->mState == VRASK_GO_TO_SWITCH; ++i)
        Step(p);
    EXPECT_EQ(p->mState, VRASK_WAIT);
}

// A skipped scene leaves the third switch pressed; a scene watched to its end does not; with fewer than
// three switches nothing is pressed.
TEST_F(VraskSwitchTest, TheEndOfTheListPressesTheThirdSwitchAfterASkip) {
    struct SRow {
        int32_t switches;
        bool skip;
        bool pressed;
    };
    for (const SRow row : {SRow{3, true, true}, SRow{3, false, false}, SRow{2, true, false}}) {
        SCOPED_TRACE(testing::Message() << row.switches << " skip " << row.skip);
        LoadSwitchLevel(row.switches, {-1, 6, 3, 100, 100, 255});
        std::vector<CSwitch*> switches;
        for (int32_t i = 0; i < row.switches; ++i)
            switches.push_back(AddSwitch(i, CSwitch::UP));
        CVrask* p = Make("l6a4_t");
        ASSERT_NE(p, nullptr);
        Step(p, 2);
        EXPECT_EQ(p->mState, VRASK_SCRIPTED);
        CutSceneSkipRequest = row.skip ? 1 : 0;
        for (int32_t i = 0; i < 200 && p->mState == VRASK_SCRIPTED; ++i)
            Step(p);
        CutSceneSkipRequest = 0;
        EXPECT_EQ(p->mState, VRASK_WAIT);
        EXPECT_EQ(p->mSkipped, row.skip ? 1 : 0);
        EXPECT_GE(p->mOverload, 0xE000);
        if (row.switches >= 3) {
            EXPECT_EQ(switches[2]->mState, row.pressed ? CSwitch::DOWN : CSwitch::UP);
        }
        for (int32_t i = 0; i < std::min(row.switches, 2); ++i)
            EXPECT_EQ(switches[i]->mState, CSwitch::UP);
        Reset();
    }
}
}  // namespace
