// The gangs' guns: the thug's four shots a firing anim and the henchman's one a gun, their barrels, sounds
// and reload, what their tracers leave (hit pings, ricochets only off what a bullet struck), the thug's
// arm that follows the hero's height, and the henchman's spit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/math/matrix.h"
#include "core/save/savegame.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "enemies/enemies.h"
#include "enemies/police/police.h"
#include "enemies/thug/thug.h"
#include "enemies/thug/thug_gun_internal.h"
#include "enemies/thug/thug_internal.h"
#include "render/spool.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/fixtures/trg_writer.h"
#include "tests/world/baddy_fixture.h"
#include "world/base/message.h"
#include "world/camera.h"
#include "world/coll.h"
#include "world/trig.h"

namespace {
// One whole unit in fixed point with 12 fraction bits, so 12 * U and 12 << 12 are the same length.
constexpr int32_t U = 4096;
constexpr int32_t NODE = 7;
// Bytes taken by the two words that open a node. Make points the create record past them, at the
// longs that follow.
constexpr size_t HEADER = 4;

// One scripted answer to a line check. The point and normal are read only when the item is set; an
// entry with a null item is a miss that still uses up its turn.
struct SCheckReply {
    CBody* mpItem;  // null: no hit
    CVector mPoint;
    CSVector mNormal;
};
struct SCheckAsked {
    CVector mStart, mEnd;
};
struct SSound {
    uint16_t mId;
    int32_t mArg;
};
std::deque<SCheckReply> CheckReplies;
std::vector<SCheckAsked> ChecksAsked;
std::vector<SSound> SoundsPlayed;
// The item that the replaced item check reports, whatever line it is asked about. Null means that
// nobody is on the line.
CItem* OnLine = nullptr;

// Notes each question before it looks for an answer, so ChecksAsked holds the misses too. Answers
// are handed out strictly in the order they were queued, without regard to the line asked about,
// and an empty queue means that every further check misses.
int32_t ScriptedCheck(SLineCheck* pCheck, int32_t) {
    ChecksAsked.push_back({pCheck->mStart, pCheck->mEnd});
    if (CheckReplies.empty()) return 0;
    const SCheckReply reply = CheckReplies.front();
    CheckReplies.pop_front();
    if (!reply.mpItem) return 0;
    pCheck->mpHitItem = reply.mpItem;
    pCheck->mHitPoint = reply.mPoint;
    pCheck->mHitNormal = reply.mNormal;
    return 1;
}

// Puts thugs and henchmen into a world where the tests decide what a line check hits, where the
// gun hooks are and who stands on the line of fire. Sounds and checks are recorded in the globals
// above, which SetUp clears so that no test sees another's records. Every global that SetUp
// replaces is saved first and put back in TearDown.
class ThugGunTest : public BaddyWorldTest {
protected:
    void SetUp() override {
        BaddyWorldTest::SetUp();
        mSavedRand = RandState;
        // These roles are globals shared by all thugs. They start empty so that a thug made here
        // never finds a role held by someone from an earlier test.
        mSavedRoles = {ThugAttacker, ThugShooter, FlankPosts};
        ThugAttacker = ThugShooter = nullptr;
        FlankPosts = 0;
        std::memcpy(mSavedLevel, GameState.LevelName, sizeof mSavedLevel);
        std::strcpy(GameState.LevelName, "l1a1");
        std::vector<SPsxTransformAnim> anims;
        // Anim 21 gets 40 frames where the others get 20: the spit is looked for at frame 30 and
        // later, which a 20 frame anim never reaches.
        for (int32_t i = 0; i < 45; ++i)
            anims.push_back(SPsxTransformAnim{i == 21 ? 40u : 20u, std::vector<SPsxAnimTransform>(30)});
        mAnims = PsxAnim_WriteTransformTable(anims);
        for (int32_t i = 0; i < 2; ++i) {
            SPSXRegion& r = PSXRegions[REGION + i];
            r = SPSXRegion{};
            std::strcpy(r.mName, i == 0 ? "thug" : "henchman");
            r.mUsable = 1;
            r.mHasAnims = 1;
            // The region only refers to the bytes, so mAnims must stay unchanged for as long as
            // the regions are in use.
            r.mAnims = std::span<uint8_t>(mAnims);
            r.mAnimType = 42;
            r.mPartCount = 20;
        }
        std::memset(mPingFrames, 0, sizeof mPingFrames);
        mPingFrames[0] = 2;
        mSavedPingGroup = BitTextureGroups[10];
        // The group pointer goes four bytes into the buffer, so the count of 2 written to byte 0
        // lies just ahead of the two 8-byte entries it counts. The entries themselves stay zero.
        BitTextureGroups[10] = mPingFrames + 4;
        // Built before the hooks below are assigned, so that the test's own versions are the ones
        // left in place.
        mServices.emplace(&mWorld, CFakeWorld::FAKE_SOUNDS | CFakeWorld::FAKE_LINES);
        WorldServices.mpCheckLine = ScriptedCheck;
        WorldServices.mpLineCheckItems = [](const CVector&, const CVector&, CItem*, const CItem*) { return OnLine; };
        // A hook's position is simply the one the test gave its part, without the hook's own
        // offset or the pose and place of the body. That is what lets the tests state muzzle
        // positions as plain numbers.
        WorldServices.mpHookPosition = [](CVector* pOut, CSuper*, const SHookRecord* pHook) {
            *pOut = FakeWorld->mPartPos[pHook->mPart & 31];
        };
        WorldServices.mpPlayPositional = [](uint16_t id, const CVector&, int32_t arg) {
            SoundsPlayed.push_back({id, arg});
            return 1u;
        };
        CheckReplies.clear();
        ChecksAsked.clear();
        SoundsPlayed.clear();
        OnLine = nullptr;
        mSavedCamera = CameraList;
    }
    void TearDown() override {
        // Some tests point CameraList at a CItem on their own stack, which is gone by now. The old
        // list goes back before the items are deleted, so that nothing can walk through the dead
        // one.
        CameraList = mSavedCamera;
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        mServices.reset();
        CheckReplies.clear();
        OnLine = nullptr;
        BitTextureGroups[10] = mSavedPingGroup;
        ThugAttacker = mSavedRoles.mpAttacker;
        ThugShooter = mSavedRoles.mpShooter;
        FlankPosts = mSavedRoles.mPosts;
        std::memcpy(GameState.LevelName, mSavedLevel, sizeof mSavedLevel);
        for (int32_t i = 0; i < 2; ++i)
            PSXRegions[REGION + i] = SPSXRegion{};
        RandState = mSavedRand;
        BaddyWorldTest::TearDown();
    }

    // Makes a thug or henchman through the real factory from a minimal node whose script ends at
    // once. The node is stored in the world because the record points into its bytes, and each
    // call overwrites the one before. Returns null, with a failure noted, if the factory gives
    // nothing.
    CThug* Make(int16_t type) {
        CScriptAsm node;
        node.Word(1).Word(0);
        node.Long(0).Long(0).Long(0);
        node.Word(0).Word(0).Word(0);
        node.Words("C_END");
        mWorld.mNodes[NODE] = node;
        const std::span<const uint8_t> data = mWorld.mNodes[NODE].Data();
        STrigCreateRecord record{data.data() + HEADER, uint16_t(NODE), type};
        CItem* pOut = nullptr;
        Thug_Create(reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(&pOut));
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a pointer can't do. The null check below does the early return instead.
        EXPECT_NE(pOut, nullptr);
        if (!pOut) return nullptr;
        Character_SetType(pOut, type);
        auto* p = static_cast<CThug*>(pOut);
        p->mHealth = 100;
        // With no spread a shot goes exactly where the barrel points, so its end can be compared
        // for equality.
        p->mShotSpread = 0;
        p->mFrames = 2;
        return p;
    }
    // The thug's gun: hook 1 (part 3) behind hook 0 (part 9), along +z at the hero's height.
    // The henchman's guns: hook 2 (part 10) behind hook 3 (part 14), hook 0 (part 7) behind hook 1 (part 9).
    void PlaceGuns() {
        mWorld.mPartPos[3] = CVector(0, -50 * U, 10 * U);
        mWorld.mPartPos[9] = CVector(0, -50 * U, 12 * U);
        mWorld.mPartPos[10] = CVector(20 * U, -50 * U, 10 * U);
        mWorld.mPartPos[14] = CVector(20 * U, -50 * U, 14 * U);
        mWorld.mPartPos[7] = CVector(-20 * U, -50 * U, 9 * U);
        // Far beyond the wall that a later test puts at z = 600, so that wall comes before the
        // hero on the way from the gun.
        mpHero->mPos = CVector(0, -50 * U, 1500 * U);
    }
    // Collects the bits of one class from a list. The dynamic cast also accepts classes derived
    // from T, so asking for a base class counts its derived bits as well.
    template <typename T>
    static std::vector<T*> All(CBit* pList) {
        std::vector<T*> out;
        for (CBit* p = pList; p; p = p->mpNext)
            if (auto* q = dynamic_cast<T*>(p)) out.push_back(q);
        return out;
    }
    // Counts the recorded sounds from lo to hi, both included. Where a sound is picked from two
    // neighbouring ids, the tests pass the pair and expect one sound in all.
    static size_t Count(uint16_t lo, uint16_t hi) {
        size_t n = 0;
        for (const SSound& s : SoundsPlayed)
            n += s.mId >= lo && s.mId <= hi;
        return n;
    }

    // The first of two neighbouring regions that the fixture fills: this one for the thug, the
    // next for the henchman.
    static constexpr int32_t REGION = 5;
    struct {
        CCop* mpAttacker;
        CCop* mpShooter;
        uint8_t mPosts;
    } mSavedRoles{};
    SRandState mSavedRand{};
    char mSavedLevel[9] = {};
    // Optional so that it can be built after the base SetUp and destroyed before the base
    // TearDown, rather than living as long as the fixture.
    std::optional<CFakeWorld> mServices;
    std::vector<uint8_t> mAnims;
    alignas(4) uint8_t mPingFrames[4 + 2 * 8] = {};
    const uint8_t* mSavedPingGroup = nullptr;
    CItem* mSavedCamera = nullptr;
};

TEST_F(ThugGunTest, EachGunFiresAtItsShotFramesOfItsFiringAnim) {
    struct SRow {
        int16_t type;
        uint16_t anim;
        std::vector<int16_t> frames;  // the frames shown, one call each
        std::vector<bool> shots;      // whether each call fired
    };
    // The thug's shots fall due at frames 2, 6, 10 and 14, the henchman's at 6 and 11. A frame
    // past a due one fires nothing more once that shot is out, as 3 and 7 show. Starting at frame
    // 19 all four are due, so four calls fire one each and the fifth none.
    const std::vector<SRow> rows = {
        {THUG, 7, {0, 1, 2, 3, 5, 6, 9, 10, 13, 14, 18, 19}, {0, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0}},
        {THUG, 7, {19, 19, 19, 19, 19}, {1, 1, 1, 1, 0}},  // a late frame catches up one shot a call
        {THUG, 11, {2, 6, 10}, {0, 0, 0}},                 // not its firing anim
        {HENCHMAN, 8, {5, 6, 7, 10, 11, 12, 19}, {0, 1, 0, 0, 1, 0, 0}},
        {HENCHMAN, 7, {6, 11}, {0, 0}},
    };
    PlaceGuns();
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " anim " + std::to_string(row.anim));
        // A new thug for each row, since it remembers which shots of the anim it has fired. Within
        // a row that memory must carry over from call to call.
        CThug* p = Make(row.type);
        p->mAnim = row.anim;
        for (size_t i = 0; i < row.frames.size(); ++i) {
            SCOPED_TRACE(i);
            p->mFrame = row.frames[i];
            SoundsPlayed.clear();
            // Tracers of earlier calls are still in the list, so a shot shows as a difference of
            // one and not as a total.
            const size_t before = All<CThugBulletTracer>(NonRenderedBitList).size();
            p->FireGun();
            EXPECT_EQ(All<CThugBulletTracer>(NonRenderedBitList).size() - before, row.shots[i] ? 1u : 0u);
            // The gunshot: 2 or 3 of the bank for the thug, 9 or 10 for the henchman, argument 500.
            const uint16_t lo = row.type == THUG ? 0x8002 : 0x8009;
            EXPECT_EQ(Count(lo, uint16_t(lo + 1)), row.shots[i] ? 1u : 0u);
            for (const SSound& s : SoundsPlayed)
                if (s.mId == lo || s.mId == lo + 1) {
                    EXPECT_EQ(s.mArg, 500);
                }
        }
        delete p;
        Bit_DeleteAll();
    }
}

TEST_F(ThugGunTest, TheBarrelsRunFromTheirHooks) {
    struct SRow {
        int16_t type;
        int16_t frame;
        CVector muzzle, end;
        uint8_t rgb[3];
    };
    // Thug: muzzle hook 0 = (0, -50, 12); end = hook 0 + 64 (hook 0 - hook 1) = z 12 + 128.
    // Henchman first gun: rear (20, -50, 10), front (20, -50, 14): muzzle z 10 + 12, end z 14 + 1024.
    // Second gun: rear part 7 (-20, -50, 9), front part 9 (0, -50, 12): barrel (20, 0, 3).
    const SRow rows[] = {
        {THUG, 2, CVector(0, -50 * U, 12 * U), CVector(0, -50 * U, 140 * U), {100, 100, 255}},
        {HENCHMAN, 6, CVector(20 * U, -50 * U, 22 * U), CVector(20 * U, -50 * U, 1038 * U), {255, 128, 0}},
        {HENCHMAN, 11, CVector(40 * U, -50 * U, 18 * U), CVector(5120 * U, -50 * U, 780 * U), {255, 128, 0}},
    };
    PlaceGuns();
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " frame " + std::to_string(row.frame));
        CThug* p = Make(row.type);
        p->mAnim = row.type == THUG ? 7 : 8;
        p->mFrame = row.frame;
        if (row.frame == 11) p->mNodeFlags |= 0x1000;  // the first gun has fired
        // Cleared once the thug is made, so that only the shot's own two checks remain: one that
        // ends at the muzzle, then one from the muzzle to the end of the barrel's line.
        ChecksAsked.clear();
        EXPECT_EQ(row.type == THUG ? p->FireShot(0) : p->FireSwatShot(0), 0);
        ASSERT_EQ(ChecksAsked.size(), 2u);
        EXPECT_EQ(ChecksAsked[0].mEnd, row.muzzle);
        EXPECT_EQ(ChecksAsked[1].mStart, row.muzzle);
        EXPECT_EQ(ChecksAsked[1].mEnd, row.end);
        const auto flashes = All<CGlowFlash>(GlowList);
        ASSERT_EQ(flashes.size(), 1u) << "a flash at each gun";
        EXPECT_EQ(flashes[0]->mPos, row.muzzle);
        const auto tracers = All<CThugBulletTracer>(NonRenderedBitList);
        ASSERT_EQ(tracers.size(), 1u);
        ASSERT_NE(tracers[0]->mpRibbon, nullptr);
        // This ribbon point lies an eighth of the way along the shot. For the thug that is z = 12
        // + 128 / 8 = 28, for the henchman's first gun 22 + 1016 / 8 = 149.
        EXPECT_EQ(tracers[0]->mpRibbon->mPoints[4].mPos, row.muzzle + (row.end - row.muzzle) / 8);
        EXPECT_EQ(tracers[0]->mpRibbon->mPoints[2].r, row.rgb[0]);
        EXPECT_EQ(tracers[0]->mpRibbon->mPoints[2].g, row.rgb[1]);
        EXPECT_EQ(tracers[0]->mpRibbon->mPoints[2].b, row.rgb[2]);
        delete p;
        Bit_DeleteAll();
    }
}

TEST_F(ThugGunTest, AShotStartsTheReloadWaitUnlessTheReloadSoundIsResting) {
    PlaceGuns();
    for (const int32_t resting : {0, 5}) {
        SCOPED_TRACE(resting);
        CThug* p = Make(THUG);
        p->mAnim = 7;
        p->mFrame = 2;
        p->mReloadTimer = resting;
        p->FireShot(0);
        // The wait of 66 starts only when the reload timer is at zero. With the timer still at 5
        // the shot leaves the delay alone, so shots in quick succession don't queue another reload
        // sound.
        EXPECT_EQ(p->mReloadDelay, resting ? 0 : 66);
        delete p;
        Bit_DeleteAll();
    }
    // When the wait runs out the reload sounds and then rests 166 frames.
    CThug* p = Make(THUG);
    // A wait of 1 runs out within the single call below.
    p->mReloadDelay = 1;
    SoundsPlayed.clear();
    p->PreThinkFamily();
    EXPECT_EQ(p->mReloadTimer, 166);
    EXPECT_EQ(Count(0x801e, 0x801f), 1u);
}

TEST_F(ThugGunTest, WhatTheTracersLeave) {
    // Only its address matters: it is the item that a scripted hit reports. It must outlive the
    // queued replies that point to it.
    CBody wall;
    struct SRow {
        const char* pWhat;
        int16_t type;
        int16_t frame;
        bool onHero;  // the hero is on the line of an aimed shot
        bool wall;    // a wall stops the bullet first
        int32_t result;
        size_t pings, ricochets;
        uint16_t ricochetSound;  // the first of its two
    };
    // A result of 1 means that the hero was hit. Two rows have both the hero on the line and a
    // wall, and there the wall wins: result 0, no ping and two ricochets.
    const SRow rows[] = {
        {"thug, hero hit", THUG, 2, true, false, 1, 1, 0, 0},
        {"thug, wall", THUG, 2, true, true, 0, 0, 2, 0x8027},
        {"henchman's first gun, hero hit", HENCHMAN, 6, true, false, 1, 1, 0, 0},
        {"henchman's first gun, wall", HENCHMAN, 6, false, true, 0, 0, 2, 0x800c},
        // The second gun shows even a hit as a miss: no ping, and no ricochet off nothing.
        {"henchman's second gun, hero hit", HENCHMAN, 11, true, false, 1, 0, 0, 0},
        {"henchman's second gun, wall", HENCHMAN, 11, true, true, 0, 0, 2, 0x800c},
        {"henchman's second gun, miss", HENCHMAN, 11, false, false, 0, 0, 0, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pWhat);
        PlaceGuns();
        CThug* p = Make(row.type);
        p->mAnim = row.type == THUG ? 7 : 8;
        p->mFrame = row.frame;
        if (row.frame == 11) p->mNodeFlags |= 0x1000;
        p->mAimHeight = mpHero->mPos.y;
        OnLine = row.onHero ? mpHero : nullptr;
        // The fake world now reports one hit on the hero's body, at part 7. Whether a shot gets as
        // far as asking depends on OnLine and the wall.
        mWorld.mSegmentHits = 1;
        mWorld.mHitPart = 7;
        CheckReplies.clear();
        // Replies go out in order and a shot asks twice, first up to the muzzle and then along its
        // path. Without this miss in front, the wall's reply would answer the muzzle check and the
        // bullet's own path would look clear.
        CheckReplies.push_back({nullptr, {}, {}});  // the gun is clear of walls
        if (row.wall) CheckReplies.push_back({&wall, CVector(0, -50 * U, 600 * U), CSVector(0, 0, -4096)});
        SoundsPlayed.clear();
        EXPECT_EQ(p->FireGun(), row.result);
        EXPECT_EQ(All<CThugHitPing>(FlatBitList).size(), row.pings);
        EXPECT_EQ(All<CThugRicochet>(QuadBitList).size(), row.ricochets);
        // The search accepts derived classes, so equal counts mean that each CCopRicochet in the
        // list is also a CThugRicochet.
        EXPECT_TRUE(All<CCopRicochet>(QuadBitList).size() == row.ricochets) << "no officers' quads besides";
        EXPECT_EQ(Count(0x8025, 0x8026), 0u) << "the thugs' tracers play no hit sound";
        if (row.ricochetSound) {
            EXPECT_EQ(Count(row.ricochetSound, uint16_t(row.ricochetSound + 1)), 1u);
        } else {
            EXPECT_EQ(Count(0x8027, 0x8028) + Count(0x800c, 0x800d), 0u);
        }
        delete p;
        Bit_DeleteAll();
    }
}

TEST_F(ThugGunTest, TheArmFollowsTheHerosHeight) {
    // The arc cosine of across / straight, in 2048 / pi a radian, negative for a lower hero.
    auto angleTo = [](int32_t across, int32_t up) {
        const int32_t straight = int32_t(std::sqrt(double(across) * across + double(up) * up));
        return Math_ArcCos(int32_t(int64_t(across) * 4096 / straight));
    };
    struct SRow {
        const char* pWhat;
        CVector hero;  // from the muzzle, whole units (up is -y)
        int32_t start;
        int32_t wanted;
    };
    const SRow rows[] = {
        {"above", CVector(0, -1000, 1000), 0, angleTo(1000, 1000)},
        {"below", CVector(0, 600, 800), 0, -angleTo(800, 600)},
        {"level", CVector(0, 0, 800), 300, 0},
        {"a unit up is level", CVector(0, -1, 800), 300, 0},
        {"straight above", CVector(0, -700, 0), 0, 1024},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pWhat);
        CThug* p = Make(THUG);
        const CVector muzzle(0, -50 * U, 12 * U);
        mpHero->mPos = muzzle + (row.hero << 12);
        // This first call is what gives the thug its own parts, so it has to come before mpParts
        // is read. Any turn it makes is overwritten by the start angle below.
        p->AimArm(muzzle);
        ASSERT_NE(p->mpParts, nullptr);
        ASSERT_EQ(p->mpHierarchy, THUG_ARM_PARTS);
        // A reference into the thug's parts, so the later calls must keep using the same array.
        int16_t& angle = p->mpParts[0].mRotation.x;
        angle = int16_t(row.start);
        // An eighth of the gap a call, then the rest once it is under 9.
        int32_t expected = row.start;
        for (int32_t call = 0; call < 60; ++call) {
            const int32_t gap = row.wanted - expected;
            // The division drops the fraction, so a gap under 8 would give a step of 0 and never
            // close; hence the jump to the end once the gap is under 9. From 0 to 1024 the steps
            // are 128, then 112, then 98, and the 41st call arrives, well inside the 60 made here.
            expected = gap < 9 && gap > -9 ? row.wanted : expected + gap / 8;
            p->AimArm(muzzle);
            ASSERT_EQ(angle, expected) << call;
            // The posed flag is set exactly while the arm is turned, so an arm that comes back to
            // level must drop it again.
            EXPECT_EQ((p->mFlags & CBody::BODYFLAG_POSED) != 0, angle != 0);
        }
        EXPECT_EQ(angle, row.wanted);
        delete p;
    }
}

TEST_F(ThugGunTest, TheHenchmanSpitsOnceAnAnimFromFrame30) {
    CItem camera;
    CameraList = &camera;
    struct SRow {
        const char* pWhat;
        int32_t cameraAway;  // whole units
        bool culled;
        size_t streaks;
    };
    // The distance limit is exclusive: at 3999 units the spit shows, at 4000 it doesn't. A
    // henchman marked as culled makes none however near the camera is.
    const SRow rows[] = {
        {"in view", 3999, false, 6},
        {"too far from the camera", 4000, false, 0},
        {"not drawn", 100, true, 0},
    };
    mWorld.mPartPos[13] = CVector(5 * U, -80 * U, 7 * U);
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pWhat);
        CThug* p = Make(HENCHMAN);
        camera.mPos = p->mPos + CVector(row.cameraAway * U, 0, 0);
        if (row.culled) p->mFlags |= CBody::BODYFLAG_CULLED;
        p->mAngles.y = 0;
        p->mAnim = CThug::SPIT_ANIM;
        p->mFrame = 29;
        SoundsPlayed.clear();
        p->Spit();
        EXPECT_TRUE(All<CMovingGLine>(GLineList).empty()) << "not before frame 30";
        p->mFrame = 30;
        p->Spit();
        // A second frame past 30 in the same anim. The counts below stay at six streaks and one
        // sound only if this call adds nothing.
        p->mFrame = 31;
        p->Spit();
        const auto streaks = All<CMovingGLine>(GLineList);
        ASSERT_EQ(streaks.size(), row.streaks);
        EXPECT_EQ(Count(32785, 32785), row.streaks ? 1u : 0u);
        CVector unit;  // yaw 0 turned a quarter, pointing back: along +x
        Vec_FromAngles(unit, -256, CSVector(0, 1024, 0));
        // The shift takes the length of 256 back out, which leaves a direction where 4096 is one
        // whole unit. Four times it is then a speed of 4 units a tick. The height is dropped
        // because the streaks start out level.
        unit = CVector(unit.x >> 8, 0, unit.z >> 8);
        // Makes sure that the expected direction is real and along +x. If it were zero, the
        // velocity comparison below would also accept streaks that stand still.
        ASSERT_GT(unit.x, 4000);
        for (CMovingGLine* s : streaks) {
            // 4 to 6 units a tick, falling.
            EXPECT_EQ(s->mEnd0, mWorld.mPartPos[13]);
            EXPECT_TRUE(s->mVel == unit * 4 || s->mVel == unit * 5 || s->mVel == unit * 6) << s->mVel.x;
            EXPECT_EQ(s->mLifetime, 20);
            EXPECT_GT(s->mAcc.y, 0);
            EXPECT_EQ(s->mStartColour & 0xFFFFFFu, 0x306030u);  // (48, 96, 48)
            EXPECT_EQ(s->mEndColour & 0xFFFFFFu, 0u);
            // All three values are joined by AND, so the result is nonzero only if both end
            // colours carry the bit.
            EXPECT_NE(s->mStartColour & s->mEndColour & 0x02000000u, 0u) << "semi-transparent";
        }
        delete p;
        Bit_DeleteAll();
    }
}

TEST_F(ThugGunTest, TheHenchmanIdlesThenSpits) {
    CItem camera;
    CameraList = &camera;
    CThug* p = Make(HENCHMAN);
    camera.mPos = p->mPos;
    p->mState = 1;
    p->mSubState = 0;
    // Far more than the loop below can use up: 2000 steps of two ticks are only 4000.
    p->mAiPause = 1 << 30;
    p->mFrames = 2;
    p->mScriptNode = NO_SCRIPT_NODE;
    Rand_Seed(21);
    // Draws the number of idle runs in advance, 8 + 0 to 4. Seeding again with the same value lets
    // the henchman draw the same number, which holds only while this is the first random number he
    // takes. A new draw ahead of it in the idle state would break the test.
    const int32_t plays = 8 + Rand_Int(5);
    Rand_Seed(21);
    int32_t idleRuns = 0;
    bool spat = false;
    for (int32_t i = 0; i < 2000 && !spat; ++i) {
        p->StepAnim();
        // Counted between StepAnim, which marks the anim as done, and Dispatch, which may start
        // the next run and clear that mark.
        if (p->mSubState == 1 && p->mAnimDone && p->mAnim == p->mMotionAnims[4]) ++idleRuns;
        p->Dispatch();
        spat = !All<CMovingGLine>(GLineList).empty();
        if (spat) {
            EXPECT_EQ(p->mAnim, CThug::SPIT_ANIM);
            EXPECT_GE(p->mFrame, 30);
        }
    }
    EXPECT_TRUE(spat);
    EXPECT_EQ(idleRuns, plays) << "its idle anim 8 to 12 times first";
    delete p;
}
}  // namespace

namespace {
// Counts the messages of one type waiting at a baddy. The targets here are never updated, so
// nothing takes messages off their lists and the counts cover the whole run.
int32_t CountMessages(CBaddy* p, int32_t type) {
    int32_t n = 0;
    for (CMessage* m = p->mpMessages; m; m = m->mpNext)
        n += m->mType == type;
    return n;
}

TEST_F(ThugGunTest, TheShootingOfATargetEndsWhenTheTargetGoes) {
    struct SRow {
        const char* pWhat;
        int32_t substate;
        bool deleted;
        uint32_t flags;  // the target's first baddy flag word
        bool goesOn;
    };
    // Bit 0x1000 of the flag word marks a target that is going: 0x5000 contains it and ends the
    // shooting, 0x800 doesn't and lets it go on. Ending means a change from state 8 to 28, from
    // whichever sub-state.
    const SRow rows[] = {
        {"there", 0, false, 0, true},       {"there, aiming", 3, false, 0x800, true},
        {"deleted", 0, true, 0, false},     {"deleted while aiming", 3, true, 0, false},
        {"going", 0, false, 0x1000, false}, {"going while firing", 4, false, 0x5000, false},
    };
    PlaceGuns();
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pWhat);
        CThug* p = Make(THUG);
        CBaddy* pTarget = MakeBaddy(CVector(0, 0, 500 * U));
        pTarget->mBaddyFlags = row.flags;
        p->mhShootTarget = Mem_MakeHandle(pTarget);
        p->mState = 8;
        p->mSubState = row.substate;
        p->mCounter = 50;
        p->mAnim = 4;
        // The target is deleted after the handle was made, so the thug holds a handle to something
        // gone and must notice by itself. Setting the pointer to null makes the delete at the end
        // of the loop harmless.
        if (row.deleted) {
            delete pTarget;
            pTarget = nullptr;
        }
        p->ShootTarget();
        EXPECT_EQ(p->mState, row.goesOn ? 8 : 28);
        delete p;
        delete pTarget;
        Bit_DeleteAll();
    }
}

TEST_F(ThugGunTest, ATargetIsThreatenedAimedAtAndShot) {
    struct SRow {
        int16_t type;
        uint16_t raise, aim, firing;
        int32_t difficulty;
        int32_t aimLo, aimHi;  // frames of the aim
        size_t shots;          // bullets of the firing anim
    };
    const SRow rows[] = {
        {THUG, 8, 4, 7, 2, 75, 124, 4},
        {THUG, 8, 4, 7, 3, 49, 80, 4},
        {HENCHMAN, 7, 1, 8, 2, 75, 124, 2},
    };
    const int32_t savedDifficulty = Difficulty;
    PlaceGuns();
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " difficulty " + std::to_string(row.difficulty));
        Difficulty = row.difficulty;
        SoundsPlayed.clear();
        CThug* p = Make(row.type);
        p->mAiPause = 1 << 30;
        p->mScriptNode = NO_SCRIPT_NODE;
        CBaddy* pTarget = MakeBaddy(CVector(0, 0, 500 * U));
        p->mhShootTarget = Mem_MakeHandle(pTarget);
        p->mState = 8;
        p->mSubState = 0;
        std::vector<uint16_t> anims;
        int32_t aimFrames = 0, threatenedAt = -1, killedAt = -1;
        size_t firingShots = 0;
        bool lowered = false;
        for (int32_t i = 0; i < 600 && !lowered; ++i) {
            ++mWorld.mLevelFrameCount;
            p->StepAnim();
            // Taken between StepAnim and Update, and compared before the bits are updated and
            // reaped. Later, tracers that run out would lower the count and hide new shots.
            const size_t before = All<CThugBulletTracer>(NonRenderedBitList).size();
            p->Update();
            // Notes an anim only when it changes, so the list holds the order of the anims and not
            // one entry a frame.
            if (anims.empty() || anims.back() != p->mAnim) anims.push_back(p->mAnim);
            if (p->mState == 8 && p->mSubState == 3) ++aimFrames;
            if (p->mState == 8 && p->mSubState == 4)
                firingShots += All<CThugBulletTracer>(NonRenderedBitList).size() - before;
            if (threatenedAt < 0 && CountMessages(pTarget, 2)) threatenedAt = i;
            if (killedAt < 0 && CountMessages(pTarget, 3)) killedAt = i;
            lowered = p->mState == 10;
            Bit_UpdateAll();
            Bit_Reap();
        }
        ASSERT_TRUE(lowered) << "the shooting ends by lowering the gun";
        ASSERT_GE(anims.size(), 3u);
        EXPECT_EQ(anims[0], row.raise);
        EXPECT_NE(std::find(anims.begin(), anims.end(), row.aim), anims.end());
        EXPECT_NE(std::find(anims.begin(), anims.end(), row.firing), anims.end());
        ASSERT_GE(threatenedAt, 0);
        ASSERT_GT(killedAt, threatenedAt) << "threatened first, then shot";
        EXPECT_EQ(CountMessages(pTarget, 2), 1);
        EXPECT_EQ(CountMessages(pTarget, 3), 1);
        // The aim counts down by the frame's two ticks.
        EXPECT_GE(aimFrames * 2, row.aimLo);
        // The aim runs out in steps of two ticks, so an odd length is overshot: 75 ticks take 38
        // frames, which count as 76. The margin of 2 allows for that last step.
        EXPECT_LE(aimFrames * 2, row.aimHi + 2);
        EXPECT_EQ(firingShots, row.shots);
        EXPECT_EQ(Count(32804, 32804), 1u);
        delete p;
        delete pTarget;
        Bit_DeleteAll();
    }
    Difficulty = savedDifficulty;
}

TEST_F(ThugGunTest, TheShootingStateRunsTheGangsOwnAnimsAndBursts) {
    struct SRow {
        int16_t type;
        uint16_t aim, raise, firing;
        size_t shotsPerBurst;
    };
    const SRow rows[] = {{THUG, 4, 8, 7, 4}, {HENCHMAN, 1, 7, 8, 2}};
    PlaceGuns();
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.type);
        CThug* p = Make(row.type);
        p->mAiPause = 1 << 30;
        p->mScriptNode = NO_SCRIPT_NODE;
        mpHero->mPos = CVector(0, 0, 1000 * U);
        p->mAnimSetMode = COP_MODE_CHASE;  // no transition to wait for
        p->mState = 9;
        p->mSubState = 0;
        std::vector<uint16_t> anims;
        size_t shots = 0, bursts = 0;
        bool readySound = false;
        for (int32_t i = 0; i < 400 && p->mState == 9; ++i) {
            ++mWorld.mLevelFrameCount;
            p->StepAnim();
            SoundsPlayed.clear();
            const size_t before = All<CThugBulletTracer>(NonRenderedBitList).size();
            const bool wasFiring = p->mAnim == row.firing;
            // Kept from before Update so that a restart can be seen below. A burst that follows
            // another directly stays in the same anim, and only the frame number falling back
            // gives it away.
            const int32_t wasFrame = p->mFrame;
            p->Update();
            if (anims.empty() || anims.back() != p->mAnim) anims.push_back(p->mAnim);
            shots += All<CThugBulletTracer>(NonRenderedBitList).size() - before;
            // A burst starts the firing anim afresh.
            bursts += p->mAnim == row.firing && (!wasFiring || p->mFrame < wasFrame);
            for (const SSound& s : SoundsPlayed)
                if (s.mId == 32797) readySound = readySound || s.mArg == 500;
            Bit_UpdateAll();
            Bit_Reap();
        }
        ASSERT_GE(anims.size(), 3u);
        EXPECT_EQ(anims[0], row.aim);
        EXPECT_NE(std::find(anims.begin(), anims.end(), row.raise), anims.end());
        EXPECT_NE(std::find(anims.begin(), anims.end(), row.firing), anims.end());
        EXPECT_EQ(std::find(anims.begin(), anims.end(), 11), anims.end()) << "not the officers' firing anim";
        EXPECT_TRUE(readySound) << "sound 32797 with argument 500";
        ASSERT_GE(bursts, 1u);
        // The loop may stop in the middle of the last burst, which then has at least its first
        // shot. Two bursts of the thug thus give 5 to 8 bullets. The assertion that there is a
        // burst must come first: with none, this unsigned subtraction would wrap round to a huge
        // number.
        EXPECT_GE(shots, bursts * row.shotsPerBurst - (row.shotsPerBurst - 1)) << "every shot of each burst";
        EXPECT_LE(shots, bursts * row.shotsPerBurst);
        delete p;
        Bit_DeleteAll();
    }
}
}  // namespace

namespace {
TEST_F(ThugGunTest, AsItShootsTheTargetTheCameraLooksAtBothFromTheBestCameraNode) {
    // Node 1 a camera node beside the thug (at the origin) and its target 500 units along +z.
    STrgFile file;
    // The camera node stands 1000 units to the side and 200 up, at z = 250, halfway between the
    // thug and its target.
    file.mNodes = {Trg_Point({}, {0, 0, 0}), Trg_Point({}, {1000, -200, 250}, NODE_CAMERAPOINT)};
    ASSERT_TRUE(Trig_LoadTriggerImage("thugcam.trg", Trg_WriteFile(file)));
    auto* pCam = new CCamera(mpHero);
    PlaceGuns();
    CThug* p = Make(THUG);
    p->mAiPause = 1 << 30;
    p->mScriptNode = NO_SCRIPT_NODE;
    CBaddy* pTarget = MakeBaddy(CVector(0, 0, 500 * U));
    p->mhShootTarget = Mem_MakeHandle(pTarget);
    p->mState = 8;
    p->mSubState = 0;
    bool cut = false;
    // Ends on the step that brings the thug to its firing sub-state. The check at the top sees the
    // camera as the previous step left it, while cut holds its mode after the latest step, so
    // together they pin the change to that very step.
    for (int32_t i = 0; i < 400 && !(p->mState == 8 && p->mSubState == 4); ++i) {
        EXPECT_NE(pCam->mMode, CAMMODE_FIXEDORIENT) << "not before the shots";
        ++mWorld.mLevelFrameCount;
        p->StepAnim();
        p->Update();
        cut = pCam->mMode == CAMMODE_FIXEDORIENT;
    }
    // Tells a thug that reached the firing sub-state from a loop that merely used up its 400
    // steps.
    ASSERT_EQ(p->mSubState, 4);
    EXPECT_TRUE(cut);
    EXPECT_EQ(pCam->mDesiredEye, CVector(1000 * U, -200 * U, 250 * U));
    delete p;
    delete pTarget;
    delete pCam;
    // The loaded trigger data is global, so it is freed here to keep the camera node out of the
    // tests that follow.
    Trig_FreeTriggerFile();
}
}  // namespace

namespace {
TEST_F(ThugGunTest, AThugWhoseArmIsTurnedIsDrawnWhereItIsAfterItStopsShooting) {
    PlaceGuns();
    CThug* p = Make(THUG);
    p->mAiPause = 1 << 30;
    p->mScriptNode = NO_SCRIPT_NODE;
    mpHero->mPos = CVector(0, -800 * U, 800 * U);  // well above: the arm turns up
    // One call closes only an eighth of the gap, but any turn other than zero sets the posed flag,
    // which is all this test needs.
    p->AimArm(CVector(0, -50 * U, 12 * U));
    ASSERT_NE(p->mFlags & CBody::BODYFLAG_POSED, 0);
    // It idles, the arm still turned, and moves on.
    p->mState = 1;
    p->mSubState = 0;
    for (int32_t i = 1; i <= 3; ++i) {
        // Moved before Update in each round, so a matrix that is not rebuilt for a posed body
        // would still hold the place of the round before, 100 units behind.
        p->mPos = CVector(100 * i * U, 0, 0);
        p->StepAnim();
        p->Update();
        ASSERT_NE(p->mFlags & CBody::BODYFLAG_POSED, 0);
        // The matrix holds its place in whole units, so the position loses its 12 fraction bits
        // before they are compared: 100, 200 and 300 along x.
        EXPECT_EQ(p->mMatrix.t, p->mPos >> 12) << i;
    }
    delete p;
}
}  // namespace
