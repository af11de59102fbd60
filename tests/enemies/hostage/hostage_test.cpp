// The hostages: settling and idling, the alarm on each difficulty (the thug's fire called on normal and
// hard, one spoken line on kid mode and easy), the panic reminder's 16 updates and its 76 after
// cowering, the fade without a next node, the killed flash, the variants and the module's unload.
#include "tests/enemies/hostage/hostage_fixture.h"

namespace {
// Drives a hostage through single updates while the hero is moved about by hand, then reads back
// its state, message list, speech and colour. Idle makes a hostage and gives it the one update
// that settles it, and Alarm brings the hero close for a single update. The tests that loop over
// rows delete their hostage at the end of each pass, so the next row starts without it. Whatever
// is left at the end goes in the base fixture's TearDown.
class HostageTest : public HostageWorldTest {
protected:
    // A hostage settled and idle, the hero far away.
    CHostage* Idle(int32_t type = HOSTAGE) {
        // ASSERT macros can't be used in a function that returns a value, so a failed creation is
        // passed on as null for the caller to assert on.
        CHostage* p = MakeHostage(type);
        if (!p) return nullptr;
        Step(p);
        return p;
    }
    // The hero comes within 200 and the hostage is alarmed.
    void Alarm(CHostage* p) {
        // 150 units is inside the alarm's reach of 200. The hero goes back to the SetUp position
        // straight after the update, so later updates don't see him near.
        mpHero->mPos = p->mPos + CVector(150 * U, 0, 0);
        Step(p);
        mpHero->mPos = CVector(0, -100 * U, 5000 * U);
    }
};
}  // namespace

TEST_F(HostageTest, SettlesOnTheFloorAndIdles) {
    // Up is negative y, so this starts 50 units higher than where the hostage comes to rest.
    CHostage* p = MakeHostage(HOSTAGE, CVector(0, -150, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mType, HOSTAGE);
    EXPECT_EQ(p->mRadius, 128);
    EXPECT_EQ(p->mShadowSize, 48);
    EXPECT_FALSE(p->mItemFlags & CItem::ITEMFLAG_TARGETABLE);
    EXPECT_TRUE(p->mBaddyFlags & 0x01);
    Step(p);
    EXPECT_EQ(p->mHostageState, HS_IDLE);
    EXPECT_EQ(p->mPos.y, -100 * U) << "it stands 100 units above the floor at 0";
    EXPECT_GE(p->mWaitCounter, 119);
    EXPECT_LT(p->mWaitCounter, 240);
    EXPECT_EQ(p->mAnim, 0);
}

TEST_F(HostageTest, TheAlarmOnEachDifficulty) {
    struct SRow {
        int32_t difficulty;
        bool thugAlerted;
        bool speaks;
    };
    // In each row exactly one of the two outcomes holds: the hostage may speak, or the thug is
    // called.
    const SRow rows[] = {{0, false, true}, {1, false, true}, {2, true, false}, {3, true, false}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.difficulty);
        Difficulty = row.difficulty;
        mWorld.mSpeech.clear();
        // Node 0 is the hostage's own and links to a point 2000 units along x. The file must be
        // loaded before the hostage is made, since the creation record then points into its data.
        LoadNodes({ObjectNode(HOSTAGE, {1}, {0, -100, 0}), Trg_IdScriptPoint(0, {}, {2000, -100, 0})});
        CHostage* p = MakeHostage(HOSTAGE, CVector(0, -100, 0), 0);
        // The thug has to exist before the alarm. With none to call, the hostage sends itself a
        // reminder, which the checks below rule out.
        CBaddy* pThug = MakeThug(CVector(3000 * U, -100 * U, 0));
        Step(p);
        Alarm(p);
        EXPECT_EQ(p->mHostageState, HS_ALARMED);
        EXPECT_EQ(Messages(pThug, MSG_SHOOT_ME), row.thugAlerted ? 1 : 0);
        EXPECT_EQ(Messages(p, MSG_PANIC_REMINDER), 0);
        EXPECT_EQ((p->mNodeFlags & HOSTAGE_MAY_SPEAK) != 0, row.speaks);
        // Finish stops as soon as the anim has ended. The state changes in the update after that,
        // hence the extra Step.
        Finish(p);
        Step(p);
        EXPECT_EQ(p->mHostageState, HS_RUN) << "the path has a next node";
        // The hero comes within 512 while it runs, twice.
        mpHero->mPos = p->mPos + CVector(400 * U, 0, 0);
        // The frame count moves on before both updates, giving the second its own chance to speak.
        // One line is still all that is expected.
        mWorld.mFrameCount += 20;
        Step(p);
        mWorld.mFrameCount += 20;
        Step(p);
        ASSERT_EQ(mWorld.mSpeech.size(), row.speaks ? 1u : 0u);
        if (row.speaks) {
            EXPECT_EQ(mWorld.mSpeech[0].first, 7);
            // The clip is one of a set, so any member passes. Cowering uses other clips, 9 to 11.
            const int32_t clip = mWorld.mSpeech[0].second;
            EXPECT_TRUE(clip == 0 || clip == 1 || clip == 2 || clip == 4 || clip == 12) << clip;
        }
        // The hostage was created from a pointer into the trigger file's data, so it is deleted
        // before the file is freed.
        delete p;
        delete pThug;
        Trig_FreeTriggerFile();
        mpHero->mPos = CVector(0, -100 * U, 5000 * U);
    }
}

TEST_F(HostageTest, TheAlarmReachesBelow200Units) {
    const struct {
        int32_t distance;
        bool alarmed;
    } cases[] = {{199, true}, {200, false}, {201, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        CHostage* p = Idle();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->mHostageState, HS_IDLE);
        // The offset lies along z alone, so the distance is exact: 199 units alarms and exactly
        // 200 does not.
        mpHero->mPos = p->mPos + CVector(0, 0, c.distance * U);
        Step(p);
        EXPECT_EQ(p->mHostageState, c.alarmed ? HS_ALARMED : HS_IDLE);
        delete p;
        mpHero->mPos = CVector(0, -100 * U, 5000 * U);
    }
}

TEST_F(HostageTest, WithoutAThugItRemindsItselfEvery16Updates) {
    CHostage* p = Idle();
    ASSERT_NE(p, nullptr);
    Alarm(p);
    ASSERT_EQ(Messages(p, MSG_PANIC_REMINDER), 1) << "no thug: it reminds itself";
    // Made after the alarm, so the call can reach this thug through the reminder alone.
    CBaddy* pThug = MakeThug(CVector(3000 * U, -100 * U, 0));
    int32_t updates = 0;
    // The cap of 100 turns a reminder that never comes into a failed count instead of an endless
    // loop.
    while (Messages(pThug, MSG_SHOOT_ME) == 0 && updates < 100) {
        Step(p);
        ++updates;
    }
    EXPECT_EQ(updates, 16);
    EXPECT_EQ(Messages(p, MSG_PANIC_REMINDER), 0) << "answered, the reminder goes";
}

TEST_F(HostageTest, ACoweringHostageHoldsItsReminderAndNeeds76UpdatesAfter) {
    // A long path: it runs for all the updates the test counts.
    LoadNodes({ObjectNode(HOSTAGE, {1}, {0, -100, 0}), Trg_IdScriptPoint(0, {}, {20000, -100, 0})});
    CHostage* p = MakeHostage(HOSTAGE, CVector(0, -100, 0), 0);
    Step(p);
    ASSERT_NE(p, nullptr);
    Alarm(p);
    CBaddy* pThug = MakeThug(CVector(3000 * U, -100 * U, 0));
    // The message names the thug as sender, which is how it becomes the threat handle checked
    // below. The hostage acts on it in its next update.
    new CMessage(pThug, p, MSG_THREATENED, nullptr);
    Step(p);
    ASSERT_EQ(p->mHostageState, HS_COWER);
    EXPECT_EQ(Mem_GetHandlePtr(p->mhThreat), pThug);
    EXPECT_EQ(p->mWaitCounter, 100) << "normal";
    EXPECT_EQ(p->mAnim, 5);
    ASSERT_FALSE(mWorld.mSpeech.empty());
    EXPECT_EQ(mWorld.mSpeech[0].first, 7);
    EXPECT_GE(mWorld.mSpeech[0].second, 9);
    EXPECT_LE(mWorld.mSpeech[0].second, 11);
    // Starts at 1 because the update that took the message was already spent cowering. The count
    // serves as a limit on the loop.
    int32_t cowering = 1;
    while (p->mHostageState == HS_COWER && cowering < 500) {
        Step(p);
        ++cowering;
        EXPECT_EQ(Messages(pThug, MSG_SHOOT_ME), 0);
    }
    EXPECT_EQ(p->mHostageState, HS_RUN);
    // Counting starts once the hostage runs again. The wait is 76 updates here, against 16 for a
    // hostage that never cowered.
    int32_t after = 0;
    while (Messages(pThug, MSG_SHOOT_ME) == 0 && after < 200) {
        Step(p);
        ++after;
    }
    EXPECT_EQ(after, 76);
}

TEST_F(HostageTest, CoweringLastsLessOnHard) {
    Difficulty = 3;
    CHostage* p = Idle(HOSTAGE2);
    ASSERT_NE(p, nullptr);
    // A threat without a sender still makes the hostage cower.
    new CMessage(nullptr, p, MSG_THREATENED, nullptr);
    Step(p);
    EXPECT_EQ(p->mWaitCounter, 65);
    EXPECT_EQ(p->mAnim, 6) << "the second variant cowers on anim 6";
}

TEST_F(HostageTest, WithoutANextNodeItFadesAtOnce) {
    CHostage* p = Idle();
    ASSERT_NE(p, nullptr);
    // No trigger file is loaded, so the node comes from the fake world and links to nothing. After
    // its alarm anim the hostage has nowhere to run.
    Alarm(p);
    Step(p);
    EXPECT_EQ(p->mAnim, 2);
    Finish(p);
    Step(p);
    EXPECT_EQ(p->mHostageState, HS_RESCUED);
    Step(p);
    EXPECT_EQ(p->mRadius, 0);
    EXPECT_EQ(p->mBaddyFlags & 0x5000u, 0x5000u);
    EXPECT_FALSE(p->mItemFlags & CItem::ITEMFLAG_TARGETABLE);
    int32_t updates = 0;
    while (!p->IsDead() && updates < 100) {
        Step(p);
        ++updates;
    }
    EXPECT_TRUE(p->IsDead());
}

TEST_F(HostageTest, AKilledHostageFlashesBlueAndFades) {
    struct SRow {
        int32_t type;
        int32_t anim;
    };
    for (const SRow& row : {SRow{HOSTAGE, 3}, SRow{HOSTAGE2, 10}}) {
        SCOPED_TRACE(row.type);
        CHostage* p = Idle(row.type);
        ASSERT_NE(p, nullptr);
        new CMessage(nullptr, p, MSG_KILLED, nullptr);
        Step(p);
        EXPECT_EQ(p->mHostageState, HS_KILLED);
        EXPECT_EQ(p->mAnim, row.anim);
        EXPECT_EQ(p->mFlags & 0x0C00, 0x0C00);
        EXPECT_EQ(p->mDrawMode, 128u);
        EXPECT_FALSE(p->mItemFlags & CItem::ITEMFLAG_SHADOW);
        // Eight flashes, bright on the odd counts and dark on the even ones.
        EXPECT_EQ(p->mColour, 0xFF3F3Fu);
        Step(p);
        EXPECT_EQ(p->mColour, 0x3F0F0Fu);
        // Two flashes are done, so six more end on the eighth, an even and therefore dark one.
        Step(p, 6);
        EXPECT_EQ(p->mColour, 0x3F0F0Fu);
        EXPECT_EQ(p->mSubState, 2);
        // Then twenty updates of fading blue: c = ((20 - n) x 51 x 1024) >> 12.
        Step(p);
        // For n = 1, c = (19 x 51 x 1024) >> 12 = 242. Blue takes c, while green and red take c /
        // 4 = 60; 240 << 6 is the same as 60 << 8.
        EXPECT_EQ(p->mColour, (242u << 16) | (240u << 6) | 60u);
        Step(p, 9);
        EXPECT_EQ(p->mColour, (127u << 16) | (124u << 6) | 31u) << "n = 10";
        Step(p, 10);
        EXPECT_EQ(p->mColour, 0u);
        // The colour reaches black at n = 20, but the hostage dies one update later.
        EXPECT_FALSE(p->IsDead());
        Step(p);
        EXPECT_TRUE(p->IsDead());
        delete p;
    }
}

TEST_F(HostageTest, TheVariantsAndAnUnknownType) {
    CHostage* p = MakeHostage(HOSTAGE2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mType, HOSTAGE2);
    EXPECT_EQ(p->mRegion, HOSTAGEF_REGION);
    EXPECT_EQ(p->mFootOffset, 100);
    const uint8_t anims315[5] = {4, 5, 4, 4, 3};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(p->mMotionAnims[i], anims315[i]);
    p->SetType(HOSTAGE);
    EXPECT_EQ(p->mRegion, HOSTAGE_REGION);
    EXPECT_EQ(p->mMotionAnims[1], 4);
    // 304 is neither hostage type, so the region and anims set for HOSTAGE must survive the call.
    p->SetType(304);
    EXPECT_TRUE(mCapture->Saw("Unknown hostage type!"));
    EXPECT_EQ(p->mType, 304) << "the type is stored, but nothing more changes";
    EXPECT_EQ(p->mRegion, HOSTAGE_REGION);
    EXPECT_EQ(p->mMotionAnims[1], 4);
}

TEST_F(HostageTest, TheUnloadRemovesBothTypesOnly) {
    MakeHostage(HOSTAGE);
    MakeHostage(HOSTAGE2);
    // Made between hostages, so the unload has to unlink items on both sides of one that it keeps.
    CBaddy* pThug = MakeThug(CVector());
    MakeHostage(HOSTAGE);
    Hostage_DeleteAll();
    ASSERT_EQ(BaddyList, pThug);
    EXPECT_EQ(pThug->Next(), nullptr);
}

TEST_F(HostageTest, TheModuleRegistersItsCreatorAndUnload) {
    SCodeModule module{};
    Hostage_Register(&module);
    EXPECT_EQ(module.mpUnload, &Hostage_DeleteAll);
    EXPECT_EQ(module.mpUser[0], &Hostage_Create);
}
