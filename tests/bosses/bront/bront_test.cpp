// The horned brute: its capabilities per state, the hit rules, the knock-back, a trap web that waits, the
// boss camera after a cut-scene, its lines, what each item of an arena does to a charge, the drain of
// the electrified state, the web dome, the stomp, and its shadow, stars, breath and footsteps.
#include <gtest/gtest.h>

#include <cstring>

#include "core/system/pctimer.h"
#include "core/util/rand.h"
#include "render/dcrender.h"
#include "tests/bosses/bront/bront_fixture.h"
#include "world/base/message.h"
#include "world/objects/manipob.h"

namespace {
// Adds an arena to the boss world. BuildArena fills a region with model checksums and installs a
// line check that reports whatever Arena points at, ArenaItem makes an item of one of those
// models, and a test picks the obstacle by setting Arena. Most checks set the boss's state, frame
// or timers by hand and call one method, so a step can be tested without playing up to it.
class BrontTest : public BossWorldTest {
protected:
    static constexpr int32_t ARENA_REGION = 8;
    void SetUp() override {
        BossWorldTest::SetUp();
        // A fixed seed gives each test the same random sequence on every run.
        Rand_Seed(1234);
    }
    void TearDown() override {
        // The image is borrowed from mChecksums, not allocated, so it is dropped here and must not
        // be freed. The region must not keep pointing at it once the fixture is gone.
        PSXRegions[ARENA_REGION].mpImage = nullptr;
        PSXRegions[ARENA_REGION] = SPSXRegion{};
        // Arena is static and outlives the test, so a stale item would otherwise be met by the
        // next one.
        Arena = nullptr;
        BossWorldTest::TearDown();
    }
    // An arena of environment items, one a model checksum, met by every line check of the boss.
    void BuildArena(const std::vector<uint32_t>& checksums) {
        // The region refers to this table by pointer, so it is copied into a member that lives as
        // long as the test.
        mChecksums = checksums;
        SPSXRegion& r = PSXRegions[ARENA_REGION];
        r = SPSXRegion{};
        std::strcpy(r.mName, "arena");
        // The checksum table itself serves as the region's image, with the checksums at offset 0.
        r.mpImage = reinterpret_cast<uint8_t*>(mChecksums.data());
        r.mChecksums = 0;
        r.mModelCount = uint32_t(mChecksums.size());
        // The lambda captures nothing, so it reaches the obstacle through the static Arena. A null
        // Arena means the way is clear.
        WorldServices.mpCheckLine = [](SLineCheck* pCheck, int32_t) {
            if (!Arena) return 0;
            pCheck->mpHitItem = Arena;
            // The hit is put at the far end of the checked line, with a normal along -z that faces
            // a boss moving along +z.
            pCheck->mHitPoint = pCheck->mEnd;
            pCheck->mHitNormal = CSVector(0, 0, -4096);
            return 1;
        };
    }
    // The model is an index into the checksums given to BuildArena, so the two must keep the same
    // order. The item stays owned by the test, which deletes what is in mItems at its end.
    CItem* ArenaItem(uint32_t model) {
        auto* p = new CItem;
        p->mRegion = ARENA_REGION;
        p->mModel = uint16_t(model);
        mItems.push_back(p);
        return p;
    }
    // Walks the whole quad list but counts wall impacts alone, since other effects may share the
    // list. The comparison adds 0 or 1.
    static int32_t Decals() {
        int32_t n = 0;
        for (CBit* p = QuadBitList; p; p = p->mpNext)
            n += dynamic_cast<CBrontWallImpact*>(p) != nullptr;
        return n;
    }
    // Counts the puffs alive now. A caller that wants those of one update takes the difference of
    // two calls.
    static int32_t Flats() {
        int32_t n = 0;
        for (CBit* p = FlatBitList; p; p = p->mpNext)
            n += dynamic_cast<CBrontPuff*>(p) != nullptr;
        return n;
    }
    std::vector<uint32_t> mChecksums;
    std::vector<CItem*> mItems;
    static inline CBody* Arena = nullptr;
};

TEST_F(BrontTest, EachStateHasItsCapabilities) {
    CBront* p = Make();
    ASSERT_NE(p, nullptr);
    // Indexed by state number, so a state inserted or moved shifts the table: caps[12] is 0x39 and
    // caps[21] is 0x3. The whole mask is compared, so an extra bit fails as well as a missing one.
    const uint32_t caps[23] = {0,    0x40, 0x40, 0,    0x4,  0,    0x8,  0x4,  0x3c, 0,    0,    0,
                               0x39, 0,    0x41, 0x44, 0x40, 0x40, 0x41, 0,    0,    0x3,  0};
    for (int32_t state = 0; state <= 22; ++state) {
        p->mState = state;
        EXPECT_EQ(p->Caps(), caps[state]) << state;
    }
}

TEST_F(BrontTest, HitsDamageAndTurnTheStateByKindFlagsAndState) {
    struct SRow {
        int32_t state;
        int32_t kind;
        uint8_t flags;
        int16_t damage;
        int32_t lost;
        int32_t next;
        int32_t result;
        bool bounced;  // the hero takes the blow back
    };
    // Kinds 23 and 6 give 125/256 of the damage, rounded down: 256 gives 125, and 100 gives 48
    // (48.8 cut). Without flag 0x4 the damage is ignored, but the boss still goes into its hit
    // state.
    const SRow rows[] = {
        {BRONT_IDLE, 1, 0x4, 100, 100, BRONT_HIT, 1, false},
        {BRONT_IDLE, 23, 0x4, 256, 125, BRONT_SLIDE, 1, false},  // 125/256 of it, and a shove
        {BRONT_IDLE, 6, 0x4, 100, 48, BRONT_SLIDE, 1, false},
        {BRONT_IDLE, 1, 0x0, 100, 0, BRONT_HIT, 1, false},       // no damage given
        {BRONT_GORE, 1, 0x4, 50, 50, BRONT_GORE, 1, false},      // hits do not interrupt it
        {BRONT_IDLE, 1, 0x4, 1400, 1400, BRONT_DEAD, 1, false},  // the last of its health
        {BRONT_ELECTRIFIED, 1, 0x4, 50, 0, BRONT_ELECTRIFIED, 0, true},
        {BRONT_ELECTRIFIED, 23, 0x4, 100, 0, BRONT_ELECTRIFIED, 0, true},  // every kind bounces
        {BRONT_ELECTRIFIED, 6, 0x4, 100, 0, BRONT_ELECTRIFIED, 0, true},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.state << " kind " << row.kind);
        // Each row gets a new boss with the full 1400 health, so losses do not add up from row to
        // row.
        CBront* p = Make();
        ASSERT_NE(p, nullptr);
        p->mState = row.state;
        // Restarted for each row, so the count below sees this row's blow alone.
        Stub_StartRecording();
        HITINFO hit;
        hit.mFlags = row.flags;
        hit.mKind = row.kind;
        hit.mDamage = row.damage;
        EXPECT_EQ(p->Hit(&hit), row.result);
        EXPECT_EQ(1400 - p->mHealth, row.lost);
        EXPECT_EQ(p->mState, row.next);
        // The hurt frames are set even when the electrified boss refuses the hit and returns 0. Of
        // the cases here, just the dead boss leaves them at 0.
        EXPECT_EQ(p->mHurtFrames, 30);
        EXPECT_EQ(Count("CPlayer::Hit(14,26,15)"), row.bounced ? 1u : 0u);
        delete p;
    }
    CBront* p = Make();
    p->mHealth = 0;
    HITINFO hit;
    EXPECT_EQ(p->Hit(&hit), 0) << "a dead boss refuses hits";
    EXPECT_EQ(p->mHurtFrames, 0);
}

TEST_F(BrontTest, AHitWhileDazedLateInTheDazeCostsAGrunt) {
    CBront* p = Make();
    p->mState = BRONT_DAZED;
    // Substate 2 is the timed part of the daze, and 30 is what is left on its timer. From idle the
    // same kind of hit would switch to BRONT_HIT; here the boss stays dazed and just plays
    // animation 23.
    p->mSubState = 2;
    p->mStateTimer = 30;
    HITINFO hit;
    hit.mKind = 1;
    EXPECT_EQ(p->Hit(&hit), 1);
    EXPECT_EQ(p->mState, BRONT_DAZED);
    EXPECT_EQ(p->mAnim, 23);
    EXPECT_NE(p->mReactFlags & BRONTREACT_HIT_DAZED, 0u);
}

// The knock-back's line of sight: clear, or blocked at a point along x.
CVector BlockAt;
// Both are globals because the line of sight lambda captures nothing. They outlive the test, so
// Blocked is cleared again at its end.
bool Blocked = false;

TEST_F(BrontTest, AHitKnocksTheBoss_BackAsFarAsTheWayAllows) {
    struct SRow {
        const char* what;
        uint8_t flags;
        int32_t kind;
        int16_t slide, frames;
        CVector direction;
        bool blocked;
        int32_t blockX;  // whole units
        int32_t state;
        int32_t counter;
        CVector velocity;
    };
    const CVector east(4096, 0, 0);
    // The slide value is the whole distance, spread over the frames: 100 units in 10 frames is 10
    // units a frame, or 40960. The 200 unit slide is cut to 6 frames of 74410, about 109 units. A
    // wall 40 units off leaves 4 frames of 8 units, 32 in all, which ends short of it; a wall 10
    // units off leaves no room, so the boss takes the plain hit state. With no usable slide the
    // push is 5 frames of one unit.
    const SRow rows[] = {
        {"clear slide", 0x18, 1, 100, 10, east, false, 0, BRONT_SLIDE, 10, CVector(40960, 0, 0)},
        {"long slide, shortened", 0x18, 1, 200, 10, east, false, 0, BRONT_SLIDE, 6, CVector(74410, 0, 0)},
        {"direction alone", 0x08, 1, 0, 0, east, false, 0, BRONT_SLIDE, 5, CVector(4096, 0, 0)},
        {"slide of no frames", 0x10, 2, 100, 0, CVector(), false, 0, BRONT_SLIDE, 5, CVector(0, 0, -4096)},
        {"a push without anything", 0x00, 2, 0, 0, CVector(), false, 0, BRONT_SLIDE, 5, CVector(0, 0, -4096)},
        {"no push", 0x00, 1, 0, 0, CVector(), false, 0, BRONT_HIT, 0, CVector()},
        {"blocked", 0x18, 1, 100, 10, east, true, 40, BRONT_SLIDE, 4, CVector(32768, 0, 0)},
        {"blocked short", 0x18, 1, 100, 10, east, true, 10, BRONT_HIT, 1, CVector()},
        {"blocked straight up", 0x08, 1, 0, 0, CVector(0, 4096, 0), true, 0, BRONT_HIT, 0, CVector()},
    };
    // Returns 1 for a clear line. A blocked one returns 0 and gives the point, if the caller asked
    // for it.
    WorldServices.mpLineOfSight = [](const CVector&, const CVector&, CVector* pHit, int32_t) {
        if (!Blocked) return 1;
        if (pHit) *pHit = BlockAt;
        return 0;
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CBront* p = Make();
        p->mState = BRONT_IDLE;
        Blocked = row.blocked;
        BlockAt = CVector(row.blockX * U, 0, 0);
        HITINFO hit;
        hit.mFlags = row.flags;
        hit.mKind = row.kind;
        hit.mSlideSpeed = row.slide;
        hit.mSlideFrames = row.frames;
        hit.mDirection = row.direction;
        EXPECT_EQ(p->Hit(&hit), 1);
        EXPECT_EQ(p->mState, row.state);
        EXPECT_EQ(p->mCounter, row.counter);
        EXPECT_EQ(p->mVel, row.velocity);
        // Deleted in each pass, so the next row starts with no velocity or counter left over.
        delete p;
    }
    Blocked = false;
}

TEST_F(BrontTest, ATrapWebWaitsInTheQueueWhileTheStateIgnoresWebs) {
    for (int32_t busy : {int32_t(BRONT_CHARGE_NOW), int32_t(BRONT_ELECTRIFIED)}) {
        SCOPED_TRACE(busy);
        CBront* p = Make();
        p->mState = busy;
        // Nothing else hands the message over: creating it with the boss as receiver is what puts
        // it in the queue.
        new CMessage(nullptr, p, MESSAGE_HIT, nullptr);
        p->ReadMessages(p->Caps());
        // The web is kept, not dropped, while the state refuses it, and the state does not change.
        ASSERT_NE(p->mpMessages, nullptr);
        EXPECT_EQ(p->mState, busy);
        p->mState = BRONT_IDLE;
        // Caps is asked again after the state change, because it is the new state's mask that lets
        // the waiting web through.
        p->ReadMessages(p->Caps());
        EXPECT_EQ(p->mpMessages, nullptr);
        EXPECT_EQ(p->mState, BRONT_TRAPPED);
        // The struggle has to begin at its first step, which StateTrapped runs from substate 0.
        EXPECT_EQ(p->mSubState, 0);
        delete p;
    }
}

TEST_F(BrontTest, TheBossCameraStartsOnTheFirstFrameAfterTheCutScene) {
    CCamera* pCam = new CCamera(mpHero);
    CBront* p = Make();
    // A hero who still ignores input stands for a running cut-scene. The update must then leave
    // the camera in follow mode and set no target.
    mpHero->mIgnoreInputFrames = 40;
    p->Update();
    EXPECT_EQ(pCam->mMode, CAMMODE_FOLLOW);
    EXPECT_EQ(BossCamTarget, nullptr);
    mpHero->mIgnoreInputFrames = 0;
    p->Update();
    EXPECT_EQ(pCam->mMode, CAMMODE_BOSSSEE);
    EXPECT_EQ(BossCamTarget, p);
    EXPECT_EQ(pCam->mBossSpinRate, 256);
    EXPECT_EQ(pCam->mBossRadius, 256);
    EXPECT_EQ(BossCamStationaryRadius, 256);
    // The destructor has to clear the global target, or the camera would keep a pointer to a
    // deleted boss.
    delete p;
    EXPECT_EQ(BossCamTarget, nullptr);
}

TEST_F(BrontTest, TheSameLineOfARangeIsNeverPlayedTwiceInARow) {
    CBront* p = Make();
    // Many plays are needed, as a free random choice could pass a short run by luck. Neighbours
    // are compared as whole entries, not by line number alone.
    for (int32_t i = 0; i < 60; ++i)
        p->PlayLine(3, 3, 0);
    ASSERT_EQ(mWorld.mSpeech.size(), 60u);
    for (size_t i = 1; i < mWorld.mSpeech.size(); ++i)
        EXPECT_NE(mWorld.mSpeech[i], mWorld.mSpeech[i - 1]) << i;
    EXPECT_EQ(mWorld.mSpeech[0].first, 30);
}

TEST_F(BrontTest, EachArenaItemDoesItsOwnThingToACharge) {
    struct SRow {
        const char* what;
        uint32_t checksum;
        int32_t result;
        int32_t lost;
        int32_t decals;
        int32_t state;
        bool keepsPosition;
    };
    // The model's checksum decides the outcome, and one the boss does not know counts as a plain
    // wall, the one case here that leaves an impact decal.
    const SRow rows[] = {
        {"break-through", 0xc74f66ba, 2, 0, 0, BRONT_CHARGE_NOW, true},
        {"heavy", 0x4922ffc4, 1, 100, 0, BRONT_KNOCKED_DOWN, false},
        {"electric", 0xc20b9985, 4, 0, 0, BRONT_ELECTRIFIED, false},
        {"soft wall", 0x25b2ac75, 8, 10, 0, BRONT_DAZED, false},
        {"plain wall", 0x12345678, 8, 10, 1, BRONT_DAZED, false},
    };
    // Built in row order, so row number i is also the model number given to ArenaItem below.
    std::vector<uint32_t> checksums;
    for (const SRow& row : rows)
        checksums.push_back(row.checksum);
    BuildArena(checksums);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const SRow& row = rows[i];
        SCOPED_TRACE(row.what);
        // Clears the decals of the row before, so the count belongs to this row.
        Bit_DeleteAll();
        CBront* p = Make();
        p->mState = BRONT_CHARGE_NOW;
        p->mSubState = 5;
        // One step of 8 units along z. A boss that breaks through ends at 8 units; one that is
        // stopped stays at 0, although the line check reports the hit at the end of the step.
        p->mVel = CVector(0, 0, 8 * U);
        Arena = ArenaItem(uint32_t(i));
        EXPECT_EQ(p->CheckCollision(1), row.result);
        EXPECT_EQ(1400 - p->mHealth, row.lost);
        EXPECT_EQ(Decals(), row.decals);
        EXPECT_EQ(p->mState, row.state);
        EXPECT_EQ(p->mPos.z, row.keepsPosition ? 8 * U : 0);
        delete p;
    }
    // A manipulable object is broken where it stands, and knocks the boss down.
    Bit_DeleteAll();
    CBront* p = Make();
    p->mVel = CVector(0, 0, 8 * U);
    // This object is not given an arena region or model. It costs 100 health like the heavy item,
    // but the boss keeps the step it took.
    auto* pOb = new CManipOb(nullptr, CItem::NO_NODE);
    Arena = pOb;
    EXPECT_EQ(p->CheckCollision(1), 1);
    // The object is marked dead and not deleted during the call, so it can still be read here.
    EXPECT_TRUE(pOb->IsDead());
    EXPECT_EQ(1400 - p->mHealth, 100);
    EXPECT_EQ(p->mState, BRONT_KNOCKED_DOWN);
    EXPECT_EQ(p->mPos.z, 8 * U);
    // Nothing in the way: nothing met.
    Arena = nullptr;
    // The collision before left the boss knocked down, so the charge is set again for the clear
    // case.
    p->mState = BRONT_CHARGE_NOW;
    EXPECT_EQ(p->CheckCollision(1), 0);
    for (CItem* pItem : mItems)
        delete pItem;
}

TEST_F(BrontTest, TheElectrifiedDrainDependsOnTheDifficulty) {
    for (const auto& [difficulty, drain] : {std::pair{0, 250}, {1, 175}, {2, 125}, {3, 75}}) {
        SCOPED_TRACE(difficulty);
        Difficulty = difficulty;
        CBront* p = Make();
        p->mState = BRONT_ELECTRIFIED;
        // The first call loads the counter with 300 frames, and the 300 calls after it count it
        // down to 0.
        p->StateElectrified();
        EXPECT_EQ(p->mStunFrames, 300);
        for (int32_t f = 0; f < 300; ++f)
            p->StateElectrified();
        EXPECT_EQ(p->mStunFrames, 0);
        // The drain is the total for the whole state, and it shrinks as the difficulty rises: at 2
        // the boss ends with 1400 - 125 = 1275.
        EXPECT_EQ(p->mHealth, 1400 - drain);
        delete p;
    }
}

TEST_F(BrontTest, AChargeThatMeetsTheHeroInsideAWebDomeKnocksTheBossDown) {
    for (int32_t domes : {1, 0}) {
        SCOPED_TRACE(domes);
        WebDomeCount = domes;
        // Makes the line check meet the hero, so the dome count is the one thing that differs
        // between the two passes.
        mWorld.mpOnLine = mpHero;
        CBront* p = Make();
        p->mState = BRONT_CHARGE_NOW;
        p->mSubState = 5;
        Stub_StartRecording();
        p->ChargeRun();
        EXPECT_EQ(p->mState, domes ? BRONT_KNOCKED_DOWN : BRONT_CHARGE_NOW);
        // Inside a dome the hero must not be struck at all; without one he is struck once and the
        // charge goes on.
        EXPECT_EQ(Count("CPlayer::Hit(14,12,30)"), domes ? 0u : 1u);
        delete p;
    }
}

CVector SeenDirection;
// Stands in for the hero to catch the direction of a blow, which the three numbers in the recorded
// call do not show.
struct CDirHero : public CPlayer {
    int32_t Hit(HITINFO* pHit) override {
        SeenDirection = pHit->mDirection;
        return 1;
    }
};

// The hero is struck along the flat unit vector toward him, however far he stands.
TEST_F(BrontTest, TheGoreAndChargeStrikesPushAlongAUnitVector) {
    // The old hero is deleted first and the new one takes over the fixture's pointer, so the rest
    // of the fixture goes on using mpHero as before.
    delete mpHero;
    mpHero = new CDirHero();
    mpHero->mPos = CVector(3000 * U, 400 * U, 4000 * U);
    CBront* p = Make();
    p->StrikeHero(14, 11, 15, true);
    // The boss stands at the origin, so the flat distance is 5000 units. 4096 * 3000 / 5000 gives
    // 2457 and 4096 * 4000 / 5000 gives 3276, both rounded down. The 400 units of height are left
    // out of both the length and the result.
    EXPECT_EQ(SeenDirection, CVector(2457, 0, 3276));
}

TEST_F(BrontTest, AStompKnocksACrawlingHeroOffHisWallAndRoars) {
    CBront* p = Make();
    mpHero->mCrawling = 1;
    mpHero->mOnWall = 1;
    p->SetState(BRONT_STOMP);
    p->StateStomp();
    EXPECT_EQ(p->mAnim, 19);
    // The blow belongs to frame 17 of the stomp animation, so the frame is set by hand. Recording
    // starts after the first call to count the landing alone.
    p->mFrame = 17;
    Stub_StartRecording();
    p->StateStomp();
    EXPECT_EQ(Count("CPlayer::Hit(6,13,30)"), 1u);
    EXPECT_EQ(mpHero->mCrawling, 0);
    EXPECT_EQ(p->mSubState, 2);
    p->mAnimDone = 1;
    p->StateStomp();
    EXPECT_EQ(p->mState, BRONT_ROAR);
}

// Hook positions of the fake: the boss's own position offset by a table per part.
CVector PartOffset[32];
TEST_F(BrontTest, TheShadowCoversTheFeetAndAtLeastItsOwnRectangle) {
    // The fake ignores everything in the hook but its part number, and the mask keeps that inside
    // the 32 entry table.
    WorldServices.mpHookPosition = [](CVector* pOut, CSuper* pSuper, const SHookRecord* pHook) {
        *pOut = pSuper->mPos + PartOffset[pHook->mPart & 31];
    };
    struct SRow {
        CVector feet[4];  // parts 3, 6, 11, 14, whole units
        int32_t minX, maxX, minZ, maxZ;
    };
    // In the first row the feet reach from -30 to 32 and from -60 to 64, so the smallest rectangle
    // of 32 by 64 each way wins. In the second they reach past it on each side, and the feet's own
    // extremes are used.
    const SRow rows[] = {
        {{{10, 0, 20}, {-30, 0, -60}, {0, 0, 0}, {32, 0, 64}}, -32, 32, -64, 64},
        {{{50, 0, 20}, {-30, 0, -90}, {-70, 0, 0}, {0, 0, 100}}, -70, 50, -90, 100},
    };
    for (const SRow& row : rows) {
        CBront* p = Make(CVector(100, 0, 200));
        // The node gave the boss a rotation of 1024. Clearing it before the matrix is built lines
        // the boss's axes up with the world's, so the offsets can be compared directly.
        p->mAngles = CSVector();
        const int32_t parts[4] = {3, 6, 11, 14};
        for (int32_t i = 0; i < 4; ++i)
            PartOffset[parts[i]] = row.feet[i] << 12;
        DCRender_SetItemMatrix(p);
        p->UpdateShadow();
        ASSERT_NE(p->mpShadow, nullptr);
        const CVector base = p->mPos;
        // Corner order matters: minimum x first, and the far z before the near z within each side.
        // Positive y is down, so the shadow lies 100 units below the boss's position.
        const CVector want[4] = {{row.minX, 100, row.maxZ}, {row.minX, 100, row.minZ}, {row.maxX, 100, row.maxZ},
                                 {row.maxX, 100, row.minZ}};
        // The first corner is the shadow's own position; the other three are in mCorner, hence the
        // index shifted by one.
        EXPECT_EQ(p->mpShadow->mPos, (want[0] << 12) + base);
        for (int32_t i = 1; i < 4; ++i)
            EXPECT_EQ(p->mpShadow->mCorner[i - 1], (want[i] << 12) + base) << i;
        EXPECT_EQ(p->mpShadow->mDepthBias, 32);
        EXPECT_EQ(p->mpShadow->mColour, 0x404040u);
        delete p;
    }
    // The table is global, so it is cleared for the tests that follow.
    for (CVector& v : PartOffset)
        v = CVector();
}

TEST_F(BrontTest, TheStarsOfEachLayerFadeOutIn16_24And32Updates) {
    CBront* p = Make();
    p->mAnim = 17;
    // Three updates are run so that each of the three layers has its five stars before the fade is
    // measured.
    p->UpdateStars();
    p->UpdateStars();
    p->UpdateStars();
    for (int32_t layer = 0; layer < 3; ++layer)
        for (int32_t i = 0; i < 5; ++i)
            ASSERT_NE(p->mpStars[layer][i], nullptr) << layer << " " << i;
    EXPECT_EQ(p->mpStars[0][0]->mColour & 0xFFFFFF, 0x004080u);
    EXPECT_EQ(p->mpStars[2][0]->mSize, 128);
    // Leaving animation 17 is what ends the supply of stars, and the fade begins with the next
    // update.
    p->mAnim = 0;
    int32_t gone[3] = {0, 0, 0};
    // Counted from 1, so that 0 in gone can mean not yet gone. Forty updates are enough for the
    // slowest layer, which takes 32.
    for (int32_t update = 1; update <= 40; ++update) {
        p->UpdateStars();
        for (int32_t layer = 0; layer < 3; ++layer)
            if (!gone[layer] && !p->mpStars[layer][0]) gone[layer] = update;
    }
    EXPECT_EQ(gone[2], 16);
    EXPECT_EQ(gone[1], 24);
    EXPECT_EQ(gone[0], 32);
}

TEST_F(BrontTest, TheBreathSoundsOncePerWindowAndPuffsTwoAFrame) {
    CBront* p = Make();
    p->RunAnim(0, 0, -1);
    int32_t breaths = 0, puffs = 0;
    for (int32_t frame = 0; frame < 40; ++frame) {
        p->mFrame = int16_t(frame);
        mWorld.mPositional.clear();
        const int32_t before = Flats();
        p->UpdateBreath();
        for (uint16_t id : Sounds())
            breaths += id == (64 | 0x8000) || id == (65 | 0x8000);
        // The window covers 18 frames, 21 to 38 with both ends included, and two puffs in each
        // make the total of 36.
        const bool inside = frame >= 21 && frame <= 38;
        EXPECT_EQ(Flats() - before, inside ? 2 : 0) << frame;
        puffs += Flats() - before;
    }
    EXPECT_EQ(breaths, 1);
    EXPECT_EQ(puffs, 36);
    // Going back from frame 39 to 22 stands for the animation looping, so the breath must sound
    // again. The last pass left no sounds in the list, which makes the expected count 1.
    p->mFrame = 22;  // the next window
    p->UpdateBreath();
    EXPECT_EQ(Sounds().size(), 1u);
}

TEST_F(BrontTest, FootstepsSoundOncePerStepAndNeverRepeatASound) {
    CBront* p = Make();
    p->Anim(12);
    std::vector<uint16_t> steps;
    // Frames 25 and 31 come twice, because a frame that lasts two updates must not sound its step
    // twice. The jump from 4 to 25 checks the steps that were passed over.
    for (int32_t frame : {0, 3, 4, 25, 25, 26, 31, 31}) {  // a skipped frame still gets its step
        p->mFrame = int16_t(frame);
        mWorld.mPositional.clear();
        p->PlayFootsteps();
        for (uint16_t id : Sounds())
            steps.push_back(id);
    }
    ASSERT_EQ(steps.size(), 4u);
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_GE(steps[i], 76 | 0x8000);
        EXPECT_LE(steps[i], 78 | 0x8000);
        if (i) {
            EXPECT_NE(steps[i], steps[i - 1]);
        }
    }
    // One bit for each of the four steps, set once that step has sounded.
    EXPECT_EQ(p->mFootBits, 0xFu);
}
}  // namespace

namespace {
// A whole fight on the fake world: the boss runs in BaddyList frame after frame, the hero strikes it now
// and then, and it goes from its start through its charges to its death, which pulses its node.
TEST_F(BrontTest, AFightRunsFromTheStartToTheDeathAndPulsesTheNode) {
    const uint32_t savedTicks = GameTicks.load();
    CBront* p = Make(CVector(0, 0, 0));
    mpHero->mPos = CVector(0, 0, 3000 * U);
    std::vector<int32_t> trace;
    bool pulsed = false;
    // The limit ends the test with a failure, instead of hanging, if the boss never dies.
    for (int32_t frame = 0; frame < 4000 && !pulsed; ++frame) {
        GameTicks.store(GameTicks.load() + 1);
        ++mWorld.mFrameCount;
        ++mWorld.mLevelFrameCount;
        CItem* pLive = BaddyList;
        if (pLive != p) break;
        // The distance is filled in by hand before the update, since the choice of attack reads
        // it.
        p->mDistToHero = uint32_t(Vec_ApproxDistance(mpHero->mPos, p->mPos));
        Item_UpdateList(&BaddyList);
        // The update may have removed the boss from the list, so the head is compared before p is
        // read again in this pass.
        if (BaddyList != p) break;
        // Stores changes of state alone, so a state that lasts many frames appears once.
        if (trace.empty() || trace.back() != p->mState) trace.push_back(p->mState);
        pulsed = p->mNodePulsed != 0;
        // One blow at frames 49, 99 and so on. At 150 each, ten that land would use up the 1400
        // health; a blow on the electrified boss is lost, while walls and electricity take their
        // own share.
        if (frame % 50 == 49 && p->mHealth > 0) {
            HITINFO hit;
            hit.mFlags = 0x4;
            hit.mKind = 1;
            hit.mDamage = 150;
            p->Hit(&hit);
        }
    }
    GameTicks.store(savedTicks);
    // Must stop the test here, because front and back are not defined on an empty vector.
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), BRONT_START);
    EXPECT_NE(std::find(trace.begin(), trace.end(), int32_t(BRONT_CHARGE_NOW)), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), int32_t(BRONT_HIT)), trace.end());
    EXPECT_EQ(trace.back(), BRONT_DEAD);
    EXPECT_TRUE(pulsed);
    EXPECT_TRUE(p->IsDead());
    std::string states;
    for (int32_t s : trace)
        states += std::to_string(s) + " ";
    SCOPED_TRACE(states);
    EXPECT_FALSE(mCapture->Saw("Unknown state")) << states;
    EXPECT_FALSE(mCapture->Saw("Unknown substate")) << states;
}
}  // namespace

namespace {
// How many of the coming line checks report LineItem; after that the way is clear.
int32_t LineHitsLeft = 0;
CBody* LineItem = nullptr;

TEST_F(BrontTest, TheAttackIsChosenByTheHerosDistanceAndState) {
    struct SRow {
        const char* what;
        int32_t distance;  // whole units
        uint32_t heroState;
        int32_t longCharge;
        int32_t result;
        int32_t state;
    };
    const SRow rows[] = {
        {"close", 100, 0, 0, 1, BRONT_GORE},
        {"near", 300, 0, 0, 1, BRONT_RUN},
        {"far, pawing", 600, 0, 0, 1, BRONT_CHARGE},
        {"far, at once", 600, 0, 1, 1, BRONT_CHARGE_NOW},
        {"out of range", 6000, 0, 0, 0, BRONT_IDLE},
        {"dead hero", 300, 0x80, 0, 0, BRONT_IDLE},
        {"hero down, close", 100, 0x800000, 0, 0, BRONT_IDLE},
        {"hero down, near", 300, 0x800000, 0, 1, BRONT_RUN},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CBront* p = Make();
        p->mState = BRONT_IDLE;
        p->mDistToHero = uint32_t(row.distance);
        mpHero->mState = row.heroState;
        // The distance field holds whole units and the position is scaled by 4096, so both are set
        // from the same number and must agree.
        mpHero->mPos = CVector(0, 0, row.distance * U);
        EXPECT_EQ(p->ChooseAttack(row.longCharge), row.result);
        EXPECT_EQ(p->mState, row.state);
        delete p;
    }
    // The last row leaves the hero down, which would change the choices below.
    mpHero->mState = 0;
    // Out of reach above: the height timer starts, 120 frames in normal.
    CBront* p = Make();
    p->mState = BRONT_IDLE;
    // Negative y is up, so the hero is 300 units above the boss and as far away along z.
    mpHero->mPos = CVector(0, -300 * U, 300 * U);
    EXPECT_EQ(p->ChooseAttack(0), 0);
    EXPECT_EQ(p->mHeightTimer, 120);
    // A crawling hero soon after an attack is stomped.
    mpHero->mPos = CVector(0, 0, 300 * U);
    mpHero->mCrawling = 1;
    // Marks an attack as made just now. At this distance a standing hero would be run at, so it is
    // the crawl and the recent attack that turn the choice into a stomp.
    p->mLastAttackFrame = Bront_FrameCounter();
    EXPECT_EQ(p->ChooseAttack(0), 1);
    EXPECT_EQ(p->mState, BRONT_STOMP);
}

TEST_F(BrontTest, ABlockedPathSendsTheBossWalkingToAPointBesideTheHero) {
    BuildArena({0x12345678, 0xc74f66ba});
    // Replaces the line check that BuildArena installed, so it has to come after that call.
    WorldServices.mpCheckLine = [](SLineCheck* pCheck, int32_t) {
        if (LineHitsLeft <= 0) return 0;
        --LineHitsLeft;
        pCheck->mpHitItem = LineItem;
        pCheck->mHitPoint = (pCheck->mStart + pCheck->mEnd) >> 1;
        return 1;
    };
    CBront* p = Make();
    mpHero->mPos = CVector(0, 0, 3000 * U);
    // A break-through item lets a strict path on past it; a wall stops every path.
    LineItem = ArenaItem(1);
    // With one hit to give, the first check meets the item and a second one finds the way clear. A
    // path that goes on past the item therefore succeeds, and one that stops at it fails.
    LineHitsLeft = 1;
    EXPECT_TRUE(p->PathClear(mpHero->mPos, 1));
    LineHitsLeft = 1;
    EXPECT_FALSE(p->PathClear(mpHero->mPos, 0));
    LineItem = ArenaItem(0);
    LineHitsLeft = 1;
    EXPECT_FALSE(p->PathClear(mpHero->mPos, 1));

    p->mState = BRONT_IDLE;
    p->mDistToHero = 3000;
    p->mId = 0;  // the first of the eight directions: beyond the hero along z
    // The single hit blocks the straight way to the hero, so the check of the way to the side
    // point is clear.
    LineHitsLeft = 1;
    EXPECT_EQ(p->ChooseAttack(0), 1);
    EXPECT_EQ(p->mState, BRONT_WALK);
    EXPECT_EQ(p->mRouteCount, 1);
    // The point lies 300 units beyond the hero along z, and it is stored at index 1 of the route,
    // not 0.
    EXPECT_EQ(p->mRoute[1], mpHero->mPos + CVector(0, 0, 300 * U));
    EXPECT_EQ(p->mId, 1) << "the next call tries the next direction";
    EXPECT_NE(p->mReactFlags & BRONTREACT_ANNOUNCE, 0u);
    for (CItem* pItem : mItems)
        delete pItem;
}

TEST_F(BrontTest, ATrappedBossStrugglesForTheWebItTearsAndThenBreaksFree) {
    CBront* p = Make();
    p->SetState(BRONT_TRAPPED);
    p->StateTrapped();
    EXPECT_EQ(p->mAnim, 26);
    EXPECT_EQ(p->mCounter, 5);
    EXPECT_EQ(p->mSubState, 1);
    // No web holds it: after the counter runs out the struggle is over.
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(p->mSubState, 1) << i;
        p->StateTrapped();
        EXPECT_NE(p->mFrameBits & BRONTFRAME_TRAPPED, 0u);
    }
    EXPECT_EQ(p->mSubState, 2);
    p->StateTrapped();
    EXPECT_EQ(p->mSubState, 3);
    EXPECT_EQ(p->mAnim, 27);
    p->mAnimDone = 1;
    p->StateTrapped();
    EXPECT_EQ(p->mAnim, 28);
    // Reaching frame 10 of animation 28 is what releases the boss, before that animation has
    // ended.
    p->mFrame = 10;
    p->StateTrapped();
    EXPECT_EQ(p->mState, BRONT_BREAK_FREE);
    EXPECT_EQ(p->mSubState, 5);
}

TEST_F(BrontTest, AWallBouncesTheBossIntoADazeThatEndsAfterItsTime) {
    BuildArena({0x12345678});
    CBront* p = Make();
    p->mVel = CVector(0, 0, 8 * U);
    Arena = ArenaItem(0);
    EXPECT_EQ(p->CheckCollision(1), BRONTHIT_WALL);
    EXPECT_EQ(p->mState, BRONT_DAZED);
    EXPECT_EQ(p->mAnim, 24);
    EXPECT_NE(std::find(Sounds().begin(), Sounds().end(), uint16_t(75 | 0x8000)), Sounds().end());
    // Nothing may be met from here on, or the state calls below could run into the wall again.
    Arena = nullptr;
    p->StateDazed();
    EXPECT_EQ(p->mSubState, 1) << "waits for the hop back off the wall";
    // Bit 0 tells the daze that the hop has ended. It is set by hand because the test never runs
    // the hop itself.
    p->mDoneBits |= 1;
    p->StateDazed();
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_EQ(p->mStateTimer, 120);
    p->StateDazed();
    EXPECT_EQ(p->mStateTimer, 60) << "capped while the hero plays";
    // The timer and the end of the animation are both set, so the next call can leave the daze.
    p->mStateTimer = 0;
    p->mAnimDone = 1;
    p->StateDazed();
    EXPECT_EQ(p->mState, BRONT_DAZED_END);
    EXPECT_EQ(p->mAnim, 25);
    for (CItem* pItem : mItems)
        delete pItem;
}
}  // namespace
