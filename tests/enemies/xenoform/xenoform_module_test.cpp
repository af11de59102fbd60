// The "xenny" module: its slots, creation from trigger nodes, the unload that leaves generators, the
// destination slots and the model wobble.
#include "tests/enemies/xenoform/xenny_fixture.h"

using namespace xenny_test;

// The functions this test can name are compared by address. Slot 3 is judged by its result
// instead: called with 1 and 2, it must give 0. Slots 6 and 7 must stay null.
TEST_F(XennyTest, TheModuleFillsItsSlots) {
    ASSERT_NE(LoadedModules, nullptr);
    EXPECT_EQ(LoadedModules->mpUnload, Xenny_DeleteAll);
    EXPECT_EQ(LoadedModules->mpUser[0], Xenny_Create);
    EXPECT_EQ(LoadedModules->mpUser[1], Xenny_CreateDroplet);
    EXPECT_EQ(LoadedModules->mpUser[2], Xenny_CreateGlob);
    EXPECT_NE(LoadedModules->mpUser[3], nullptr);
    EXPECT_EQ(LoadedModules->mpUser[3](1, 2), 0);
    EXPECT_EQ(LoadedModules->mpUser[4], Xenny_CreatePunchOb);
    EXPECT_EQ(LoadedModules->mpUser[5], Xenny_CreateEmber);
    EXPECT_EQ(LoadedModules->mpUser[6], nullptr);
    EXPECT_EQ(LoadedModules->mpUser[7], nullptr);
}

TEST_F(XennyTest, ANodeBuildsAPlacedCreature) {
    // Frame 10 is early enough in the level for the first creature to clear the said lines.
    // LateCreaturesKeepTheSaidLines shows that at frame 60 they stay.
    mWorld.mLevelFrameCount = 10;
    // Three bits are set beforehand, so the 0 checked below can only come from a clear and not
    // from a start value.
    XennySaidLines = 0x07;
    ASSERT_TRUE(LoadNodes({XennyNode({10, -100, 30}, "V_HEALTH 500 C_END")}));
    const std::vector<CXenny*> all = Xennies();
    ASSERT_EQ(all.size(), 1u);
    CXenny* p = all[0];
    EXPECT_EQ(p->mType, XENOFORM);
    // The node gives whole units and the creature holds fixed-point ones, hence the factor U: a
    // node x of 10 becomes 10 * U.
    EXPECT_EQ(p->mPos, CVector(10 * U, -100 * U, 30 * U));
    EXPECT_EQ(p->mNode, 1);
    EXPECT_EQ(p->mScriptNode, 1);
    EXPECT_EQ(p->mRegion, Spool_FindPSX("xenbi_02"));
    EXPECT_EQ(p->mFootOffset, 100);
    EXPECT_EQ(p->mRadius, 140);
    EXPECT_EQ(p->mHealth, 500) << "the script ran after the health of 800 was set";
    // Both bits of the mask must be set, whatever the others hold; 0x200 alone would fail.
    EXPECT_EQ(p->mBaddyFlags & 0x201u, 0x201u);
    EXPECT_EQ(p->mMotionAnims[4], 5);
    EXPECT_EQ(p->mSightRange, 3500);
    EXPECT_EQ(p->mSightHeight, 400);
    EXPECT_EQ(p->mSightCone, 1365);
    EXPECT_EQ(p->mNearDistance, 100);
    EXPECT_LT(p->mGrowlTimer, 300);
    EXPECT_EQ(p->mPartCount, PARTS);
    EXPECT_EQ(XennyCount, 1);
    EXPECT_EQ(XennySaidLines, 0u) << "the first creature of a level clears the said lines";
    delete p;
    EXPECT_EQ(XennyCount, 0);
}

TEST_F(XennyTest, AnEmergingCreatureStartsHidden) {
    // The command 0x4601 in the node's script sets XF_EMERGES, and the creature must already be
    // hidden once it is built, in both its body flags and its frame flags.
    CXenny* p = Make({0, -100, 0}, "0x4601 C_END");
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->mXennyFlags & CXenny::XF_EMERGES, 0u);
    EXPECT_NE(p->mFlags & CBody::BODYFLAG_HIDDEN, 0);
    EXPECT_EQ(p->mFrameFlags, CXenny::FF_HIDDEN);
    // The script's other two class flags: stay on its level, and neither stretch nor climb.
    CXenny* q = Make({500, -100, 0}, "0x4602 0x4603 C_END");
    ASSERT_NE(q, nullptr);
    // The mask takes in XF_EMERGES as well, so this also proves that the two other commands do not
    // set it.
    EXPECT_EQ(q->mXennyFlags & (CXenny::XF_EMERGES | CXenny::XF_STAYS | CXenny::XF_NO_TRAVEL),
              CXenny::XF_STAYS | CXenny::XF_NO_TRAVEL);
    EXPECT_EQ(q->mFlags & CBody::BODYFLAG_HIDDEN, 0);
}

TEST_F(XennyTest, LateCreaturesKeepTheSaidLines) {
    mWorld.mLevelFrameCount = 60;
    XennySaidLines = 0x02;
    ASSERT_NE(Make(), nullptr);
    EXPECT_EQ(XennySaidLines, 0x02u);
}

TEST_F(XennyTest, UnloadingDeletesCreaturesAndKeepsGenerators) {
    // The generator is counted before and after the unload, so its survival is not mistaken for
    // its never having been created.
    ASSERT_TRUE(LoadNodes({XennyNode({0, -100, 0}), XennyNode({500, -100, 0}),
                           PunchNode({0, 0, 900}, "V_HEALTH 100 C_END")}));
    EXPECT_EQ(Xennies().size(), 2u);
    EXPECT_EQ(CountItems<CPunchOb>(BaddyList), 1);
    Module_Unload("xenny");
    EXPECT_TRUE(Xennies().empty());
    EXPECT_EQ(CountItems<CPunchOb>(BaddyList), 1);
    EXPECT_EQ(XennyCount, 0);
}

// A walk that deletes as it goes must still reach every creature: each deletion unlinks the item the
// walk stands on.
TEST_F(XennyTest, DeleteAllReachesEveryCreatureAmongOthers) {
    // The last two nodes are both creatures. A walk that lost its place after a deletion and
    // skipped the next item could leave one of them behind, while the generator must be passed
    // over untouched.
    ASSERT_TRUE(LoadNodes({XennyNode({0, -100, 0}), PunchNode({0, 0, 900}),
                           XennyNode({500, -100, 0}), XennyNode({900, -100, 0})}));
    ASSERT_EQ(Xennies().size(), 3u);
    Xenny_DeleteAll();
    EXPECT_TRUE(Xennies().empty());
    EXPECT_EQ(CountItems<CPunchOb>(BaddyList), 1);
}

// XennyCount follows construction and destruction, not list membership: it is 1 for a creature
// that no list holds, and back to 0 after the delete.
TEST_F(XennyTest, TheBareFormIsUnplacedAndInNoList) {
    auto* p = new CXenny();
    EXPECT_EQ(p->mType, XENOFORM);
    EXPECT_EQ(p->mRegion, Spool_FindPSX("xenbi_02"));
    EXPECT_EQ(p->mppOwnerList, nullptr);
    EXPECT_EQ(XennyCount, 1);
    delete p;
    EXPECT_EQ(XennyCount, 0);
}

TEST_F(XennyTest, ACreatorGivesNullForDataOutsideItsNode) {
    ASSERT_TRUE(LoadNodes({XennyNode({0, -100, 0})}));
    // The record names a loaded node and the right type, but its data pointer leads to this local
    // buffer. The creator therefore has to check where the data lies, not just the node number.
    const uint8_t stray[32] = {};
    STrigCreateRecord record{stray, 1, XENOFORM};
    // It starts as a non-null value, so the null found afterwards proves that the creator wrote
    // its result even when it refused.
    CItem* pOut = reinterpret_cast<CItem*>(1);
    Xenny_Create(reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(&pOut));
    EXPECT_EQ(pOut, nullptr);
    EXPECT_TRUE(Traced("Xenoform data does not lie in node 1"));
}

// ---- Slots ----

TEST_F(XennyTest, SlotReservationsCompareXAndZWithTheAskersRadius) {
    CXenny* a = Make({0, -100, 0});
    ASSERT_NE(a, nullptr);
    a->mRadius = 140;
    ASSERT_EQ(Xenny_ReserveSlot(a, CVector(0, 0, 0)), 1);
    EXPECT_EQ(a->mSlotIndex, 1);
    CXenny* b = Make({2000, -100, 0});
    ASSERT_NE(b, nullptr);
    // A point is refused when both its x and its z distance from a held point are below the
    // asker's radius, in whole units cut toward zero. In the fourth row z is just under 140 units
    // away, which cuts to 139 and is refused; rounding down to -140 would have let it through. In
    // the last row the asker's radius of 10 is under the distance of 20, so the 140 of the holder
    // does not matter.
    struct SRow {
        const char* pName;
        int32_t radius;
        CVector point;
        int32_t result;
    } rows[] = {
        {"x exactly r away", 140, CVector(140 * U, 0, 0), 1},
        {"x r - 1 away", 140, CVector(139 * U, 0, 0), 0},
        {"z exactly r away", 140, CVector(0, 0, -140 * U), 1},
        {"z r - 1 away, truncated", 140, CVector(0, 0, -(140 * U - 1)), 0},
        {"height is not compared", 140, CVector(10 * U, -5000 * U, 10 * U), 0},
        {"only the asker's radius counts", 10, CVector(20 * U, 0, 20 * U), 1},
    };
    // The asker is b in each row. An accepted row only moves b's own slot, which never refuses b,
    // so the rows are all measured against a's point at the origin.
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pName);
        b->mRadius = uint16_t(row.radius);
        EXPECT_EQ(Xenny_ReserveSlot(b, row.point), row.result);
    }
}

TEST_F(XennyTest, ReservingAgainMovesTheOwnSlot) {
    CXenny* a = Make({0, -100, 0});
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(Xenny_ReserveSlot(a, CVector(0, 0, 0)), 1);
    ASSERT_EQ(Xenny_ReserveSlot(a, CVector(50 * U, 0, 0)), 1) << "its own point never refuses it";
    // Slot numbers count from 1, with 0 for none: slot 1 is XennySlots[0] and bit 0 of
    // XennySlotsUsed. The second reservation rewrites that entry and takes no second bit.
    EXPECT_EQ(a->mSlotIndex, 1);
    EXPECT_EQ(XennySlotsUsed, 1u);
    EXPECT_EQ(XennySlots[0], CVector(50 * U, 0, 0));
    // The destructor gives the slot back, so a deleted creature does not block its last
    // destination.
    delete a;
    EXPECT_EQ(XennySlotsUsed, 0u);
}

// A refusal found late in the scan must not leave the creature on a slot it took early but never marked.
TEST_F(XennyTest, ARefusedReservationTakesNoSlot) {
    CXenny* a = Make({0, -100, 0});
    CXenny* b = Make({3000, -100, 0});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(Xenny_ReserveSlot(a, CVector(0, 0, 0)), 1);
    ASSERT_EQ(Xenny_ReserveSlot(b, CVector(3000 * U, 0, 0)), 1);
    delete a;  // slot 1 free, slot 2 held by b
    CXenny* c = Make({0, -100, 0});
    ASSERT_NE(c, nullptr);
    // Slot 1 is free and comes first, but b's point in slot 2 is only 10 units away, so the whole
    // request fails. The mask stays at 2, which is b's bit alone.
    EXPECT_EQ(Xenny_ReserveSlot(c, CVector(3010 * U, 0, 0)), 0);
    EXPECT_EQ(c->mSlotIndex, 0);
    EXPECT_EQ(XennySlotsUsed, 2u);
    // The refusal does not bar c from asking again. This point is 3000 from b's, so c gets the
    // free slot 1 and the mask becomes 1 + 2 = 3.
    ASSERT_EQ(Xenny_ReserveSlot(c, CVector(0, 0, 0)), 1);
    EXPECT_EQ(c->mSlotIndex, 1);
    EXPECT_EQ(XennySlotsUsed, 3u);
}

// With every slot held by others a ninth creature is refused and nothing outside the table changes.
TEST_F(XennyTest, TheNinthCreatureIsRefused) {
    std::vector<CXenny*> all;
    for (int32_t i = 0; i < 9; ++i) {
        all.push_back(Make({i * 1000, -100, 0}));
        ASSERT_NE(all.back(), nullptr);
    }
    // The points lie 1000 apart, far beyond a creature's radius, so none of the eight is refused
    // for nearness and the mask fills to 0xFF.
    for (int32_t i = 0; i < 8; ++i)
        ASSERT_EQ(Xenny_ReserveSlot(all[size_t(i)], CVector(i * 1000 * U, 0, 0)), 1);
    EXPECT_EQ(XennySlotsUsed, 0xFFu);
    // The nearest held point is at 7000, so this refusal can come only from the full table.
    EXPECT_EQ(Xenny_ReserveSlot(all[8], CVector(20000 * U, 0, 0)), 0);
    EXPECT_EQ(all[8]->mSlotIndex, 0);
    EXPECT_TRUE(Traced("Not enough slots."));
    delete all[8];
    EXPECT_EQ(XennySlotsUsed, 0xFFu) << "a creature without a slot clears no bit";
}

// ---- The model wobble ----

TEST_F(XennyTest, TheFirstCreatureMakesOneWobblePair) {
    ASSERT_NE(Make(), nullptr);
    EXPECT_EQ(CountBits<CVertexWobble>(NonRenderedBitList), 2);
    const CVertexWobble* p = FirstBit<CVertexWobble>(NonRenderedBitList);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mModel, 1);
    // Two wobbles of six vertices account for the twelve the model must have. Only the first one
    // in the list is looked into here.
    EXPECT_EQ(p->mCount, 6);
    ASSERT_NE(Make({1000, -100, 0}), nullptr);
    EXPECT_EQ(CountBits<CVertexWobble>(NonRenderedBitList), 2);
}

// Every creature gone and a new one built: the pair still lives, so no second pair piles up.
TEST_F(XennyTest, ALivingPairIsNotMadeAgain) {
    CXenny* p = Make();
    ASSERT_NE(p, nullptr);
    delete p;
    // With the count back at 0 the next creature is a first one again, so the count alone cannot
    // decide whether a pair is needed; the living wobbles have to be considered too.
    ASSERT_EQ(XennyCount, 0);
    ASSERT_NE(Make(), nullptr);
    EXPECT_EQ(CountBits<CVertexWobble>(NonRenderedBitList), 2);
    // This ends the pair while a creature still lives. That creature is then deleted, so the next
    // one is again the first and has to build a new pair.
    Bit_DeleteAll();
    delete Xennies()[0];
    ASSERT_NE(Make(), nullptr);
    EXPECT_EQ(CountBits<CVertexWobble>(NonRenderedBitList), 2) << "the level's effects ended the old pair";
}

TEST_F(XennyTest, NoWobbleWithoutTheModelOrItsTwelveVertices) {
    Spool_UnloadPSX("xenbi_02");
    ASSERT_NE(Make(), nullptr);
    EXPECT_EQ(CountBits<CVertexWobble>(NonRenderedBitList), 0);
    // The creature of the first case has to go, or the next one would not be the first and would
    // prove nothing about the shorter model.
    Fix_DeleteAllItems();
    // Eleven vertices is one short of the twelve needed.
    Mount({{"xenbi_02.psx", ModelFile(PARTS, 11, ANIMS, 0x5E000000u)}});
    const int32_t region = Spool_PSX("xenbi_02", 0);
    ASSERT_GE(region, 0);
    Spool_SetResident(region, true);
    ASSERT_NE(Make(), nullptr);
    EXPECT_EQ(CountBits<CVertexWobble>(NonRenderedBitList), 0);
    // The silence shows that the vertex count is checked up front, and that no wobble is tried
    // with an index past the model's end.
    EXPECT_FALSE(Traced("Vertex index out of range"));
}

// The hero's fire web calls user functions 2 and 5 with the records the module reads.
TEST_F(XennyTest, TheFireFunctionsReadTheirRecords) {
    const CVector at(10 * U, -20 * U, 30 * U);
    SEmberRecord ember{&at, 256};
    auto* pEmber = reinterpret_cast<CXennyEmber*>(Module_Call("xenny", 5, reinterpret_cast<intptr_t>(&ember), 0));
    ASSERT_NE(pEmber, nullptr);
    EXPECT_EQ(pEmber->mCentre, at);
    // Only the lower bound of the rise speed is fixed here.
    EXPECT_GE(pEmber->mRiseSpeed, 6);
    SXennyGlobRecord glob;
    glob.mStart = at;
    glob.mYaw = 1024;
    glob.mDamage = 50;
    auto* pGlob = reinterpret_cast<CXennyGlob*>(Module_Call("xenny", 2, reinterpret_cast<intptr_t>(&glob), 0));
    ASSERT_NE(pGlob, nullptr);
    EXPECT_EQ(pGlob->mPos, at);
    EXPECT_EQ(pGlob->mDamage, 50);
    // A full turn is 4096, so 1024 is a quarter turn and the whole speed of 32 units falls on x.
    // The tolerance of 32 is in fixed-point steps, less than a hundredth of a unit, and leaves
    // room for rounding.
    EXPECT_NEAR(pGlob->mVel.x, -32 * U, 32) << "yaw 1024 points along -x";
}
