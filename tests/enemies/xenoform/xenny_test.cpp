// The Xenoform creature: the common steps of its frame by capability, the start state, burn and death
// requests, messages, hits by kind, pushes, the colour fade, the web grab and the destructor.
#include "core/util/utils.h"
#include "tests/enemies/xenoform/xenny_fixture.h"
#include "world/action.h"
#include "world/camera.h"

using namespace xenny_test;

namespace {
// A wall across x at WallX (20.12): sight lines that cross it stop on it.
int32_t WallX = INT32_MAX;
int32_t WallSight(const CVector& a, const CVector& b, CVector* pHit, int32_t) {
    if ((a.x < WallX) == (b.x < WallX)) return 1;
    // The hit keeps a's height and interpolates only z: from x 0 to x 300 with the wall at 150, z
    // is half way between the two. The product is taken in 64 bits because two fixed-point
    // distances multiplied overflow 32.
    if (pHit) *pHit = CVector(WallX, a.y, a.z + int32_t(int64_t(b.z - a.z) * (WallX - a.x) / (b.x - a.x)));
    return 0;
}

// Walks the creature's own message list without consuming anything, so a test can tell a message
// still waiting from one already handled.
int32_t Messages(const CBaddy* p, int32_t type) {
    int32_t n = 0;
    for (const CMessage* m = p->mpMessages; m; m = m->mpNext)
        n += m->mType == type;
    return n;
}
}  // namespace

// These tests put the creature straight into a state and run single frames, so each common step
// can be checked without playing through the states that lead there.
class XennyCreatureTest : public XennyTest {
protected:
    void SetUp() override {
        XennyTest::SetUp();
        // WallX is a global and outlives a test, so a wall left by an earlier one has to be
        // removed here.
        WallX = INT32_MAX;
        WorldServices.mpLineOfSight = WallSight;
    }
    // A creature standing on the floor in the state, health 800, substate 0.
    CXenny* Standing(int32_t state, TrgPos pos = {0, -100, 0}) {
        // Make leaves the creature in its start state. Overwriting state and substate before the
        // first frame skips that state's own work, which is why the pool delay and standing height
        // are filled in by hand.
        CXenny* p = Make(pos);
        if (!p) return nullptr;
        p->mState = state;
        p->mSubState = 0;
        p->mPoolDelay = 1000;  // no pool unless a test asks for one
        p->mStandY = p->mPos.y;
        return p;
    }
};

TEST_F(XennyCreatureTest, CapabilitiesGateTheCommonSteps) {
    // What one frame does with a waiting trap message: KEPT leaves it in the list, TAKEN consumes
    // it and enters state 12, DROPPED consumes it with no change of state.
    enum ETrap { KEPT, TAKEN, DROPPED };
    struct SRow {
        int32_t state;
        bool moves, followsGround;
        ETrap trap;
        bool targetable;
    } rows[] = {
        {4, true, true, TAKEN, true},    // wander
        {8, true, false, KEPT, true},    // fall
        {11, false, false, KEPT, false}, // knock-back
        {7, true, false, KEPT, false},   // climb
        {10, true, false, TAKEN, true},  // flinch, then trapped (12) is targetable
        {19, true, false, DROPPED, false},
        {3, true, false, TAKEN, true},   // no bits at all
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.state);
        // Placed at -150, 50 units above the standing height of -100 (y grows downward). Any
        // change of y after the frame shows that the ground step ran.
        CXenny* p = Standing(row.state, {0, -150, 0});
        ASSERT_NE(p, nullptr);
        p->mVel = CVector(10 * U, 0, 0);
        p->mItemFlags ^= CItem::ITEMFLAG_TARGETABLE;  // whatever it was, the step decides
        new CMessage(nullptr, p, MESSAGE_HIT, nullptr);
        Frame(p);
        EXPECT_EQ(p->mPos.x != 0, row.moves);
        EXPECT_EQ(p->mPos.y != -150 * U, row.followsGround);
        // TAKEN and DROPPED both leave an empty list, so the count alone cannot separate them; the
        // check for state 12 does.
        EXPECT_EQ(Messages(p, MESSAGE_HIT), row.trap == KEPT ? 1 : 0);
        EXPECT_EQ(p->mState == 12, row.trap == TAKEN);
        if (row.trap != TAKEN) {
            EXPECT_EQ(p->mState, row.state);
        }
        EXPECT_EQ((p->mItemFlags & CItem::ITEMFLAG_TARGETABLE) != 0, row.targetable);
        delete p;
    }
}

// A trap message that arrives in a fall is not lost. It stays queued with the hit-immune flag set,
// and the first frame in a state that accepts it consumes it, clears the flag and enters state 12.
TEST_F(XennyCreatureTest, AKeptTrapMessageTakesEffectOnLanding) {
    CXenny* p = Standing(8, {0, -1500, 0});  // high enough to be falling still three frames on
    ASSERT_NE(p, nullptr);
    new CMessage(nullptr, p, MESSAGE_HIT, nullptr);
    Frame(p, 3);
    EXPECT_EQ(Messages(p, MESSAGE_HIT), 1);
    EXPECT_NE(p->mBaddyFlags & CBaddy::BADDYFLAG_HIT_IMMUNE, 0u);
    // The landing is faked by setting height and state, so the test does not depend on how long
    // the fall lasts.
    p->mPos.y = -100 * U;  // landed
    p->mState = 4;
    Frame(p);
    EXPECT_EQ(p->mState, 12);
    EXPECT_EQ(Messages(p, MESSAGE_HIT), 0);
    EXPECT_EQ(p->mBaddyFlags & CBaddy::BADDYFLAG_HIT_IMMUNE, 0u);
}

// Every row becomes alert, but only states 6 and 2 drop what they do and head for the point in
// state 4.
TEST_F(XennyCreatureTest, AnAlarmSendsALookingCreatureToThePoint) {
    struct SRow {
        int32_t state;
        bool goes;
    } rows[] = {{6, true}, {2, true}, {4, false}, {9, false}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.state);
        CXenny* p = Standing(row.state);
        ASSERT_NE(p, nullptr);
        const CVector point(300 * U, 0, 400 * U);
        SMessageParams params;
        params.mNumVectors = 1;
        params.mpVectors[0] = &point;
        new CMessage(nullptr, p, MESSAGE_ALARM, &params);
        Frame(p);
        // The frame that handles the message may already count the alert down once, hence the
        // margin of 1.
        EXPECT_GE(p->mAlert, CXenny::ALERT - 1);
        // The state alone proves nothing for the row that starts in 4, so the target must match
        // the alarm's point as well.
        EXPECT_EQ(p->mState == 4 && p->mTarget == point, row.goes);
        delete p;
    }
}

TEST_F(XennyCreatureTest, TheStartStateStandsItOnTheFloor) {
    // Make is used directly because the start state itself is under test. The first frame moves
    // the creature down from -250 to -100 and goes to substate 1; the second picks the next state,
    // here 4 as there is no script.
    CXenny* p = Make({0, -250, 0});
    ASSERT_NE(p, nullptr);
    Frame(p);
    EXPECT_EQ(p->mPos.y, -100 * U);
    EXPECT_EQ(p->mSubState, 1);
    Frame(p);
    EXPECT_EQ(p->mState, 4) << "no script to run";
    EXPECT_EQ(p->mPoolDelay, 120);
    // An emerging creature goes on hidden into the emerge state.
    CXenny* q = Make({500, -100, 0}, "0x4601 C_END");
    ASSERT_NE(q, nullptr);
    Frame(q, 2);
    EXPECT_EQ(q->mState, 1);
    EXPECT_NE(q->mFlags & CBody::BODYFLAG_HIDDEN, 0);
    // No floor within 300 units: it falls.
    mWorld.mFloor = false;
    // Created only after the floor is switched off, since the start state looks for the floor on
    // its first frame.
    CXenny* r = Make({900, -100, 0});
    ASSERT_NE(r, nullptr);
    Frame(r);
    EXPECT_EQ(r->mState, 8);
}

// With a delay of 2 the first frame makes no pool and the second does. The creature owns the pool:
// deleting it must leave none in the quad list.
TEST_F(XennyCreatureTest, APoolIsMadeAtTheFeetOnceTheDelayIsOver) {
    CXenny* p = Standing(4);
    ASSERT_NE(p, nullptr);
    p->mPoolDelay = 2;
    Frame(p);
    EXPECT_EQ(p->mpSlimePool, nullptr);
    Frame(p);
    ASSERT_NE(p->mpSlimePool, nullptr);
    EXPECT_EQ(p->mpSlimePool->mSize, 256);
    EXPECT_EQ(p->mpSlimePool->mProtected, 1);
    EXPECT_EQ(p->mpSlimePool->mCentre.y, 0) << "at its feet";
    EXPECT_EQ(p->mpSlimePool->mColour, 0x808080u);
    delete p;  // and the pool with it
    EXPECT_EQ(CountBits<CXennySlimePool>(QuadBitList), 0);
}

// Ignite only raises a request flag. States that cannot burn leave the flag standing, and the
// first frame in one that can turns it into state 23 and clears it.
TEST_F(XennyCreatureTest, ABurnRequestWaitsForAStateThatAllowsIt) {
    struct SRow {
        int32_t state;
        bool burns;
    } rows[] = {{11, false}, {19, false}, {22, false}, {4, true}, {10, true}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.state);
        CXenny* p = Standing(row.state);
        ASSERT_NE(p, nullptr);
        p->Ignite();
        Frame(p);
        EXPECT_EQ(p->mState == 23, row.burns);
        EXPECT_EQ((p->mXennyFlags & CXenny::XF_BURN) == 0, row.burns);
        delete p;
    }
    CXenny* p = Standing(11);
    ASSERT_NE(p, nullptr);
    p->Ignite();
    Frame(p);
    // Only the state changes here. The request made in state 11 must still be pending, with no
    // second Ignite.
    p->mState = 4;
    Frame(p);
    EXPECT_EQ(p->mState, 23) << "the first frame in a state that allows it";
}

TEST_F(XennyCreatureTest, NoHealthSplatsItUnlessTheStateKeepsItAlive) {
    CXenny* p = Standing(4);
    ASSERT_NE(p, nullptr);
    p->mHealth = 0;
    Frame(p);
    EXPECT_EQ(p->mState, 22);
    // The same zero health as above, but this state holds the splat back, so the creature stays in
    // 10.
    CXenny* q = Standing(10);  // 0x0100: does not die at zero health
    ASSERT_NE(q, nullptr);
    q->mHealth = 0;
    Frame(q);
    EXPECT_EQ(q->mState, 10);
}

// ---- Hits ----

TEST_F(XennyCreatureTest, HitsByKind) {
    // result is what Hit returns and recoils counts the queued messages of type 20. Scaled damage
    // is cut to a whole number: 100 * 1200 / 4096 is 29, leaving 771 health, and 100 * 2000 / 4096
    // is 48, leaving 752. Lethal rows return 0 although the damage was taken.
    struct SRow {
        const char* pName;
        uint8_t flags;
        int32_t kind;
        int32_t damage;
        int32_t result, state, health;
        int32_t recoils;
    } rows[] = {
        {"daze: recoil, no state change", 0x06, 3, 100, 0, 4, 700, 1},
        {"impact web: 1200/4096 of the damage", 0x06, 6, 100, 1, 11, 800 - 100 * 1200 / 4096, 0},
        {"fire: burns at once", 0x06, 7, 100, 1, 23, 800, 0},
        {"fire wave: a flinch", 0x06, 22, 100, 1, 10, 700, 0},
        {"web wave: 2000/4096 of the damage, pushed", 0x06, 23, 100, 1, 11, 800 - 100 * 2000 / 4096, 0},
        {"a blow with no push flags is pushed away from the hero", 0x06, 2, 100, 1, 11, 700, 0},
        {"another kind flinches in place", 0x06, 5, 100, 1, 10, 700, 0},
        {"no damage given", 0x02, 5, 100, 1, 10, 800, 0},
        {"lethal: splat", 0x06, 2, 900, 0, 22, -100, 0},
        {"lethal fire wave: burns", 0x06, 22, 900, 0, 23, -100, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pName);
        CXenny* p = Standing(4);
        ASSERT_NE(p, nullptr);
        // Drops the sounds of earlier rows so that the count below belongs to this hit alone.
        mWorld.mPositional.clear();
        mpHero->mPos = CVector(0, -100 * U, -1000 * U);
        HITINFO hit;
        hit.mFlags = row.flags;
        hit.mKind = row.kind;
        hit.mDamage = int16_t(row.damage);
        EXPECT_EQ(p->Hit(&hit), row.result);
        EXPECT_EQ(p->mState, row.state);
        EXPECT_EQ(p->mHealth, row.health);
        EXPECT_EQ(p->mLastHitKind, row.kind);
        EXPECT_EQ(p->mAlert, CXenny::ALERT);
        EXPECT_EQ(Messages(p, 20), row.recoils);
        // Lethal hits and the fire kind make no hit sound; every other row makes exactly one,
        // which may be either of two.
        const bool sounded = row.health > 0 && row.kind != 7;
        EXPECT_EQ(Sounds().size(), sounded ? 1u : 0u);
        if (sounded) {
            EXPECT_TRUE(Sounds()[0] == 0x8000 + 352 || Sounds()[0] == 0x8000 + 353);
        }
        delete p;
    }
}

// A lethal fire wave burns the creature, so this checks that the killing hit's kind decides and
// not an earlier one. The wave takes 800 health to 700 and the blow takes it to -100.
TEST_F(XennyCreatureTest, ALethalHitAfterAFireWaveSplats) {
    CXenny* p = Standing(4);
    ASSERT_NE(p, nullptr);
    HITINFO wave;
    wave.mFlags = 0x06;
    wave.mKind = 22;
    wave.mDamage = 100;
    p->Hit(&wave);
    // Undoes the flinch from the wave so that the blow meets the creature in the same state as the
    // table's rows.
    p->mState = 4;
    HITINFO blow;
    blow.mFlags = 0x06;
    blow.mKind = 2;
    blow.mDamage = 800;
    EXPECT_EQ(p->Hit(&blow), 0);
    EXPECT_EQ(p->mState, 22);
}

// The damage is unsigned: a large one must kill, not wrap round into more health.
TEST_F(XennyCreatureTest, ALargeDamageKillsWithoutWrapping) {
    CXenny* p = Standing(4);
    ASSERT_NE(p, nullptr);
    HITINFO hit;
    hit.mFlags = 0x06;
    hit.mKind = 2;
    // As a signed 16-bit value 40000 is -25536. Subtracting that from 800 would give 26336 health
    // instead of a death.
    hit.mDamage = int16_t(uint16_t(40000));
    EXPECT_EQ(p->Hit(&hit), 0);
    EXPECT_LE(p->mHealth, 0);
    EXPECT_EQ(p->mState, 22);
}

TEST_F(XennyCreatureTest, HitsAreIgnoredInStatesThatIgnoreThem) {
    CXenny* p = Standing(7);  // 0x0008
    ASSERT_NE(p, nullptr);
    HITINFO hit;
    hit.mFlags = 0x06;
    hit.mKind = 5;
    hit.mDamage = 100;
    EXPECT_EQ(p->Hit(&hit), 0);
    EXPECT_EQ(p->mHealth, 800);
    // The state still ignores hits; this per-frame flag overrides it, so the same hit now costs
    // 100 health.
    p->mFrameFlags |= CXenny::FF_TAKE_HITS;
    EXPECT_EQ(p->Hit(&hit), 1);
    EXPECT_EQ(p->mHealth, 700);
    p->mHealth = 0;
    p->mState = 4;
    EXPECT_EQ(p->Hit(&hit), 0) << "already without health";
}

TEST_F(XennyCreatureTest, TheImpactWebLinesAreSaidOncePerLevel) {
    CXenny* p = Standing(4);
    ASSERT_NE(p, nullptr);
    for (int32_t i = 0; i < 8; ++i) {
        // State and health are put back each round so that all eight hits are taken alike. Only
        // two lines may be recorded, variants 5 and 6 once each, and bits 0x06 of XennySaidLines
        // remember them.
        p->mState = 4;
        p->mHealth = 800;
        HITINFO hit;
        hit.mFlags = 0x06;
        hit.mKind = 6;
        hit.mDamage = 10;
        p->Hit(&hit);
    }
    ASSERT_EQ(mWorld.mSpeech.size(), 2u);
    for (const auto& [line, variant] : mWorld.mSpeech) {
        EXPECT_EQ(line, 47);
        EXPECT_TRUE(variant == 5 || variant == 6);
    }
    EXPECT_NE(mWorld.mSpeech[0].second, mWorld.mSpeech[1].second);
    EXPECT_EQ(XennySaidLines & 0x06u, 0x06u);
}

TEST_F(XennyCreatureTest, TheHitSideChoosesTheFlinch) {
    struct SRow {
        // Angles run 4096 to the turn, so -1000 & 0xFFF is 3096. A yaw of 1000 to either side
        // counts as a side hit, while 400 is still near enough to the facing to count as neither.
        int32_t yaw;  // of the hit's direction; the creature faces yaw 0
        uint32_t flags;
    } rows[] = {{1000, CXenny::XF_HIT_RIGHT}, {-1000 & 0xFFF, CXenny::XF_HIT_LEFT}, {400, 0}, {0, 0}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.yaw);
        CXenny* p = Standing(4);
        ASSERT_NE(p, nullptr);
        // Both flags start set, so the hit has to clear the stale ones and not merely add its own.
        p->mXennyFlags |= CXenny::XF_HIT_LEFT | CXenny::XF_HIT_RIGHT;
        HITINFO hit;
        // Bit 0x08 is added to the usual 0x06 here because this hit brings its own direction,
        // which the side is worked out from.
        hit.mFlags = 0x0E;
        hit.mKind = 5;
        hit.mDamage = 1;
        hit.mDirection = Xenny_Direction(0, row.yaw);
        hit.mSlideSpeed = 0;
        hit.mSlideFrames = 0;
        p->Hit(&hit);
        EXPECT_EQ(p->mXennyFlags & (CXenny::XF_HIT_LEFT | CXenny::XF_HIT_RIGHT), row.flags);
        delete p;
    }
}

// ---- Pushes ----

TEST_F(XennyCreatureTest, Pushes) {
    // speed is the whole distance in units, spread over the frames: 100 over 10 gives 10 a frame,
    // and 200 over 10 gives 20 and a flight. The row blocked half way runs 8 frames of 150 / 9
    // units, about 133 in all, and so stops short of the wall at 150.
    struct SRow {
        const char* pName;
        int32_t speed, frames;
        int32_t wall;  // whole units of x, 0 for none
        bool taken;    // both landings held by another creature
        int32_t state;
        CVector vel;
        int32_t counter;
        bool flight;
    } rows[] = {
        {"clear", 100, 10, 0, false, 11, CVector(10 * U, 0, 0), 10, false},
        {"clear and fast: a flight", 200, 10, 0, false, 11, CVector(20 * U, 0, 0), 10, true},
        {"slow and long: it still moves", 10, 15, 0, false, 11, CVector(10 * U / 15, 0, 0), 15, false},
        {"blocked half way", 300, 16, 150, false, 11, CVector(150 * U / 9, 0, 0), 8, false},
        {"blocked at once", 300, 16, 1, false, 10, CVector(), 0, false},
        {"both landings taken", 100, 10, 0, true, 10, CVector(), 0, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pName);
        // State 10 is also what a refused push leaves behind, with no velocity and a zero counter;
        // a push that is taken moves on to 11.
        CXenny* p = Standing(10);
        ASSERT_NE(p, nullptr);
        CXenny* pOther = nullptr;
        if (row.taken) {
            // The other creature is made far off at x 3000 and only its reserved slot lies in the
            // way. Centred on 75 with radius 1000, it covers the landing at 100 and the
            // half-landing at 50.
            pOther = Make({3000, -100, 0});
            ASSERT_NE(pOther, nullptr);
            pOther->mRadius = 1000;
            // Its slot covers both the landing and the half-landing, for a creature of radius 140 too.
            ASSERT_EQ(Xenny_ReserveSlot(pOther, CVector(75 * U, 0, 0)), 1);
        }
        // Set for every row, so a wall from the row before does not carry over.
        WallX = row.wall ? row.wall * U : INT32_MAX;
        p->mCounter = 0;
        p->Push(row.speed, row.frames, CVector(4096, 0, 0));
        EXPECT_EQ(p->mState, row.state);
        EXPECT_EQ(p->mVel, row.vel);
        EXPECT_EQ(p->mCounter, row.counter);
        EXPECT_EQ((p->mXennyFlags & CXenny::XF_FLIGHT) != 0, row.flight);
        delete p;
        // pOther is null in the rows without a rival, and deleting null does nothing.
        delete pOther;
    }
}

// Hero at x 0 and creature at 300 make the push run along +x, from 300 to a landing at 400.
TEST_F(XennyCreatureTest, ABlowPushesItAHundredUnitsFromTheHero) {
    CXenny* p = Standing(4, {300, -100, 0});
    ASSERT_NE(p, nullptr);
    mpHero->mPos = CVector(0, -100 * U, 0);
    HITINFO hit;
    hit.mFlags = 0x06;
    hit.mKind = 2;
    hit.mDamage = 1;
    EXPECT_EQ(p->Hit(&hit), 1);
    EXPECT_EQ(p->mState, 11);
    EXPECT_EQ(p->mCounter, 15);
    // The landing is 100 units on: 15 frames of a fifteenth each, not the zero of 10 / 15.
    EXPECT_EQ(p->mVel, CVector(4096 * 10 * 10 / 15, 0, 0));
    // mSlotIndex counts from 1, hence the - 1. The slot holds the landing and not the present
    // position, which keeps the spot reserved while the creature is on its way.
    EXPECT_EQ(XennySlots[p->mSlotIndex - 1], CVector(400 * U, -100 * U, 0));
}

// ---- Colour ----

TEST_F(XennyCreatureTest, TheFireDomeFadeReturnsToTheSavedColour) {
    // The colour found before the fade is kept in mSavedColour together with marker bits:
    // SAVED_COLOUR says something was saved and SAVED_TINT that the creature was tinted. The
    // markers are still in mColour after the restore.
    struct SRow {
        const char* pName;
        bool tintedBefore;
        uint32_t colourBefore;
        uint32_t colourAfter;
        bool tintedAfter;
    } rows[] = {
        {"its normal look", false, 0, CXenny::SAVED_COLOUR, false},
        {"a colour of its own", true, 0x463C32u, 0x463C32u | CXenny::SAVED_COLOUR | CXenny::SAVED_TINT, true},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pName);
        CXenny* p = Standing(4);
        ASSERT_NE(p, nullptr);
        if (row.tintedBefore) p->mFlags |= CBody::BODYFLAG_TINTED;
        p->mColour = row.colourBefore;
        // A positive count starts at the given colour and fades toward 32 in each byte. Red is the
        // lowest byte, so (255, 123, 0) reads 0x007BFF.
        p->FadeColour(20, 255, 123, 0);
        EXPECT_EQ(p->mColour, 0x007BFFu);
        EXPECT_NE(p->mFlags & CBody::BODYFLAG_TINTED, 0);
        // Steps of (32 - 255) / 20, (32 - 123) / 20 and 32 / 20, each byte on its own.
        const struct {
            int32_t frame;
            uint32_t colour;
        } timeline[] = {{1, 0x0177F4u}, {2, 0x0273E9u}, {20, 0x142B23u}};
        // The steps are whole numbers, -11, -4 and +1, so the fade does not quite reach 32: after
        // 20 steps red is 255 - 220 = 35, green 123 - 80 = 43 and blue 20.
        int32_t frame = 0;
        for (const auto& at : timeline) {
            while (frame < at.frame) {
                p->StepColourFade();
                ++frame;
            }
            EXPECT_EQ(p->mColour, at.colour) << "frame " << at.frame;
            EXPECT_NE(p->mFlags & CBody::BODYFLAG_TINTED, 0);
        }
        // One step beyond the 20 of the fade puts the saved look back in a single jump and clears
        // the saved colour.
        p->StepColourFade();
        EXPECT_EQ(p->mColour, row.colourAfter);
        EXPECT_EQ((p->mFlags & CBody::BODYFLAG_TINTED) != 0, row.tintedAfter);
        EXPECT_EQ(p->mSavedColour, 0u);
        EXPECT_EQ(p->mFadeFrames, 0);
        delete p;
    }
}

TEST_F(XennyCreatureTest, FadesTowardAColourAndAtOnce) {
    CXenny* p = Standing(4);
    ASSERT_NE(p, nullptr);
    // A negative count runs the other way, from 32 in each byte toward the given colour, here by
    // +10, 0 and +2 a step. Nine steps show a tint and the tenth already ends the fade, so the
    // full target colour is not seen.
    p->FadeColour(-10, 132, 32, 52);
    EXPECT_EQ(p->mColour, 0x202020u);
    EXPECT_EQ(p->mFadeFrames, 10);
    for (int32_t i = 0; i < 9; ++i)
        p->StepColourFade();
    EXPECT_EQ(p->mColour, 0x32207Au);  // (32 + 9 x 10, 32, 32 + 9 x 2)
    p->StepColourFade();
    EXPECT_EQ(p->mColour, 0u) << "nothing was saved: back to its normal look";
    EXPECT_EQ(p->mFlags & CBody::BODYFLAG_TINTED, 0);
    // A count of 0 sets the colour and the tint at once and leaves no fade running, so nothing
    // will take it off again by itself.
    p->FadeColour(0, 1, 2, 3);
    EXPECT_EQ(p->mColour, 0x030201u);
    EXPECT_EQ(p->mFadeFrames, 0);
    EXPECT_NE(p->mFlags & CBody::BODYFLAG_TINTED, 0);
}

TEST_F(XennyCreatureTest, ATintedCreatureTintsItsPool) {
    CXenny* p = Standing(4);
    ASSERT_NE(p, nullptr);
    // With no delay left the pool appears on the very next frame, after the tint is in place.
    p->mPoolDelay = 0;
    p->FadeColour(0, 20, 70, 0);
    Frame(p);
    ASSERT_NE(p->mpSlimePool, nullptr);
    // The pool is much brighter than the creature: 20 becomes 0x50 (80) and 70 becomes 0xFF, which
    // fits four times each byte held at 255.
    EXPECT_EQ(p->mpSlimePool->mColour, 0x00FF50u);
    ASSERT_NE(p->mpSlimePool->mpQuads[2], nullptr);
    EXPECT_EQ(p->mpSlimePool->mpQuads[2]->mColour, 0x00FF50u);
}

// ---- The web grab, the recoil, the model's parts and the destructor ----

TEST_F(XennyCreatureTest, TheWebGrabIsRefusedWhileTravelling) {
    CXenny* p = Standing(7);
    ASSERT_NE(p, nullptr);
    // A refusal returns 0 and leaves the state untouched; the same call from state 4 is accepted.
    EXPECT_EQ(p->GoToPoint(CVector(0, 0, 100 * U)), 0);
    EXPECT_EQ(p->mState, 7);
    p->mState = 4;
    EXPECT_EQ(p->GoToPoint(CVector(0, 0, 100 * U)), 1);
    EXPECT_EQ(p->mState, 14);
    // Bit 0x40 marks the hold. The wrestle in state 14 goes on only while it is set.
    EXPECT_NE(p->mBaddyFlags & 0x40u, 0u);
    ASSERT_NE(p->mpActions, nullptr);
    ASSERT_NE(p->mpActions->mpNext, nullptr) << "a turn and a leap";
}

TEST_F(XennyCreatureTest, ARecoilPushesTwoPartsAndSettlesOnTheNinthFrame) {
    CXenny* p = Standing(4);
    ASSERT_NE(p, nullptr);
    HITINFO hit;
    hit.mFlags = 0x06;
    hit.mKind = 3;
    hit.mDamage = 1;
    p->Hit(&hit);
    ASSERT_NE(p->PoseOf(10), nullptr);
    ASSERT_NE(p->PoseOf(7), nullptr);
    // The offset grows by 400, 200 and 100 to its peak of 700, then halves each frame with the
    // fraction cut off: 350, 175, 87, 43, 21. The ninth frame sets it to 0 instead of 10.
    const int32_t expected[] = {400, 600, 700, 350, 175, 87, 43, 21};
    for (int32_t n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        Frame(p);
        EXPECT_EQ(p->PoseOf(10)->mOffset.z, expected[n - 1]);
        EXPECT_EQ(p->PoseOf(7)->mOffset.z, -expected[n - 1]);
        EXPECT_NE(p->mFlags & CBody::BODYFLAG_POSED, 0);
        // The recoil's message stays queued for as long as the recoil runs and is consumed with
        // its last frame.
        EXPECT_EQ(Messages(p, 20), 1);
    }
    Frame(p);
    EXPECT_EQ(p->PoseOf(10)->mOffset.z, 0);
    EXPECT_EQ(p->mFlags & CBody::BODYFLAG_POSED, 0);
    EXPECT_EQ(p->mXennyFlags & CXenny::XF_RECOIL, 0u);
    EXPECT_EQ(Messages(p, 20), 0);
}

// A model with three parts: the recoil's parts 10 and 7 and the draw mask's part 15 are not there.
TEST_F(XennyCreatureTest, AModelWithFewPartsLeavesTheMissingOnesAlone) {
    // The loaded model has to go first so that the same name is read again from the three-part
    // file. This must come before the creature is made, since it takes its part count from the
    // model.
    Spool_UnloadPSX("xenbi_02");
    Mount({{"xenbi_02.psx", ModelFile(3, 12, ANIMS, 0x5E000000u)}});
    const int32_t region = Spool_PSX("xenbi_02", 0);
    ASSERT_GE(region, 0);
    Spool_SetResident(region, true);
    CXenny* p = Standing(4);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->mPartCount, 3u);
    p->mHiddenParts[0] = 0x8000;
    Frame(p);
    EXPECT_EQ(p->mHiddenParts[0], 0x8007u) << "parts 0 to 2 hidden, the bit of a part 15 it lacks untouched";
    EXPECT_EQ(p->PoseOf(10), nullptr);
    HITINFO hit;
    hit.mFlags = 0x06;
    hit.mKind = 3;
    hit.mDamage = 1;
    p->Hit(&hit);
    // Nine frames are the full length of a recoil. It must run out and consume its message even
    // though neither of its parts exists.
    Frame(p, 9);
    EXPECT_EQ(Messages(p, 20), 0);
    for (uint32_t j = 0; j < p->mPartCount; ++j)
        EXPECT_EQ(p->mpParts[j].mOffset, CSVector()) << j;
}

TEST_F(XennyCreatureTest, TheDestructorGivesBackOnlyWhatIsItsOwn) {
    CXenny* p = Standing(4);
    CXenny* q = Standing(4, {500, -100, 0});
    ASSERT_NE(p, nullptr);
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(Xenny_ReserveSlot(p, CVector()), 1);
    p->mSectorBits = 0x2;
    // All three sectors are marked held, but only bit 0x2 belongs to the first creature. Deleting
    // it must leave 0x5, the other two.
    XennySectors = 0x7;
    // The camera target is a global shared with other tests, so it is saved here and put back at
    // the end.
    CItem* pSaved = BossCamTarget;
    BossCamTarget = q;
    delete p;
    EXPECT_EQ(BossCamTarget, q) << "the boss camera follows another";
    EXPECT_EQ(XennySectors, 0x5u);
    EXPECT_EQ(XennySlotsUsed, 0u);
    delete q;
    EXPECT_EQ(BossCamTarget, nullptr);
    BossCamTarget = pSaved;
}

TEST_F(XennyCreatureTest, AReleasedHeroIsKnockedDown) {
    CXenny* p = Standing(4);
    ASSERT_NE(p, nullptr);
    auto* pHero = static_cast<CPlayer*>(mpHero);
    // Sets up a hero whose state function was taken by a wrestle, while the creature is already in
    // a state that does not hold him.
    p->mpSavedPlayerHook = &CPlayer::UpdateStates;
    pHero->mpUpdateState = nullptr;
    // One ordinary frame notices the saved function, gives it back, forgets it and puts the hero
    // in state 0x800000, so he is not left without an update however the wrestle ended.
    Frame(p);
    EXPECT_EQ(p->mpSavedPlayerHook, nullptr);
    EXPECT_EQ(pHero->mpUpdateState, &CPlayer::UpdateStates);
    EXPECT_EQ(pHero->mState, 0x800000u);
}
