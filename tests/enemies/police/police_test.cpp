// The police and SWAT officers: the module's slots, creation from a trigger node of each variant, the
// variant rows, the script's parameters, the anim modes, the hit response and the destructor's roles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/modules/module.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "enemies/enemies.h"
#include "enemies/police/police.h"
#include "enemies/police/police_internal.h"
#include "render/spool.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/enemies/police/police_rig.h"
#include "tests/world/baddy_fixture.h"
#include "world/base/message.h"
#include "world/trig.h"

namespace {
// Officers are built through Cop_Create from a fake trigger node, then a method is called and the
// fields, messages and sounds it leaves are compared with the expected ones. PutNode writes the
// node into mWorld, Create hands the creator a record pointing into those bytes and then sets the
// type, and Make joins both and gives 100 health. The attacker, shooter and post variables are
// shared between officers, so SetUp empties them and TearDown deletes the officers before the old
// values return. For random sounds a test seeds the generator, repeats the draw itself and seeds
// again.
constexpr int32_t U = 4096;
constexpr int32_t NODE = 7;
constexpr size_t HEADER = 4;  // the node's kind and flag words before its object data

class CopTest : public CCopWorldTest {
protected:
    void SetUp() override {
        BaddyWorldTest::SetUp();
        StartOfficers(30);
        Stub_StartRecording();
    }
    void TearDown() override {
        // The officers go first because their destructor still writes the shared roles. Run after
        // EndOfficers, it could clear a role or a post bit in the values just put back.
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        EndOfficers();
        BaddyWorldTest::TearDown();
    }
    // A node at NODE: header, position (whole units), rotation, then the script words.
    void PutNode(const CVector& pos, const std::string& script = "C_END") {
        CScriptAsm node;
        // These two 16-bit words are the four bytes that HEADER skips, so a change here has to
        // change HEADER too.
        node.Word(1).Word(0);
        // The casts keep the bit pattern of negative coordinates: -20 is written as 0xFFFFFFEC and
        // reads back as -20 when taken as signed.
        node.Long(uint32_t(pos.x)).Long(uint32_t(pos.y)).Long(uint32_t(pos.z));
        node.Word(100).Word(1024).Word(0);
        node.Words(script);
        mWorld.mNodes[NODE] = node;
    }
    // The data pointer comes from the node at NODE whatever number is passed in node, so a test
    // can name a node that does not match its bytes. The at offset moves the start of the
    // placement, which lets a test leave too few bytes behind it.
    CCop* Create(int16_t type, int32_t node = NODE, size_t at = HEADER) {
        const std::span<const uint8_t> data = mWorld.mNodes[NODE].Data();
        STrigCreateRecord record{data.data() + at, uint16_t(node), type};
        // The address 1 is a marker that is neither null nor an object. A creator that fails has
        // to write null over it, or the type would be set on a bad pointer below.
        CItem* pOut = reinterpret_cast<CItem*>(1);
        Cop_Create(reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(&pOut));
        // The type goes in twice: the record carries it for the creation, and this second step
        // sets it on the finished object. A failed creation returns null and skips it.
        if (pOut) Character_SetType(pOut, type);
        return static_cast<CCop*>(pOut);
    }
    CCop* Make(int16_t type, const CVector& pos = CVector()) {
        PutNode(pos);
        CCop* p = Create(type);
        // A round number that the damage tests count from: a hit of 30 leaves 70, and one of 100
        // kills.
        if (p) p->mHealth = 100;
        return p;
    }
    static size_t Count(const std::string& name) {
        size_t n = 0;
        for (const std::string& c : Stub_Log())
            n += c == name || c.rfind(name + "(", 0) == 0;
        return n;
    }
    // Walks the queue without reading it, so messages sent earlier in the same test still count.
    // An unchanged number therefore means that nothing new was sent.
    static int32_t Messages(CBaddy* p, int32_t type) {
        int32_t n = 0;
        for (CMessage* m = p->mpMessages; m; m = m->mpNext)
            n += m->mType == type;
        return n;
    }
    // Keeps the ids in the order they were played and drops the positions, so one comparison
    // checks both the number of sounds and their order.
    std::vector<uint16_t> Sounds() const {
        std::vector<uint16_t> ids;
        for (const auto& s : mWorld.mPositional)
            ids.push_back(s.first);
        return ids;
    }

};

TEST_F(CopTest, TheModuleFillsItsSlots) {
    Module_Load("cop", 1);
    ASSERT_NE(LoadedModules, nullptr);
    EXPECT_EQ(LoadedModules->mpUser[0], Cop_Create);
    EXPECT_EQ(LoadedModules->mpUnload, Cop_DeleteAll);
    Module_Unload("cop");
}

TEST_F(CopTest, EachVariantIsBuiltFromItsNode) {
    struct SRow {
        int16_t type;
        const char* pModel;
        int32_t region;
        const uint8_t* pHooks;
    };
    for (const SRow& row :
         {SRow{306, "police", POLICE_REGION, COP_POLICE_HOOKS}, SRow{320, "swat", SWAT_REGION, COP_SWAT_HOOKS}}) {
        SCOPED_TRACE(row.type);
        // An odd number set before the creation, so that finding 42 in mBirthFrame shows it was
        // taken from the level clock.
        mWorld.mLevelFrameCount = 42;
        PutNode(CVector(10, -20, 30));
        CCop* p = Create(row.type);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(BaddyList, p);
        EXPECT_EQ(p->mType, row.type);
        EXPECT_STREQ(p->Variant().mpModel, row.pModel);
        EXPECT_EQ(p->mRegion, row.region);
        // The region points four bytes into the table, past its {0, count} head and straight at
        // the first hook.
        EXPECT_EQ(PSXRegions[row.region].mpHookTable, row.pHooks + 4);
        // The node holds whole units and the officer holds them times 4096: 10 becomes 40960. The
        // rotation words are taken over unscaled.
        EXPECT_EQ(p->mPos, CVector(10 * U, -20 * U, 30 * U));
        EXPECT_EQ(p->mAngles, CSVector(100, 1024, 0));
        EXPECT_EQ(p->mNode, NODE);
        EXPECT_EQ(p->mScriptNode, NODE);
        EXPECT_EQ(p->mState, 0);
        EXPECT_EQ(p->mCounter, 0);
        EXPECT_EQ(p->mBirthFrame, 42);
        EXPECT_NE(p->mItemFlags & CItem::ITEMFLAG_SHADOW, 0);
        EXPECT_EQ(p->mShadowLevel, 50);
        EXPECT_NE(p->mBaddyFlags & 0x01u, 0u);
        EXPECT_EQ(p->mSightRange, 3500);
        EXPECT_EQ(p->mSightHeight, 400);
        EXPECT_EQ(p->mViewCone, 2047);
        EXPECT_EQ(p->mNearSight, 100);
        EXPECT_EQ(p->mShotDamage, 10);
        EXPECT_EQ(p->mMeleeDamage, 10);
        EXPECT_EQ(p->mSnipeRange, 2000);
        EXPECT_EQ(p->mGroundInterval, 60);
        EXPECT_EQ(p->mRadius, 150) << "both variants until the first stagger";
        EXPECT_EQ(p->mShotSpread, 400);
        EXPECT_EQ(p->mFootOffset, 100);
        EXPECT_EQ(p->mAnimSetMode, 0);
        // The five motion anims come from the variant's set for mode 0, in the order start walk,
        // walk, turn left, turn right, idle.
        EXPECT_EQ(p->mMotionAnims[0], 13);
        EXPECT_EQ(p->mMotionAnims[1], 14);
        EXPECT_EQ(p->mMotionAnims[2], 1);
        EXPECT_EQ(p->mMotionAnims[3], 2);
        EXPECT_EQ(p->mMotionAnims[4], 3);
        delete p;
    }
}

TEST_F(CopTest, TheVariantRowsHoldTheGameValues) {
    const SCopVariant* pPolice = Cop_FindVariant(306);
    const SCopVariant* pSwat = Cop_FindVariant(320);
    ASSERT_NE(pPolice, nullptr);
    ASSERT_NE(pSwat, nullptr);
    // A type number that belongs to no officer gives null, so a caller has to test the result
    // before using the row.
    EXPECT_EQ(Cop_FindVariant(304), nullptr);
    EXPECT_STREQ(pPolice->mpModel, "police");
    EXPECT_STREQ(pSwat->mpModel, "swat");
    EXPECT_EQ(pPolice->mHeight, 100);
    EXPECT_EQ(pSwat->mHeight, 100);
    // Each row lists start walk, walk, turn left, turn right, idle and the mode. The last value
    // equals the row's own index, because SetAnimMode picks a set by using the mode as the index.
    const uint8_t policeSets[4][6] = {
        {13, 14, 1, 2, 3, 0}, {7, 8, 31, 31, 31, 1}, {6, 8, 8, 8, 5, 2}, {7, 8, 5, 5, 5, 3}};
    const uint8_t swatSets[4][6] = {
        {13, 14, 1, 2, 3, 0}, {7, 8, 31, 31, 5, 1}, {7, 8, 31, 31, 5, 2}, {7, 8, 5, 5, 5, 3}};
    for (int32_t m = 0; m < 4; ++m) {
        SCOPED_TRACE(m);
        for (const auto& [pVariant, sets] : {std::pair{pPolice, policeSets}, std::pair{pSwat, swatSets}}) {
            const SCopAnimSet& s = pVariant->mAnimSets[m];
            const uint8_t got[8] = {s.mStartWalk, s.mWalk, s.mTurnLeft, s.mTurnRight,
                                    s.mIdle,      s.mMode, s.mPad[0],   s.mPad[1]};
            for (int32_t i = 0; i < 6; ++i)
                EXPECT_EQ(got[i], sets[m][i]) << i;
            EXPECT_EQ(got[6], 0);
            EXPECT_EQ(got[7], 0);
        }
    }
    // {0, count}, then {x, y, z, part} with zero offsets.
    const std::vector<uint8_t> policeHooks = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                              0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 5, 0};
    // Four bytes of head and eight for each hook: the four hooks here make 36 bytes, the three of
    // the police table 28. The last 16-bit value of each hook is the part, here 1, 3, 5 and 9.
    const std::vector<uint8_t> swatHooks = {0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                            3, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 9, 0};
    EXPECT_EQ(std::vector<uint8_t>(pPolice->mHookTable.begin(), pPolice->mHookTable.end()), policeHooks);
    EXPECT_EQ(std::vector<uint8_t>(pSwat->mHookTable.begin(), pSwat->mHookTable.end()), swatHooks);
    EXPECT_EQ(pPolice->mDazeAnim, 3);
    EXPECT_EQ(pSwat->mDazeAnim, 26);
    EXPECT_EQ(pPolice->mStaggerRadius, 96);
    EXPECT_EQ(pSwat->mStaggerRadius, 150);
}

TEST_F(CopTest, AnimModesRunTheirTransitions) {
    struct SRow {
        int16_t type;
        int32_t from, to;
        int32_t anim;  // -1: none
    };
    // The same change of mode can differ by variant: from 2 to 0 the police officer runs anim 6
    // and the SWAT officer anim 13, and from 1 to 2 only the police officer has a transition.
    const SRow rows[] = {
        {306, 1, 0, 13}, {306, 2, 0, 6},  {306, 3, 0, -1}, {306, 0, 1, -1}, {306, 2, 1, -1},
        {306, 3, 1, -1}, {306, 1, 2, 4},  {306, 3, 2, 7},  {306, 0, 2, -1}, {306, 2, 3, 12},
        {306, 1, 3, -1}, {306, 0, 3, -1}, {320, 1, 0, 13}, {320, 2, 0, 13}, {320, 3, 0, -1},
        {320, 1, 2, -1}, {320, 3, 2, -1}, {320, 2, 3, -1}, {320, 0, 1, -1}, {320, 0, 3, -1},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + ": " + std::to_string(row.from) + " -> " + std::to_string(row.to));
        CCop* p = Make(row.type);
        ASSERT_NE(p, nullptr);
        p->SetAnimMode(row.from, 0);
        // No row expects anim 99, so any transition started by mistake would overwrite it and
        // show.
        p->mAnim = 99;
        // The result tells whether a transition exists for this change, even when the second
        // argument keeps it from being run.
        EXPECT_EQ(p->SetAnimMode(row.to, 0), row.anim >= 0 ? 1 : 0);
        EXPECT_EQ(p->mAnim, 99) << "no run without the flag";
        EXPECT_EQ(p->mAnimSetMode, row.to);
        EXPECT_EQ(p->mMotionAnims[4], p->Variant().mAnimSets[row.to].mIdle);
        // Back to the starting mode, since the call above already moved on and asking for the
        // current mode again does nothing.
        p->SetAnimMode(row.from, 0);
        EXPECT_EQ(p->SetAnimMode(row.to, 1), row.anim >= 0 ? 1 : 0);
        if (row.anim >= 0) {
            EXPECT_EQ(p->mAnim, row.anim);
        }
        delete p;
    }
    CCop* p = Make(306);
    EXPECT_EQ(p->SetAnimMode(0, 1), 0) << "the same mode changes nothing";
    // Modes 0 to 3 have sets. Mode 4 is reported and refused before the current mode is touched,
    // which keeps the index inside the table.
    EXPECT_EQ(p->SetAnimMode(4, 1), 0);
    EXPECT_TRUE(mCapture->Saw("Unknown anim mode."));
    EXPECT_EQ(p->mAnimSetMode, 0);
}

TEST_F(CopTest, ScriptParametersAndTheirErrors) {
    CCop* p = Make(306);
    struct SRow {
        int32_t index;
        int32_t CCop::*pField;
    };
    const SRow rows[] = {{1, &CCop::mSightHeight}, {2, &CCop::mSightRange}, {3, &CCop::mViewCone},
                         {4, &CCop::mNearSight},   {5, &CCop::mShotSpread}, {8, &CCop::mShotDamage},
                         {10, &CCop::mSnipeRange}};
    for (const SRow& row : rows) {
        // Adding the index makes each value different, so a parameter written to a neighbour's
        // field cannot pass by chance.
        p->SetParameterByIndex(row.index, 1234 + row.index);
        EXPECT_EQ(p->*row.pField, 1234 + row.index) << row.index;
    }
    p->SetParameterByIndex(9, 33);
    EXPECT_EQ(p->mMeleeDamage, 33);
    // Index 11 is a switch and not a number: 5 sets the sniper flag just as 1 would, and 0 clears
    // it.
    p->SetParameterByIndex(11, 5);
    EXPECT_NE(p->mNodeFlags & CCop::NODEFLAG_SNIPER, 0u);
    p->SetParameterByIndex(11, 0);
    EXPECT_EQ(p->mNodeFlags & CCop::NODEFLAG_SNIPER, 0u);
    for (int32_t bad : {0, 6, 7, 12, 40}) {
        mCapture->Clear();
        p->SetParameterByIndex(bad, 777);
        EXPECT_TRUE(mCapture->Saw("Unknown index in C_SET_PARAMETER_BY_INDEX")) << bad;
    }
    // Still the 1234 + 1 written by index 1, so none of the refused indices wrote their 777 here.
    EXPECT_EQ(p->mSightHeight, 1235);
}

TEST_F(CopTest, AParameterTheNodeScriptSetsOutlivesTheVariant) {
    // Each 0x470C is followed by an index and a value, so this sets the sight range to 5000 and
    // the melee damage to 25. The officer comes from Create, as Make would overwrite the node with
    // an empty script.
    PutNode(CVector(), "0x470C 2 5000 0x470C 9 25 C_END");
    CCop* p = Create(320);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mSightRange, 5000);
    EXPECT_EQ(p->mMeleeDamage, 25);
    EXPECT_EQ(p->mSightHeight, 400);
}

TEST_F(CopTest, BadNodeDataMakesNothing) {
    PutNode(CVector());
    const size_t size = mWorld.mNodes[NODE].Size();
    EXPECT_EQ(Create(306, 3), nullptr) << "a node that does not exist";
    EXPECT_TRUE(mCapture->Saw("Cop data does not lie in node 3"));
    // The placement starts ten bytes before the node's end, which is less than a position and a
    // rotation need.
    EXPECT_EQ(Create(306, NODE, size - 10), nullptr) << "placement running past the node";
    EXPECT_TRUE(mCapture->Saw("Cop data of node 7 runs past the node"));
    EXPECT_EQ(BaddyList, nullptr);
    CItem* pOut = reinterpret_cast<CItem*>(1);
    Cop_Create(0, reinterpret_cast<intptr_t>(&pOut));
    EXPECT_EQ(pOut, nullptr) << "no record";
    // Placement only: no script words follow.
    EXPECT_NE(Create(306, NODE, size - size_t(CCop::PLACEMENT)), nullptr);
}

TEST_F(CopTest, AnUnknownTypeIsReportedAndSetsNothingMore) {
    CCop* p = Make(306);
    p->SetType(999);
    EXPECT_TRUE(mCapture->Saw("Unknown cop type!"));
    EXPECT_EQ(p->mType, 999);
    // An unknown number is stored in mType, yet the officer keeps the variant it had, so Variant()
    // still gives a usable row.
    EXPECT_STREQ(p->Variant().mpModel, "police");
    CItem* pPlain = MakeBaddy();
    mCapture->Clear();
    Cop_SetType(pPlain, 306);
    EXPECT_TRUE(mCapture->Saw("SetType of an object that is no cop"));
}

TEST_F(CopTest, UnloadingDeletesBothVariantsButNoThug) {
    Make(306);
    Make(320);
    CBaddy* pThug = MakeBaddy();
    // The unload picks by type, so an object of type THUG in the same list has to remain, and
    // remain alone.
    pThug->mType = THUG;
    Cop_DeleteAll();
    EXPECT_EQ(BaddyList, pThug);
    EXPECT_EQ(pThug->Next(), nullptr);
}

TEST_F(CopTest, TheDestructorGivesItsRolesBack) {
    CCop* pAttacker = Make(306);
    CCop* pFlank = Make(320);
    CopAttacker = pAttacker;
    pAttacker->mCloseRole = COP_ROLE_ATTACKER;
    CopShooter = pFlank;
    pFlank->mCloseRole = COP_ROLE_FLANK;
    pFlank->mFlankBit = 1 << 3;
    // Bit 5 has no holder in this test. Deleting the officer with bit 3 takes 40 down to 32, which
    // shows that it clears its own bit and leaves the rest.
    FlankPosts = (1 << 3) | (1 << 5);
    delete pFlank;
    EXPECT_EQ(FlankPosts, 1 << 5);
    EXPECT_EQ(CopShooter, nullptr);
    EXPECT_EQ(CopAttacker, pAttacker);
    delete pAttacker;
    EXPECT_EQ(CopAttacker, nullptr);
    EXPECT_EQ(FlankPosts, 1 << 5) << "an attacker holds no post";
}

TEST_F(CopTest, KillingTheHeroPlaysTheCry) {
    CCop* p = Make(306, CVector(U, 0, 0));
    p->KilledPlayer();
    ASSERT_EQ(mWorld.mPositional.size(), 1u);
    EXPECT_EQ(mWorld.mPositional[0].first, 32804);
    EXPECT_EQ(mWorld.mPositional[0].second, p->mPos);
}

TEST_F(CopTest, AHitStaggersAndCallsAColleague) {
    CCop* pColleague = Make(320, CVector(500, 0, 0));
    CCop* p = Make(306);
    p->mState = 1;  // the start state ignores hits
    HITINFO hit;
    hit.mFlags = 0x06;
    hit.mKind = 5;
    hit.mDamage = 30;
    Rand_Seed(7);
    const int32_t cry = 0x8000 | (25 + Rand_Int(3));
    // Seeded again so that the hit repeats the draw made above. This works only while the cry is
    // the first random number the hit draws.
    Rand_Seed(7);
    EXPECT_EQ(p->Hit(&hit), 1);
    EXPECT_EQ(p->mHealth, 70);
    EXPECT_EQ(p->mState, COP_STAGGER);
    EXPECT_EQ(p->mSubState, 0);
    EXPECT_EQ(p->mAlertTimer, 300);
    EXPECT_EQ(p->mLastHitKind, 5);
    EXPECT_EQ(Sounds(), std::vector<uint16_t>{uint16_t(cry)});
    EXPECT_EQ(Messages(pColleague, 7), 1) << "the nearest SWAT officer when no police officer is near";
    // An alert colleague is not called again.
    pColleague->mAlertTimer = 5;
    // The first hit left the officer staggering, so it is put back in a state that takes hits
    // before the second one.
    p->mState = 1;
    EXPECT_EQ(p->Hit(&hit), 1);
    EXPECT_EQ(Messages(pColleague, 7), 1);
}

TEST_F(CopTest, ADazingBlowWobblesTheHeadWithoutAStateChange) {
    for (int16_t type : {int16_t(306), int16_t(320)}) {
        SCOPED_TRACE(type);
        // The fake world's sound list grows over the whole test, so it is emptied before the
        // second variant's sounds are counted.
        mWorld.mPositional.clear();
        CCop* p = Make(type);
        p->mState = 1;
        HITINFO hit;
        hit.mFlags = 0x06;
        hit.mKind = 3;
        hit.mDamage = 10;
        EXPECT_EQ(p->Hit(&hit), 0);
        EXPECT_EQ(p->mState, 1);
        EXPECT_EQ(p->mHealth, 90);
        // The wobble is a message the officer sends to itself. It is still waiting here because
        // nothing has read the queue yet.
        EXPECT_EQ(Messages(p, 20), 1);
        EXPECT_EQ(p->mAnim, type == 306 ? 3 : 26);
        ASSERT_EQ(mWorld.mPositional.size(), 2u);
        EXPECT_EQ(mWorld.mPositional[1].first, 32796);
        delete p;
    }
}

TEST_F(CopTest, AKillingSlideStillSlidesAndDies) {
    CCop* p = Make(306);
    p->mState = 2;
    HITINFO hit;
    hit.mFlags = 0x1e;
    hit.mKind = 7;
    // Twice the officer's health, so the blow kills, and still the slide wins over the dying state
    // at first.
    hit.mDamage = 200;
    hit.mSlideSpeed = 40;
    hit.mSlideFrames = 12;
    EXPECT_EQ(p->Hit(&hit), 1);
    // The slide starts: the dying slide of its 12 frames, which ends in the death state.
    EXPECT_EQ(p->mState, 17);
    EXPECT_EQ(p->mCounter, 12);
    EXPECT_EQ(p->mAnim, 21);
    p->mState = COP_DYING;
    p->mSubState = 3;  // what follows is the update's order, not the slide
    // The slide flag keeps the death cry back: the pain grunt plays instead.
    ASSERT_EQ(mWorld.mPositional.size(), 1u);
    EXPECT_GE(mWorld.mPositional[0].first, 0x8000 | 25);
    EXPECT_LE(mWorld.mPositional[0].first, 0x8000 | 27);
}

TEST_F(CopTest, AKillingBlowCriesOut) {
    CCop* p = Make(306);
    p->mState = 1;
    HITINFO hit;
    hit.mFlags = 0x04;
    // Exactly the officer's health: reaching 0 is already death.
    hit.mDamage = 100;
    EXPECT_EQ(p->Hit(&hit), 1);
    EXPECT_EQ(p->mState, COP_DYING);
    ASSERT_EQ(mWorld.mPositional.size(), 2u);
    EXPECT_EQ(mWorld.mPositional[0].first, 32793);
    EXPECT_GE(mWorld.mPositional[1].first, 0x8000 | 21);
    EXPECT_LE(mWorld.mPositional[1].first, 0x8000 | 23);
    EXPECT_EQ(p->mNodePulsed, 1);
}

TEST_F(CopTest, RefusedHits) {
    struct SRow {
        int32_t state, subState, frameFlags, kind, damage;
        size_t sounds;
    };
    const SRow rows[] = {
        {26, 0, 0, 5, 10, 0},   // dying
        {26, 8, 0, 5, 10, 2},   // dying in a web: a groan and a cry
        {20, 0, 0, 29, 10, 1},  // a blast while held by the hero
        {22, 0, 0, 5, 10, 1},   // a state that ignores hits
        {0, 0, 0, 5, 10, 1},    // the start ignores them too
        {1, 0, 1, 5, 10, 1},    // hits leave the state alone this frame
    };
    for (const SRow& row : rows) {
        // State and substate in one number: the officer dying in a web shows as 2608.
        SCOPED_TRACE(row.state * 100 + row.subState);
        mWorld.mPositional.clear();
        CCop* p = Make(306);
        p->mState = row.state;
        p->mSubState = row.subState;
        p->mFrameFlags = row.frameFlags;
        HITINFO hit;
        hit.mFlags = 0x06;
        hit.mKind = row.kind;
        hit.mDamage = int16_t(row.damage);
        EXPECT_EQ(p->Hit(&hit), 0);
        EXPECT_EQ(p->mState, row.state);
        EXPECT_EQ(mWorld.mPositional.size(), row.sounds);
        delete p;
    }
}

TEST_F(CopTest, TheSplatIsTwoGrowingSprites) {
    CCop* p = Make(306);
    CGrowingFlatBit* pSecond = p->SpawnSplat(CVector(U, 2 * U, 3 * U));
    ASSERT_NE(pSecond, nullptr);
    // The returned sprite is half the other in size, target and growth: 192, 896 and 72 against
    // 384, 1792 and 144. The other one is reached through its mpNext.
    EXPECT_EQ(pSecond->mSize, 192);
    EXPECT_EQ(pSecond->mTargetSize, 896);
    EXPECT_EQ(pSecond->mGrowRate, 72);
    ASSERT_NE(pSecond->mpNext, nullptr);
    auto* pFirst = static_cast<CGrowingFlatBit*>(pSecond->mpNext);
    EXPECT_EQ(pFirst->mSize, 384);
    EXPECT_EQ(pFirst->mTargetSize, 1792);
    EXPECT_EQ(pFirst->mGrowRate, 144);
}
}  // namespace
