// The hero's move engine on the synthetic level: combo chains from press sequences, the web grab out of
// the opening blow, the strikes against stub baddies, the damage by difficulty and costume, and the
// forward motion of attacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/save/savegame.h"
#include "effects/bit.h"
#include "hero/move.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "tests/fixtures/trace_capture.h"
#include "tests/hero/hero_fixture.h"
#include "tests/hero/stub_baddy.h"
#include "world/base/object_types.h"

namespace {
// A baddy with a box of a model: every hit is kept, and a strike touches it while mTouchable is set.
class CStubBaddy : public CStrikeStub {
public:
    using CStrikeStub::CStrikeStub;
    bool mTouchable = true;
};

int32_t TouchStub(CItem* pItem, const CVector&, const CVector&, SSegmentHit* pHit, int32_t) {
    auto* p = dynamic_cast<CStubBaddy*>(pItem);
    if (!p || !p->mTouchable) return 0;
    pHit->mPoint = p->mPos;
    pHit->mPart = 3;
    return 1;
}

class CMoveTest : public CHeroTest {
protected:
    void SetUp() override {
        CHeroTest::SetUp();
        Move_SegmentTest = &TouchStub;
        Move_InitTables();  // the built-in tables, before a test puts its own in
        SetLevel();
    }
    void TearDown() override {
        Move_SegmentTest = &Web_TestSegmentModel;
        Move_BuildBuiltIn();
        Bit_DeleteAll();
        CHeroTest::TearDown();
    }
    CPlayer* Hero() {
        CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
        Frame(p, {}, 0);
        p->mIgnoreInputFrames = 0;
        return p;
    }
    // One frame of `ticks` ticks, the hero's age kept as the item lists keep it.
    void Tick(CPlayer* p, uint32_t held, int32_t ticks = 1) {
        mNow += ticks;
        p->mAge += ticks;
        Frame(p, {{0, held, 0, 0}}, 0, ticks);
    }
    int32_t mNow = 0;
};

constexpr uint32_t PUNCH = 1u << BTN_PUNCH, KICK = 1u << BTN_KICK, WEB = 1u << BTN_WEB;

// The moves and bridge animations a press sequence plays: each press comes `delay` ticks after the
// move `after` started (or the first at once).
struct SPress {
    int32_t after;  // -1: at the start
    int32_t delay;
    uint32_t button;
};
std::vector<int32_t> Chain(CMoveTest* pTest, CPlayer* p, const std::vector<SPress>& presses,
                           std::vector<int32_t>* pBridges) {
    std::vector<int32_t> moves;
    std::vector<int32_t> started(MAX_MOVES, -1);
    size_t next = 0;
    int32_t last = -1;
    for (int32_t t = 0; t < 400; ++t) {
        uint32_t held = 0;
        if (next < presses.size()) {
            const SPress& press = presses[next];
            const int32_t base = press.after < 0 ? 0 : started[size_t(press.after)];
            if (base >= 0 && t >= base + press.delay) {
                held = press.button;
                ++next;
            }
        }
        (void)pTest;
        p->mAge += 1;
        GameTicks += 1;
        SPad& pad = Pads[0];
        pad.mPadType = PADTYPE_ANALOGUE;
        for (int32_t i = 0; i < PAD_BUTTONS; ++i) {
            const bool h = held >> i & 1;
            pad.mButtons[i].mPressed = h && !pad.mButtons[i].mHeld;
            pad.mButtons[i].mHeld = h;
        }
        p->mFrames = 1;
        p->StepAnim();
        p->Update();
        if (p->mState == PS_ATTACK && p->mMoveRunning && int32_t(p->mMoveId) != last) {
            last = p->mMoveId;
            moves.push_back(last);
            started[size_t(last)] = t;
        }
        if (p->mBridgeRunning && pBridges && (pBridges->empty() || pBridges->back() != p->mAnim))
            pBridges->push_back(p->mAnim);
        if (p->mState == PS_STAND && !moves.empty()) break;
    }
    return moves;
}
}  // namespace

TEST_F(CMoveTest, PressSequencesPlayTheirChains) {
    struct SRow {
        const char* what;
        std::vector<SPress> presses;
        std::vector<int32_t> moves, bridges;
    } rows[] = {
        {"punch, punch, punch", {{-1, 0, PUNCH}, {0, 4, PUNCH}, {8, 4, PUNCH}}, {0, 8, 10}, {103, 105}},
        {"punch, punch, kick", {{-1, 0, PUNCH}, {0, 4, PUNCH}, {8, 4, KICK}}, {0, 8, 17}, {103, 119}},
        {"kick, punch", {{-1, 0, KICK}, {1, 4, PUNCH}}, {1, 9}, {114}},
        {"a punch after the window is late", {{-1, 0, PUNCH}, {0, 24, PUNCH}}, {0}, {}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CPlayer* p = Hero();
        std::vector<int32_t> bridges;
        EXPECT_EQ(Chain(this, p, row.presses, &bridges), row.moves);
        EXPECT_EQ(bridges, row.bridges);
        delete p;
    }
}

TEST_F(CMoveTest, AWrongPressEndsTheChainAndALateSecondPressIsIgnored) {
    // Invented moves: 0 chains to 8 on two punches at most 4 ticks apart; 8 is a plain punch.
    static const uint8_t twoPunches[] = {MOVEBTN_PUNCH, MOVEBTN_PUNCH, 4, MOVE_LIST_END};
    static const uint8_t punch[] = {MOVEBTN_PUNCH, MOVE_LIST_END};
    static const uint8_t parts[] = {10, MOVE_LIST_END};
    static const uint8_t map[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9, 9, MOVE_LIST_END};
    static SMoveLink links[] = {{8, 0, 0, 0, 0}};
    static SMoveRecord moves[] = {
        {0, 100, 10, 100, 0, 0, 0, 30, 0xffff, 0, 60, 3, 0, 0, links, punch, parts, map},
        {8, 104, 20, 100, 0, 0, 0xffff, 0, 0xffff, 0, 90, 5, 0, 0, {}, twoPunches, parts, map},
    };
    Move_BuildTables(moves, {});
    struct SRow {
        const char* what;
        std::vector<SPress> presses;
        std::vector<int32_t> moves;
    } rows[] = {
        {"two punches in time chain", {{-1, 0, PUNCH}, {0, 2, PUNCH}, {0, 4, PUNCH}}, {0, 8}},
        {"a kick nobody expects ends the chain", {{-1, 0, PUNCH}, {0, 2, KICK}, {0, 4, PUNCH}, {0, 6, PUNCH}}, {0}},
        {"the second punch too late", {{-1, 0, PUNCH}, {0, 2, PUNCH}, {0, 9, PUNCH}}, {0}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CPlayer* p = Hero();
        EXPECT_EQ(Chain(this, p, row.presses, nullptr), row.moves);
        delete p;
    }
}

TEST_F(CMoveTest, WebWithPunchGrabsUpToTheFifthTickOfTheOpeningPunch) {
    for (const int32_t tick : {4, 5}) {
        SCOPED_TRACE(tick);
        CPlayer* p = Hero();
        Tick(p, PUNCH);
        ASSERT_EQ(p->mState, PS_ATTACK);
        for (int32_t t = 1; t < tick; ++t)
            Tick(p, PUNCH);
        Tick(p, PUNCH | WEB);
        EXPECT_EQ(p->mState == PS_WEBGRAB, tick == 4);
        delete p;
    }
}

TEST_F(CMoveTest, EachBaddyIsStruckOnceAMoveAndFourAtMost) {
    struct SRow {
        const char* what;
        int32_t baddies;
        uint16_t type;
        size_t struck;
    } rows[] = {{"one thug", 1, THUG, 1}, {"six thugs", 6, THUG, 4}, {"the escorted civilian", 1, ORVIL, 0}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CPlayer* p = Hero();
        std::vector<CStubBaddy*> baddies;
        for (int32_t i = 0; i < row.baddies; ++i)
            baddies.push_back(new CStubBaddy(p->mPos + CVector((100 + 10 * i) * U, 0, 0), row.type));
        p->mState = PS_ATTACK;
        Move_Start(p, 0, 0);
        std::vector<size_t> tape;  // baddies struck so far, by frame
        for (int32_t t = 0; t < 40 && p->mState == PS_ATTACK; ++t) {
            Tick(p, 0);
            size_t n = 0;
            for (CStubBaddy* b : baddies)
                n += b->mHits.size();
            tape.push_back(n);
        }
        ASSERT_FALSE(tape.empty());
        EXPECT_EQ(tape.back(), row.struck);
        for (size_t i = 1; i < tape.size(); ++i)
            EXPECT_LE(tape[i] - tape[i - 1], 1u);
        for (CStubBaddy* b : baddies) {
            EXPECT_LE(b->mHits.size(), 1u);
            for (const HITINFO& h : b->mHits) {
                EXPECT_EQ(h.mFlags, 15 | 0x10);
                EXPECT_EQ(h.mPart, 3);
                EXPECT_EQ(h.mDamage, 10);
                EXPECT_EQ(h.mSlideSpeed, 60);
            }
            delete b;
        }
        delete p;
        Bit_DeleteAll();
    }
}

TEST_F(CMoveTest, TheFinisherDealsDamageByDifficultyAndCostume) {
    struct SRow {
        int32_t difficulty, costume;
        int16_t damage;
    } rows[] = {{3, 1, 45}, {2, 1, 60}, {0, 2, 240}, {1, 1, 90}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.damage);
        Difficulty = row.difficulty;
        GameState.CurrentCostume = uint8_t(row.costume - 1);
        CPlayer* p = Hero();
        auto* b = new CStubBaddy(p->mPos + CVector(100 * U, 0, 0));
        p->mState = PS_ATTACK;
        Move_Start(p, 17, 0);
        for (int32_t t = 0; t < 40 && b->mHits.empty(); ++t)
            Tick(p, 0);
        ASSERT_EQ(b->mHits.size(), 1u);
        EXPECT_EQ(b->mHits[0].mDamage, row.damage);
        EXPECT_EQ(b->mHits[0].mFlags, 79 | 0x10);
        delete b;
        delete p;
        Bit_DeleteAll();
    }
}

TEST_F(CMoveTest, AttackMotionStopsForABaddyOrAWallAhead) {
    struct SRow {
        const char* what;
        int32_t z;           // the hero, facing -z toward the wall at z = -1500
        int32_t baddyAhead;  // units ahead of the hero, 0 for none
        bool moves;
    } rows[] = {{"open floor", 0, 0, true},
                {"a baddy 20 units ahead", 0, 20, false},
                {"a wall 100 units ahead", -1400, 0, false}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, row.z * U));
        Frame(p, {}, 0);
        p->mIgnoreInputFrames = 0;
        p->SetOrientation(true, CVector(0, 0, 4096));
        CStubBaddy* b = nullptr;
        if (row.baddyAhead) {
            b = new CStubBaddy(p->mPos + CVector(0, 32 * U, -row.baddyAhead * U));
            b->mTouchable = false;
            b->mRadius = 10;
        }
        p->mState = PS_ATTACK;
        Move_Start(p, 8, 0);
        p->SetOrientation(true, CVector(0, 0, 4096));
        const CVector start = p->mPos;
        for (int32_t t = 0; t < 12; ++t)
            Tick(p, 0);
        EXPECT_EQ(p->mPos.z < start.z, row.moves);
        EXPECT_EQ(p->mPos.x, start.x);
        delete b;
        delete p;
    }
}

TEST_F(CMoveTest, ABadMoveIsReportedAndStartsNothing) {
    CTraceCapture capture;
    CPlayer* p = Hero();
    const uint16_t anim = p->mAnim;
    Move_Start(p, 31, 0);
    EXPECT_TRUE(capture.Saw("Bad move"));
    EXPECT_EQ(p->mMoveRunning, 0);
    EXPECT_EQ(p->mAnim, anim);
    delete p;
}

TEST_F(CMoveTest, StrikesWithoutPartsAreReportedAndHitNothing) {
    CTraceCapture capture;
    CPlayer* p = Hero();
    auto* b = new CStubBaddy(p->mPos + CVector(100 * U, 0, 0));
    p->mState = PS_ATTACK;
    Move_Start(p, 0, 0);
    p->mpHitParts = nullptr;
    for (int32_t t = 0; t < 20; ++t)
        Tick(p, 0);
    EXPECT_TRUE(capture.Saw("Bad collision parts info"));
    EXPECT_TRUE(b->mHits.empty());
    delete b;
    delete p;
}

TEST_F(CMoveTest, SixteenLinksAllStayOpen) {
    static const uint8_t kick[] = {MOVEBTN_KICK, MOVE_LIST_END};
    static const uint8_t web[] = {MOVEBTN_WEB, MOVE_LIST_END};
    static const uint8_t parts[] = {10, MOVE_LIST_END};
    static const uint8_t map[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, MOVE_LIST_END};
    static SMoveLink links[16];
    for (uint32_t i = 0; i < 16; ++i)
        links[i] = {i < 15 ? 2u : 9u, 0, 0, 0, 0};
    static SMoveRecord moves[] = {
        {0, 100, 10, 100, 0, 0, 0, 30, 0xffff, 0, 60, 3, 0, 0, links, kick, parts, map},
        {2, 100, 10, 100, 0, 0, 0xffff, 0, 0xffff, 0, 60, 3, 0, 0, {}, web, parts, map},
        {9, 104, 10, 100, 0, 0, 0xffff, 0, 0xffff, 0, 60, 3, 0, 0, {}, kick, parts, map},
    };
    Move_BuildTables(moves, {});
    CPlayer* p = Hero();
    p->mState = PS_ATTACK;
    Move_Start(p, 0, 0);
    EXPECT_EQ(p->mLinkStates[15].mpLink, &links[15]);
    EXPECT_EQ(p->mLinkStates[16].mpInput, nullptr);
    Tick(p, 0);
    Tick(p, KICK);
    // The sixteenth link fired and its move started at once.
    EXPECT_EQ(p->mMoveId, 9);
    delete p;
}

TEST(MoveTablesTest, PlacementStopsAtADuplicateAndStaysInTheTable) {
    CTraceCapture capture;
    uint16_t pairs[8][2] = {{5, 50}, {2, 20}, {5, 51}, {9, 90}, {3, 30}, {0, 0}, {0, 0}, {0, 0}};
    Move_SortTable(pairs, 8);
    EXPECT_EQ(pairs[2][0], 2);
    EXPECT_EQ(pairs[3][0], 3);
    EXPECT_EQ(pairs[5][0], 5);
    EXPECT_TRUE(capture.Saw("Animation 5 placed twice"));
    EXPECT_TRUE(capture.Saw("Animation 9 outside the table"));
    uint16_t classes[8] = {0x4005, 2, 0x8005, 3, 0, 0, 0, 0};
    Move_SortClassTable(classes, 8);
    EXPECT_EQ(classes[2], 2);
    EXPECT_EQ(classes[3], 3);
    EXPECT_EQ(classes[5] & 0xfff, 5);
    EXPECT_TRUE(capture.Saw("Animation 5 placed twice"));
}

namespace {
size_t BitsIn(CBit* pList) {
    size_t n = 0;
    for (CBit* p = pList; p; p = p->mpNext)
        ++n;
    return n;
}
}  // namespace

TEST_F(CMoveTest, AStrikeFlashesWithStreaksAndTheSecondPunchDrawsATrail) {
    struct SRow {
        uint16_t move;
        size_t streaks;
    } rows[] = {{0, 6}, {8, 12}, {10, 12}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.move);
        CPlayer* p = Hero();
        auto* b = new CStubBaddy(p->mPos + CVector(100 * U, 0, 0));
        p->mState = PS_ATTACK;
        Move_Start(p, row.move, 0);
        bool trail = false;
        size_t flats = 0, lines = 0;
        for (int32_t t = 0; t < 40 && p->mState == PS_ATTACK; ++t) {
            const size_t hitsBefore = b->mHits.size();
            Tick(p, 0);
            trail |= p->mpPunchTrail[0] != nullptr;
            if (b->mHits.size() > hitsBefore) {
                flats = BitsIn(FlatBitList);
                lines = BitsIn(GLineList);
            }
        }
        ASSERT_EQ(b->mHits.size(), 1u);
        EXPECT_EQ(flats, 2u);
        EXPECT_EQ(lines, row.streaks);
        EXPECT_EQ(trail, row.move == 8 || row.move == 10);
        p->FinishTrails();
        delete b;
        delete p;
        Bit_DeleteAll();
    }
}

TEST_F(CMoveTest, WebAfterTheOpeningPunchThrowsAWebBall) {
    CPlayer* p = Hero();
    Tick(p, PUNCH);
    ASSERT_EQ(p->mState, PS_ATTACK);
    Tick(p, 0);
    Tick(p, WEB);
    for (int32_t t = 0; t < 60 && p->mState == PS_ATTACK; ++t)
        Tick(p, 0);
    EXPECT_EQ(p->mState, PS_BALLSHOT);
    EXPECT_EQ(p->mMoveId, 6);
    EXPECT_EQ(p->mAnim, 139);
    EXPECT_EQ(p->mShotFired, 0);
    delete p;
}
