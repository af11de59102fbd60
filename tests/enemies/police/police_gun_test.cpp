// The officers' gun: one bullet per firing anim, the barrel from the gun's hooks, the aim with its lag
// and spread, the trace against walls, crates and the hero, the shot line, and the effects a bullet
// leaves (tracer, hit ping, ricochet); and the killing blow in a state that ignores hits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/util/rand.h"
#include "effects/bit.h"
#include "enemies/enemies.h"
#include "enemies/police/police.h"
#include "enemies/police/police_gun_internal.h"
#include "enemies/police/police_internal.h"
#include "render/spool.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/world/baddy_fixture.h"
#include "world/coll.h"
#include "world/trig.h"

namespace {
// Fires an officer's gun in a world whose line checks, gun hooks and sounds are scripted, then
// finds what the shot left by searching the effect lists. A full shot asks for two line checks,
// officer to muzzle and then muzzle to the end of the aim, and the queued replies answer them in
// that order. A separate pointer says whether the hero is on the bullet's line. Other tests call
// the aim, tracer, ping, ricochet or shot line directly. Positions are fixed point with 4096 to
// the unit, and random results are checked by seeding, making the same draws, and seeding again.
constexpr int32_t U = 4096;
constexpr int32_t NODE = 7;
constexpr size_t HEADER = 4;  // the node's kind and flag words before its object data

// What the scripted line checks answer, in order, and what they were asked.
struct SCheckReply {
    CBody* mpItem;  // null: no hit
    CVector mPoint;
    CSVector mNormal;
};
// One line that was asked about, kept so that a test can check the path of the shot as well as its
// result.
struct SCheckAsked {
    CVector mStart, mEnd;
};
struct SSound {
    uint16_t mId;
    CVector mAt;
    int32_t mArg;
};
// These stand outside the fixture because the world services are plain function pointers, which
// can't carry a pointer to the test. They outlive a test, so SetUp empties them.
std::deque<SCheckReply> CheckReplies;
std::vector<SCheckAsked> ChecksAsked;
std::vector<SSound> SoundsPlayed;
CItem* OnLine = nullptr;  // what the items-on-a-line test finds

int32_t ScriptedCheck(SLineCheck* pCheck, int32_t) {
    // The question is noted before the reply is looked up, so a miss is recorded too.
    ChecksAsked.push_back({pCheck->mStart, pCheck->mEnd});
    // An empty queue means that nothing is hit, which lets a test of a clear shot queue no
    // replies.
    if (CheckReplies.empty()) return 0;
    // Copied, not referenced, because pop_front destroys the element.
    const SCheckReply reply = CheckReplies.front();
    CheckReplies.pop_front();
    // A null item still uses up its turn. Tests rely on this to let the first line pass and have
    // the second one hit.
    if (!reply.mpItem) return 0;
    pCheck->mpHitItem = reply.mpItem;
    pCheck->mHitPoint = reply.mPoint;
    pCheck->mHitNormal = reply.mNormal;
    return 1;
}

class CopGunTest : public BaddyWorldTest {
protected:
    void SetUp() override {
        BaddyWorldTest::SetUp();
        // The random state, the officers' roles and the ping texture group are globals shared with
        // other tests, so each is saved here and put back in TearDown.
        mSavedRand = RandState;
        mSavedRoles = {CopAttacker, CopShooter, FlankPosts};
        CopAttacker = CopShooter = nullptr;
        FlankPosts = 0;
        std::vector<SPsxTransformAnim> anims;
        // Forty anims of 30 frames with one transform a frame. That covers the anims set here, 11
        // and 29.
        for (int32_t i = 0; i < 40; ++i)
            anims.push_back(SPsxTransformAnim{30, std::vector<SPsxAnimTransform>(30)});
        mAnims = PsxAnim_WriteTransformTable(anims);
        for (const auto& [region, pName] : {std::pair{POLICE_REGION, "police"}, std::pair{SWAT_REGION, "swat"}}) {
            SPSXRegion& r = PSXRegions[region];
            r = SPSXRegion{};
            std::strcpy(r.mName, pName);
            r.mUsable = 1;
            r.mHasAnims = 1;
            r.mAnims = std::span<uint8_t>(mAnims);
            r.mAnimType = 42;
        }
        // A two-frame "HitPing" group with no texture.
        std::memset(mPingFrames, 0, sizeof mPingFrames);
        // The first byte is the frame count. The group pointer skips the four-byte header, and the
        // array has room for two records of 8 bytes after it.
        mPingFrames[0] = 2;
        mSavedPingGroup = BitTextureGroups[10];
        BitTextureGroups[10] = mPingFrames + 4;

        mServices.emplace(&mWorld, CFakeWorld::FAKE_SOUNDS | CFakeWorld::FAKE_LINES);
        // Assigned after the fake world is set up, so that these scripted versions are the ones
        // left in place.
        WorldServices.mpCheckLine = ScriptedCheck;
        WorldServices.mpLineCheckItems = [](const CVector&, const CVector&, CItem*, const CItem*) { return OnLine; };
        // A hook's answer is just the position of its part; the offset is ignored. The mask keeps
        // the part number within 0 to 31.
        WorldServices.mpHookPosition = [](CVector* pOut, CSuper*, const SHookRecord* pHook) {
            *pOut = FakeWorld->mPartPos[pHook->mPart & 31];
        };
        WorldServices.mpPlayPositional = [](uint16_t id, const CVector& at, int32_t arg) {
            SoundsPlayed.push_back({id, at, arg});
            return 1u;
        };
        CheckReplies.clear();
        ChecksAsked.clear();
        SoundsPlayed.clear();
        OnLine = nullptr;
        Stub_StartRecording();
    }
    void TearDown() override {
        // Items and effects are deleted first, while the fake services and the ping group they may
        // use are still installed.
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        mServices.reset();
        CheckReplies.clear();
        OnLine = nullptr;
        BitTextureGroups[10] = mSavedPingGroup;
        CopAttacker = mSavedRoles.mpAttacker;
        CopShooter = mSavedRoles.mpShooter;
        FlankPosts = mSavedRoles.mPosts;
        PSXRegions[POLICE_REGION] = SPSXRegion{};
        PSXRegions[SWAT_REGION] = SPSXRegion{};
        RandState = mSavedRand;
        BaddyWorldTest::TearDown();
    }

    // Makes an officer through the real creator, from a node written by hand. The position is
    // stored in whole units, so any fraction of a unit in pos is dropped.
    CCop* Make(int16_t type, const CVector& pos = CVector()) {
        CScriptAsm node;
        node.Word(1).Word(0);
        node.Long(uint32_t(pos.x >> 12)).Long(uint32_t(pos.y >> 12)).Long(uint32_t(pos.z >> 12));
        node.Word(0).Word(0).Word(0);
        node.Words("C_END");
        mWorld.mNodes[NODE] = node;
        // Taken from the copy held by the fake world, not from the local node, so the data stays
        // valid after this method returns.
        const std::span<const uint8_t> data = mWorld.mNodes[NODE].Data();
        STrigCreateRecord record{data.data() + HEADER, uint16_t(NODE), type};
        CItem* pOut = nullptr;
        Cop_Create(reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(&pOut));
        if (pOut) Character_SetType(pOut, type);
        auto* p = static_cast<CCop*>(pOut);
        // A known health, which the killing-blow test exceeds with a damage of 150.
        if (p) p->mHealth = 100;
        return p;
    }
    // In the firing anim at frame 3, its bullet not yet gone.
    static void Arm(CCop* p) {
        // Frame 3 is the first at which the table of firing frames expects a shot. Clearing the
        // flag also lets an officer that has fired do so again.
        p->mAnim = COP_FIRING_ANIM;
        p->mFrame = 3;
        p->mNodeFlags &= ~COP_NODEFLAG_FIRED;
    }
    // Collects the effects of one kind from a list that can hold several, in list order, which is
    // newest first. The pointers are borrowed and go stale once the effects are reaped or deleted.
    template <typename T>
    static std::vector<T*> All(CBit* pList) {
        std::vector<T*> out;
        for (CBit* p = pList; p; p = p->mpNext)
            if (auto* q = dynamic_cast<T*>(p)) out.push_back(q);
        return out;
    }
    static std::vector<uint16_t> SoundIds() {
        std::vector<uint16_t> ids;
        for (const SSound& s : SoundsPlayed)
            ids.push_back(s.mId);
        return ids;
    }
    // The police gun's hooks on parts 1, 4 and 5 and the SWAT gun's on 1, 3, 5 and 9, all at zero offsets:
    // a barrel along +z at height -50 units.
    void PlaceGun() {
        // One placement serves both guns. The police rear is midway between z = 0 and 4, with its
        // front at 10; the SWAT front is midway between 10 and 14, at 12.
        mWorld.mPartPos[1] = CVector(0, -50 * U, 0);
        mWorld.mPartPos[5] = CVector(0, -50 * U, 4 * U);
        mWorld.mPartPos[4] = CVector(0, -50 * U, 10 * U);
        mWorld.mPartPos[3] = CVector(0, -50 * U, 10 * U);
        mWorld.mPartPos[9] = CVector(0, -50 * U, 14 * U);
    }

    static constexpr int32_t POLICE_REGION = 5, SWAT_REGION = 6;
    struct {
        CCop* mpAttacker;
        CCop* mpShooter;
        uint8_t mPosts;
    } mSavedRoles{};
    SRandState mSavedRand{};
    std::optional<CFakeWorld> mServices;
    std::vector<uint8_t> mAnims;
    alignas(4) uint8_t mPingFrames[4 + 2 * 8] = {};
    const uint8_t* mSavedPingGroup = nullptr;
};

TEST_F(CopGunTest, OneBulletPerFiringAnim) {
    struct SRow {
        uint16_t anim;
        int16_t frame;
        bool fired;
        bool shoots;
    };
    const SRow rows[] = {
        {11, 2, false, false},  // too early in the anim
        {11, 3, false, true},   {11, 9, false, true},
        {11, 5, true, false},   // this anim's bullet has gone
        {29, 5, false, false},  // aiming, not firing
    };
    PlaceGun();
    for (const SRow& row : rows) {
        // Packs the row into one number: anim 11, frame 5, already fired gives 11105.
        SCOPED_TRACE(row.anim * 100 + row.frame + (row.fired ? 10000 : 0));
        SoundsPlayed.clear();
        CCop* p = Make(POLICE);
        p->mAnim = row.anim;
        p->mFrame = row.frame;
        p->mNodeFlags = row.fired ? COP_NODEFLAG_FIRED : 0;
        // Seeding, drawing and seeding again tells the test which gunshot to expect: FireShot's
        // first draw repeats this one, giving 0x8009 or 0x800A.
        Rand_Seed(11);
        const uint16_t gunshot = uint16_t(0x8000 | (9 + Rand_Int(2)));
        Rand_Seed(11);
        p->FireShot(0);
        // A shot sets the flag, and a flag that was already set must stay set.
        EXPECT_EQ((p->mNodeFlags & COP_NODEFLAG_FIRED) != 0, row.shoots || row.fired);
        if (row.shoots) {
            ASSERT_FALSE(SoundsPlayed.empty());
            EXPECT_EQ(SoundsPlayed[0].mId, gunshot);
            EXPECT_EQ(SoundsPlayed[0].mArg, 100);
            EXPECT_EQ(All<CCopBulletTracer>(NonRenderedBitList).size(), 1u);
            // The same anim fires no second bullet.
            SoundsPlayed.clear();
            // A later frame of the same anim would be allowed to shoot, but the flag left by the
            // first bullet prevents it.
            p->mFrame = int16_t(row.frame + 1);
            p->FireShot(0);
            EXPECT_TRUE(SoundsPlayed.empty());
            EXPECT_EQ(All<CCopBulletTracer>(NonRenderedBitList).size(), 1u);
        } else {
            EXPECT_TRUE(SoundsPlayed.empty());
            EXPECT_TRUE(All<CCopBulletTracer>(NonRenderedBitList).empty());
        }
        delete p;
        Bit_DeleteAll();
    }
    // Both gunshots come up.
    std::vector<uint16_t> seen;
    // A single seed shows one of the two sounds, so sixteen are tried. The officer is made afresh
    // for each.
    for (int32_t seed = 0; seed < 16; ++seed) {
        SoundsPlayed.clear();
        CCop* p = Make(POLICE);
        Arm(p);
        Rand_Seed(seed);
        p->FireShot(0);
        ASSERT_FALSE(SoundsPlayed.empty());
        seen.push_back(SoundsPlayed[0].mId);
        delete p;
        Bit_DeleteAll();
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), 0x8009), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), 0x800A), seen.end());
    for (uint16_t id : seen)
        EXPECT_TRUE(id == 0x8009 || id == 0x800A);
}

TEST_F(CopGunTest, TheBarrelComesFromTheGunHooks) {
    struct SRow {
        int16_t type;
        CVector muzzle, end;
    };
    // Police: rear = mid(part 1, part 5) raised 2048 = (0, -50U - 2048, 2U); front = part 4 raised 1024 =
    // (0, -50U - 1024, 10U); barrel (0, 1024, 8U); muzzle = rear + 2 barrels; end = front + 512 barrels.
    // SWAT: rear = mid(part 1, part 5) raised 1024 = (0, -50U - 1024, 2U); front = mid(part 3, part 9) =
    // (0, -50U, 12U); barrel (0, 1024, 10U); end = front + 256 barrels.
    const SRow rows[] = {
        {POLICE, CVector(0, -50 * U, 18 * U), CVector(0, -50 * U - 1024 + 512 * 1024, 10 * U + 512 * 8 * U)},
        {SWAT, CVector(0, -50 * U + 1024, 22 * U), CVector(0, -50 * U + 256 * 1024, 12 * U + 256 * 10 * U)},
    };
    PlaceGun();
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.type);
        ChecksAsked.clear();
        CCop* p = Make(row.type, CVector(0, 0, 0));
        Arm(p);
        // No replies are queued and nobody is on the line, so both checks miss and the shot
        // returns 0. The argument 0 asks for an unaimed shot straight along the barrel.
        EXPECT_EQ(p->FireShot(0), 0);
        // First the officer to the muzzle, then the muzzle to the unaimed end.
        ASSERT_EQ(ChecksAsked.size(), 2u);
        EXPECT_EQ(ChecksAsked[0].mStart, p->mPos);
        EXPECT_EQ(ChecksAsked[0].mEnd, row.muzzle);
        EXPECT_EQ(ChecksAsked[1].mStart, row.muzzle);
        EXPECT_EQ(ChecksAsked[1].mEnd, row.end);
        // The flash sits at the muzzle; a miss ends one eighth of the aim out.
        const auto flashes = All<CGlowFlash>(GlowList);
        ASSERT_EQ(flashes.size(), 1u);
        EXPECT_EQ(flashes[0]->mPos, row.muzzle);
        // For the police gun the aim runs from z = 18 to 4106 units, so the miss ends 4088 / 8 =
        // 511 units out, at z = 529.
        const CVector missEnd = row.muzzle + (row.end - row.muzzle) / 8;
        ASSERT_NE(p->mpShotLine, nullptr);
        EXPECT_EQ(p->mpShotLine->mStart, row.muzzle);
        EXPECT_EQ(p->mpShotLine->mpPoints[0].mPos, missEnd);
        const auto tracers = All<CCopBulletTracer>(NonRenderedBitList);
        ASSERT_EQ(tracers.size(), 1u);
        ASSERT_NE(tracers[0]->mpRibbon, nullptr);
        // The ribbon has five points, so index 4 is the far end.
        EXPECT_EQ(tracers[0]->mpRibbon->mPoints[4].mPos, missEnd);
        const uint8_t police[3] = {100, 100, 255}, swat[3] = {255, 128, 0};
        const uint8_t* pRGB = row.type == POLICE ? police : swat;
        // The middle point stands for the ribbon's colour: bluish for the police, orange for SWAT.
        EXPECT_EQ(tracers[0]->mpRibbon->mPoints[2].r, pRGB[0]);
        EXPECT_EQ(tracers[0]->mpRibbon->mPoints[2].g, pRGB[1]);
        EXPECT_EQ(tracers[0]->mpRibbon->mPoints[2].b, pRGB[2]);
        // Red is in the low byte, so the police colour reads 0xFF6464 and the SWAT one 0x0080FF.
        // The mask drops the top byte, which is not part of the colour.
        EXPECT_EQ(flashes[0]->mCentreColour & 0xFFFFFF,
                  uint32_t(pRGB[0]) | uint32_t(pRGB[1]) << 8 | uint32_t(pRGB[2]) << 16);
        delete p;
        Bit_DeleteAll();
    }
}

TEST_F(CopGunTest, AnUndrawnOfficerShowsNoFlashAndNoLine) {
    PlaceGun();
    CCop* p = Make(POLICE);
    // The bullet still flies when the officer is culled, so the tracer is expected while the flash
    // and the shot line are not.
    p->mFlags |= CBody::BODYFLAG_CULLED;
    Arm(p);
    p->FireShot(0);
    EXPECT_EQ(All<CCopBulletTracer>(NonRenderedBitList).size(), 1u);
    EXPECT_TRUE(All<CGlowFlash>(GlowList).empty());
    EXPECT_EQ(p->mpShotLine, nullptr);
}

TEST_F(CopGunTest, TheAimHeightFollowsByHalfOrAQuarter) {
    struct SRow {
        int16_t type;
        int32_t first, second;  // mAimHeight after one shot and after two
    };
    // The hero 400 units up; the aim height starts at 0.
    const SRow rows[] = {{POLICE, -200 * U, -300 * U}, {SWAT, -100 * U, -175 * U}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.type);
        CCop* p = Make(row.type);
        p->mAimHeight = 0;
        mpHero->mPos = CVector(0, -400 * U, 5000 * U);
        const CVector muzzle(0, -50 * U, 0);
        CVector end, aim;
        // A spread of 0 removes the scatter, and 5000 units is too far for any doubling, so the
        // height is the one thing that changes the aim.
        p->AimShot(muzzle, &end, &aim, 0);
        EXPECT_EQ(p->mAimHeight, row.first);
        // The gun points at the height it has reached, not at the hero's: it lags a jumping hero.
        EXPECT_EQ(aim, CVector(0, row.first + 50 * U, 5000 * U));
        EXPECT_EQ(end, muzzle + aim);
        p->AimShot(muzzle, &end, &aim, 0);
        EXPECT_EQ(p->mAimHeight, row.second);
        EXPECT_EQ(aim.y, row.second + 50 * U);
        delete p;
    }
}

TEST_F(CopGunTest, CloseAimsDoubleWithTheirSpread) {
    struct SRow {
        CVector toHero;  // from the muzzle
        int32_t spread;
        int32_t doublings;
    };
    // The aim doubles while |x| + |z| is under 3000 units, unless a bound stops it first. From 10
    // units with a spread of 400, six doublings give 640 units and a spread of 25600; a seventh
    // would make the spread 51200, past 32768.
    const SRow rows[] = {
        {CVector(0, 0, 5000 * U), 400, 0},
        {CVector(0, 0, 3000 * U), 400, 0},  // not under 3000
        {CVector(0, 0, 2999 * U), 400, 1},
        {CVector(-600 * U, 0, 400 * U), 400, 2},  // |x| + |z| counts: 1000, 2000, then 4000
        {CVector(0, 0, 100 * U), 400, 5},         // 3200 after five
        {CVector(0, 0, 100 * U), 1000, 5},
        // Bounds: the spread stays within the draw's 32768 (400 x 64), the vector within 16384 units.
        {CVector(0, 0, 10 * U), 400, 6},
        {CVector(0, 0, 1 * U), 0, 12},               // 4096 units
        {CVector(0, 0, 1), 0, 16},                   // a hair off: the count bounds it
        {CVector(0, -5000 * U, 1 * U), 400, 1},      // 10000 units up after one
        {CVector(0, -1000 * U, 0), 400, 0},          // straight above: nothing to lengthen
        {CVector(0, 1000 * U, 0), 400, 0},           // straight below
        {CVector(0, -1000 * U, 1), 0, 4},            // a hair off the vertical: 16000 units up bounds it
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.toHero.x / U * 1000000 + row.toHero.z / U + row.spread * 10000);
        CCop* p = Make(POLICE);
        const CVector muzzle(0, -50 * U, 0);
        mpHero->mPos = muzzle + row.toHero;
        // The aim height already at the hero's: no lag.
        p->mAimHeight = mpHero->mPos.y;
        CVector expected = row.toHero * (1 << row.doublings);
        // The spread grows along with the aim, so the scatter keeps the same angle. Five doublings
        // turn 400 into 12800.
        const int32_t spread = row.spread << row.doublings;
        Rand_Seed(5);
        // The sideways draw comes before the vertical one, and the order must match AimShot's.
        // With a spread of 400 each gives a whole number of units from -200 to 199.
        const int32_t across = (Rand_Int(spread) - spread / 2) * 4096;
        const int32_t up = (Rand_Int(spread) - spread / 2) * 4096;
        // The sideways scatter goes on one horizontal axis: z when x is the larger signed value,
        // otherwise x.
        if (expected.x > expected.z)
            expected.z += across;
        else
            expected.x += across;
        expected.y += up;
        Rand_Seed(5);
        CVector end, aim;
        p->AimShot(muzzle, &end, &aim, row.spread);
        EXPECT_EQ(aim, expected);
        EXPECT_EQ(end, muzzle + expected);
        delete p;
    }
}

TEST_F(CopGunTest, AHeroStraightAboveTheMuzzleIsShotAtOnce) {
    PlaceGun();
    CCop* p = Make(POLICE);
    Arm(p);
    // The muzzle that the police hooks give for PlaceGun's parts, as worked out in the barrel
    // test. Several tests below reuse it.
    const CVector muzzle(0, -50 * U, 18 * U);
    // With no horizontal distance, doubling could never reach 3000 units, so the aim has to be
    // used as it is.
    mpHero->mPos = muzzle + CVector(0, -800 * U, 0);
    p->mAimHeight = mpHero->mPos.y;
    OnLine = mpHero;
    EXPECT_EQ(p->FireShot(1), 1);
    const auto tracers = All<CCopBulletTracer>(NonRenderedBitList);
    ASSERT_EQ(tracers.size(), 1u);
    const CVector end = tracers[0]->mpRibbon->mPoints[4].mPos;
    // The spread is left as the officer has it, so the end is checked within 400 units and not
    // exactly.
    EXPECT_LT(std::abs(end.x - mpHero->mPos.x), 400 * U);
    EXPECT_LT(std::abs(end.y - mpHero->mPos.y), 400 * U);
}

TEST_F(CopGunTest, AMuzzleInAWallFiresNothingAndRemovesTheLastLine) {
    PlaceGun();
    CBody wall;
    CCop* p = Make(POLICE);
    Arm(p);
    // The first shot misses and leaves a shot line, which the blocked second shot has to remove.
    p->FireShot(0);
    ASSERT_NE(p->mpShotLine, nullptr);
    Bit_DeleteAll();
    Arm(p);
    // The hero is placed on the line so that the 0 returned below is due to the wall and not to a
    // missing target.
    OnLine = mpHero;
    // The first reply answers the officer-to-muzzle check, so this puts a wall between the officer
    // and the end of the gun.
    CheckReplies.push_back({&wall, CVector(0, -20 * U, 5 * U), CSVector(0, 0, -4096)});
    SoundsPlayed.clear();
    ChecksAsked.clear();
    EXPECT_EQ(p->FireShot(1), 0);
    EXPECT_EQ(p->mpShotLine, nullptr);
    EXPECT_TRUE(All<CCopBulletTracer>(NonRenderedBitList).empty());
    EXPECT_TRUE(All<CGlowFlash>(GlowList).empty());
    EXPECT_TRUE(All<CCopRicochet>(QuadBitList).empty());
    // One question in all: once the gun is found to be in a wall, the bullet's own path is never
    // traced.
    ASSERT_EQ(ChecksAsked.size(), 1u);
    EXPECT_EQ(ChecksAsked[0].mStart, p->mPos);
    EXPECT_EQ(ChecksAsked[0].mEnd, CVector(0, -50 * U, 18 * U));
    // The gunshot is heard all the same.
    ASSERT_EQ(SoundsPlayed.size(), 1u);
    EXPECT_TRUE(SoundsPlayed[0].mId == 0x8009 || SoundsPlayed[0].mId == 0x800A);
}

TEST_F(CopGunTest, TheHeroOnTheLineIsHit) {
    struct SRow {
        int32_t segmentHits;  // the model test finds a face
        size_t pings;
    };
    // The two rows differ in whether the model test finds a face. That decides the ping alone; the
    // hit and its sound come either way.
    for (const SRow row : {SRow{1, 1}, SRow{0, 0}}) {
        SCOPED_TRACE(row.segmentHits);
        PlaceGun();
        CCop* p = Make(POLICE);
        Arm(p);
        // Without spread the aim is exact, so the end points below can be compared for equality.
        p->mShotSpread = 0;
        const CVector muzzle(0, -50 * U, 18 * U);
        mpHero->mPos = muzzle + CVector(0, 0, 1500 * U);
        p->mAimHeight = mpHero->mPos.y;
        OnLine = mpHero;
        mWorld.mSegmentHits = row.segmentHits;
        mWorld.mHitPart = 7;
        mWorld.mPartPos[7] = CVector(7 * U, -60 * U, 1510 * U);
        SoundsPlayed.clear();
        ChecksAsked.clear();
        EXPECT_EQ(p->FireShot(1), 1);
        // Aimed 1500 units out, doubled once to 3000; the end is brought back to the hero's distance.
        ASSERT_EQ(ChecksAsked.size(), 2u);
        // The doubled aim is scaled back by the fraction 1500 x 4096 / 3000 = 2048, and 3000 x
        // 2048 is exactly 1500 units. The line check ends there, so nothing behind the hero can
        // stop the bullet.
        const CVector atHero = muzzle + CVector(0, 0, 3000 * (1500 * 4096 / 3000));
        EXPECT_EQ(ChecksAsked[1].mEnd, atHero);
        const auto tracers = All<CCopBulletTracer>(NonRenderedBitList);
        ASSERT_EQ(tracers.size(), 1u);
        EXPECT_EQ(tracers[0]->mpRibbon->mPoints[4].mPos, atHero);
        // A bullet that reaches the hero leaves no streaks.
        EXPECT_TRUE(All<CCopRicochet>(QuadBitList).empty());
        const auto pings = All<CCopHitPing>(FlatBitList);
        ASSERT_EQ(pings.size(), row.pings);
        if (!pings.empty()) {
            EXPECT_EQ(pings[0]->mHook.mPart, 7);
            EXPECT_EQ(pings[0]->mPos, mWorld.mPartPos[7]);
        }
        // The hit sound plays with or without a face found.
        size_t hitSounds = 0;
        for (const SSound& s : SoundsPlayed)
            hitSounds += s.mId == 0x8025 || s.mId == 0x8026;
        EXPECT_EQ(hitSounds, 1u);
        delete p;
        Bit_DeleteAll();
    }
}

TEST_F(CopGunTest, CratesAndWallsStopBullets) {
    CBody crate, wall;
    struct SRow {
        const char* what;
        CBody* pItem;
    };
    for (const SRow& row : {SRow{"crate", &crate}, SRow{"wall", &wall}}) {
        SCOPED_TRACE(row.what);
        PlaceGun();
        CCop* p = Make(POLICE);
        Arm(p);
        p->mShotSpread = 0;
        const CVector muzzle(0, -50 * U, 18 * U);
        mpHero->mPos = muzzle + CVector(0, 0, 1500 * U);
        p->mAimHeight = mpHero->mPos.y;
        OnLine = mpHero;  // the hero is behind it, on the line
        // 600 units out, well short of the hero at 1500.
        const CVector struck = muzzle + CVector(0, 0, 600 * U);
        // Without this empty reply the hit queued next would answer the officer-to-muzzle check,
        // and no bullet would be fired.
        CheckReplies.push_back({nullptr, {}, {}});  // the gun is clear of walls
        CheckReplies.push_back({row.pItem, struck, CSVector(0, 0, -4096)});
        SoundsPlayed.clear();
        EXPECT_EQ(p->FireShot(1), 0) << "the hero is not hurt";
        const auto tracers = All<CCopBulletTracer>(NonRenderedBitList);
        ASSERT_EQ(tracers.size(), 1u);
        EXPECT_EQ(tracers[0]->mpRibbon->mPoints[4].mPos, struck);
        EXPECT_EQ(p->mpShotLine->mpPoints[0].mPos, struck);
        EXPECT_TRUE(All<CCopHitPing>(FlatBitList).empty());
        // One ricochet is made of two quads that cross each other.
        EXPECT_EQ(All<CCopRicochet>(QuadBitList).size(), 2u);
        for (const SSound& s : SoundsPlayed) {
            EXPECT_NE(s.mId, 0x8025);
            EXPECT_NE(s.mId, 0x8026);
        }
        delete p;
        Bit_DeleteAll();
    }
}

TEST_F(CopGunTest, AnAimedMissEndsAnEighthOfTheAimOut) {
    PlaceGun();
    CCop* p = Make(POLICE);
    Arm(p);
    p->mShotSpread = 0;
    const CVector muzzle(0, -50 * U, 18 * U);
    mpHero->mPos = muzzle + CVector(0, 0, 1500 * U);
    p->mAimHeight = mpHero->mPos.y;
    // Neither line check hits anything, so the hero's absence from the line is what makes this a
    // miss.
    OnLine = nullptr;  // the bullet passes him by
    EXPECT_EQ(p->FireShot(1), 0);
    // Aimed 1500 units out, doubled once: the tracer ends 3000 / 8 = 375 units from the muzzle.
    const auto tracers = All<CCopBulletTracer>(NonRenderedBitList);
    ASSERT_EQ(tracers.size(), 1u);
    EXPECT_EQ(tracers[0]->mpRibbon->mPoints[4].mPos, muzzle + CVector(0, 0, 375 * U));
    EXPECT_TRUE(All<CCopHitPing>(FlatBitList).empty());
    EXPECT_TRUE(All<CCopRicochet>(QuadBitList).empty());
}

TEST_F(CopGunTest, TheOfficerItselfDoesNotStopItsBullet) {
    PlaceGun();
    CCop* p = Make(POLICE);
    Arm(p);
    p->mShotSpread = 0;
    // The muzzle is at z = 18, so the hero is again 1500 units in front of it.
    mpHero->mPos = CVector(0, -50 * U, 1518 * U);
    p->mAimHeight = mpHero->mPos.y;
    OnLine = mpHero;
    CheckReplies.push_back({nullptr, {}, {}});
    // The bullet's check reports the officer itself, 2 units past the muzzle. That hit must be
    // ignored, leaving the hero as the target.
    CheckReplies.push_back({p, CVector(0, -50 * U, 20 * U), CSVector(0, 0, -4096)});
    EXPECT_EQ(p->FireShot(1), 1);
    EXPECT_TRUE(All<CCopRicochet>(QuadBitList).empty());
}

TEST_F(CopGunTest, AMissThatMeetsNothingLeavesNoRicochet) {
    PlaceGun();
    CCop* p = Make(POLICE);
    Arm(p);
    SoundsPlayed.clear();
    // The reply queue is empty and OnLine is null, so the shot meets neither a wall nor the hero.
    EXPECT_EQ(p->FireShot(0), 0);
    EXPECT_EQ(All<CCopBulletTracer>(NonRenderedBitList).size(), 1u);
    EXPECT_TRUE(All<CCopRicochet>(QuadBitList).empty());
    EXPECT_EQ(SoundsPlayed.size(), 1u) << "the gunshot, no ricochet sound";
}

TEST_F(CopGunTest, TracerPointsWidthsAndLife) {
    struct SRow {
        CVector start, end;
        CVector drawnStart;
    };
    const SRow rows[] = {
        {CVector(0, 0, 0), CVector(0, 0, 400 * U), CVector(0, 0, 0)},
        {CVector(0, 0, 0), CVector(0, 0, 1000 * U), CVector(0, 0, 0)},
        {CVector(5 * U, 0, 0), CVector(5 * U, 0, 3000 * U), CVector(5 * U, 0, 2000 * U)},  // 1000 short of the end
        {CVector(0, -2000 * U, 0), CVector(0, 2000 * U, 0), CVector(0, 1000 * U, 0)},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.end.z / U + row.end.y / U * 10000);
        // Makes the constructor's draws in the same order: an outer width of 6 to 8 and an inner
        // one of 0 to 2 for each point, then one more draw for the last outer point.
        Rand_Seed(3);
        int32_t outer[5], inner[5];
        for (int32_t i = 0; i < 5; ++i) {
            outer[i] = Rand_Int(3) + 6;
            inner[i] = Rand_Int(3);
        }
        // The muzzle end of the outer ribbon is pinched to 0 and its far end takes the extra draw
        // of 0 to 2. The inner ribbon closes to 0 at both ends. The draws replaced here were still
        // made, which keeps the random sequence in step.
        outer[0] = 0;
        outer[4] = Rand_Int(3);
        inner[0] = inner[4] = 0;
        Rand_Seed(3);
        // A null body and a null line check leave just the two ribbons to examine.
        auto* pTracer = new CCopBulletTracer(row.start, row.end, nullptr, nullptr, 100, 100, 255);
        ASSERT_NE(pTracer, nullptr);
        ASSERT_NE(pTracer->mpRibbon, nullptr);
        ASSERT_NE(pTracer->mpRibbon2, nullptr);
        EXPECT_TRUE(pTracer->mpRibbon->mProtected && pTracer->mpRibbon2->mProtected);
        EXPECT_EQ(pTracer->mWidth, 3);
        for (int32_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            // The five points are evenly spaced over the drawn part. In the third row that runs
            // from z = 2000 to 3000, with points at 2000, 2250, 2500, 2750 and 3000.
            const CVector at = row.drawnStart + (row.end - row.drawnStart) * i / 4;
            EXPECT_EQ(pTracer->mpRibbon->mPoints[i].mPos, at);
            EXPECT_EQ(pTracer->mpRibbon2->mPoints[i].mPos, at);
            EXPECT_EQ(pTracer->mpRibbon->mPoints[i].mWidth, outer[i]);
            EXPECT_EQ(pTracer->mpRibbon2->mPoints[i].mWidth, inner[i]);
            EXPECT_EQ(pTracer->mpRibbon2->mPoints[i].r, 255);
            EXPECT_EQ(pTracer->mpRibbon2->mPoints[i].b, 255);
            EXPECT_EQ(pTracer->mpRibbon->mPoints[i].b, 255);
        }
        // Five frames, darkening from the muzzle end; the width base thins to 0.
        const int32_t widths[] = {2, 1, 0, 0, 0};
        for (int32_t frame = 0; frame < 5; ++frame) {
            SCOPED_TRACE(frame);
            Bit_UpdateAll();
            EXPECT_EQ(pTracer->mWidth, widths[frame]);
            for (int32_t i = 0; i < 5; ++i) {
                // One more point goes black with each update: point 0 after the first, all five
                // after the fifth, when the tracer is marked dead.
                const bool black = i <= frame;
                for (GouraudRibbon* pRibbon : {pTracer->mpRibbon, pTracer->mpRibbon2}) {
                    const SRibbonPoint& point = pRibbon->mPoints[i];
                    EXPECT_EQ(point.r == 0 && point.g == 0 && point.b == 0, black) << i;
                }
            }
            EXPECT_EQ(pTracer->mDead != 0, frame == 4);
            // The dead tracer is not reaped after the fifth update, because its final widths are
            // still read below.
            if (frame < 4) Bit_Reap();
        }
        // The widths of the last frames come from a width base of 0.
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(pTracer->mpRibbon->mPoints[i].mWidth, 0);
        Bit_Reap();
        EXPECT_TRUE(All<CCopBulletTracer>(NonRenderedBitList).empty());
        EXPECT_EQ(SpecialDisplayList, nullptr) << "its ribbons go with it";
    }
}

TEST_F(CopGunTest, TheHitPingFollowsItsHookAndFades) {
    mWorld.mPartPos[6] = CVector(1 * U, 2 * U, 3 * U);
    const SHookRecord hook{CSVector(), 6};
    Rand_Seed(9);
    // Makes the ping's two draws ahead of time: a size from 0 to 1023, then the sign. A negative
    // angle wraps when cast to 16 bits, so -1 becomes 65535.
    int32_t angle = Rand_Int(1024);
    if (Rand_Int(2)) angle = -angle;
    Rand_Seed(9);
    auto* pPing = new CCopHitPing(mpHero, &hook);
    ASSERT_NE(pPing, nullptr);
    EXPECT_EQ(pPing->mPos, mWorld.mPartPos[6]);
    EXPECT_EQ(pPing->mFrame, 1);
    EXPECT_EQ(pPing->mSize, 400);
    EXPECT_EQ(pPing->mColour & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(pPing->mAngle, uint16_t(angle));
    EXPECT_NE(pPing->mColour & 0x02000000u, 0u) << "semi-transparent";
    // The fade ends the ping, not its two-frame anim.
    EXPECT_EQ(pPing->mDieAtEnd, 0);
    // Moving the part shows that the ping looks its hook up again on each update instead of
    // keeping the first position.
    mWorld.mPartPos[6] = CVector(4 * U, 5 * U, 6 * U);
    Bit_UpdateAll();
    EXPECT_EQ(pPing->mPos, mWorld.mPartPos[6]);
    EXPECT_EQ(pPing->mColour & 0xFFFFFF, 0x797979u);  // 128 - 7
    // 128 = 18 x 7 + 2: black, and dead, on the nineteenth update.
    for (int32_t i = 1; i < 18; ++i)
        Bit_UpdateAll();
    // Eighteen updates have taken 126 from 128, leaving 2 in each channel, so the ping still
    // shows.
    EXPECT_FALSE(pPing->mDead);
    Bit_UpdateAll();
    EXPECT_TRUE(pPing->mDead);
    Bit_Reap();

    // A ping whose body goes dies on its next update.
    auto* pOther = new CCopHitPing(mpHero, &hook);
    ASSERT_NE(pOther, nullptr);
    EXPECT_FALSE(pOther->mDead);
    delete mpHero;
    // Cleared so that nothing later in the test or its teardown uses the deleted hero.
    mpHero = nullptr;
    Bit_UpdateAll();
    EXPECT_TRUE(pOther->mDead);
}

TEST_F(CopGunTest, RicochetAxes) {
    struct SRow {
        CVector back;  // line start minus end, whole units
        CSVector normal;
        CVector streak, side, third;
    };
    // d = back normalised (truncated): (0, -400, -300) gives (0, -3276, -2457); r = 2 (n . d) n - d.
    // 3276^2 + 2457^2 = 16769025, >> 12 = 4094.
    const SRow rows[] = {
        // A floor: r = (0, -3276, 2457); x is smallest: s = (0, -r.z, r.y).
        {CVector(0, -400, -300), CSVector(0, -4096, 0), CVector(0, -3276, 2457), CVector(0, -2457, -3276),
         CVector(4094, 0, 0)},
        // A wall facing +x: r = (2457, 0, -3276); y is smallest: s = (r.z, 0, -r.x).
        {CVector(300, 0, 400), CSVector(4096, 0, 0), CVector(2457, 0, -3276), CVector(-3276, 0, -2457),
         CVector(0, 4094, 0)},
        // r = (-3276, -2457, 0); z is smallest: s = (-r.y, r.x, 0).
        {CVector(-400, 300, 0), CSVector(4096, 0, 0), CVector(-3276, -2457, 0), CVector(2457, -3276, 0),
         CVector(0, 0, 4094)},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.back.x * 1000 + row.back.z);
        SoundsPlayed.clear();
        CBody wall;
        SLineCheck line{};
        line.mEnd = CVector(10 * U, 20 * U, 30 * U);
        // The table gives the way back along the shot in whole units, so the start is the end plus
        // that vector in fixed point.
        line.mStart = line.mEnd + (row.back << 12);
        line.mpHitItem = &wall;
        line.mHitPoint = line.mEnd;
        line.mHitNormal = row.normal;
        Rand_Seed(4);
        // Worked out in advance with the same seed: 39 or 40, so 0x8027 or 0x8028.
        const uint16_t sound = uint16_t(0x8000 | (39 + Rand_Int(2)));
        Rand_Seed(4);
        Cop_SpawnRicochet(&line, 255, 128, 0);
        ASSERT_EQ(SoundsPlayed.size(), 1u);
        EXPECT_EQ(SoundsPlayed[0].mId, sound);
        EXPECT_EQ(SoundsPlayed[0].mAt, line.mHitPoint);
        auto quads = All<CCopRicochet>(QuadBitList);
        ASSERT_EQ(quads.size(), 2u);
        // Newest first: the second quad crosses with t.
        CCopRicochet* pFirst = quads[1];
        CCopRicochet* pSecond = quads[0];
        for (CCopRicochet* q : quads) {
            EXPECT_EQ(q->mStreak, row.streak);
            EXPECT_EQ(q->mCentre, line.mHitPoint);
            EXPECT_EQ(q->mType, 34);
            // Red 255, green 128 and blue 0 are packed with red in the low byte.
            EXPECT_EQ(q->mColour, 0x0080FFu);
            EXPECT_EQ(q->mQuadFlags & (CQuadBit::QUAD_TRANSLUCENT | CQuadBit::QUAD_ADDITIVE),
                      CQuadBit::QUAD_TRANSLUCENT | CQuadBit::QUAD_ADDITIVE);
        }
        // Both quads share the streak and differ in their side axis. The second side is at right
        // angles to the streak and to the first side; for the floor it is 4094 long, not 4096,
        // because of truncation.
        EXPECT_EQ(pFirst->mSide, row.side);
        EXPECT_EQ(pSecond->mSide, row.third);
        // The side axis drops the smallest component and swaps the other two, negating one, which
        // makes it perpendicular. For the floor, (0, -3276, 2457) and (0, -2457, -3276) have a dot
        // product of 0.
        EXPECT_EQ(Cop_SideAxis(row.streak), row.side);
        Bit_DeleteAll();
    }
}

TEST_F(CopGunTest, ARicochetGrowsForFourUpdates) {
    const CVector centre(U, 2 * U, 3 * U), streak(0, -4096, 0), side(4096, 0, 0);
    auto* p = new CCopRicochet(centre, streak, side, 10, 20, 30);
    ASSERT_NE(p, nullptr);
    // The half-width grows by 8 units with each update and the length is four times the
    // half-width, so the last size is 32 either side and 128 long. The near edge stays on the
    // centre and the quad grows away from it.
    for (int32_t step : {8, 16, 24, 32}) {
        SCOPED_TRACE(step);
        Bit_UpdateAll();
        ASSERT_FALSE(p->mDead);
        const CVector a = centre - CVector(step * U, 0, 0), b = centre + CVector(step * U, 0, 0);
        const CVector along(0, -4 * step * U, 0);
        EXPECT_EQ(p->mPos, a);
        EXPECT_EQ(p->mCorner[0], b);
        EXPECT_EQ(p->mCorner[1], a + along);
        EXPECT_EQ(p->mCorner[2], b + along);
    }
    // The fifth update kills the quad, so four sizes are all that is ever shown.
    Bit_UpdateAll();
    EXPECT_TRUE(p->mDead);
}

TEST_F(CopGunTest, TheShotLineColourRule) {
    struct SRow {
        int32_t length;  // whole units
        uint32_t blue;
    };
    // The far end's blue is (1000 - length) x 320 >> 12 and reaches 0 at 1000 units. A length of
    // 200 gives 62, 500 gives 39 and 0 gives 78; at 999 the product 320 already shifts down to 0.
    const SRow rows[] = {
        {200, (800 * 320) >> 12}, {500, (500 * 320) >> 12}, {999, 0}, {1000, 0}, {2500, 0}, {0, (1000 * 320) >> 12},
    };
    CCop* p = Make(POLICE);
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.length);
        const CVector muzzle(U, 0, 0), end(U, 0, row.length * U);
        // The same officer is used for all rows, so each call after the first has to bring an
        // existing line up to date.
        p->UpdateShotLine(muzzle, end);
        ASSERT_NE(p->mpShotLine, nullptr);
        const CGPolyLine& line = *p->mpShotLine;
        // The muzzle is the line's start, so a single further point completes it.
        EXPECT_EQ(line.mNumPoints, 1);
        // The muzzle end has the same blue, 0x50 = 80, at any length. The far end alone fades.
        EXPECT_EQ(line.mLineColour & 0xFFFFFF, 0x500000u);
        EXPECT_NE(line.mLineColour & 0x02000000u, 0u);
        EXPECT_NE(line.mpPoints[0].mColour & 0x02000000u, 0u);
        EXPECT_EQ(line.mpPoints[0].mColour & 0xFFFF, 0u);
        EXPECT_EQ(line.mpPoints[0].mColour >> 16 & 0xFF, row.blue);
        EXPECT_EQ(line.mStart, muzzle);
        EXPECT_EQ(line.mpPoints[0].mPos, end);
        EXPECT_TRUE(line.mProtected);
    }
    // The officer takes its line with it.
    delete p;
    EXPECT_EQ(GPolyLineList, nullptr);
}

TEST_F(CopGunTest, AKillingBlowKillsInAStateThatIgnoresHits) {
    for (int32_t state : {0, 22}) {
        SCOPED_TRACE(state);
        CCop* p = Make(POLICE);
        p->mState = state;
        HITINFO hit;
        hit.mFlags = 0x06;
        hit.mKind = 5;
        // More than the 100 health set by Make, so this one blow is fatal.
        hit.mDamage = 150;
        EXPECT_EQ(p->Hit(&hit), 1);
        // The blow must move the officer to state 26 from either starting state, with the
        // sub-state back at 0 so that the new state begins at its first step.
        EXPECT_EQ(p->mState, 26);
        EXPECT_EQ(p->mSubState, 0);
        EXPECT_LE(p->mHealth, 0);
        delete p;
    }
}
}  // namespace
