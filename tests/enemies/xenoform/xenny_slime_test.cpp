// The slime pool and its trail, the spit, the droplet of trigger files, and the fire glob with its sparks.
#include "tests/enemies/xenoform/xenny_fixture.h"
#include "world/objects/switch.h"

using namespace xenny_test;

// Exercises the slime pool, the spit, the droplet and the fire glob, each made directly or through
// the module and then updated by hand. Two clocks are at work: pools, spit, droplets and sparks
// advance once per Update, while the glob moves by the difference in GameTicks, so its tests call
// Tick before Update. What a line check meets is set beforehand in mWorld, and hits, sounds and
// pulsed links are read back from noting objects, the fake world and the recorded calls.
class XennySlimeTest : public XennyTest {
protected:
    // The base SetUp comes first because it saves GameTicks for TearDown to restore; setting the
    // clock before it would save 1000 instead.
    void SetUp() override {
        XennyTest::SetUp();
        mTicks = 1000;
        GameTicks = mTicks;
    }
    // Moves the clock without updating anything, so a test can let several ticks pass and then see
    // one Update catch up with them all.
    void Tick(uint32_t n) {
        mTicks += n;
        GameTicks = mTicks;
    }
    // A file whose node 2 is a command point that, pulsed, runs one recorded command.
    static TrgNode Listener() { return Trg_CommandPoint({}, 0x51, STrgList().Op(150)); }
    // A pulse only queues the listener's command list, so the pending lists are run before
    // counting. The count covers everything logged since recording started, not just this call.
    static size_t Pulses() {
        Trig_ExecutePendingLists();
        return Count("Training_SetTimeAttackComplete");
    }
    // A droplet node's data after the position: 12 bytes, then the acceleration word.
    static ByteVec DropletData(uint16_t accel) {
        // The acceleration is stored low byte first: 4096 is 0x1000 and becomes 00 10. Two more
        // bytes bring the data to 16.
        ByteVec d(12, 0);
        d.push_back(uint8_t(accel));
        d.push_back(uint8_t(accel >> 8));
        d.push_back(0);
        d.push_back(0);
        return d;
    }
    uint32_t mTicks = 0;
};

// ---- The pool ----

TEST_F(XennySlimeTest, APoolGrowsFollowsAndShrinksAwayOnceReleased) {
    auto* p = new CXennySlimePool(CVector(0, 0, 0), CSVector(), 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mType, 11);
    for (CQuadBit* q : p->mpQuads) {
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->mType, 39);
        EXPECT_EQ(q->mProtected, 1);
    }
    EXPECT_EQ(p->mGrowth, 32);
    // Growth is 32 an update, so the eighth reaches 256. The ninth entry repeats 256 to show that
    // the size holds there, with growth back at 0.
    const int32_t sizes[] = {32, 64, 96, 128, 160, 192, 224, 256, 256};
    for (int32_t size : sizes) {
        p->Update();
        EXPECT_EQ(p->mSize, size);
    }
    EXPECT_EQ(p->mGrowth, 0);
    // Full size: the corners breathe about 80 units out along the axes of its yaw.
    p->Follow(CVector(0, 0, 0), CSVector(), 0);
    for (const CVector& c : p->mOuter) {
        const int32_t d = c.Length();
        EXPECT_GE(d, 55);
        EXPECT_LE(d, 100);
    }
    // Releasing turns the growth round to -32, and the pool then dies by itself when its size runs
    // out.
    p->Release();
    EXPECT_EQ(p->mProtected, 0);
    int32_t updates = 0;
    while (!p->mDead && updates < 20) {
        p->Update();
        ++updates;
    }
    EXPECT_EQ(updates, 8) << "256 by 32 a frame";
    // The pool is only marked dead so far; the reap deletes it, and that is what takes its quads
    // along.
    Bit_Reap();
    EXPECT_EQ(CountBits<CQuadBit>(QuadBitList), 0) << "its quads go with it";
}

TEST_F(XennySlimeTest, APoolOnTheMoveLeavesATrail) {
    // Made at full size, 256, so that no growing is needed before the trail is tried.
    auto* p = new CXennySlimePool(CVector(0, 0, 0), CSVector(), 256);
    ASSERT_NE(p, nullptr);
    p->mProtected = 1;
    // The last argument of Follow asks for a trail. With 0, forty moves of 10 units leave nothing,
    // so moving alone is not enough.
    for (int32_t i = 0; i < 40; ++i)
        p->Follow(CVector(i * 10 * U, 0, 0), CSVector(), 0);
    EXPECT_EQ(CountBits<CXennyTrailQuad>(QuadBitList), 0);
    int32_t drops = 0;
    // Only Follow runs here and no trail quad is updated, so none can fade away and the list count
    // equals the number dropped.
    for (int32_t i = 0; i < 60; ++i) {
        p->Follow(CVector(i * 10 * U, 0, 0), CSVector(), 1);
        drops = CountBits<CXennyTrailQuad>(QuadBitList);
    }
    // One at once, then one every 5 to 14 frames.
    EXPECT_GE(drops, 1 + 59 / 14);
    EXPECT_LE(drops, 1 + 59 / 5);
    CXennyTrailQuad* pTrail = FirstBit<CXennyTrailQuad>(QuadBitList);
    ASSERT_NE(pTrail, nullptr);
    EXPECT_EQ(pTrail->mColour, 0x2C092Fu);
    int32_t frames = 0;
    while (!pTrail->mDead && frames < 200) {
        pTrail->Update();
        ++frames;
    }
    // Red, the strongest channel at 47, needs 24 steps of 2, which makes 64 updates in all.
    EXPECT_EQ(frames, 40 + 24) << "(47, 9, 44) fades by 2 a frame after 40";
    p->mProtected = 0;
}

TEST_F(XennySlimeTest, ACreatureReleasesItsPool) {
    CXenny* p = Make();
    ASSERT_NE(p, nullptr);
    p->mState = 4;
    // The creature makes its pool during an update, so one frame has to run before there is
    // anything to release.
    Frame(p);
    ASSERT_NE(p->mpSlimePool, nullptr);
    // Kept aside because the release clears the creature's own pointer while the pool lives on.
    CXennySlimePool* pPool = p->mpSlimePool;
    p->ReleaseSlimePool();
    EXPECT_EQ(p->mpSlimePool, nullptr);
    EXPECT_EQ(pPool->mReleased, 1);
    EXPECT_EQ(pPool->mGrowth, -32);
    delete p;
    EXPECT_FALSE(pPool->mDead) << "a released pool is a bit of its own";
}

// ---- The spit ----

TEST_F(XennySlimeTest, SpitOnTheHeroAnObjectOrNothing) {
    // Made once for all rows; whether the spit meets it is decided by the line result set in each
    // row.
    auto* pObject = new CHitNoter(&EnvironmentalObjectList);
    struct SRow {
        const char* pName;
        bool onHero;
        bool object;
        int32_t fewest, most;  // updates until it is gone: the head starts up to 199 units short
        size_t heroHits;
        int32_t drips;
        int32_t easeQuads;
        size_t sounds;
    } rows[] = {
        {"on the hero", true, false, 1, 1, 1, 10, 0, 1},
        {"on an object 500 units off", false, true, 6, 7, 0, 10, 1, 1},
        {"on nothing", false, false, 9, 10, 0, 0, 0, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pName);
        // Bits, recorded calls and sounds are all counted from zero in each row, so each is reset
        // before the next spit is made.
        Bit_DeleteAll();
        Stub_StartRecording();
        mWorld.mPositional.clear();
        // These must be set before the spit is made, since it already knows its length when the
        // constructor returns: 500 to the object, or the 1000 units to the hero when the line is
        // clear.
        mWorld.mpOnLine = row.onHero ? mpHero : nullptr;
        mWorld.mLineHits = row.object ? 1 : 0;
        mWorld.mpLineItem = row.object ? pObject : nullptr;
        mWorld.mLineBest = row.object ? 500 : -1;
        mWorld.mHitNormal = CSVector(0, 0, -4096);
        mpHero->mPos = CVector(0, -100 * U, 1000 * U);
        auto* p = new CXennySpit(CVector(0, -100 * U, 0));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mLength, row.object ? 500 : 1000);
        EXPECT_LE(p->mHead, 0);
        // The streak is 250 units long and starts behind the muzzle: a head at -120 has its tail
        // at -370.
        EXPECT_EQ(p->mTail, p->mHead - 250);
        int32_t updates = 0;
        while (!p->mDead && updates < 30) {
            p->Update();
            ++updates;
        }
        EXPECT_GE(updates, row.fewest);
        EXPECT_LE(updates, row.most);
        // The logged text holds flags, kind and damage, so one comparison checks all three values
        // of the hit.
        EXPECT_EQ(Count("CPlayer::Hit(6,28,10)"), row.heroHits);
        EXPECT_EQ(CountBits<CXennyDrip>(QuadBitList), row.drips);
        EXPECT_EQ(CountBits<CXennyEaseQuad>(QuadBitList), row.easeQuads);
        ASSERT_EQ(Sounds().size(), row.sounds);
        if (row.sounds) {
            EXPECT_TRUE(Sounds()[0] == 0x8000 + 360 || Sounds()[0] == 0x8000 + 361);
        }
        EXPECT_EQ(CountBits<CGlowFlash>(GlowList), row.onHero ? 1 : 0);
    }
}

TEST_F(XennySlimeTest, SpitWithoutAHeroDiesAtOnce) {
    // The spit looks for its target on MechList, so taking the hero off the list is enough to
    // leave it without one.
    mpHero->RemoveFromList(&MechList);
    auto* p = new CXennySpit(CVector());
    EXPECT_TRUE(p->mDead);
    // The hero goes back on the list so that the teardown meets the same world SetUp left.
    mpHero->AddToList(&MechList);
}

// ---- The droplet ----

TEST_F(XennySlimeTest, ADropletPulsesItsLinksWhenItLands) {
    struct SRow {
        const char* pName;
        int32_t y;
        uint16_t accel;
        // Updates up to and including the one that ends the droplet. With speed growing by a unit
        // a frame, the speeds 1 to 13 add up to 91 units and 1 to 14 to 105, the first sum past
        // the 100-unit drop; the end comes on the 15th update.
        int32_t updates;
    } rows[] = {
        {"dropped 100 units, a unit a frame faster each frame", -100, 4096, 15},
        {"hanging still: gone after 60 frames", -100, 0, 61},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pName);
        Stub_StartRecording();
        // The fixture puts a plain point in front as node 0, so the droplet is node 1 and the link
        // to 2 reaches the listener.
        ASSERT_TRUE(LoadNodes({Trg_Object(XENNYDROPLET, {2}, {OBJFLAG_CREATE_AT_LOAD, OBJFLAG_ACTIVE}, {0, row.y, 0},
                                          DropletData(row.accel)),
                               Listener()}));
        auto* p = FirstBit<CXennyDroplet>(FlatBitList);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mType, 14);
        EXPECT_EQ(p->mSize, 800);
        EXPECT_EQ(p->mNode, 1);
        EXPECT_EQ(p->mAccel, row.accel);
        EXPECT_EQ(p->mFloor, 0);
        // Stops one update short, so that the droplet is seen alive and unpulsed just before the
        // update that ends it.
        for (int32_t i = 1; i < row.updates; ++i)
            p->Update();
        EXPECT_FALSE(p->mDead);
        EXPECT_EQ(Pulses(), 0u);
        p->Update();
        EXPECT_TRUE(p->mDead);
        // The links are pulsed once in both rows, so a droplet that runs out of time without
        // touching the floor pulses them as well.
        EXPECT_EQ(Pulses(), 1u);
        Bit_DeleteAll();
        Stub_StopRecording();
    }
}

// A short node would be read past and a bad index would pulse another node's links: nothing is made.
TEST_F(XennySlimeTest, AShortOrUnknownDropletNodeMakesNothing) {
    // Four bytes of data after the position, where a complete droplet node has 16.
    ASSERT_TRUE(LoadNodes({Trg_Object(XENNYDROPLET, {2}, {OBJFLAG_CREATE_AT_LOAD, OBJFLAG_ACTIVE}, {0, -100, 0},
                                      ByteVec(4, 0)),
                           Listener()}));
    EXPECT_EQ(FirstBit<CXennyDroplet>(FlatBitList), nullptr);
    EXPECT_TRUE(Traced("Droplet data of node 1 of the trigger file is too short"));
    const std::span<const uint8_t> node = WorldServices.mpNodeData(1);
    STrigCreateRecord record{node.data() + 8, 99, XENNYDROPLET};
    // Called directly so that the record can carry an index no loaded node has; the file holds
    // only nodes 0 to 2.
    Xenny_Create(reinterpret_cast<intptr_t>(&record), 0);
    EXPECT_EQ(FirstBit<CXennyDroplet>(FlatBitList), nullptr);
    EXPECT_TRUE(Traced("Bad NodeIndex sent to CXennyDroplet: the trigger file has no node 99"));
}

// ---- The fire glob ----

class XennyGlobTest : public XennySlimeTest {
protected:
    // Builds a switch in its up state whose up part is an object that notes hits, so a test can
    // tell a press, seen in the switch's state, from a hit on the part.
    void SetUp() override {
        XennySlimeTest::SetUp();
        mpUp = new CHitNoter(&EnvironmentalObjectList);
        mpDown = new CItem();
        mpDown->AddToList(&EnvironmentalObjectList);
        mpSwitch = new CSwitch(nullptr, CItem::NO_NODE);
        mpSwitch->mpUpPart = mpUp;
        mpSwitch->mpDownPart = mpDown;
        mpSwitch->mState = CSwitch::UP;
        mFace.assign(16, 0);
        mFace[15] = 0x02;  // the switch-face bit of the collision word
    }
    // A glob fired along +z from the origin, as user function 2 makes it.
    CXennyGlob* Fire() {
        SXennyGlobRecord record;
        record.mStart = CVector(0, -100 * U, 0);
        record.mYaw = 2048;  // along +z
        record.mDamage = 50;
        return reinterpret_cast<CXennyGlob*>(Module_Call("xenny", 2, reinterpret_cast<intptr_t>(&record), 0));
    }
    // The path meets the switch's part 320 units on, 10 ticks of flight.
    void AimAtTheSwitch() {
        mWorld.mLineHits = 1;
        mWorld.mpLineItem = mpUp;
        mWorld.mLineBest = 320;
        mWorld.mpLineFace = mFace.data();
        mWorld.mHitNormal = CSVector(0, 0, -4096);
    }
    CHitNoter* mpUp = nullptr;
    CItem* mpDown = nullptr;
    CSwitch* mpSwitch = nullptr;
    std::vector<uint8_t> mFace;
};

TEST_F(XennyGlobTest, TheGlobBurnsTheFirstBaddyItMeets) {
    auto* pBaddy = new CHitNoter(&BaddyList);
    CXennyGlob* p = Fire();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mLifetime, 120);
    // Put on the line only after the launch, so the hit shows that the glob checks its path for
    // baddies as it flies.
    mWorld.mpOnLine = pBaddy;
    Tick(1);
    p->Update();
    EXPECT_TRUE(p->mDead);
    ASSERT_EQ(pBaddy->mHits.size(), 1u);
    const HITINFO& hit = pBaddy->mHits[0];
    EXPECT_EQ(hit.mFlags, 0x0E);
    EXPECT_EQ(hit.mKind, 7);
    // The damage is the 50 from the launch record, passed on unchanged.
    EXPECT_EQ(hit.mDamage, 50);
    EXPECT_NEAR(hit.mDirection.z, 4096, 1);
    ASSERT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(Sounds()[0], 16);
    EXPECT_EQ(CountBits<CXennySpark>(PixelList), 20);
}

TEST_F(XennyGlobTest, AGlobReachingAShotSwitchPressesIt) {
    AimAtTheSwitch();
    CXennyGlob* p = Fire();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mLifetime, 10);
    EXPECT_EQ(p->mFoundObject, 1);
    Tick(9);
    p->Update();
    EXPECT_FALSE(p->mDead);
    // One update covers all nine ticks: the position follows from the time passed, not from the
    // number of updates.
    EXPECT_EQ(p->mPos, CVector(0, -100 * U, 0) + p->mVel * 9);
    EXPECT_NEAR(p->mVel.z, 32 * U, 32) << "32 units a tick";
    Tick(1);
    p->Update();
    EXPECT_TRUE(p->mDead);
    EXPECT_EQ(mpSwitch->mState, CSwitch::DOWN);
    EXPECT_EQ(CountBits<CXennySpark>(PixelList), 20);
    EXPECT_TRUE(mpUp->mHits.empty()) << "reaching is no hit";
}

TEST_F(XennyGlobTest, AFaceWithoutTheSwitchBitIsNotPressed) {
    AimAtTheSwitch();
    // The world holds a pointer into this same vector, so the change is seen by the line check
    // even though the aim was set first.
    mFace[15] = 0;
    CXennyGlob* p = Fire();
    Tick(10);
    p->Update();
    EXPECT_TRUE(p->mDead);
    EXPECT_EQ(mpSwitch->mState, CSwitch::UP);
}

// The object the glob was aimed at may go while it flies: it is looked up again on arrival.
TEST_F(XennyGlobTest, AnObjectGoneSinceTheLaunchIsNotPressed) {
    AimAtTheSwitch();
    CXennyGlob* p = Fire();
    delete mpUp;
    // Another object may take its place in the heap: it is not the one the glob was aimed at.
    auto* pNew = new CItem();
    pNew->mFlags = 0;
    // The switch now points at the new object, perhaps at the very address the glob was aimed at,
    // so comparing bare addresses could press it by mistake.
    mpSwitch->mpUpPart = pNew;
    mpUp = nullptr;
    Tick(10);
    p->Update();
    EXPECT_TRUE(p->mDead);
    EXPECT_EQ(mpSwitch->mState, CSwitch::UP);
    // Detached before the teardown, so the switch is left with no pointer to the new object.
    mpSwitch->mpUpPart = nullptr;
}

TEST_F(XennyGlobTest, AGlobAtAPlainWallFliesItsWholeLifeAndBurstsWithoutDirection) {
    mWorld.mLineHits = 1;  // the wall is the environment's, no object
    mWorld.mLineBest = 320;
    CXennyGlob* p = Fire();
    // The wall is 10 ticks away, yet the life stays at the full 120, because only an object on the
    // line shortens it.
    EXPECT_EQ(p->mLifetime, 120);
    EXPECT_EQ(p->mFoundObject, 0);
    Tick(119);
    p->Update();
    EXPECT_FALSE(p->mDead);
    Tick(1);
    p->Update();
    EXPECT_TRUE(p->mDead);
    EXPECT_EQ(mpSwitch->mState, CSwitch::UP);
    EXPECT_EQ(CountBits<CXennySpark>(PixelList), 20);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(XennyGlobTest, APausedGlobDoesNotMove) {
    CXennyGlob* p = Fire();
    for (int32_t i = 0; i < 50; ++i)
        p->Update();
    EXPECT_FALSE(p->mDead);
    EXPECT_EQ(p->mPos, CVector(0, -100 * U, 0));
    EXPECT_EQ(p->mAge, 0);
    EXPECT_EQ(p->mSize, 1000);
    // The trail counts updates, not ticks, so 50 updates leave 25 sprites although the glob has
    // not aged or moved.
    EXPECT_EQ(CountBits<CMovingFlatBit>(FlatBitList), 25) << "a trail sprite every other update";
    Tick(5);
    p->Update();
    EXPECT_EQ(p->mPos, CVector(0, -100 * U, 0) + p->mVel * 5);
}

TEST_F(XennyGlobTest, SparksFallFadeAndDie) {
    auto* p = new CXennySpark(CVector(0, -10 * U, 0), CVector(4 * U, -20 * U, 0), 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mColour & 0xFFFFFFu, 0x0080FFu);
    const uint32_t code = p->mColour >> 24;
    EXPECT_TRUE(code == 106 || code == 98);
    int32_t frames = 0;
    while (!p->mDead && frames < 100) {
        p->Update();
        ++frames;
        // Thrown up from 10 units above the floor, the spark comes back down but must not pass
        // below y = 0.
        EXPECT_LE(p->mPos.y, 0);
    }
    // The fade step is random, so the life is worked out from it, rounded up: a step of 10 would
    // give (255 + 9) / 10 = 26 frames.
    EXPECT_EQ(frames, (255 + p->mFade - 1) / p->mFade);
}
