// The per-frame list update: order, distance suspension and return, death over two passes, the
// per-item timing, and a walk that survives deletions.
#include "core/flow/init.h"
#include "tests/world/world_fixture.h"

namespace {

// Drives the per-frame list walk and checks which items it updates, suspends, resumes or deletes,
// and how many ticks an item is told have passed. Spy items write their updates, suspensions and
// deletions to mLog, so a test can compare the exact order of events. Frame runs one pass over a
// list, while Item_ResumeSuspended is the separate step that brings items back from SuspendedList.
// An item is on its own list or on SuspendedList, not both, and the tests check the two heads
// together.
class ItemUpdateTest : public CWorldTest {
protected:
    CSpyItem* Spy(const char* pName, CItem** ppList, int32_t x = 0) {
        auto* p = new CSpyItem(&mLog, pName);
        p->mPos = CVector(x * U, 0, 0);
        p->AddToList(ppList);
        return p;
    }
};

TEST_F(ItemUpdateTest, ListsRunNewestFirst) {
    Spy("a", &BaddyList);
    Spy("b", &BaddyList);
    Spy("c", &BaddyList);
    Frame(&BaddyList);
    EXPECT_EQ(mLog, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(BaddyList->mpPrev, nullptr);
}

TEST_F(ItemUpdateTest, SuspendBeyondTheDistanceAndResumeWithinIt) {
    struct SRow {
        int32_t x;
        bool updated;
    };
    // The limit is inclusive: 13000 still updates and 13001 does not. The negative row shows that
    // the distance has no sign.
    const SRow rows[] = {{13000, true}, {13001, false}, {-13001, false}, {12999, true}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.x);
        // Deleting the item of the row before also wrote to the log.
        mLog.clear();
        CSpyItem* p = Spy("far", &BaddyList, row.x);
        Frame(&BaddyList);
        EXPECT_EQ(p->mUpdates, row.updated ? 1 : 0);
        EXPECT_EQ(p->mDistToHero, uint32_t(row.x < 0 ? -row.x : row.x));
        if (row.updated) {
            EXPECT_EQ(BaddyList, p);
        } else {
            EXPECT_EQ(mLog, (std::vector<std::string>{"suspend far"}));
            EXPECT_EQ(SuspendedList, p);
            EXPECT_EQ(BaddyList, nullptr);
            EXPECT_TRUE(p->mItemFlags & CItem::ITEMFLAG_SUSPENDED);
            // Still beyond the limit: the resumption pass of the same frame leaves it.
            Item_ResumeSuspended();
            EXPECT_EQ(SuspendedList, p);
            // The hero comes within 13000 units: it returns to the head of its list.
            mpHero->mPos = CVector((row.x < 0 ? -1 : 1) * U, 0, 0);
            Item_ResumeSuspended();
            EXPECT_EQ(SuspendedList, nullptr);
            EXPECT_EQ(BaddyList, p);
            EXPECT_FALSE(p->mItemFlags & CItem::ITEMFLAG_SUSPENDED);
            mpHero->mPos = CVector();
        }
        // The destructor unlinks the item, so both lists must be empty before the next row starts.
        delete p;
        EXPECT_EQ(BaddyList, nullptr);
        EXPECT_EQ(SuspendedList, nullptr);
    }
}

TEST_F(ItemUpdateTest, OnlySuspendableItemsReturnByDistance) {
    CSpyItem* p = Spy("placed", &BaddyList, 10);
    p->Suspend(&BaddyList);
    // At 10 units the item is well within range, so the cleared flag alone keeps it suspended.
    // Activate ignores the flag and brings it back.
    p->mItemFlags &= ~CItem::ITEMFLAG_SUSPENDABLE;
    Item_ResumeSuspended();
    EXPECT_EQ(SuspendedList, p);
    p->Activate();
    EXPECT_EQ(BaddyList, p);
    EXPECT_EQ(SuspendedList, nullptr);
    p->Activate();  // not suspended: nothing
    EXPECT_EQ(BaddyList, p);
}

TEST_F(ItemUpdateTest, RemovingASuspendedItem) {
    CSpyItem* a = Spy("a", &BaddyList);
    CSpyItem* b = Spy("b", &BaddyList);
    b->Suspend(&BaddyList);
    // From its owner list: brought back first, then unlinked.
    b->RemoveFromList(&BaddyList);
    EXPECT_EQ(SuspendedList, nullptr);
    EXPECT_EQ(BaddyList, a);
    // b was the head when it was suspended and comes back as the head, so a must end up alone with
    // no link left to b.
    EXPECT_EQ(a->mpNext, nullptr);
    b->AddToList(&BaddyList);
    b->Suspend(&BaddyList);
    // From SuspendedList: only unlinked there.
    b->RemoveFromList(&SuspendedList);
    EXPECT_EQ(SuspendedList, nullptr);
    EXPECT_EQ(BaddyList, a);
    // b is on no list by now, and deleting it must not disturb the one that a is on.
    delete b;
    EXPECT_EQ(BaddyList, a);
}

TEST_F(ItemUpdateTest, DeathTakesTwoPasses) {
    CSpyItem* p = Spy("dying", &BaddyList);
    p->mpOnUpdate = [](CSpyItem* pSelf) { pSelf->Kill(); };
    Frame(&BaddyList);
    EXPECT_TRUE(p->IsDead());
    EXPECT_EQ(BaddyList, p);  // killed by its own update: still listed
    Frame(&BaddyList);
    EXPECT_TRUE(p->mItemFlags & CItem::ITEMFLAG_DEAD_SEEN);
    // The second pass marks the dead item as seen without updating it, so the count stays at 1.
    // The third pass deletes it.
    EXPECT_EQ(p->mUpdates, 1);
    EXPECT_EQ(BaddyList, p);
    Frame(&BaddyList);
    // p is freed here, so from now on the test looks at the list head and the log, not at p.
    EXPECT_EQ(BaddyList, nullptr);
    EXPECT_EQ(mLog, (std::vector<std::string>{"dying", "delete dying"}));
}

TEST_F(ItemUpdateTest, TheWalkSurvivesDeletingTheNextMember) {
    CSpyItem* last = Spy("last", &BaddyList);
    CSpyItem* victim = Spy("victim", &BaddyList);
    // Added last, so it runs first and the member it deletes is the very next one. A walk that had
    // saved that pointer before the update would step into freed memory.
    CSpyItem* killer = Spy("killer", &BaddyList);
    (void)last;
    killer->mpVictim = victim;
    killer->mpOnUpdate = [](CSpyItem* pSelf) {
        delete pSelf->mpVictim;
        // The killer is updated again in the second Frame below; without this it would delete the
        // same item twice.
        pSelf->mpVictim = nullptr;
    };
    Frame(&BaddyList);
    EXPECT_EQ(mLog, (std::vector<std::string>{"killer", "delete victim", "last"}));
    // Suspending the next member from an update skips it too.
    mLog.clear();
    CSpyItem* next = Spy("next", &BaddyList);
    CSpyItem* mover = Spy("mover", &BaddyList);
    mover->mpVictim = next;
    mover->mpOnUpdate = [](CSpyItem* pSelf) {
        if (pSelf->mpVictim) pSelf->mpVictim->Suspend(&BaddyList);
        pSelf->mpVictim = nullptr;
    };
    Frame(&BaddyList);
    EXPECT_EQ(mLog, (std::vector<std::string>{"mover", "suspend next", "killer", "last"}));
}

// Deletes another member when it is deleted itself.
class CTakerItem : public CSpyItem {
public:
    using CSpyItem::CSpyItem;
    // A derived destructor body runs before the base one, so the victim is deleted and logged
    // before the taker's own "delete" entry.
    ~CTakerItem() override { delete mpVictim; }
};

TEST_F(ItemUpdateTest, TheCleanupSurvivesADestructorDeletingTheNextMember) {
    Spy("last", &BaddyList);
    CSpyItem* kept = Spy("kept", &BaddyList);
    kept->mItemFlags |= CItem::ITEMFLAG_PROTECTED;
    CSpyItem* victim = Spy("victim", &BaddyList);
    auto* taker = new CTakerItem(&mLog, "taker");
    taker->mpVictim = victim;
    taker->AddToList(&BaddyList);
    // The order is taker, victim, kept, last. Deleting the taker also removes the member after it,
    // and the walk must still pass over the protected item and reach the last one.
    Init_DeleteListMembers(&BaddyList);
    EXPECT_EQ(mLog, (std::vector<std::string>{"delete victim", "delete taker", "delete last"}));
    EXPECT_EQ(BaddyList, kept);
    EXPECT_EQ(kept->mpNext, nullptr);
}

TEST_F(ItemUpdateTest, Timing) {
    CSpyItem* p = Spy("timed", &BaddyList);
    struct SRow {
        uint32_t ticks;
        int32_t frames, age;
    };
    // The first update sees 2 ticks whatever the frame took; then the ticks since, at most 6.
    const SRow rows[] = {{9, 2, 2}, {1, 1, 3}, {3, 3, 6}, {30, 6, 12}, {0, 0, 12}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.ticks);
        Frame(&BaddyList, row.ticks);
        EXPECT_EQ(p->mFrames, row.frames);
        EXPECT_EQ(p->mAge, row.age);
        // The last tick moves up to the present even when the count was cut to 6, so the surplus
        // of 24 is dropped and does not show up in the next row.
        EXPECT_EQ(p->mLastTick, GameTicks.load());
    }
    EXPECT_FALSE(mCapture->Saw("Timing error"));
}

TEST_F(ItemUpdateTest, ASuspendedItemSeesSixTicksOnItsReturn) {
    CSpyItem* p = Spy("away", &BaddyList);
    Frame(&BaddyList);
    p->mPos = CVector(20000 * U, 0, 0);
    Frame(&BaddyList);
    EXPECT_EQ(SuspendedList, p);
    GameTicks += 30;
    p->mPos = CVector();
    Item_ResumeSuspended();
    // No new ticks are added by this frame. The item still counts from its last update before the
    // suspension, at least 30 ticks ago, and the cap makes that 6.
    Frame(&BaddyList, 0);
    EXPECT_EQ(p->mFrames, 6);
}

TEST_F(ItemUpdateTest, FindByNode) {
    CSpyItem* a = Spy("a", &BaddyList);
    CSpyItem* b = Spy("b", &BaddyList);
    a->mNode = 7;
    // Node 0 is found like any other number; it does not mean "no node".
    b->mNode = 0;
    EXPECT_EQ(Item_FindByNode(7, BaddyList), a);
    EXPECT_EQ(Item_FindByNode(0, BaddyList), b);
    EXPECT_EQ(Item_FindByNode(3, BaddyList), nullptr);
}

TEST_F(ItemUpdateTest, ConstructionDefaults) {
    CItem item;
    EXPECT_EQ(item.mItemFlags, 0x16);
    EXPECT_EQ(item.mScale, CSVector(4096, 4096, 4096));
    EXPECT_EQ(item.mShadowSize, 32);
    EXPECT_EQ(item.mShadowFadeHeight, 200);
    EXPECT_EQ(item.mRadius, 50);
    EXPECT_EQ(item.mItemLong, 10);
    EXPECT_EQ(item.mVelDecay.x, 1);
    EXPECT_EQ(item.mSpinDecay.z, 1);
    EXPECT_EQ(item.mpNext, nullptr);
    // The base Hit answers 1 even without hit data.
    EXPECT_EQ(item.Hit(nullptr), 1);
    CSuper super;
    EXPECT_EQ(super.mFlags, CBody::BODYFLAG_SUPER);
    EXPECT_EQ(super.mOutlineCode, 0x50000000u);
    EXPECT_EQ(super.mNumFrames, 1);
    EXPECT_EQ(super.mAnimSpeed, 0x10000);
    // A new superitem has a single frame and counts as done, so it stands still until RunAnim or
    // CycleAnim is called.
    EXPECT_EQ(super.mAnimDone, 1);
    EXPECT_EQ(super.mSuperBytes[0], 100);
    EXPECT_EQ(super.mSuperBytes[1], 94);
}

TEST_F(ItemUpdateTest, RunFrameStepsTheAnimationThenUpdates) {
    SetAnimRegion({8});
    auto* p = new CSuper;
    p->mRegion = REGION;
    p->CycleAnim(0, 1);  // animation 0 is current already: only the mode changes
    // Because animation 0 counts as current, CycleAnim leaves the direction and the frame count as
    // they were; both have to be set by hand for the step to move and wrap.
    p->mAnimDir = 1;
    p->mNumFrames = 8;
    // Four ticks pass, but a first update counts 2, which is one frame at the default speed.
    // Counting all four would give frame 2.
    GameTicks += 4;
    p->RunFrame();
    EXPECT_EQ(p->mFrames, 2);
    EXPECT_EQ(p->mFrame, 1);
    delete p;
}

}  // namespace
