// The illusionist and his soft spots: the spots built from the node's links by script id, the ids the
// boss keeps, the refused repeat, the damage rules (spot health, pool, boss bar, hurt looks), the spots'
// place behind the boss, the web shots of kid mode, the end of the fight, and what the destructor and the
// bare boss leave.
#include <gtest/gtest.h>

#include "tests/bosses/phantaze/phantaze_fixture.h"
#include "world/base/message.h"

namespace {
// The tests share one scheme. MakeWith builds a boss from a list of script ids, with the link at
// place i leading to node 1 + i. A test then hits the spots in mSoftSpots, where id n sits in slot
// n - 1, and reads the effect on spot and boss. MakeWith may give back null, so its result is
// asserted before use.
class PhantazeTest : public PhantazeWorldTest {};

TEST_F(PhantazeTest, ScrambledLinksFillTheSlotsByIdAndTheOtherIdsAreKept) {
    // Links in scrambled order: 12 the end node, 9-11 the second phase's nodes, 1-8 the spots.
    const std::vector<int16_t> ids = {5, 12, 3, 9, 8, 1, 11, 7, 2, 10, 6, 4, 0};
    CPhantaze* p = MakeWith(ids);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mType, PHANTAZE);
    EXPECT_EQ(p->mHealth, 10000);
    EXPECT_EQ(p->mSpotHealthLeft, 800);
    EXPECT_EQ(Bars, 1);
    for (size_t i = 0; i < ids.size(); ++i) {
        // Id 5 comes first, so slot 4 must hold node 1. Id 1 comes sixth, so slot 0 holds node 6.
        // Id 9 comes fourth, so mPhase2Nodes[0] is 4. The final id 0 matches no branch and is
        // given no slot.
        const int32_t node = int32_t(1 + i);
        const int16_t id = ids[i];
        if (id >= 1 && id <= 8) {
            ASSERT_NE(p->mSoftSpots[id - 1], nullptr) << id;
            EXPECT_EQ(p->mSoftSpots[id - 1]->mNode, node) << id;
            EXPECT_EQ(p->mSoftSpots[id - 1]->mIndex, id - 1);
            EXPECT_EQ(p->mSoftSpots[id - 1]->mHealth, 100);
            EXPECT_EQ(p->mSoftSpots[id - 1]->mType, 329);
            EXPECT_EQ(p->mSoftSpots[id - 1]->mRadius, 150);
        } else if (id >= 9 && id <= 11) {
            EXPECT_EQ(p->mPhase2Nodes[id - 9], node);
        } else if (id == 12) {
            EXPECT_EQ(p->mEndNode, node);
        }
    }
    // Slots 8 to 10 stay null until StartSecondPhase fills them, even though the nodes for ids 9
    // to 11 are known from the start.
    for (int32_t k = 8; k <= 10; ++k)
        EXPECT_EQ(p->mSoftSpots[k], nullptr);
    // The first-phase spots' models: 0-5 the pulsing spot with parts 2 and 3 hidden, 6-7 the eyes.
    EXPECT_EQ(p->mSoftSpots[0]->mRegion, SPOT_REGION);
    // Bit n hides part n, so 12 (binary 1100) hides parts 2 and 3.
    EXPECT_EQ(p->mSoftSpots[0]->mHiddenParts[0], 12u);
    EXPECT_EQ(p->mSoftSpots[6]->mRegion, EYES_REGION);
}

TEST_F(PhantazeTest, TheSpotsStandBehindTheBossInBaddyList) {
    CPhantaze* p = MakeWith({1, 2, 3});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(BaddyList, p) << "the boss stays at the head, updated before his spots";
    int32_t spots = 0;
    // The walk starts after the boss, so a spot placed ahead of him would be missing from the
    // count.
    for (CItem* q = p->Next(); q; q = q->Next())
        spots += q->mType == CSoftSpot::TYPE;
    EXPECT_EQ(spots, 3);
    // With another baddy ahead of him the boss keeps his place, which a walk of the list may be at, and
    // the second phase's spots come right after him.
    CBaddy* pOther = MakeBaddy();
    ASSERT_EQ(BaddyList, pOther);
    p->StartSecondPhase();
    EXPECT_EQ(BaddyList, pOther);
    EXPECT_EQ(pOther->Next(), p);
    // Three first-phase spots already stand behind the boss. Looking only at the three places
    // after him proves that the new spots went in ahead of the old ones; their order among
    // themselves is left open.
    for (int32_t k = 8; k <= 10; ++k) {
        const CItem* q = p->Next();
        bool near = false;
        for (int32_t i = 0; i < 3 && q; ++i, q = q->Next())
            near |= q == p->mSoftSpots[k];
        EXPECT_TRUE(near) << k;
    }
}

TEST_F(PhantazeTest, ARepeatedIdIsRefusedAndCountedOnce) {
    // The links lead to nodes 1, 2 and 3. The second id 2 is refused as a repeat and 13 is
    // reported as one too many, so the pool counts a single spot of 100.
    CPhantaze* p = MakeWith({2, 2, 13});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Traced("Repeated softspot"), 1u);
    EXPECT_EQ(Traced("Too Many Softspots on Phantaze"), 1u);
    EXPECT_EQ(p->mSpotHealthLeft, 100);
    ASSERT_NE(p->mSoftSpots[1], nullptr);
    EXPECT_EQ(p->mSoftSpots[1]->mNode, 1) << "the first spot keeps its slot";
    int32_t spots = 0;
    for (CItem* q = BaddyList; q; q = q->Next())
        spots += q->mType == CSoftSpot::TYPE;
    EXPECT_EQ(spots, 1);
    // Deleting the boss and then the spot leaves no slot behind to clear.
    delete p->mSoftSpots[1];
    EXPECT_EQ(p->mSoftSpots[1], nullptr);
}

TEST_F(PhantazeTest, DirectHitsNeverReachTheBoss) {
    CPhantaze* p = MakeWith({1});
    ASSERT_NE(p, nullptr);
    // The flags include 0x4, the bit that makes a hit on a spot do damage, so the boss's unchanged
    // health is not due to a harmless hit.
    HITINFO hit = Damage(500, 0x6);
    EXPECT_EQ(p->Hit(&hit), 0);
    EXPECT_EQ(p->mHealth, 10000);
}

TEST_F(PhantazeTest, SpotDamageMovesTheSpotThePoolAndTheBar) {
    struct SRow {
        int32_t difficulty, index, damage;
        uint8_t flags;
        // The pool column leaves out the 600 of the first-phase spots for indices 8 and 9. The
        // boss column is 10000 less 10000 x damage / phase pool, with the loss rounded down: 50 of
        // 600 costs 833 and leaves 9167, and 30 of 390 costs 769 and leaves 9231.
        int32_t spotHealth, pool, boss;
        // Of parts 1 to 3 one stays visible: 12 leaves part 1 for an unhurt spot, 10 hides 1 and 3
        // and leaves part 2 for a hurt one, and 6 hides 1 and 2 and leaves part 3 for a badly hurt
        // one.
        uint32_t hidden;  // for index 0-5
        bool lost;        // the spot-lost timer started
    };
    // Six first-phase spots (ids 1-6, pool 600) or the three second-phase ones (pool 390).
    const SRow rows[] = {
        {2, 0, 30, 0x4, 70, 570, 9500, 10, false},
        {2, 0, 50, 0x4, 50, 550, 9167, 6, false},  // 50 or less is the badly hurt look
        {2, 0, 49, 0x4, 51, 551, 9184, 10, false},
        {2, 0, 100, 0x4, 0, 500, 8334, 6, true},
        {2, 0, 250, 0x4, -150, 500, 8334, 6, true},  // only what the spot held counts
        {2, 5, 30, 0x0, 100, 600, 10000, 12, false},  // no damage given
        {0, 3, 10, 0x4, 90, 590, 9834, 10, false},
        {2, 8, 30, 0x4, 100, 360, 9231, 0, false},
        {2, 9, 130, 0x4, 0, 260, 6667, 0, true},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "index " << row.index << " damage " << row.damage);
        // The difficulty must be set before the boss is made, since the spots' flags depend on it.
        Difficulty = row.difficulty;
        CPhantaze* p = MakeWith({1, 2, 3, 4, 5, 6});
        ASSERT_NE(p, nullptr);
        // Without this call slots 8 to 10 are null and there is nothing to hit.
        if (row.index >= 8) p->StartSecondPhase();
        CSoftSpot* s = p->mSoftSpots[row.index];
        ASSERT_NE(s, nullptr);
        HITINFO hit = Damage(row.damage, row.flags);
        EXPECT_EQ(s->Hit(&hit), 0);
        EXPECT_EQ(s->mHealth, row.spotHealth);
        // The second phase adds its 390 to what the first-phase spots still hold. With those
        // untouched, a hit of 30 leaves 600 + 360 = 960, while the bar is still scaled by 390
        // alone.
        EXPECT_EQ(p->mSpotHealthLeft, row.pool + (row.index >= 8 ? 600 : 0));
        EXPECT_EQ(p->mHealth, row.boss);
        if (row.index <= 5) {
            EXPECT_EQ(s->mHiddenParts[0], row.hidden);
        }
        EXPECT_EQ(p->mSpotLostTimer, row.lost ? 60 : 0);
        EXPECT_EQ(p->mHurtFrames, row.flags & 0x4 ? 15 : 0);
        // A spot may go below zero, as with -150 after a hit of 250, and counts as dead just as it
        // does at 0.
        EXPECT_EQ(s->IsDead(), row.spotHealth <= 0);
        Reset();
    }
}

TEST_F(PhantazeTest, EightSpotsEmptyTheBarExactlyAndNotBelow) {
    CPhantaze* p = MakeWith({1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_NE(p, nullptr);
    // Each kill costs 10000 x 100 / 800 = 1250 with no remainder, so eight kills land on 0
    // exactly.
    for (int32_t k = 0; k < 8; ++k) {
        HITINFO hit = Damage(100);
        p->mSoftSpots[k]->Hit(&hit);
        if (k == 3) {
            EXPECT_EQ(p->mHealth, 5000) << "half the spots, half the bar";
        }
    }
    EXPECT_EQ(p->mSpotHealthLeft, 0);
    EXPECT_EQ(p->mHealth, 0);
}

TEST_F(PhantazeTest, ADeadSpotTakesNoMoreHits) {
    CPhantaze* p = MakeWith({1, 2});
    ASSERT_NE(p, nullptr);
    CSoftSpot* s = p->mSoftSpots[0];
    HITINFO kill = Damage(100);
    s->Hit(&kill);
    const int32_t pool = p->mSpotHealthLeft, health = p->mHealth;
    // The kill started this timer. Clearing it by hand lets the last check show that a hit on a
    // dead spot does not start it again.
    p->mSpotLostTimer = 0;
    HITINFO again = Damage(40);
    EXPECT_EQ(s->Hit(&again), 0);
    EXPECT_EQ(s->mHealth, 0);
    EXPECT_EQ(p->mSpotHealthLeft, pool);
    EXPECT_EQ(p->mHealth, health);
    EXPECT_EQ(p->mSpotLostTimer, 0);
}

TEST_F(PhantazeTest, AKilledSpotPulsesItsNodeAndAHurtOneSmokes) {
    CPhantaze* p = MakeWith({1, 2});
    ASSERT_NE(p, nullptr);
    HITINFO hurt = Damage(30);
    p->mSoftSpots[1]->Hit(&hurt);
    // The smoke is counted before the second spot is killed, so the count belongs to the hurt spot
    // alone. The list can hold other kinds of bit, hence the cast.
    int32_t smokes = 0;
    for (CBit* b = NonRenderedBitList; b; b = b->mpNext)
        smokes += dynamic_cast<CDamagedSoftSpotEffect*>(b) != nullptr;
    EXPECT_EQ(smokes, 1);
    HITINFO kill = Damage(100);
    p->mSoftSpots[0]->Hit(&kill);
    EXPECT_EQ(Pulses(Marker(0, 2)), 1u);
    EXPECT_EQ(Pulses(Marker(1, 2)), 0u);
}

TEST_F(PhantazeTest, WebShotsReachSpotsOnlyInKidMode) {
    for (int32_t difficulty : {0, 1, 2, 3}) {
        SCOPED_TRACE(difficulty);
        Difficulty = difficulty;
        CPhantaze* p = MakeWith({1, 12, 9, 10, 11});
        ASSERT_NE(p, nullptr);
        // Bit 0x10000 is clear only at difficulty 0, which is kid mode, while 0x200 is set at each
        // difficulty.
        EXPECT_EQ((p->mSoftSpots[0]->mBaddyFlags & 0x10000) != 0, difficulty != 0);
        EXPECT_NE(p->mSoftSpots[0]->mBaddyFlags & 0x200, 0u);
        if (difficulty == 0) {
            p->StartSecondPhase();
            CSoftSpot* first = p->mSoftSpots[0];
            CSoftSpot* second = p->mSoftSpots[8];
            ASSERT_NE(second, nullptr);
            // The message is not deleted here: it hangs on the spot it is sent to, and the spot's
            // Update takes it off, as the null mpMessages below shows.
            new CMessage(nullptr, first, 5, nullptr);
            new CMessage(nullptr, second, 5, nullptr);
            first->mFrames = second->mFrames = 1;
            first->Update();
            second->Update();
            EXPECT_LE(first->mHealth, 0);
            // The web shot takes 100: enough for a first-phase spot, but a second-phase one goes
            // from 130 to 30.
            EXPECT_EQ(second->mHealth, 30);
            EXPECT_EQ(second->mpMessages, nullptr);
        }
        Reset();
    }
}

TEST_F(PhantazeTest, OnlyTheLastOfTheSecondPhaseSpotsStartsTheVanish) {
    for (int32_t last : {8, 9, 10}) {
        SCOPED_TRACE(last);
        CPhantaze* p = MakeWith({1, 9, 10, 11, 12});
        ASSERT_NE(p, nullptr);
        p->StartSecondPhase();
        // The other two spots die first, and the flag is checked after each. Trying each slot as
        // the last shows that the order of the kills does not matter.
        for (int32_t k = 8; k <= 10; ++k) {
            if (k == last) continue;
            HITINFO kill = Damage(130);
            p->mSoftSpots[k]->Hit(&kill);
            EXPECT_EQ(p->mFlagWord & PHANTAZE_VANISH_NOW, 0u);
        }
        HITINFO kill = Damage(130);
        p->mSoftSpots[last]->Hit(&kill);
        EXPECT_NE(p->mFlagWord & PHANTAZE_VANISH_NOW, 0u);
        EXPECT_EQ(p->mHurtFrames, 500);
        // Each kill costs 3333, so 1 is left. The vanish therefore cannot wait for the boss's
        // health to reach 0.
        EXPECT_EQ(p->mHealth, 1) << "three times 10000 x 130 / 390 rounded toward zero";
        Reset();
    }
}

TEST_F(PhantazeTest, ADeletedBossLeavesHisSpotsWhoseHitsChangeNothingOnHim) {
    CPhantaze* p = MakeWith({1, 2});
    ASSERT_NE(p, nullptr);
    CSoftSpot* s = p->mSoftSpots[0];
    delete p;
    EXPECT_EQ(Clears, 1);
    // The spots outlive the boss, so Boss() has to give null once he is gone. The spot itself
    // still takes damage, from 100 to 60.
    EXPECT_EQ(s->Boss(), nullptr);
    HITINFO hit = Damage(40);
    s->Hit(&hit);
    EXPECT_EQ(s->mHealth, 60);
    int32_t spots = 0;
    for (CItem* q = BaddyList; q; q = q->Next())
        spots += q->mType == CSoftSpot::TYPE;
    EXPECT_EQ(spots, 2);
}

TEST_F(PhantazeTest, TheBareBossClearsOnlyWhatIsHis) {
    CPhantaze* p = MakeWith({1});
    ASSERT_NE(p, nullptr);
    // The camera target is set to the real boss, so deleting the bare one shows that a destructor
    // clears the target only when it points to its own boss.
    BossCamTarget = p;
    CBaddy* pBare = Phantaze_CreateBare();
    ASSERT_NE(pBare, nullptr);
    EXPECT_EQ(pBare->mType, PHANTAZE);
    EXPECT_EQ(pBare->mppOwnerList, nullptr);
    EXPECT_EQ(Bars, 1) << "the bare boss does not register";
    delete pBare;
    EXPECT_EQ(BossCamTarget, p);
    EXPECT_EQ(Clears, 0);
    delete p;
    EXPECT_EQ(BossCamTarget, nullptr);
    EXPECT_EQ(Clears, 1);
}

TEST_F(PhantazeTest, TheDestructorReleasesAHeldHero) {
    CPhantaze* p = MakeWith({1});
    ASSERT_NE(p, nullptr);
    // A value other than 0 shows that the old mask is put back and not merely cleared. While he is
    // held, the mask is replaced: 0x3F001 is bit 0 and bits 12 to 17, and bit 2 of the 5 is gone
    // until the release.
    mpHero->mHiddenParts[0] = 0x5;
    p->CatchHero();
    EXPECT_EQ(mpHero->mHiddenParts[0], 0x3F001u);
    EXPECT_EQ(mpHero->mpLentState, &Phantaze_HeldHeroUpdate);
    delete p;
    EXPECT_EQ(mpHero->mHiddenParts[0], 0x5u);
    EXPECT_TRUE(mpHero->mpUpdateState == &CPlayer::UpdateStates);
    EXPECT_EQ(mpHero->mpLentState, nullptr);
}

TEST_F(PhantazeTest, ThePropsAreMadeAndDeletedWithTheBoss) {
    CPhantaze* p = MakeWith({1});
    ASSERT_NE(p, nullptr);
    int32_t props = 0;
    for (CItem* q = EnvironmentalObjectList; q; q = q->Next())
        props += q->mType == CPhantazeProp::TYPE;
    EXPECT_EQ(props, 2);
    delete p;
    // An empty list means that the boss owns both props and takes them with him.
    EXPECT_EQ(EnvironmentalObjectList, nullptr);
}
}  // namespace

namespace {
class PhantazePlacementTest : public PhantazeWorldTest {
protected:
    static constexpr int32_t OBJ_REGION = 11;
    void TearDown() override {
        // The image pointer leads into mChecksums, which the test owns, so the region must let go
        // of it before the vector dies with the test.
        PSXRegions[OBJ_REGION].mpImage = nullptr;
        PSXRegions[OBJ_REGION] = SPSXRegion{};
        ObjFileRegion = mSavedObjRegion;
        ObjFileName = mSavedObjName;
        PhantazeWorldTest::TearDown();
    }
    // These initialisers run when the test object is built, before SetUp, so they hold the values
    // from before the test.
    int8_t mSavedObjRegion = ObjFileRegion;
    const char* mSavedObjName = ObjFileName;
    std::vector<uint32_t> mChecksums;
};

TEST_F(PhantazePlacementTest, ThePropsTakeTheirModelFromTheObjectFile) {
    Load({1});  // the load forgets the last object file and the regions it does not keep
    // The matching checksum stands at place 1 between two others, so the expected model 1 comes
    // from a search and not from a default of 0.
    mChecksums = {0x11111111u, 0x98a81283u, 0x22222222u};
    SPSXRegion& r = PSXRegions[OBJ_REGION];
    r = SPSXRegion{};
    std::strcpy(r.mName, "phzobj");
    r.mUsable = 1;
    r.mpImage = reinterpret_cast<uint8_t*>(mChecksums.data());
    r.mModelCount = uint32_t(mChecksums.size());
    ObjFileRegion = OBJ_REGION;
    ObjFileName = "phzobj";
    // Make uses the file loaded above. Another load at this point would forget the object file and
    // region just set up.
    CPhantaze* p = Make();
    ASSERT_NE(p, nullptr);
    for (const SMemHandle& h : p->mhProps) {
        SMemHandle handle = h;
        auto* prop = static_cast<CItem*>(Mem_GetHandlePtr(handle));
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->mType, 413);
        EXPECT_EQ(prop->mRegion, OBJ_REGION);
        EXPECT_EQ(prop->mModel, 1);
        EXPECT_EQ(prop->mFlags & CBody::BODYFLAG_SUPER, 0);
        EXPECT_NE(prop->mFlags & CBody::BODYFLAG_ENVIRONMENT, 0);
    }
}

TEST_F(PhantazePlacementTest, EachFrameTheSpotsPropsAndBowlRideTheirHooks) {
    CPhantaze* p = MakeWith({1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_NE(p, nullptr);
    p->mPos = CVector(100 * U, -50 * U, 20 * U);
    p->mAngles = CSVector(0, 512, 0);
    p->SetState(PHANTAZE_IDLE, 1);
    Step(p);
    // The fake hook: the item plus the offset, and a unit along x for each part number.
    auto at = [&](int32_t x, int32_t y, int32_t z, int32_t part) { return p->mPos + CVector(x + part, y, z) * U; };
    EXPECT_EQ(p->mSoftSpots[0]->mPos, at(4100, -6200, -4900, 1));
    // Angles run from 0 to 4095, so -100 is stored as 3996. The boss's own turn of 512 is not
    // added to the spots' angles, whereas the props below take his angles whole.
    EXPECT_EQ(p->mSoftSpots[0]->mAngles, CSVector(-100 & 0xFFF, -300 & 0xFFF, -256 & 0xFFF));
    EXPECT_EQ(p->mSoftSpots[1]->mAngles, CSVector(-100 & 0xFFF, 300, 375));
    EXPECT_EQ(p->mSoftSpots[4]->mPos, at(0, 0, -1250, 12));
    EXPECT_EQ(p->mSoftSpots[7]->mPos, at(0, -250, -1000, 17));
    ASSERT_NE(p->mpBowlGlow, nullptr);
    EXPECT_EQ(p->mpBowlGlow->mPos, at(0, -11000, -2500, 1));
    for (int32_t i = 0; i < 2; ++i) {
        SMemHandle handle = p->mhProps[i];
        auto* prop = static_cast<CItem*>(Mem_GetHandlePtr(handle));
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->mPos, at(i ? -400 : 400, 2550, -1000, i ? 17 : 14));
        EXPECT_EQ(prop->mAngles, p->mAngles);
    }
}

TEST_F(PhantazePlacementTest, TheSpotsAreTargetableInTheirOwnZone) {
    CPhantaze* p = MakeWith({1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_NE(p, nullptr);
    const int32_t zoneOf[8] = {3, 3, 2, 2, 1, 1, 0, 0};
    for (int32_t heroY : {0, -1000, -1500, -2500}) {
        PutHeroAt(heroY);
        // This resets the zone left by the height before, so ChooseAction starts each pass from
        // the same state. The spots are then checked against the zone it picks, not against a
        // fixed zone for each height.
        p->mZone = PHANTAZE_ZONE_CHANGED;
        p->ChooseAction();
        for (int32_t k = 0; k < 8; ++k)
            EXPECT_EQ((p->mSoftSpots[k]->mItemFlags & CItem::ITEMFLAG_TARGETABLE) != 0, zoneOf[k] == p->mZone)
                << heroY << " spot " << k;
    }
}
}  // namespace
