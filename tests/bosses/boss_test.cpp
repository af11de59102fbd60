// The boss modules' frame: one table over the seven modules (slots, their register and unload work, the
// type each unload deletes, suspended bosses included, a module loaded twice registering once, a full
// heap giving null), the placed and bare horned brute, and the boss bar reached through the front end's
// hook.
#include <gtest/gtest.h>

#include "bosses/bosses.h"
#include "core/memory/mem.h"
#include "core/modules/module.h"
#include "frontend/hud/panel.h"
#include "render/dcrender.h"
#include "tests/bosses/bront/bront_fixture.h"
#include "world/front_calls.h"

namespace {
class BossModuleTest : public BossWorldTest {
protected:
    // Loading or unloading the phantaze module writes both globals, so their values are saved
    // before a test can load anything.
    void SetUp() override {
        BossWorldTest::SetUp();
        mSavedAbsent = PhantazeAbsent;
        mSavedBias = SuperDepthBias;
    }
    // The modules are unloaded first, because an unload can itself write PhantazeAbsent; restoring
    // earlier would let that write leak into the next test. The base fixture is taken down last,
    // since the unloads still walk its lists.
    void TearDown() override {
        Module_UnloadAll();
        PhantazeAbsent = mSavedAbsent;
        SuperDepthBias = mSavedBias;
        BossWorldTest::TearDown();
    }
    // Modules are matched by the checksum of their name, and null means that the module isn't
    // loaded.
    static SCodeModule* Loaded(const char* pName) {
        for (SCodeModule* p = LoadedModules; p; p = p->mpNext)
            if (p->mCrc == Utils_StringCrc(pName)) return p;
        return nullptr;
    }
    // Only the type is changed on a plain baddy. That is enough here, since the unloads pick what
    // to delete by type, and it avoids building a real boss.
    CBaddy* MakeOfType(uint16_t type) {
        CBaddy* p = MakeBaddy();
        p->mType = type;
        return p;
    }
    // The item is only compared and never read through, so the question can still be asked about
    // an object that an unload has deleted.
    static bool InList(CItem* pList, const CItem* pItem) {
        for (CItem* p = pList; p; p = p->Next())
            if (p == pItem) return true;
        return false;
    }
    int32_t mSavedAbsent = 1;
    float mSavedBias = 1.0f;
};

struct SModuleRow {
    const char* pName;
    uint16_t type;
    ModuleUserFn pCreate;
    ModuleUnloadFn pUnload;
    ModuleUserFn pSlot1;
    ModuleUserFn pSlot2;
    const char* pRegisterWork;  // the placeholder the register reaches, or null
    const char* pUnloadWork;    // the placeholder the unload reaches, or null
};
const SModuleRow MODULES[] = {
    {"thrakul", 314, Thrakul_Create, Thrakul_DeleteAll, nullptr, nullptr, nullptr, nullptr},
    {"dockru", 308, Kru_Create, Kru_DeleteAll, nullptr, nullptr, nullptr, nullptr},
    {"superkru", 309, SuperKru_Create, SuperKru_DeleteAll, SuperKru_DrawHud, nullptr, nullptr, nullptr},
    {"bront", 307, Bront_Create, Bront_DeleteAll, nullptr, nullptr, nullptr, nullptr},
    {"vespator", 310, Vespator_Create, Vespator_DeleteAll, Vespator_GetHeldObject, nullptr, nullptr, nullptr},
    {"phantaze", 311, Phantaze_Create, Phantaze_DeleteAll, Phantaze_FadePalettesUp, Phantaze_FadePalettesDown,
     nullptr, nullptr},
    {"vrask", 313, Vrask_Create, Vrask_DeleteAll, Vrask_DrawChaseBar, nullptr, nullptr, nullptr},
};

TEST_F(BossModuleTest, EachModuleFillsItsSlotsOnceAndItsUnloadDeletesItsType) {
    for (const SModuleRow& row : MODULES) {
        SCOPED_TRACE(row.pName);
        // Recording restarts with each row, so the counts below belong to one module alone.
        Stub_StartRecording();
        Module_Load(row.pName, 1);
        SCodeModule* pModule = Loaded(row.pName);
        ASSERT_NE(pModule, nullptr);
        EXPECT_EQ(pModule->mpUnload, row.pUnload);
        EXPECT_EQ(pModule->mpUser[0], row.pCreate);
        EXPECT_EQ(pModule->mpUser[1], row.pSlot1);
        EXPECT_EQ(pModule->mpUser[2], row.pSlot2);
        for (int32_t slot = 3; slot < MODULE_USER_SLOTS; ++slot)
            EXPECT_EQ(pModule->mpUser[slot], nullptr) << slot;
        if (row.pRegisterWork) {
            EXPECT_EQ(Count(row.pRegisterWork), 1u);
        }

        // A second load finds the module and registers nothing again.
        pModule->mpUser[0] = nullptr;
        // Slot 0 was blanked just before as a marker: a second registration would fill it again,
        // so finding it still null proves that none took place.
        Module_Load(row.pName, 1);
        EXPECT_EQ(Loaded(row.pName)->mpUser[0], nullptr);
        if (row.pRegisterWork) {
            EXPECT_EQ(Count(row.pRegisterWork), 1u);
        }
        // The creator is put back so that the rest of the row works with a normally registered
        // module.
        pModule->mpUser[0] = row.pCreate;

        // The unload deletes its type, in BaddyList and suspended; the other bosses' types stay.
        CBaddy* pLive = MakeOfType(row.type);
        CBaddy* pAway = MakeOfType(row.type);
        pAway->Suspend(&BaddyList);
        // The bystanders are of type 307, or 308 when the row itself is 307, so they always belong
        // to another module than the one unloaded.
        CBaddy* pOther = MakeOfType(row.type == 307 ? 308 : 307);
        CBaddy* pOtherAway = MakeOfType(row.type == 307 ? 308 : 307);
        pOtherAway->Suspend(&BaddyList);
        Module_Unload(row.pName);
        EXPECT_FALSE(InList(BaddyList, pLive));
        EXPECT_FALSE(InList(SuspendedList, pAway));
        EXPECT_TRUE(InList(BaddyList, pOther));
        EXPECT_TRUE(InList(SuspendedList, pOtherAway));
        if (row.pUnloadWork) {
            EXPECT_EQ(Count(row.pUnloadWork), 1u);
        }
        // The survivors are deleted by hand. Otherwise they would stay in the lists and upset the
        // checks of the next row.
        delete pOther;
        delete pOtherAway;
        EXPECT_EQ(BaddyList, nullptr);
        EXPECT_EQ(SuspendedList, nullptr);
        Module_Unload(row.pName);  // an empty list is no trouble
    }
}

// The armoured doctor's unload deletes the armoured doctor: the plain doctor belongs to "dockru".
TEST_F(BossModuleTest, TheSuperKruUnloadDeletesSuperKruAndLeavesDocKru) {
    // Only the armoured doctor's module is loaded, so unloading everything must not touch the
    // plain doctor, whose own module never was.
    Module_Load("superkru", 1);
    CBaddy* pDoc = MakeOfType(DOCKRU);
    CBaddy* pSuper = MakeOfType(SUPERDOCKRU);
    Module_UnloadAll();
    EXPECT_TRUE(InList(BaddyList, pDoc));
    EXPECT_FALSE(InList(BaddyList, pSuper));
}

TEST_F(BossModuleTest, TheUnloadsDoTheirModulesOwnWork) {
    new CCamera(mpHero);
    ASSERT_NE(Cam_Get(), nullptr);
    // The flag is set by hand so that the reset done by the unload can be seen.
    Cam_Get()->mSeeThrough = 1;  // the level allowed it
    Module_Load("vespator", 1);
    Module_Unload("vespator");
    EXPECT_EQ(Cam_Get()->mSeeThrough, 0);

    // A value other than 1 is set first; without it, the check after the load would pass even if
    // the load left the bias alone.
    SuperDepthBias = 0.5f;
    Module_Load("phantaze", 1);
    EXPECT_EQ(PhantazeAbsent, 0) << "the depth fade stays off while the module is loaded";
    EXPECT_EQ(SuperDepthBias, 1.0f);
    Module_Unload("phantaze");
    EXPECT_EQ(PhantazeAbsent, 1);
}

TEST_F(BossModuleTest, EveryCreatorGivesNullOnAFullHeapOrABadRecord) {
    PutNode(CVector(1, 2, 3));
    std::vector<void*> blocks;
    // Blocks are taken from 1 MB down to 8 bytes, each size until the heap refuses it, so no gap
    // is left in which a boss would fit.
    for (size_t size = 1 << 20; size >= 8; size /= 2)
        while (void* p = Mem_New(size))
            blocks.push_back(p);
    for (const SModuleRow& row : MODULES) {
        SCOPED_TRACE(row.pName);
        // The result starts as a non-null dummy, so the check passes only if the creator writes
        // null itself and doesn't simply return early.
        CBaddy* pOut = reinterpret_cast<CBaddy*>(1);
        row.pCreate(Record(NODE), reinterpret_cast<intptr_t>(&pOut));
        EXPECT_EQ(pOut, nullptr);
    }
    // The heap is freed before the bad records are tried; on a full one, null would come back
    // whatever the record held.
    for (void* p : blocks)
        Mem_Delete(p);
    EXPECT_EQ(BaddyList, nullptr);
    for (const SModuleRow& row : MODULES) {
        SCOPED_TRACE(row.pName);
        CBaddy* pOut = reinterpret_cast<CBaddy*>(1);
        row.pCreate(0, reinterpret_cast<intptr_t>(&pOut));
        EXPECT_EQ(pOut, nullptr);
        // The node and type are valid but the first field points at a local variable instead of
        // the level's data, so that pointer is the only ground for refusal.
        STrigCreateRecord outside{reinterpret_cast<const uint8_t*>(&pOut), NODE, int16_t(row.type)};
        pOut = reinterpret_cast<CBaddy*>(1);
        row.pCreate(reinterpret_cast<intptr_t>(&outside), reinterpret_cast<intptr_t>(&pOut));
        EXPECT_EQ(pOut, nullptr);
    }
}

// Node 0 is a node like any other: it gets the placed boss, linked and updated, not a bare one.
TEST_F(BossModuleTest, NodeZeroBuildsThePlacedBossAndTheBareOneIsAskedForByName) {
    // The node's position is scaled by U on the way in, and the health of 1400 comes with the
    // placed boss.
    CBront* pPlaced = Make(CVector(10, -20, 30), 0);
    ASSERT_NE(pPlaced, nullptr);
    EXPECT_EQ(BaddyList, pPlaced);
    EXPECT_EQ(pPlaced->mNode, 0);
    EXPECT_EQ(pPlaced->mPos, CVector(10 * U, -20 * U, 30 * U));
    EXPECT_EQ(pPlaced->mHealth, 1400);

    CBaddy* pBare = Bront_CreateBare();
    ASSERT_NE(pBare, nullptr);
    EXPECT_EQ(pBare->mType, BRONT);
    EXPECT_EQ(pBare->mRegion, BRONT_REGION);
    EXPECT_EQ(pBare->mFlags & 0x480, 0x480);
    // With no owner list the bare boss isn't linked anywhere, so the test has to delete it itself.
    EXPECT_EQ(pBare->mppOwnerList, nullptr);
    EXPECT_FALSE(InList(BaddyList, pBare));
    EXPECT_EQ(pBare->mHealth, 0) << "it read no node";
    EXPECT_EQ(BossSlot, pPlaced) << "only the placed boss is on the bar";
    delete pBare;
    // Deleting a boss that isn't on the bar must leave the one that is; a clear that didn't
    // compare the two would empty the slot.
    EXPECT_EQ(BossSlot, pPlaced);
}

TEST_F(BossModuleTest, TheBruteRegistersWithTheBossBarThroughTheFrontEndsHook) {
    EXPECT_EQ(FrontCalls.mpSetBoss, &Panel_SetBoss);  // as the start-up installs it
    EXPECT_EQ(FrontCalls.mpClearBoss, &Panel_ClearBoss);
    CBront* p = Make();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(BossSlot, p);
    EXPECT_EQ(BossType, 307);
    EXPECT_EQ(BossMaxHealth, 1400);
    // The bar keeps the address of a member of the boss, not a copy. It becomes invalid with the
    // object, so deleting the boss has to clear the slot.
    EXPECT_EQ(BossView.mpHurt, &p->mHurtFrames);
    delete p;
    EXPECT_EQ(BossSlot, nullptr);
}
}  // namespace
