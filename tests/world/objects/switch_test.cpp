// Switches, laser fences and trip wires from their trigger nodes: presses, signals, spring back,
// training targets, missing parts, the fence's segments and burn, and the trip wire's single pulse.
#include <gtest/gtest.h>

#include "tests/world/props_fixture.h"

namespace {
class SwitchTest : public CPropsTest {
protected:
    // Node 0: the switch, linked to the command point 1; nodes 2 to 5 the target marker objects.
    CSwitch* MakeSwitch(int16_t state, uint16_t returnTime, uint32_t down = 0xB2) {
        SetEnviroItems({0xA1, 0xB2});
        STrgFile f;
        f.mNodes.push_back(Trg_Object(CSwitch::TYPE, {1}, {OBJFLAG_ACTIVE}, {5, 6, 7},
                                      Props_SwitchData(0xA1, down, state, returnTime)));
        f.mNodes.push_back(Trg_CommandPoint({}, 0x55, STrgList()));
        for (TrgPos marker : {TrgPos{100, 0, 0}, TrgPos{0, 0, 0}, TrgPos{100, 0, 100}, TrgPos{0, 0, 100}})
            f.mNodes.push_back(Trg_Object(999, {}, {}, marker));
        if (!Load(f)) return nullptr;
        return static_cast<CSwitch*>(Trig_CreateObject(0));
    }
    bool Shown(int i) const { return !(mEnvItems[i].mFlags & CBody::BODYFLAG_HIDDEN); }
};
}  // namespace

TEST_F(SwitchTest, ATimedSwitchPulsesOnTheWayDownOnlyAndSpringsBack) {
    CSwitch* p = MakeSwitch(1, 90);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ControlBaddyList, p);
    EXPECT_EQ(p->mPos, CVector(5 * UNIT, 6 * UNIT, 7 * UNIT));
    EXPECT_TRUE(Shown(0));
    EXPECT_FALSE(Shown(1));
    EXPECT_EQ(p->GetTargetPoint(), &p->mUpPos);
    p->Press();
    EXPECT_EQ(p->mState, CSwitch::DOWN);
    EXPECT_TRUE(Shown(1));
    EXPECT_EQ(PulsesOf(1), 1);
    for (int i = 0; i < 45; ++i)
        Frame(&ControlBaddyList);
    EXPECT_EQ(p->mState, CSwitch::DOWN);  // 90 ticks: not yet more than the return time
    Frame(&ControlBaddyList);
    EXPECT_EQ(p->mState, CSwitch::UP);
    EXPECT_EQ(PulsesOf(1), 1);
    // A toggle switch pulses both ways.
    p->mReturnTime = 0;
    p->Press();
    p->Press();
    EXPECT_EQ(PulsesOf(1), 3);
}

TEST_F(SwitchTest, ASignalLocksADownSwitchUntilTheNextReArmsIt) {
    CSwitch* p = MakeSwitch(2, 0);
    EXPECT_EQ(p->mState, CSwitch::DOWN);
    p->mSignals |= 1;
    Frame(&ControlBaddyList);
    EXPECT_EQ(p->mState, CSwitch::OFF);
    EXPECT_EQ(p->GetTargetPoint(), nullptr);
    p->Press();
    EXPECT_EQ(p->mState, CSwitch::OFF);
    EXPECT_EQ(PulsesOf(1), 0);
    p->mSignals |= 1;
    Frame(&ControlBaddyList);
    EXPECT_EQ(p->mState, CSwitch::UP);
    EXPECT_TRUE(Shown(0));
    EXPECT_FALSE(Shown(1));
    EXPECT_EQ(Switch_FindByPart(&mEnvItems[1]), p);
    EXPECT_EQ(Switch_FindByPart(nullptr), nullptr);
    EXPECT_TRUE(mCapture->Saw("Bad item"));
}

TEST_F(SwitchTest, TrainingTargetsScoreAndReportToTheirMarkers) {
    const struct {
        int16_t state;
        int32_t presses;
        int32_t score;
        const char* marker;
    } rows[] = {{3, 2, 2, "node 3"}, {4, 1, -1, "node 2"}, {3, 0, 0, "node 5"}, {4, 0, 0, "node 4"}};
    for (const auto& row : rows) {
        mpHero->mTargetScore = 0;
        mCapture->Clear();
        CSwitch* p = MakeSwitch(row.state, 30);
        EXPECT_EQ(mEnvItems[1].mColour, 0u);
        for (int i = 0; i < row.presses; ++i)
            p->Press();
        for (int i = 0; i < 60 && !p->IsDead(); ++i)
            Frame(&ControlBaddyList);
        EXPECT_EQ(mpHero->mTargetScore, row.score) << row.state;
        EXPECT_TRUE(mCapture->Saw(std::string("Sending pulse to ") + row.marker)) << row.marker;
        EXPECT_TRUE(p->IsDead());
        EXPECT_FALSE(Shown(1));
        delete p;
        Trig_ClearCommandPoints();
        Trig_FreeTriggerFile();
    }
}

TEST_F(SwitchTest, APartThatNamesNoEnvironmentItemIsReportedAndLeftAlone) {
    CSwitch* p = MakeSwitch(1, 0, 0xDEAD);
    EXPECT_TRUE(mCapture->Saw("Bad item"));
    EXPECT_EQ(p->mpDownPart, nullptr);
    p->Press();
    p->Press();
    p->mSignals |= 1;
    Frame(&ControlBaddyList);
    EXPECT_EQ(PulsesOf(1), 3);  // down, up (a toggle), and down again by the signal
    mCapture->Clear();
    MakeSwitch(9, 0);
    EXPECT_TRUE(mCapture->Saw("Bad switch state"));
}

TEST_F(SwitchTest, LaserFencesHaveAtLeastFourSegmentsAndBurnOnlyOnContact) {
    const struct {
        int32_t length;
        int32_t segments;
        int16_t type;
    } rows[] = {{1000, 4, 404}, {4096, 8, 408}};
    for (const auto& row : rows) {
        Stub_StartRecording();
        STrgFile f;
        f.mNodes.push_back(Trg_Object(row.type, {1}, {OBJFLAG_ACTIVE}, {0, 0, 0}));
        f.mNodes.push_back(Trg_Point({}, {row.length, 0, 0}));
        ASSERT_TRUE(Load(f));
        auto* p = static_cast<CLaserFence*>(Trig_CreateObject(0));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mIsFence, row.type == 404);
        const int32_t g = row.type == 404 ? 32 : 128;
        const CWavyBeam* pBeam = p->mpBeam;
        ASSERT_NE(pBeam, nullptr);
        EXPECT_EQ(pBeam->mNumPoints, row.segments + 1);
        EXPECT_EQ(pBeam->mPoints[1].r, 32);
        EXPECT_EQ(pBeam->mPoints[1].g, g);
        EXPECT_EQ(pBeam->mPoints[1].b, 160 - g);
        EXPECT_EQ(pBeam->mPoints[1].mWidth, 700 / 20);
        EXPECT_EQ(pBeam->mAmplitudeA, 32);
        EXPECT_EQ(pBeam->mAmplitudeB, 48);
        EXPECT_EQ(pBeam->mWaveNumberA, 440);
        EXPECT_EQ(pBeam->mWaveSpeedA, 110);
        EXPECT_EQ(pBeam->mWaveNumberB, 800);
        EXPECT_EQ(pBeam->mWaveSpeedB, 147);
        EXPECT_EQ(pBeam->mStartPoint, CVector());
        // Beside the beam, inside the widened box: hurt only when the body touches it.
        mpHero->mPos = CVector(500 * UNIT, 0, 200 * UNIT);
        mpHero->mHits.clear();
        mFakes.mpOnLine = nullptr;
        Frame(&ControlBaddyList);
        EXPECT_TRUE(mpHero->mHits.empty());
        mFakes.mpOnLine = mpHero;
        Frame(&ControlBaddyList);
        ASSERT_EQ(mpHero->mHits.size(), 1u);
        EXPECT_EQ(mpHero->mHits[0].mDamage, 10);
        mpHero->mPos = CVector(500 * UNIT, 0, 300 * UNIT);  // outside the box
        Frame(&ControlBaddyList);
        EXPECT_EQ(mpHero->mHits.size(), 1u);
        delete p;
        Trig_ClearCommandPoints();
        Trig_FreeTriggerFile();
    }
    // Linked to nothing, or to itself: reported and inert.
    STrgFile f;
    f.mNodes.push_back(Trg_Object(404, {}, {OBJFLAG_ACTIVE}, {0, 0, 0}));
    f.mNodes.push_back(Trg_Object(404, {1}, {OBJFLAG_ACTIVE}, {0, 0, 0}));
    ASSERT_TRUE(Load(f));
    auto* pBad = static_cast<CLaserFence*>(Trig_CreateObject(0));
    auto* pSelf = static_cast<CLaserFence*>(Trig_CreateObject(1));
    EXPECT_TRUE(mCapture->Saw("LaserFence trigger has bad links"));
    EXPECT_TRUE(mCapture->Saw("LaserFence trigger linked to itself"));
    EXPECT_TRUE(pBad->mInert && pSelf->mInert);
    mpHero->mHits.clear();
    Frame(&ControlBaddyList);
    EXPECT_TRUE(mpHero->mHits.empty());
}

TEST_F(SwitchTest, ATripWirePulsesOnceForTheHeroAndDiesAfterHeLeaves) {
    STrgFile f;
    f.mNodes.push_back(Trg_Object(CTripWire::TYPE, {2, 1}, {OBJFLAG_ACTIVE}, {0, 0, 0}));
    f.mNodes.push_back(Trg_Point({}, {500, 0, 0}));
    f.mNodes.push_back(Trg_CommandPoint({}, 0x66, STrgList()));
    ASSERT_TRUE(Load(f));
    auto* p = static_cast<CTripWire*>(Trig_CreateObject(0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mEnd, CVector(500 * UNIT, 0, 0));
    EXPECT_EQ(p->mPulseNode, 2);
    ASSERT_NE(p->mpLine, nullptr);
    // A crate across it is not the hero.
    struct CCrate : CItem {};
    auto* pCrate = new CCrate;
    pCrate->AddToList(&EnvironmentalObjectList);
    mFakes.mpOnLine = pCrate;
    Frame(&ControlBaddyList);
    EXPECT_EQ(PulsesOf(2), 0);
    const uint8_t red = uint8_t(p->mpLine->mpPoints[0].mColour);
    EXPECT_GE(red, 24);
    EXPECT_LE(red, 39);
    mFakes.mpOnLine = mpHero;
    for (int i = 0; i < 3; ++i)
        Frame(&ControlBaddyList);
    EXPECT_EQ(PulsesOf(2), 1);
    EXPECT_EQ(mFakes.mPlayed, std::vector<uint16_t>{41});
    EXPECT_EQ(p->mpLine->mpPoints[0].mColour & 0xFF, 255u);
    mFakes.mpOnLine = nullptr;
    int32_t updates = 0;
    while (!p->IsDead() && updates < 100) {
        Frame(&ControlBaddyList);
        ++updates;
    }
    EXPECT_EQ(updates, 61);
    EXPECT_EQ(PulsesOf(2), 1);
}

TEST_F(SwitchTest, ASignalledTripWireNeverPulsesAndWrongLinksMakeItInert) {
    STrgFile f;
    f.mNodes.push_back(Trg_Object(CTripWire::TYPE, {1, 2}, {OBJFLAG_ACTIVE}, {0, 0, 0}));  // 0
    f.mNodes.push_back(Trg_CommandPoint({}, 0x66, STrgList()));                            // 1
    f.mNodes.push_back(Trg_Point({}, {500, 0, 0}));                                        // 2
    f.mNodes.push_back(Trg_Object(CTripWire::TYPE, {2, 2}, {OBJFLAG_ACTIVE}, {0, 0, 0}));  // 3
    f.mNodes.push_back(Trg_Object(CTripWire::TYPE, {2}, {OBJFLAG_ACTIVE}, {0, 0, 0}));     // 4
    ASSERT_TRUE(Load(f));
    auto* p = static_cast<CTripWire*>(Trig_CreateObject(0));
    EXPECT_EQ(p->mPulseNode, 1);
    p->mSignals |= 1;
    int32_t updates = 0;
    while (!p->IsDead() && updates < 100) {
        Frame(&ControlBaddyList);
        ++updates;
    }
    EXPECT_EQ(updates, 61);
    EXPECT_EQ(PulsesOf(1), 0);
    auto* pTwoPoints = static_cast<CTripWire*>(Trig_CreateObject(3));
    auto* pOneLink = static_cast<CTripWire*>(Trig_CreateObject(4));
    EXPECT_TRUE(mCapture->Saw("Incorrect link node for CTripWire node."));
    EXPECT_TRUE(mCapture->Saw("Incorrect number of links for CTripWire node."));
    EXPECT_TRUE(pTwoPoints->mInert && pOneLink->mInert);
    mFakes.mpOnLine = mpHero;
    Frame(&ControlBaddyList);
    EXPECT_TRUE(mFakes.mPlayed.empty());
}
