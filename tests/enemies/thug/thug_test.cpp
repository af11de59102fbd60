// The thugs and henchmen on the officers' engine: their configuration, banter, orders to shoot, falls
// from ledges, the close-hero notice and the handle of the shooting state.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/memory/mem.h"
#include "core/modules/module.h"
#include "core/util/utils.h"
#include "core/save/savegame.h"
#include "effects/bit.h"
#include "enemies/enemies.h"
#include "enemies/police/police.h"
#include "enemies/thug/thug.h"
#include "enemies/thug/thug_internal.h"
#include "render/spool.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/world/baddy_fixture.h"
#include "world/action.h"
#include "world/base/message.h"
#include "world/trig.h"

namespace {
// One whole unit in the 4.12 positions. The distances in the test tables are whole units and are
// multiplied by this before they reach a position.
constexpr int32_t U = 4096;
constexpr int32_t NODE = 7;
// Bytes between the start of a node and the data its create record points at: Make writes two
// words, 1 and 0, ahead of the coordinates.
constexpr size_t HEADER = 4;
// Height of a standing thug's position above the floor at 0. Y grows downwards, so a point above
// the floor is negative and the bottom of a drop is positive.
constexpr int32_t GROUND = -100 * U;

// The ledge: the floor at 0 up to x = DropX, and 500 units lower beyond.
int32_t DropX = INT_MAX;
int32_t DropDepth = 500;  // whole units
// Answer that Sight gives for every line. A test that clears it has to set it again before it goes
// on; SetUp resets it too.
bool SightClear = true;
int32_t Sight(const CVector&, const CVector&, CVector*, int32_t) { return SightClear ? 1 : 0; }
// The comparison with INT_MAX comes first so that DropX * U is not computed on flat ground, where
// it would overflow. With DropX 100 and DropDepth 500, x = 101 * U gives 500 * U, while x = 100 *
// U still gives 0.
bool Floor(const CVector& p, int32_t, int32_t, int32_t* pHeight, CItem**) {
    *pHeight = DropX != INT_MAX && p.x > DropX * U ? DropDepth * U : 0;
    return true;
}

// Gives each test known gang globals, level name, floor, sight and model regions. TearDown
// restores the globals and the level name and clears the regions. A test builds a thug with Make,
// then steps it with Frame or calls a single method on it.
class ThugTest : public BaddyWorldTest {
protected:
    void SetUp() override {
        BaddyWorldTest::SetUp();
        // The values must stand in the order of mSaved's members. Three of them have the same
        // pointer type, so a swap would compile and TearDown would restore the wrong globals.
        mSaved = {ThugAttacker, ThugShooter, CopAttacker, FlankPosts};
        ThugAttacker = ThugShooter = CopAttacker = nullptr;
        FlankPosts = 0;
        std::memcpy(mSavedLevel, GameState.LevelName, sizeof mSavedLevel);
        std::strcpy(GameState.LevelName, "l1a1");
        std::vector<SPsxTransformAnim> anims;
        // Anim 31, the throw, is given 40 frames where the others get 8, because the throw test
        // waits for the bomb at frame 37.
        for (int32_t i = 0; i < 45; ++i)
            anims.push_back(SPsxTransformAnim{i == 31 ? 40u : 8u, std::vector<SPsxAnimTransform>(30)});
        mAnims = PsxAnim_WriteTransformTable(anims);
        // The three regions take their names from MODELS in order, which is why the configuration
        // test can expect REGION, REGION + 1 or REGION + 2 for a given type and level.
        for (int32_t i = 0; i < 3; ++i) {
            SPSXRegion& r = PSXRegions[REGION + i];
            r = SPSXRegion{};
            std::strcpy(r.mName, MODELS[i]);
            r.mUsable = 1;
            r.mHasAnims = 1;
            // The regions only view this buffer, and all three share it, so mAnims must not be
            // resized while they are in use.
            r.mAnims = std::span<uint8_t>(mAnims);
            r.mAnimType = 42;
        }
        mFakeSounds.emplace(&mWorld, CFakeWorld::FAKE_SOUNDS);
        DropX = INT_MAX;
        DropDepth = 500;
        SightClear = true;
        WorldServices.mpLineOfSight = Sight;
        WorldServices.mpFloorHeight = Floor;
        // The hero's position lies 4 units lower than a thug's on the same floor. Tests that move
        // him keep this offset and change only the distance along z.
        mpHero->mPos = CVector(0, GROUND + 4 * U, 1000 * U);
        mWorld.mFrameCount = 100;
        mWorld.mLevelFrameCount = 1001;
    }
    // Items and bits are deleted first, while the regions, the animation data and the fake sounds
    // are still in place. The base class is torn down last because mFakeSounds holds a pointer to
    // its mWorld.
    void TearDown() override {
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        ThugAttacker = mSaved.mpThugAttacker;
        ThugShooter = mSaved.mpThugShooter;
        CopAttacker = mSaved.mpCopAttacker;
        FlankPosts = mSaved.mPosts;
        std::memcpy(GameState.LevelName, mSavedLevel, sizeof mSavedLevel);
        mFakeSounds.reset();
        for (int32_t i = 0; i < 3; ++i)
            PSXRegions[REGION + i] = SPSXRegion{};
        BaddyWorldTest::TearDown();
    }
    // Builds a thug by the real creation path: a node is written, wrapped in a create record and
    // passed to Thug_Create, which hands the item back through pOut. The x and z arguments are
    // whole units. The caller may delete the thug; otherwise TearDown removes it with the other
    // items.
    CThug* Make(int16_t type, int32_t x, int32_t z, int32_t state = 1) {
        CScriptAsm node;
        node.Word(1).Word(0);
        node.Long(uint32_t(x)).Long(uint32_t(-100)).Long(uint32_t(z));
        node.Word(0).Word(0).Word(0);
        node.Words("C_END");
        mWorld.mNodes[NODE] = node;
        // The span is taken from the copy kept in mNodes and not from the local node, so the bytes
        // outlive this function. A second Make replaces the entry for the same NODE.
        const std::span<const uint8_t> data = mWorld.mNodes[NODE].Data();
        STrigCreateRecord record{data.data() + HEADER, uint16_t(NODE), type};
        CItem* pOut = nullptr;
        Thug_Create(reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(&pOut));
        EXPECT_NE(pOut, nullptr);
        if (!pOut) return nullptr;
        Character_SetType(pOut, type);
        auto* p = static_cast<CThug*>(pOut);
        // From here the creation results are overwritten with fixed values, so this must follow
        // Thug_Create and Character_SetType. The state is written directly, without whatever a
        // normal change of state would do.
        p->mHealth = 100;
        // Cuts the thug loose from its node, so that a test controls it through its fields and not
        // through a script.
        p->mScriptNode = NO_SCRIPT_NODE;
        p->mStandY = GROUND;
        p->mGroundY = 0;
        // Two frames pass in each update, so a timer of 2000 frames lasts about 1000 calls of
        // Frame.
        p->mFrames = 2;
        p->mId = 1;
        p->mState = state;
        return p;
    }
    // One update of a single thug. Both world counters move before the anim step and the update,
    // so a test that steps two thugs per world frame has to correct the count itself.
    void Frame(CThug* p) {
        ++mWorld.mFrameCount;
        ++mWorld.mLevelFrameCount;
        p->StepAnim();
        p->Update();
    }
    static int32_t Messages(CBaddy* p, int32_t type) {
        int32_t n = 0;
        // Walks the queue without removing anything; the comparison adds 1 for each message of the
        // wanted type.
        for (CMessage* m = p->mpMessages; m; m = m->mpNext)
            n += m->mType == type;
        return n;
    }
    static constexpr int32_t REGION = 5;
    static constexpr const char* MODELS[3] = {"thug", "henchman", "henchngt"};
    // Holds the globals found at SetUp. The member order is relied on by the braced assignment
    // there.
    struct {
        CCop* mpThugAttacker;
        CCop* mpThugShooter;
        CCop* mpCopAttacker;
        uint8_t mPosts;
    } mSaved{};
    // Its size sets how many bytes both memcpy calls move, so it must not grow beyond
    // GameState.LevelName.
    char mSavedLevel[9] = {};
    // Optional so that it can be built after the base SetUp has prepared mWorld and destroyed
    // before the base TearDown.
    std::optional<CFakeWorld> mFakeSounds;
    std::vector<uint8_t> mAnims;
};

TEST_F(ThugTest, TheModuleFillsItsSlots) {
    // The newly loaded module is expected at the head of LoadedModules. It is unloaded at the end
    // so that it does not stay in the list for later tests.
    Module_Load("thug", 1);
    ASSERT_NE(LoadedModules, nullptr);
    EXPECT_EQ(LoadedModules->mpUser[0], Thug_Create);
    EXPECT_EQ(LoadedModules->mpUnload, Thug_DeleteAll);
    Module_Unload("thug");
}

TEST_F(ThugTest, TheThugAndTheHenchmanAreTheirOwnConfiguration) {
    struct SRow {
        int16_t type;
        const char* pLevel;
        int32_t region;
        const uint8_t* pHooks;
        uint8_t walk, idle;  // the patrol set's walk loop and idle
        int32_t strike;      // whole units
    };
    // Type 312 appears with two levels because its region depends on the level, while type 304
    // keeps the same region in both.
    const SRow rows[] = {
        {304, "l1a1", REGION, THUG_HOOKS, 1, 3, 140},
        {312, "l1a1", REGION + 1, HENCHMAN_HOOKS, 5, 0, 190},
        {312, "l2a1", REGION + 2, HENCHMAN_HOOKS, 5, 0, 190},  // level 0x0201 dresses henchmen for the night
        {304, "l2a1", REGION, THUG_HOOKS, 1, 3, 140},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " " + row.pLevel);
        std::strcpy(GameState.LevelName, row.pLevel);
        CThug* p = Make(row.type, 0, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mType, row.type);
        EXPECT_EQ(p->mRegion, row.region);
        // The region's pointer starts 4 bytes into the hook array, not at its beginning.
        EXPECT_EQ(PSXRegions[row.region].mpHookTable, row.pHooks + 4);
        EXPECT_EQ(p->mMotionAnims[1], row.walk);
        EXPECT_EQ(p->mMotionAnims[4], row.idle);
        EXPECT_EQ(p->Engaged().mStrikeRange, row.strike);
        // The two digits of the name fill the two bytes of the id: "l2a1" gives 0x0201 and "l1a1"
        // gives 0x0101.
        EXPECT_EQ(p->mLevelId, std::strcmp(row.pLevel, "l2a1") == 0 ? 0x0201 : 0x0101);
        EXPECT_EQ(p->mThrowRange, 1500);
        EXPECT_EQ(p->mThrowDamage, 10);
        EXPECT_EQ(p->mRadius, 150);
        EXPECT_EQ(&p->Attacker(), &ThugAttacker) << "the gangs' own attacker";
        EXPECT_EQ(&p->Shooter(), &ThugShooter);
        // The thugs' state table.
        for (const auto& [state, bits] : {std::pair{2, 0x60}, std::pair{18, 0x01}, std::pair{22, 0x1b},
                                          std::pair{0, 0x13}, std::pair{26, 0x0b}, std::pair{9, 0}}) {
            // Only the state is changed between the checks, so the bits can depend on nothing else
            // that differs from pair to pair.
            p->mState = state;
            EXPECT_EQ(p->StateBits(), bits) << state;
        }
        // A hit alerts a thug for 600 frames.
        p->mState = 2;
        HITINFO hit;
        hit.mFlags = 0x04;
        hit.mDamage = 1;
        p->Hit(&hit);
        EXPECT_EQ(p->mAlertTimer, 600);
        // The thug's own script parameters.
        p->SetParameterByIndex(6, 900);
        p->SetParameterByIndex(7, 25);
        p->SetParameterByIndex(12, 1);
        p->SetParameterByIndex(2, 3000);
        EXPECT_EQ(p->mThrowRange, 900);
        EXPECT_EQ(p->mThrowDamage, 25);
        EXPECT_NE(p->mNodeFlags & CThug::NODEFLAG_TALKATIVE, 0u);
        EXPECT_EQ(p->mSightRange, 3000);
        delete p;
    }
}

TEST_F(ThugTest, ABanterPairTalksOnceThenNotForTwoThousandFrames) {
    CThug* a = Make(304, 0, 0);
    CThug* b = Make(304, 300, 0);
    for (CThug* p : {a, b}) {
        // A pause this long cannot run out within the test, which leaves the banter as the only
        // thing that changes the state.
        p->mAiPause = 1 << 30;  // no decision gets in the way
        p->mNodeFlags |= CThug::NODEFLAG_TALKATIVE;
    }
    // Frame raises the level counter once for each thug, so one step is taken back and the pair
    // advances it by 1 in all. Within a round b is still updated at a count one higher than a.
    auto both = [&]() {
        Frame(a);
        Frame(b);
        --mWorld.mLevelFrameCount;  // one world frame for the pair
    };
    // The thugs may need several updates before they notice each other. The later lower bound
    // allows for these 20 rounds.
    for (int32_t i = 0; i < 20 && a->mState != 21; ++i)
        both();
    ASSERT_EQ(a->mState, 21);
    ASSERT_EQ(b->mState, 21);
    // One speaks first (a negative line), the other answers, both for 160 frames.
    EXPECT_LT(a->mBanterLine * b->mBanterLine, 0);
    EXPECT_EQ(a->mBanterLine + b->mBanterLine, 1) << "the answer follows the line";
    int32_t updates = 0;
    while ((a->mState == 21 || b->mState == 21) && updates < 400) {
        both();
        ++updates;
    }
    // Both go back to their walk (which, with no script, idles them).
    EXPECT_NE(a->mState, 21);
    EXPECT_NE(b->mState, 21);
    EXPECT_GT(a->mBanterTimer, 1900);
    EXPECT_GT(b->mBanterTimer, 1900);
    // While the rest runs (two frames an update) they do not talk again.
    for (CThug* p : {a, b})
        p->mState = 1;
    int32_t again = -1;
    // 1100 rounds at two frames each cover 2200 frames, enough for the rest of about 2000 to run
    // out.
    for (int32_t i = 0; i < 1100 && again < 0; ++i) {
        both();
        if (a->mState == 21) again = i;
        // Any state other than the talk is put back to 1 after each round, so that both stay ready
        // to talk again.
        if (a->mState != 21) a->mState = 1;
        if (b->mState != 21) b->mState = 1;
    }
    ASSERT_GE(again, 0) << "talkative thugs talk again in the end";
    // Rounds are turned into frames by the factor 2. The bound is 1960, so the new talk may not
    // start before round 980.
    EXPECT_GE(again * 2, 2000 - 2 * 20);
}

// Sends each thug the order as message 13 from a hostage, then checks three results: the state,
// the target and the answer. A refusal is seen as message 1 in the hostage's own queue, and an
// accepted order sends none.
TEST_F(ThugTest, AnOrderToShootIsTakenOnlyWhenTheThugCanCarryItOut) {
    struct SRow {
        const char* pWhat;
        int32_t state;
        uint32_t requests;
        bool inSight;
        bool taken;
    };
    const SRow rows[] = {
        {"idle, the target in sight", 1, 0, true, true},
        {"walking, the target in sight", 2, 0, true, true},
        {"already shooting a target", 8, 0, true, false},
        {"staggering (a state that refuses orders)", 12, 0, true, false},
        {"trapped in a web", 18, 0, true, false},
        {"the script keeps it busy", 1, 0x10, true, false},
        {"the target out of sight", 1, 0, false, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pWhat);
        CThug* p = Make(304, 0, 0, row.state);
        CBaddy* pHostage = MakeBaddy(CVector(0, GROUND, 500 * U));
        p->mRequests = row.requests;
        // The thug already shoots at this same hostage, so the row shows that even a repeated
        // order for the current target is refused.
        if (row.state == 8) p->mhShootTarget = Mem_MakeHandle(pHostage);
        // Set only after Make and set back right after the messages are read, so the blocked sight
        // affects nothing but the decision on the order.
        SightClear = row.inSight;
        new CMessage(pHostage, p, 13, nullptr);
        p->ReadMessages();
        SightClear = true;
        EXPECT_EQ(Messages(pHostage, 1), row.taken ? 0 : 1);
        if (row.taken) {
            EXPECT_EQ(p->mState, 8);
            EXPECT_EQ(p->ShootTargetItem(), pHostage);
        } else {
            // A refused order must leave the state as it was, whichever reason applied.
            EXPECT_EQ(p->mState, row.state);
        }
        delete p;
        delete pHostage;
    }
}

TEST_F(ThugTest, AThugKnockedOffALedgeFallsAndDiesOnLandingWhereAnOfficerDiesAtTheEdge) {
    DropX = 100;
    CThug* p = Make(304, 0, 0, 12);
    p->mHealth = 20;
    // Slides it along +x from x = 0 for 20 frames, towards the ledge at 100. The direction is a
    // unit vector, so U stands for 1.
    p->StartSlide(400, 20, CVector(U, 0, 0));
    ASSERT_EQ(p->mState, 17);
    bool fell = false, landed = false;
    for (int32_t i = 0; i < 300 && !p->IsDead(); ++i) {
        Frame(p);
        // The fall and the landing sound are latched, because by the time the thug is dead the
        // state may have moved on. The loop gives up after 300 updates if it does not die.
        fell = fell || p->mState == 22;
        for (const auto& s : mWorld.mPositional)
            landed = landed || s.first == 32814;
    }
    EXPECT_TRUE(fell) << "over the drop it falls";
    EXPECT_TRUE(landed) << "the landing sound";
    EXPECT_EQ(p->mHealth, 0);
    EXPECT_TRUE(p->IsDead()) << "removed after the fall";
    // The thug starts at y = -100 * U and the upper floor is at 0, so a value above 300 * U can
    // only be reached over the drop, whose floor is at 500.
    EXPECT_GT(p->mPos.y, 300 * U) << "it fell down to the floor below";
    delete p;
}

TEST_F(ThugTest, TheCloseHeroIsNoticedOnlyByALiveThugFreeToNotice) {
    struct SRow {
        int32_t state;
        int32_t health;
        int32_t expected;
    };
    // States 1 and 2 change to 3 when the hero is 50 units away. The rows with 26 and 12 have no
    // health, and those with 17 and 18 are alive but in states that must not be interrupted.
    const SRow rows[] = {{1, 100, 3}, {2, 100, 3}, {26, 0, 26}, {17, 100, 17}, {18, 100, 18}, {12, 0, 12}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.state);
        CThug* p = Make(304, 0, 0, row.state);
        p->mHealth = int16_t(row.health);
        p->mSubState = 50;  // no step of the state runs
        mpHero->mPos = CVector(0, GROUND + 4 * U, 50 * U);
        // Called directly instead of through Frame, so that no other part of the update can change
        // the state.
        p->PreThinkFamily();
        EXPECT_EQ(p->mState, row.expected);
        delete p;
    }
}

TEST_F(ThugTest, TheShootingTargetHasItsOwnFieldAndGoesWithTheShootingState) {
    CThug* p = Make(304, 0, 0, 18);
    CBaddy* pTarget = MakeBaddy(CVector(0, GROUND, 500 * U));
    // The two neighbouring values are written before the handle and read after it; if the handle
    // shared storage with either, 12 or 34 would be lost.
    p->mWrapSeen = 12;
    p->mTrapTime = 34;
    p->mhShootTarget = Mem_MakeHandle(pTarget);
    EXPECT_EQ(p->mWrapSeen, 12);
    EXPECT_EQ(p->mTrapTime, 34);
    // The target is still alive here, so a null result can only come from the handle being cleared
    // and not from the target's removal.
    p->mState = 28;
    Frame(p);
    EXPECT_EQ(p->ShootTargetItem(), nullptr) << "cleared on leaving the shooting state";
    delete p;
}

TEST_F(ThugTest, ACompletePullOfAThugCostsNothing) {
    CThug* p = Make(304, 0, 0);
    // No path block is given, only a pull along -x. The result 1 means that the pull was accepted.
    ASSERT_EQ(p->Yank(nullptr, CVector(-2 * U, 0, 0), nullptr), 1);
    EXPECT_NE(p->mNodeFlags & 0x80000u, 0u) << "the thug's pulled bit";
    EXPECT_EQ(p->mNodeFlags & 0x4000u, 0u) << "not the officers'";
    ASSERT_FALSE(mWorld.mPositional.empty());
    EXPECT_EQ(mWorld.mPositional.back().first, 32783);
    // Waits at most 200 updates for the walk to return, then the untouched health shows that the
    // whole pull did no damage.
    for (int32_t i = 0; i < 200 && p->mState != 2; ++i)
        Frame(p);
    EXPECT_EQ(p->mState, 2);
    EXPECT_EQ(p->mHealth, 100);
    delete p;
}
}  // namespace

namespace {
// Sight straight from the thug to the hero is clear; every other line (the path's) is blocked.
CVector DirectFrom;
// Both ends are compared exactly, so DirectFrom must be copied from the thug's position once it is
// final, and the hero must not move between that and the call. A blocked line reports its own
// start as the hit point, which leaves a path check no way forward.
int32_t DirectOnly(const CVector& a, const CVector& b, CVector* pHit, int32_t) {
    if (a == DirectFrom && MechList && b == MechList->mPos) return 1;
    if (pHit) *pHit = a;
    return 0;
}

TEST_F(ThugTest, AHenchmanThrowsABombAtAHeroBehindAnObstacleWithinItsThrowRange) {
    struct SRow {
        int16_t type;
        int32_t distance;  // whole units
        int32_t cooldown;
        bool throws;
    };
    // Only one row differs from each refusal by a single value: 1000 units works, 500 is too near,
    // 1500 equals the default throw range and is already too far, a running cooldown forbids it,
    // and type 304 does not throw.
    const SRow rows[] = {{312, 1000, 0, true},  {312, 500, 0, false}, {312, 1500, 0, false},
                         {312, 1000, 5, false}, {304, 1000, 0, false}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " " + std::to_string(row.distance));
        CThug* p = Make(row.type, 0, 0, 2);
        mpHero->mPos = CVector(0, GROUND + 4 * U, row.distance * U);
        DirectFrom = p->mPos;
        CSVector toHero;
        Math_AnglesToPoint(toHero, p->mPos, mpHero->mPos);
        p->mAngles.y = toHero.y;  // it looks at him
        // Swapped in for this one call, so that the hero is seen but the way to him is blocked.
        // The normal line test is back before the results are checked.
        WorldServices.mpLineOfSight = DirectOnly;
        p->mAlertTimer = 100;
        p->mThrowCooldown = row.cooldown;
        p->Decide();
        WorldServices.mpLineOfSight = Sight;
        EXPECT_EQ(p->mState == 11, row.throws) << p->mState;
        delete p;
    }
}

TEST_F(ThugTest, TheThrowLeavesTheHandAtFrame37AndRestartsTheFuse) {
    CThug* p = Make(312, 0, 0, 11);
    mpHero->mPos = CVector(0, GROUND + 4 * U, 800 * U);
    CItem* pBomb = nullptr;
    int32_t frameThrown = -1;
    for (int32_t i = 0; i < 100 && !pBomb; ++i) {
        Frame(p);
        // The first entry in BulletList is taken as the bomb, and the frame is read in the same
        // update in which it appears.
        if (BulletList) {
            pBomb = BulletList;
            frameThrown = p->mFrame;
        }
    }
    ASSERT_NE(pBomb, nullptr);
    EXPECT_EQ(p->mAnim, 31);
    // With two frames to an update the anim may step over 37 itself, so the check accepts any
    // later frame.
    EXPECT_GE(frameThrown, 37);
    EXPECT_LE(p->mThrowCooldown, 1200) << "set as the throw began, counting down since";
    EXPECT_GT(p->mThrowCooldown, 1100);
    EXPECT_GT(p->mFuseTimer, 300);
    EXPECT_LE(p->mFuseTimer, 450);
    EXPECT_NE(p->mNodeFlags & CThug::NODEFLAG_THROWN_BOMB, 0u);
    EXPECT_EQ(pBomb->mType, 64) << "aimed at the baddies' list, not the hero's";
    delete p;
}
}  // namespace

namespace {
// Kills a thug of 100 health with 200 damage, so that the blow turns into the slide of state 17,
// and compares the spin for three directions against the same facing.
TEST_F(ThugTest, AKillingSlideSpinsAThugOnlyByTheSideTheBlowCameFrom) {
    struct SRow {
        const char* pWhat;
        int32_t dx, dz;  // the blow's direction, 4.12
        int32_t spinYaw;
    };
    // 20 frames of slide.
    const SRow rows[] = {
        {"from the front", 0, 4096, 0},
        {"from one side", 4096, 0, 4096 / 20},
        {"from the other", -4096, 0, -4096 / 20},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pWhat);
        CThug* p = Make(304, 0, 0, 2);
        CSVector along;  // it faces along +z: a blow that way comes square on
        // The yaw for +z is computed rather than written as a number, so the test does not depend
        // on where the angle 0 points.
        Math_AnglesToPoint(along, CVector(), CVector(0, 0, 100 * U));
        p->mAngles.y = along.y;
        HITINFO hit;
        hit.mFlags = 0x1e;
        hit.mKind = 7;
        hit.mDamage = 200;
        hit.mDirection = CVector(row.dx, 0, row.dz);
        hit.mSlideSpeed = 400;
        hit.mSlideFrames = 20;
        EXPECT_EQ(p->Hit(&hit), 1);
        ASSERT_EQ(p->mState, 17);
        // The spin bit must be set exactly when a sideways blow gives a spin; a blow from the
        // front leaves it clear.
        EXPECT_EQ((p->mNodeFlags & 0x40000u) != 0, row.spinYaw != 0);
        EXPECT_EQ(p->mNodeFlags & 0x2000u, 0u) << "not the officers' yaw test";
        if (row.spinYaw) {
            // Sizes are compared, so 204 is accepted for a turn either way.
            EXPECT_EQ(std::abs(p->mSpinYaw), std::abs(row.spinYaw));
            EXPECT_EQ(p->mSpinPitch, 0);
        }
        delete p;
    }
}
}  // namespace

namespace {
TEST_F(ThugTest, AThrownThugFallsFromALowerDropThanASlidingOne) {
    struct SRow {
        int32_t depth;  // whole units below the ledge
        bool falls;
    };
    // The two depths lie on either side of the limit for a thrown thug: 300 units makes it fall
    // and 200 does not.
    for (const SRow& row : {SRow{300, true}, SRow{200, false}}) {
        SCOPED_TRACE(row.depth);
        DropX = 100;
        DropDepth = row.depth;
        CThug* p = Make(304, 0, 0, 2);
        void* pBlock = Mem_New(8 * sizeof(CVector));
        ASSERT_NE(pBlock, nullptr);
        auto* pts = static_cast<CVector*>(pBlock);
        // The path runs along x at standing height through 50, 80, 110 and on to 260, so its third
        // point is the first one beyond the ledge at 100.
        for (int32_t i = 0; i < 8; ++i)
            pts[i] = CVector((50 + 30 * i) * U, GROUND, 0);
        ASSERT_EQ(p->Yank(nullptr, CVector(), pBlock), 1);
        bool fell = false;
        // Stops as soon as the fall begins. Where the drop is too small, all 20 updates must pass
        // without state 22.
        for (int32_t i = 0; i < 20 && !fell; ++i) {
            Frame(p);
            fell = p->mState == 22;
        }
        EXPECT_EQ(fell, row.falls);
        delete p;
    }
}
}  // namespace

namespace {
TEST_F(ThugTest, TheAnimsSoundByTheirOwnTable) {
    struct SRow {
        int16_t type;
        uint16_t anim;
        int16_t frame;
        uint16_t sound;  // 0: a footstep of the level's bank
    };
    const SRow rows[] = {{304, 8, 5, 32797}, {312, 7, 3, 32797}, {304, 1, 13, 0}, {312, 24, 12, 0}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.anim);
        CThug* p = Make(row.type, 0, 0);
        p->mAnim = row.anim;
        // The first call, one frame early, gives the sound code a previous frame to compare with.
        // Whatever it plays is cleared, so only the sound of the wanted frame is counted.
        p->mFrame = int16_t(row.frame - 1);
        p->PlayAnimSounds();
        mWorld.mPositional.clear();
        p->mFrame = row.frame;
        p->PlayAnimSounds();
        ASSERT_EQ(mWorld.mPositional.size(), 1u);
        // For a footstep the two low bits are masked off, so 32800 to 32803 all pass.
        if (row.sound)
            EXPECT_EQ(mWorld.mPositional[0].first, row.sound);
        else
            EXPECT_EQ(mWorld.mPositional[0].first & 0xfffc, 0x8000 | 32);
        // The officers' frames of the same anim say nothing.
        mWorld.mPositional.clear();
        p->mAnim = 10;
        p->mFrame = 4;
        p->PlayAnimSounds();
        p->mFrame = 5;
        p->PlayAnimSounds();
        EXPECT_TRUE(mWorld.mPositional.empty());
        delete p;
    }
}
}  // namespace

namespace {
TEST_F(ThugTest, AnIdleThugPlaysItsOwnIdleAnims) {
    CThug* p = Make(304, 0, 0, 1);
    p->mAiPause = 1 << 30;
    Frame(p);
    EXPECT_EQ(p->mAnim, 10) << "the idle's start";
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < 120; ++i) {
        Frame(p);
        // Records only changes of anim, so 10, 10, 11, 11, 12 is kept as 10, 11, 12 and the order
        // can be checked without knowing how long each one lasts.
        if (seen.empty() || seen.back() != p->mAnim) seen.push_back(p->mAnim);
    }
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], 10);
    EXPECT_EQ(seen[1], 11) << "then its loop";
    EXPECT_EQ(seen[2], 12) << "then its break";
    delete p;
}
}  // namespace

namespace {
TEST_F(ThugTest, EachStrikesWithItsOwnBlow) {
    struct SRow {
        int16_t type;
        int32_t distance;            // whole units
        std::vector<int32_t> anims;  // the blows it may choose
        std::vector<uint32_t> masks;
    };
    // Type 304 chooses by distance: one blow at 100 units and either of two at 130. The masks run
    // parallel to the anims.
    const std::vector<SRow> rows = {
        {312, 150, {13}, {0x5c00}},
        {304, 100, {5}, {136}},
        {304, 130, {22, 23}, {10, 4096}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " " + std::to_string(row.distance));
        CThug* p = Make(row.type, 0, 0, 5);
        mpHero->mPos = CVector(0, GROUND + 4 * U, row.distance * U);
        p->StartBlow();
        CAttackNode* pAttack = nullptr;
        // The attack is found among the queued actions by its type; if there were several, the
        // last one would be taken.
        for (CActionNode* a = p->mpActions; a; a = a->mpNext)
            if (auto* q = dynamic_cast<CAttackNode*>(a)) pAttack = q;
        ASSERT_NE(pAttack, nullptr);
        // Finds which permitted blow was chosen and uses its place for the mask: anim 23 gives k =
        // 1 and mask 4096. The assertion below keeps k inside the table.
        size_t k = 0;
        while (k < row.anims.size() && row.anims[k] != p->mAnim)
            ++k;
        ASSERT_LT(k, row.anims.size()) << p->mAnim;
        EXPECT_EQ(pAttack->mPartMask, row.masks[k]);
        delete p;
    }
}
}  // namespace

namespace {
// The centre line of a path check that starts on the thug's line x = 0 stops at BlockAt; the rest is clear.
CVector BlockAt;
bool BlockCentre = false;
// Only lines along x = 0 that run towards larger z are blocked, so the side lines of the same path
// check stay clear.
int32_t CentreBlocked(const CVector& a, const CVector& b, CVector* pHit, int32_t) {
    if (BlockCentre && a.x == 0 && b.x == 0 && b.z > a.z) {
        if (pHit) *pHit = BlockAt;
        return 0;
    }
    return 1;
}

TEST_F(ThugTest, TheAttackerChasesToAPointShortOfTheHeroOrToWhatBlocksItNearHim) {
    struct SRow {
        const char* pWhat;
        int16_t type;
        bool block;
        int32_t blockZ;  // whole units; the hero stands at z 1000
        int32_t goalZ;   // whole units; 0: no route, it gives up the chase
    };
    // A block is accepted as the goal when it lies within the strike range of the hero, 140 units
    // for the thug and 190 for the henchman. So 139 and 180 give a route to the block, while 200
    // gives none for either.
    const SRow rows[] = {
        {"thug, clear", THUG, false, 0, 1000 - 109},
        {"henchman, clear", HENCHMAN, false, 0, 1000 - 148},
        {"thug, blocked 50 from the hero", THUG, true, 950, 950},
        {"thug, blocked 139 from the hero", THUG, true, 861, 861},
        {"thug, blocked 200 from the hero", THUG, true, 800, 0},
        {"henchman, blocked 180 from the hero", HENCHMAN, true, 820, 820},
        {"henchman, blocked 200 from the hero", HENCHMAN, true, 800, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pWhat);
        // The shared slots are emptied for each row, or a claim left by the thug before could
        // change the role this one gets.
        ThugAttacker = ThugShooter = nullptr;
        FlankPosts = 0;
        CThug* p = Make(row.type, 0, 0, 4);
        p->mSubState = 1;
        p->mAnimSetMode = COP_MODE_CHASE;
        mpHero->mPos = CVector(0, GROUND + 4 * U, 1000 * U);
        BlockCentre = row.block;
        BlockAt = CVector(0, GROUND, row.blockZ * U);
        WorldServices.mpLineOfSight = CentreBlocked;
        p->ChaseStep();
        WorldServices.mpLineOfSight = Sight;
        BlockCentre = false;
        // The attacker's slot must be held while the chase goes on and be free again once it is
        // given up.
        EXPECT_EQ(ThugAttacker, p->mState == 4 ? p : nullptr);
        if (row.goalZ) {
            EXPECT_EQ(p->mState, 4);
            EXPECT_EQ(p->mSubState, 2);
            ASSERT_EQ(p->mRouteCount, 1);
            // The goal keeps the thug's own height; only z changes, since both stand on x = 0.
            EXPECT_EQ(p->mRoute[0], CVector(0, p->mPos.y, row.goalZ * U));
        } else {
            EXPECT_NE(p->mState, 4) << "no way to the hero";
        }
        delete p;
    }
}

TEST_F(ThugTest, AFlankingThugChasesToItsPost) {
    CThug* pFirst = Make(THUG, 100, 0, 2);
    // The slot and the thug's role are set together, as the two must agree. With the attacker's
    // place taken, the second thug has to choose a flanking post.
    ThugAttacker = pFirst;
    pFirst->mCloseRole = COP_ROLE_ATTACKER;
    CThug* p = Make(THUG, 0, 0, 4);
    p->mSubState = 1;
    p->mAnimSetMode = COP_MODE_CHASE;
    p->ChaseStep();
    ASSERT_EQ(p->mCloseRole, COP_ROLE_FLANK);
    ASSERT_EQ(p->mRouteCount, 1);
    // The post is an offset from the hero, so the expected goal is worked out from the post the
    // thug chose, with the thug's own y.
    const CVector post = mpHero->mPos + CCop::FlankOffset(p->mFlankPost);
    EXPECT_EQ(p->mRoute[0], CVector(post.x, p->mPos.y, post.z));
    delete p;
    delete pFirst;
}

TEST_F(ThugTest, TheNewShooterGivesUpItsAttackOrItsPost) {
    struct SRow {
        const char* pWhat;
        uint8_t role;
    };
    for (const SRow& row : {SRow{"the attacker", COP_ROLE_ATTACKER}, SRow{"a flanker", COP_ROLE_FLANK}}) {
        SCOPED_TRACE(row.pWhat);
        ThugAttacker = ThugShooter = nullptr;
        FlankPosts = 0;
        CThug* p = Make(THUG, 0, 0, 2);
        mpHero->mPos = CVector(0, GROUND + 4 * U, 1000 * U);
        CSVector toHero;
        Math_AnglesToPoint(toHero, p->mPos, mpHero->mPos);
        p->mAngles.y = toHero.y;
        p->mCloseRole = row.role;
        // Each role is set up with its matching global: the attacker pointer, or post 3 together
        // with its bit, 1 << 3 = 8, in FlankPosts. Decide must clear both sides when the thug
        // becomes the shooter.
        if (row.role == COP_ROLE_ATTACKER) {
            ThugAttacker = p;
        } else {
            p->mFlankPost = 3;
            p->mFlankBit = 1 << 3;
            FlankPosts = 1 << 3;
        }
        // He is in sight, the way to him blocked.
        DirectFrom = p->mPos;
        WorldServices.mpLineOfSight = DirectOnly;
        p->mAlertTimer = 100;
        p->Decide();
        WorldServices.mpLineOfSight = Sight;
        EXPECT_EQ(p->mState, 9);
        EXPECT_EQ(ThugShooter, p);
        EXPECT_EQ(ThugAttacker, nullptr);
        EXPECT_EQ(FlankPosts, 0);
        EXPECT_EQ(p->mCloseRole, COP_ROLE_NONE);
        delete p;
    }
}
}  // namespace
