// The demo level's crate: the room written by the demo writer, with the demo's effect nodes parsed, breaks
// its crate once by a kill sent to the crate's node; the zone of the crate's id fires, and the other boxes
// and the fence stay as they are.
#include "tests/demo/demo_effects.h"
#include "tests/effects/fx_shatter_fixture.h"
#include "tests/fixtures/demo_psx.h"
#include "world/trig.h"

namespace {
constexpr uint32_t KILLER_ID = 0x4B11;

class DemoCrateTest : public CShatterTest {
protected:
    void TearDown() override {
        Trig_ClearCommandPoints();
        Trig_FreeTriggerFile();
        CShatterTest::TearDown();
    }
    // A trigger file of a command point linked to the crate's node (the first of the demo's effect nodes,
    // which follow it), parsed as it loads, then the demo room spooled in as the environment.
    void LoadDemoLevel() {
        STrgFile f;
        f.mNodes = {Trg_CommandPoint({1}, KILLER_ID, STrgList())};
        Demo_AddEffectNodes(f.mNodes);
        const ByteVec bytes = Trg_WriteFile(f);
        ASSERT_TRUE(Trig_LoadTriggerImage("l1a3_t.trg", bytes));
        SSpoolFiles files;
        for (auto& [name, file] : Demo_ModelFiles())
            if (name.starts_with("demoroom.")) files.emplace_back(name, file);
        Mount(files);
        mRegion = Spool_PSX("demoroom", 1);
        ASSERT_GE(mRegion, 0);
    }
    static SCommandPoint* CrateZone() {
        for (SCommandPoint* p = CommandPointHash[DEMO_CRATE_MODEL & 0xFF]; p; p = p->mpHashNext)
            if (p->mTriggerId == DEMO_CRATE_MODEL) return p;
        return nullptr;
    }
    static int32_t Bolts() {
        int32_t n = 0;
        for (CBit* p = SpecialDisplayList; p; p = p->mpNext)
            n += p->mType == CElectroline::BIT_TYPE;
        return n;
    }
};

TEST_F(DemoCrateTest, TheCrateBreaksOnceByAKillSentToItsNode) {
    LoadDemoLevel();
    CBody* pCrate = Spool_FindEnviroItem(DEMO_CRATE_MODEL);
    ASSERT_NE(pCrate, nullptr);
    SCommandPoint* pZone = CrateZone();
    ASSERT_NE(pZone, nullptr);
    ASSERT_EQ(Bolts(), 1);
    EXPECT_FALSE(pCrate->mFlags & CBody::BODYFLAG_HIDDEN);

    SendKillFromNode(0, 1);
    EXPECT_TRUE(pCrate->mFlags & CBody::BODYFLAG_HIDDEN);
    EXPECT_EQ(pZone->mTouched, 1) << "the crate's id fires its zone";
    EXPECT_GT(Fragments(), 0);
    EXPECT_GE(Glows(), 1) << "the burst's flash";
    EXPECT_EQ(CrateDestroyDepth, 0);
    for (uint32_t i = 0; i + 1 < DEMO_ROOM_MODELS; ++i)
        EXPECT_FALSE(Item(int32_t(i))->mFlags & CBody::BODYFLAG_HIDDEN) << "box " << i;
    EXPECT_EQ(Bolts(), 1);

    // The burst comes from where the crate stands.
    const CGlowFlash* pFlash = dynamic_cast<const CGlowFlash*>(GlowList);
    ASSERT_NE(pFlash, nullptr);
    EXPECT_EQ(pFlash->mPos, pCrate->mPos);
    EXPECT_EQ(pCrate->mPos, CVector(-1100 * U, 0, -1000 * U));

    pZone->mTouched = 0;
    Bit_DeleteAll();
    SendKillFromNode(0, 1);
    EXPECT_EQ(pZone->mTouched, 0) << "a broken crate does not break again";
    EXPECT_EQ(Fragments(), 0);
}
}  // namespace
