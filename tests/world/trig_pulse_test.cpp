// Command points and their touch cycle, the pending table, pulses, signals, activate and suspend,
// kills and the restart point.
#include "hero/player.h"
#include "tests/world/trig_fixture.h"

namespace {
// One frame of the touch cycle: clear, the hero's touches, re-arm, then the pending lists.
void Frame(bool touched, uint32_t id) {
    Trig_ClearTouched();
    if (touched) Trig_TriggerCommandPoint(id);
    Trig_RearmCommandPoints();
    Trig_ExecutePendingLists();
}
class CNodeItem : public CItem {
public:
    CNodeItem(uint16_t node, CItem** ppList) {
        mNode = node;
        AddToList(ppList);
    }
    int32_t Hit(HITINFO* pHit) override {
        mHitDamage = pHit->mDamage;
        mHitFlags = pHit->mFlags;
        return 1;
    }
    int32_t mHitDamage = -1;
    uint8_t mHitFlags = 0;
};
}  // namespace

TEST_F(CTrigTest, AZoneTouchedOnFramesOneTwoAndFourQueuesOnOneAndFour) {
    STrgFile f;
    f.mNodes = {Trg_CommandPoint({}, 0x77, STrgList().Op(150))};
    ASSERT_TRUE(Load(f));
    const bool touches[] = {true, true, false, true, true};
    const size_t runs[] = {1, 1, 1, 2, 2};
    for (size_t frame = 0; frame < std::size(touches); ++frame) {
        Frame(touches[frame], 0x77);
        EXPECT_EQ(Count("Training_SetTimeAttackComplete"), runs[frame]) << "frame " << frame + 1;
    }
}

TEST_F(CTrigTest, TwoPointsWithOneIdFireOnePerFrame) {
    STrgFile f;
    f.mNodes = {Trg_CommandPoint({}, 0x77, STrgList().Op(302).W(1)),
                Trg_CommandPoint({}, 0x77, STrgList().Op(302).W(2))};
    ASSERT_TRUE(Load(f));
    // The later node is the head of the chain: it fires first, then the other, then neither.
    Frame(true, 0x77);
    EXPECT_EQ(EndLevelNode, 2);
    Frame(true, 0x77);
    EXPECT_EQ(EndLevelNode, 1);
    EndLevelNode = 0;
    Frame(true, 0x77);
    EXPECT_EQ(EndLevelNode, 0);
    EXPECT_EQ(Trig_TriggerCommandPoint(0x99), nullptr);
}

TEST_F(CTrigTest, TheSeventeenthListIsLostAndItsPointStaysTriggered) {
    STrgFile f;
    std::vector<TrgNode> nodes;
    for (uint32_t i = 0; i < 17; ++i)
        nodes.push_back(Trg_CommandPoint({}, 0x100 + i, STrgList().Op(150)));
    f.mNodes = nodes;
    ASSERT_TRUE(Load(f));
    for (uint32_t i = 0; i < 17; ++i)
        Trig_TriggerCommandPoint(0x100 + i);
    EXPECT_TRUE(Traced("Pending command list overflow, increase MAXPENDING in trig"));
    SCommandPoint* pLast = nullptr;
    for (SCommandPoint* p = CommandPointList; p; p = p->mpNext)
        if (p->mTriggerId == 0x110) pLast = p;
    ASSERT_NE(pLast, nullptr);
    EXPECT_EQ(pLast->mTriggered, 1);  // its request is dropped, but the touch counts
    Trig_RearmCommandPoints();
    Trig_ExecutePendingLists();
    EXPECT_EQ(Count("Training_SetTimeAttackComplete"), 16u);
    EXPECT_EQ(PendingCommandLists[0].mpList, nullptr);
    // Still in contact on the next frame: it does not fire; after a frame without contact it does.
    Trig_ClearTouched();
    EXPECT_EQ(Trig_TriggerCommandPoint(0x110), nullptr);
    Trig_RearmCommandPoints();
    Trig_ClearTouched();
    Trig_RearmCommandPoints();
    Trig_ClearTouched();
    EXPECT_EQ(Trig_TriggerCommandPoint(0x110), pLast);
    Trig_ExecutePendingLists();
    EXPECT_EQ(Count("Training_SetTimeAttackComplete"), 17u);
}

TEST_F(CTrigTest, AListQueuedDuringThePassRunsInTheSamePass) {
    STrgFile f;
    f.mNodes = {Trg_CommandPoint({1}, 0x10, STrgList().Op(134).W(0xFFFF).Op(3)),  // pulses node 1
                Trg_CommandPoint({}, 0x11, STrgList().Op(150))};
    ASSERT_TRUE(Load(f));
    Trig_TriggerCommandPoint(0x10);
    Trig_ExecutePendingLists();
    EXPECT_EQ(Count("Training_SetTimeAttackComplete"), 1u);
    EXPECT_EQ(Trig_FindCommandPoint(1)->mPulseCount, 1);
}

TEST_F(CTrigTest, PulsesSignalsActivateSuspendAndKills) {
    STrgFile f;
    f.mNodes = {
        Trg_Object(401, {}, {1, 2, 4}, {1, 2, 3}, ByteVec(28, 0)),  // 0: an object made at load
        Trg_Object(401, {}, {}, {0, 0, 0}, ByteVec(28, 0), true),   // 1: a seed
        Trg_Point({0, 1, 3, 40}, {0, 0, 0}),                        // 2: links to both, a restart point and a bad index
        Trg_RestartPoint({}, {0, 0, 0}, {0, 0, 0}, "r", STrgList()),  // 3
        Trg_Powerup(5, {}, {0, 0, 0}, 0, 1),                          // 4
        Trg_Point({4}, {0, 0, 0}),                                    // 5: links to the pickup node
    };
    ASSERT_TRUE(Load(f));
    ASSERT_EQ(ListLength(EnvironmentalObjectList), 1u);
    CItem* pMade = EnvironmentalObjectList;
    EXPECT_EQ(pMade->mNode, 0);
    EXPECT_EQ(pMade->mPos.y, 2 << 12);
    // Pulses: the seed makes one more each time, the restart point nothing, the bad index a report.
    Trig_SendPulseToLinks(Trig_GetLinksPointer(2));
    Trig_SendPulseToLinks(Trig_GetLinksPointer(2));
    EXPECT_TRUE(Traced("Bad node sent to Trig_SendPulseToNode"));
    EXPECT_EQ(ListLength(EnvironmentalObjectList), 3u);  // node 0 twice more
    EXPECT_EQ(ListLength(SuspendedList), 2u);            // the seed made two, not active
    // A signal reaches the listed objects of linked object nodes, not the suspended ones.
    Trig_SendSignal(Trig_GetLinksPointer(2));
    EXPECT_TRUE(Traced("Link to node 40 past the node count in Trig_SendSignal"));
    for (CItem* p = EnvironmentalObjectList; p; p = p->Next())
        EXPECT_EQ(p->mSignals, 1);
    for (CItem* p = SuspendedList; p; p = p->Next())
        EXPECT_EQ(p->mSignals, 0);
    // Activate brings the seed's objects back; suspend sends everything of both nodes away.
    Trig_SendActivateOrSuspend(Trig_GetLinksPointer(2), 4);
    EXPECT_EQ(ListLength(SuspendedList), 0u);
    Trig_SendActivateOrSuspend(Trig_GetLinksPointer(2), 4);  // already active: stays
    EXPECT_EQ(ListLength(EnvironmentalObjectList), 5u);
    Trig_SendActivateOrSuspend(Trig_GetLinksPointer(2), 5);
    EXPECT_EQ(ListLength(SuspendedList), 5u);
    Trig_SendActivateOrSuspend(Trig_GetLinksPointer(2), 6);
    EXPECT_TRUE(Traced("Bad signaltype"));
    Trig_SendActivateOrSuspend(Trig_GetLinksPointer(2), 4);
    // Quiet kill marks them dead; a loud one only hits, with flags 4 and the object's health, in every
    // list: each dies by its own death handling, and one whose Hit does nothing lives on.
    SendKillFromNode(2, 0);
    for (CItem* p = EnvironmentalObjectList; p; p = p->Next())
        EXPECT_TRUE(p->IsDead());
    auto* pBaddy = new CNodeItem(0, &BaddyList);
    pBaddy->mHealth = 0;
    auto* pObject = new CNodeItem(1, &EnvironmentalObjectList);
    pObject->mHealth = 30;
    SendKillFromNode(2, 1);
    EXPECT_EQ(pBaddy->mHitDamage, 0);
    EXPECT_EQ(pBaddy->mHitFlags, 4);
    EXPECT_FALSE(pBaddy->IsDead());
    EXPECT_EQ(pObject->mHitDamage, 30);
    EXPECT_EQ(pObject->mHitFlags, 4);
    EXPECT_FALSE(pObject->IsDead());
    auto* pPickup = new CNodeItem(4, &PowerUpList);
    pPickup->mHealth = 5;
    auto* pPlain = new CItem;  // the base Hit does nothing
    pPlain->mNode = 4;
    pPlain->AddToList(&PowerUpList);
    SendKillFromNode(5, 1);
    EXPECT_EQ(pPickup->mHitDamage, 5);
    EXPECT_EQ(pPickup->mHitFlags, 4);
    EXPECT_FALSE(pPickup->IsDead());
    EXPECT_FALSE(pPlain->IsDead());
    SendKillFromNode(5, 0);
    EXPECT_TRUE(pPlain->IsDead());
    SendKillFromNode(99, 0);
    EXPECT_TRUE(Traced("Bad node sent to SendKillFromNode"));
    // The pickup node creates its pickup (flag 4: it falls, ground word 0), which joins the power-ups.
    CItem* pBefore = PowerUpList;
    Trig_SendPulseToNode(4);
    ASSERT_NE(PowerUpList, pBefore);
    EXPECT_EQ(PowerUpList->mType, 5);
}

TEST_F(CTrigTest, RestartSelectionAndResumption) {
    STrgFile f;
    f.mNodes = {
        Trg_RestartPoint({}, {10, 20, 30}, {0, 512, 0}, "first", STrgList().Op(302).W(7)),
        Trg_RestartPoint({}, {0, 0, 0}, {0, 0, 0}, "re_start_death", STrgList()),
        Trg_Point({}, {0, 0, 0}),
    };
    ASSERT_TRUE(Load(f));
    Trig_ExecuteRestart();
    EXPECT_TRUE(Traced("Tried to execute a restart with no restart node set"));
    EXPECT_TRUE(Trig_SetRestart("RE_START_DEATH"));
    EXPECT_EQ(RestartNode, 1);
    EXPECT_EQ(RestartReached, 0);
    EXPECT_TRUE(Trig_SetRestart("First"));
    EXPECT_EQ(RestartNode, 0);
    EXPECT_EQ(RestartReached, 1);
    // An unknown name leaves no restart node selected.
    EXPECT_FALSE(Trig_SetRestart("nowhere"));
    EXPECT_EQ(RestartNode, NO_TRIGNODE);
    EXPECT_TRUE(Traced("Restart point nowhere not found"));
    EXPECT_TRUE(Trig_SetRestart("first"));
    Trig_ExecuteRestart();
    EXPECT_TRUE(Traced("Tried to execute a restart with a NULL MechList"));
    Math_BuildSinCosTable();
    CPlayer* pHero = new CPlayer;
    Trig_QueueList(0, TrigDefaultCrateList);
    Trig_ExecuteRestart();
    EXPECT_EQ(pHero->mPos.x, 10 << 12);
    EXPECT_EQ(pHero->mPos.z, 30 << 12);
    EXPECT_NEAR(pHero->GetHeading(), 2048 + 512, 4);  // the node's heading turns the hero
    EXPECT_TRUE(Traced("*** Executing Restart Node: first ***"));
    EXPECT_EQ(EndLevelNode, 7);
    EXPECT_EQ(PendingCommandLists[0].mpList, nullptr);
    RestartNode = 2;
    Trig_ExecuteRestart();
    EXPECT_TRUE(Traced("Eh? Restart node isn't a restart node!"));
}

namespace {
// A stand-in that dies of its first hit, as a crate breaks.
class CBreakingItem : public CItem {
public:
    CBreakingItem(uint16_t node, CItem** ppList) {
        mNode = node;
        AddToList(ppList);
    }
    int32_t Hit(HITINFO*) override {
        ++mHits;
        Kill();
        return 1;
    }
    int32_t mHits = 0;
};
}  // namespace

TEST_F(CTrigTest, PulsesMakeAtMostTheirShareOfObjectsBetweenTwoPendingPasses) {
    const TrgLinks many(MAXPULSEOBJECTS + 44, 0);  // one seed node, linked again and again
    STrgFile f;
    f.mNodes = {
        Trg_Object(401, {}, {}, {0, 0, 0}, ByteVec(28, 0), true),  // 0: a seed
        Trg_Point(many, {0, 0, 0}),                                // 1
    };
    ASSERT_TRUE(Load(f));
    Trig_SendPulseToLinks(Trig_GetLinksPointer(1));
    EXPECT_EQ(ListLength(SuspendedList), size_t(MAXPULSEOBJECTS));
    EXPECT_TRUE(Traced("Too many objects made in one frame: pulse to node 0 ignored"));
    Trig_SendPulseToNode(0);
    EXPECT_EQ(ListLength(SuspendedList), size_t(MAXPULSEOBJECTS));
    // The pending pass ends the frame: the next frame's pulses make their own share.
    Trig_ExecutePendingLists();
    Trig_SendPulseToNode(0);
    EXPECT_EQ(ListLength(SuspendedList), size_t(MAXPULSEOBJECTS) + 1);

    // A heap near full gives way: the pulse makes nothing.
    Trig_ExecutePendingLists();
    const uint8_t nearFull = MemNearFull;
    MemNearFull = 1;
    Trig_SendPulseToNode(0);
    MemNearFull = nearFull;
    EXPECT_EQ(ListLength(SuspendedList), size_t(MAXPULSEOBJECTS) + 1);
    EXPECT_TRUE(Traced("Heap near full: pulse to node 0 makes no object"));
}

TEST_F(CTrigTest, AnObjectKilledOnceIsNotKilledAgainBeforeItGoes) {
    STrgFile f;
    f.mNodes = {
        Trg_Object(401, {}, {}, {0, 0, 0}, ByteVec(28, 0)),  // 0
        Trg_Point({0}, {0, 0, 0}),                           // 1: kills node 0's objects
    };
    ASSERT_TRUE(Load(f));
    auto* pCrate = new CBreakingItem(0, &EnvironmentalObjectList);
    auto* pOther = new CBreakingItem(0, &BaddyList);
    SendKillFromNode(1, 1);
    SendKillFromNode(1, 1);
    SendKillFromNode(1, 0);
    EXPECT_EQ(pCrate->mHits, 1);
    EXPECT_EQ(pOther->mHits, 1);
    EXPECT_TRUE(pCrate->IsDead());
}
