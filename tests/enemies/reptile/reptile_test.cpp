// The reptile man's module, construction, constant tables, hits, slides, pulls, the pack's roles, anim
// modes, the anim chain, the gait, messages and what the destructor gives back.
#include "tests/enemies/reptile/reptile_fixture.h"

#include "core/math/matrix.h"
#include "core/modules/module.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "hero/player.h"
#include "world/action.h"

namespace {

// Loading fills two slots: user slot 0 holds the create function, and the unload slot holds the
// function that deletes the reptile men. The test unloads again at its end so that the module does
// not stay registered.
TEST_F(GekmanTest, TheModuleFillsItsSlots) {
    Module_Load("gekman", 1);
    ASSERT_NE(LoadedModules, nullptr);
    EXPECT_EQ(LoadedModules->mpUser[0], Gekman_Create);
    EXPECT_EQ(LoadedModules->mpUnload, Gekman_DeleteAll);
    Module_Unload("gekman");
}

// The level name alone decides the variant. It is set before each creation, because the region,
// the two hugging flags, the fall margin and the ground interval are all settled by the time
// Create returns.
TEST_F(GekmanTest, EachLevelBuildsItsVariant) {
    struct SRow {
        const char* pLevel;
        int32_t region;
        bool hugging;
        // In steps of 4096 to the unit, 0x3c000 is 60 units and 0x32000 is 50. The hugging variant
        // gets the smaller margin together with the shorter interval of 15.
        int32_t margin;
        int32_t period;
    };
    const SRow rows[] = {
        {"l1a1", GEKMAN_REGION, false, 0x3c000, 30},
        {"l5a3", GEKMAN2_REGION, false, 0x3c000, 30},
        {"l6a2", GEKMAN2_REGION, false, 0x3c000, 30},
        {"l5a5", GEKMAN_REGION, true, 0x32000, 15},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pLevel);
        SetLevel(row.pLevel);
        // Set before Create, since the new body copies this count into mBirthFrame; 42 is checked
        // below.
        mWorld.mLevelFrameCount = 42;
        PutNode(CVector(10, -20, 30));
        CGekman* p = Create();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(BaddyList, p);
        EXPECT_EQ(p->mType, 317);
        EXPECT_EQ(p->mRegion, row.region);
        EXPECT_EQ(p->mPos, CVector(10 * U, -20 * U, 30 * U));
        EXPECT_EQ(p->mLevelId, Trig_GetLevelId());
        EXPECT_EQ(p->mFootOffset, 100);
        EXPECT_EQ(p->mWalkScale, 4096);
        EXPECT_EQ(p->mBirthFrame, 42);
        EXPECT_NE(p->mItemFlags & CItem::ITEMFLAG_SHADOW, 0);
        EXPECT_EQ(p->mShadowSize, 48);
        EXPECT_EQ(p->mClimbChance, 33);
        EXPECT_EQ(p->mItemShort, 64) << "the second radius";
        EXPECT_EQ(p->mRadius, 128);
        // Counted from 10000, the last alert lies 305 ticks back. That is past the 300-tick limit
        // which the pack alert test checks, so a new reptile man can be alerted at once.
        EXPECT_EQ(p->mAlertTick, 10000 - 305);
        EXPECT_EQ(p->mNode, NODE);
        EXPECT_EQ(p->mScriptNode, NODE);
        EXPECT_EQ(p->mState, 0);
        EXPECT_EQ(p->mAnimMode, 0);
        const uint8_t idle[5] = {1, 2, 2, 2, 0};
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(p->mMotionAnims[i], idle[i]);
        // Hugging shows in two separate flag words, mBaddyFlags and mNodeFlags. The variant needs
        // both bits set, and the other rows need both clear.
        EXPECT_EQ((p->mBaddyFlags & 0x2000000u) != 0, row.hugging);
        EXPECT_EQ((p->mNodeFlags & 0x8000u) != 0, row.hugging);
        EXPECT_EQ(p->mFallMargin, row.margin);
        EXPECT_EQ(p->mGroundInterval, row.period);
        delete p;
    }
}

// Creation installs the region's hook table when the model has enough parts. Without the table,
// hook lookups fail softly and the swelling message is dropped, because both depend on part
// numbers the model lacks.
TEST_F(GekmanTest, TheHookTableNeedsEveryPart) {
    PutNode(CVector());
    CGekman* p = Create();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PSXRegions[GEKMAN_REGION].mpHookTable, GEKMAN_HOOKS + 4);
    // Indexed by hook number: hook 0 is part 10, hook 5 is part 14. The highest part used is 18,
    // which is why a model needs at least 19 parts.
    const uint8_t parts[6] = {10, 0, 8, 5, 18, 14};
    for (int32_t h = 0; h < 6; ++h) {
        // Every hook's part gets its own x, so a lookup through the wrong part gives a different
        // position. Hook 2, for example, must read part 8 at x = 2 units.
        mWorld.mPartPos[parts[h]] = CVector(h * U, 0, 0);
        CVector at;
        EXPECT_TRUE(p->HookPosition(h, &at));
        EXPECT_EQ(at, CVector(h * U, 0, 0)) << h;
    }
    // A model with fewer parts gets no hooks and no swelling hierarchy.
    SetLevel("l5a3");
    // Emptied so that the message found below can only come from creating the small model.
    mCapture->Clear();
    CGekman* pSmall = Create();
    ASSERT_NE(pSmall, nullptr);
    EXPECT_EQ(pSmall->mRegion, GEKMAN2_REGION);
    EXPECT_TRUE(mCapture->Saw("Gekman model has fewer than 19 parts"));
    EXPECT_EQ(PSXRegions[GEKMAN2_REGION].mpHookTable, nullptr);
    CVector at;
    // A failed lookup returns false but still writes the output, falling back to the body's own
    // position.
    EXPECT_FALSE(pSmall->HookPosition(4, &at));
    EXPECT_EQ(at, pSmall->mPos);
    // The constructor links the message into the list of its second argument, the receiver, so the
    // pointer is not kept here. Type 20 is the swell, which normally stays queued for several
    // deliveries; here it must be gone after one, with no parts allocated and no posed flag.
    new CMessage(pSmall, pSmall, 20, nullptr);
    pSmall->HandleMessages();
    EXPECT_EQ(pSmall->mpMessages, nullptr);
    EXPECT_EQ(pSmall->mpParts, nullptr);
    EXPECT_EQ(pSmall->mFlags & CBody::BODYFLAG_POSED, 0);
}

// Create checks its data against the node before it builds anything: first that the data lies in
// the node, then that it fits before the node's end. Either failure logs, returns null and leaves
// the baddy list empty.
TEST_F(GekmanTest, BadNodeDataMakesNothing) {
    PutNode(CVector());
    const size_t size = mWorld.mNodes[NODE].Size();
    EXPECT_EQ(Create(3), nullptr);
    EXPECT_TRUE(mCapture->Saw("Gekman data does not lie in node 3"));
    // Starting 10 bytes before the node's end leaves too little room for the data, although the
    // start itself lies inside the node.
    EXPECT_EQ(Create(NODE, size - 10), nullptr);
    EXPECT_TRUE(mCapture->Saw("Gekman data of node 7 runs past the node"));
    EXPECT_EQ(BaddyList, nullptr);
}

TEST_F(GekmanTest, UnloadingDeletesEveryReptileMan) {
    Make();
    Make(500);
    CBaddy* pOther = MakeBaddy();
    // The delete-all goes by type: reptile men are 317, so a baddy of type 306 has to survive. Its
    // null Next() then shows that both reptile men have left the list.
    pOther->mType = 306;
    Gekman_DeleteAll();
    EXPECT_EQ(BaddyList, pOther);
    EXPECT_EQ(pOther->Next(), nullptr);
}

TEST_F(GekmanTest, TheScriptParameterAndTheSplat) {
    CGekman* p = Make();
    p->SetParameterByIndex(16, 2048);
    EXPECT_EQ(p->mWalkScale, 2048);
    // The neighbours 15 and 17 are tried as well as 0 and 1. A refused index logs and must leave
    // mWalkScale at the 2048 set before.
    for (int32_t bad : {0, 1, 15, 17}) {
        mCapture->Clear();
        p->SetParameterByIndex(bad, 99);
        EXPECT_TRUE(mCapture->Saw("Unknown index in C_SET_PARAMETER_BY_INDEX")) << bad;
    }
    EXPECT_EQ(p->mWalkScale, 2048);
    // One call makes two growing bits and returns the second. The first is reached through mpNext,
    // so a newer bit stands ahead of an older one. The first has twice the second's size, target
    // and rate, so the two keep the same proportions as they grow.
    CGrowingFlatBit* pSecond = p->SpawnSplat(CVector(U, 2 * U, 3 * U));
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->mSize, 192);
    EXPECT_EQ(pSecond->mTargetSize, 896);
    EXPECT_EQ(pSecond->mGrowRate, 72);
    auto* pFirst = static_cast<CGrowingFlatBit*>(pSecond->mpNext);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->mSize, 384);
    EXPECT_EQ(pFirst->mTargetSize, 1792);
    EXPECT_EQ(pFirst->mGrowRate, 144);
}

// SetAnimMode swaps the five motion anims and returns 1 when the change has a way-in anim. That
// anim starts only if the second argument asks for it, so a caller can learn of it without playing
// it.
TEST_F(GekmanTest, AnimModesAndTheirWayIn) {
    struct SRow {
        int32_t from, to;
        int32_t wayIn;  // -1: none
    };
    const SRow rows[] = {
        {1, 0, 1}, {4, 0, 7}, {5, 0, -1}, {0, 1, -1}, {4, 2, -1}, {2, 3, -1}, {0, 4, -1},
        {1, 4, 0}, {5, 4, 0}, {3, 4, -1}, {4, 5, 0}, {0, 5, -1}, {1, 5, -1},
    };
    // Indexed by the mode being entered. Modes 1, 2 and 3 share one set; modes 4 and 5 differ from
    // it only in their trailing entries.
    const uint8_t sets[6][5] = {{1, 2, 2, 2, 0}, {7, 8, 8, 8, 5}, {7, 8, 8, 8, 5},
                                {7, 8, 8, 8, 5}, {7, 8, 8, 8, 0}, {7, 8, 0, 0, 0}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + " -> " + std::to_string(row.to));
        CGekman* p = Make();
        p->SetAnimMode(row.from, false);
        // None of the way-in anims (0, 1 and 7) is 30, so the check below would notice if the call
        // without play started one.
        p->mAnim = 30;
        EXPECT_EQ(p->SetAnimMode(row.to, false), row.wayIn >= 0 ? 1 : 0);
        EXPECT_EQ(p->mAnim, 30) << "no anim without play";
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(p->mMotionAnims[i], sets[row.to][i]);
        // The first pass has already left the body in the target mode, and setting the current
        // mode again does nothing. Going back first makes the second change a real one.
        p->SetAnimMode(row.from, false);
        p->SetAnimMode(row.to, true);
        if (row.wayIn >= 0) {
            EXPECT_EQ(p->mAnim, row.wayIn);
        }
        delete p;
    }
    CGekman* p = Make();
    // A new reptile man is already in mode 0, so there is no change and no way-in. Mode 6 is one
    // past the last valid mode: it logs, returns 0 and leaves the mode alone.
    EXPECT_EQ(p->SetAnimMode(0, true), 0);
    EXPECT_EQ(p->SetAnimMode(6, true), 0);
    EXPECT_TRUE(mCapture->Saw("Unknown anim mode."));
    EXPECT_EQ(p->mAnimMode, 0);
}

// ChainAnims publishes the anim that has just ended in GekmanAnimDone and starts its successor.
// Looping anims name themselves as successor, as in 2 to 2, and anims outside the chain are left
// for other code to follow up.
TEST_F(GekmanTest, EndedAnimsChainToTheirNext) {
    struct SRow {
        int32_t ended, next;  // next -1: no chain
    };
    const SRow rows[] = {
        {0, 0},   {2, 2},   {8, 8},   {1, 2},   {3, 0},   {6, 0},   {4, 5},   {5, 5},   {9, 5},   {10, 5},
        {11, 5},  {12, 5},  {13, 5},  {16, 5},  {17, 5},  {28, 5},  {32, 5},  {33, 5},  {34, 5},  {39, 5},
        {7, 8},   {14, 16}, {18, 19}, {19, 19}, {20, 21}, {21, 21}, {22, 25}, {25, 25}, {23, 24}, {24, 24},
        {29, 30}, {30, 31}, {31, 31}, {35, 35}, {37, 38}, {38, 38}, {15, -1}, {26, -1}, {36, -1},
    };
    CGekman* p = Make();
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.ended);
        p->RunAnim(row.ended, 0, -1);
        p->mNodeFlags = 0;
        // Set to a nonzero value so that the clearing done when the next anim starts can be seen.
        p->mAnimSoundFlags = 3;
        p->mAnimDone = 0;
        p->ChainAnims();
        // The previous row may have left its own anim number here, so the call must write -1 when
        // nothing has ended and not merely leave the value alone.
        EXPECT_EQ(GekmanAnimDone, -1) << "nothing ended";
        p->mAnimDone = 1;
        p->ChainAnims();
        // For an anim without a successor, GekmanAnimDone stays -1 even though mAnimDone is set,
        // and the ended anim stays in place.
        if (row.next < 0) {
            EXPECT_EQ(GekmanAnimDone, -1);
            EXPECT_EQ(p->mAnim, row.ended);
            continue;
        }
        EXPECT_EQ(GekmanAnimDone, row.ended);
        EXPECT_EQ(p->mAnim, row.next);
        EXPECT_EQ(p->mAnimSoundFlags, 0);
        // The flag follows the anim that ended, not the one that starts: 29 ending into 30 leaves
        // it clear, while 30 ending into 31 sets it.
        EXPECT_EQ((p->mNodeFlags & 0x4000u) != 0, row.ended == 30 || row.ended == 31);
    }
}

// MoveBody scales the step by a factor taken from the anim and its frame, where 4096 means the
// full step. Anims 2, 8 and 35 surge and slow with the stride; 0 and 17 move evenly.
TEST_F(GekmanTest, TheGaitScalesTheStep) {
    // Taking the magnitude makes the sine repeat every half turn of 2048 and keeps it from pulling
    // the factor below its base. For anim 2 a frame is worth 128, so the pattern lasts 16 frames
    // and peaks at frame 8, where the angle is 1024, a quarter turn.
    auto sine = [](int32_t a) {
        const int32_t s = Math_Sin(a & 0xfff);
        return s < 0 ? -s : s;
    };
    struct SRow {
        int32_t anim, frame, factor;
    };
    const SRow rows[] = {
        {2, 0, 1024 + sine(0) / 2},
        {2, 8, 1024 + sine(8 * 128) / 2},
        {2, 5, 1024 + sine(5 * 128) / 2},
        {8, 5, 2048 + sine(5 * 4096 / 20) / 4},
        {8, 3, 2048 + sine(3 * 4096 / 20) / 4},
        {35, 6, 1024 + 3 * sine(6 * 4096 / 24) / 4},
        {35, 2, 1024 + 3 * sine(2 * 4096 / 24) / 4},
        {0, 3, 4096},
        {17, 3, 4096},
    };
    CGekman* p = Make();
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.anim) + "/" + std::to_string(row.frame));
        p->mAnim = uint16_t(row.anim);
        p->mFrame = int16_t(row.frame);
        p->mPos = CVector();
        p->mVel = CVector(10 * U, 0, 20 * U);
        // Decay takes the velocity shifted right by this amount off the velocity. A shift of 31
        // takes nothing off these positive values, so only the gait affects the step.
        p->mVelDecay = SDecayShifts{31, 31, 31};
        p->mFrames = 3;
        p->MoveBody();
        // The step is scaled and shifted down first and then multiplied by the frame count; the
        // other order could round differently. For anim 2 at frame 0 the factor is 1024, so x
        // moves 40960 * 1024 >> 12 = 10240 a frame, 30720 in three.
        EXPECT_EQ(p->mPos.x, ((10 * U * row.factor) >> 12) * 3);
        EXPECT_EQ(p->mPos.z, ((20 * U * row.factor) >> 12) * 3);
        EXPECT_EQ(p->mVel.x, 10 * U) << "the gait scales the step, not the velocity";
    }
}

// Velocity and spin are handled in opposite order. Velocity decays once and the new value is used
// for both frames: x falls from 8 to 4 units and the body moves 8. Spin turns the body at its old
// rate and decays afterwards: 10 for two frames adds 20, then becomes 5.
TEST_F(GekmanTest, MoveBodyDecaysAndSpins) {
    CGekman* p = Make();
    p->mAnim = 5;
    p->mPos = CVector();
    // The y value of 2000 lies below 2048, half a unit, so it is cut to 0 and gives no movement.
    // The z value decays from -4096 to -3072, which is large enough to be kept.
    p->mVel = CVector(8 * U, 2000, -U);
    p->mAccel = CVector(0, 0, 0);
    p->mVelDecay = SDecayShifts{1, 1, 2};
    p->mAngles = CSVector(0, 4090, 0);
    p->mSpin = CSVector(0, 10, 1);
    p->mSpinAccel = CSVector();
    p->mSpinDecay = SDecayShifts{1, 1, 1};
    p->mFrames = 2;
    p->mMotionReport = 0x1234;
    p->MoveBody();
    EXPECT_EQ(p->mVel, CVector(4 * U, 0, -U + U / 4)) << "within half a unit is 0";
    EXPECT_EQ(p->mPos, CVector(8 * U, 0, 2 * (-U + U / 4)));
    // Angles wrap at 4096: 4090 + 20 = 4110 becomes 14.
    EXPECT_EQ(p->mAngles.y, (4090 + 20) & 0xfff);
    EXPECT_EQ(p->mAngles.z, 2);
    EXPECT_EQ(p->mSpin.y, 5);
    // Halving by shift takes nothing off a spin of 1, since 1 >> 1 is 0. Without the explicit stop
    // the body would turn for ever.
    EXPECT_EQ(p->mSpin.z, 0) << "a spin of 1 stops";
    EXPECT_EQ(p->mMotionReport, 0u);
}

// ---- Hits ----

struct SHitRow {
    const char* pName;
    int32_t state;
    // Tells which fields of the hit count: 0x02 the kind, 0x04 the damage. A row with 0x02 alone
    // loses no health, whatever its damage says.
    uint8_t flags;
    int32_t kind;
    int16_t damage;
    int16_t health;
    // What Hit returns: 0 when the state ignores the blow and no health was lost, otherwise 1,
    // even if the state stays as it was.
    int32_t answer;
    int32_t newState;  // -1: unchanged
    int32_t anim;      // -1: not checked
    // Health is 16 bits wide and the loss is clamped. In the last row -32000 - 1000 would be
    // -33000, so it stops at -32768 and does not wrap to a positive value that would bring the
    // body back to life.
    int16_t healthAfter;
};

// Damage is taken before the state decides whether to react, so falling, settling and dying bodies
// still lose health. State 8 is the reaction to a blow and 20 is dying; kind 1 picks anim 14 and
// not 12, and kind 3 leaves state and anim alone unless it kills.
TEST_F(GekmanTest, HitsAndTheirAnswers) {
    const SHitRow rows[] = {
        {"a blow hurts", 1, 0x06, 5, 10, 100, 1, 8, 12, 90},
        {"kind 1 stuns", 2, 0x06, 1, 10, 100, 1, 8, 14, 90},
        {"kind 3 swells only", 1, 0x06, 3, 10, 100, 1, -1, -1, 90},
        {"no damage given", 3, 0x02, 5, 10, 100, 1, 8, 12, 100},
        {"a killing blow", 1, 0x06, 5, 150, 100, 1, 20, -1, -50},
        {"kind 3 that kills", 1, 0x06, 3, 150, 100, 1, 20, -1, -50},
        {"ignored by the fall, but it hurt", 18, 0x06, 5, 10, 100, 1, -1, -1, 90},
        {"ignored by the fall, and no harm", 18, 0x02, 5, 10, 100, 0, -1, -1, 100},
        {"ignored while settling, but it hurt", 0, 0x04, 0, 10, 100, 1, -1, -1, 90},
        {"a dead body is not killed again", 20, 0x06, 5, 10, -5, 1, -1, -1, -15},
        {"health far below 0 does not wrap", 1, 0x06, 5, 1000, -32000, 1, 20, -1, -32768},
    };
    for (const SHitRow& row : rows) {
        SCOPED_TRACE(row.pName);
        mWorld.mPositional.clear();
        CGekman* p = Make();
        p->mState = row.state;
        // A nonzero start, so that the reset to 0 on entering state 8 is visible.
        p->mSubState = 3;
        p->mHealth = row.health;
        HITINFO hit;
        hit.mFlags = row.flags;
        hit.mKind = row.kind;
        hit.mDamage = row.damage;
        // Moving the clock shows that the alert tick is written for every row, including the hits
        // that the state ignores.
        GameTicks = 20000;
        EXPECT_EQ(p->Hit(&hit), row.answer);
        EXPECT_EQ(p->mHealth, row.healthAfter);
        EXPECT_EQ(p->mState, row.newState < 0 ? row.state : row.newState);
        EXPECT_EQ(p->mAlertTick, 20000);
        EXPECT_EQ(p->mLastHitKind, (row.flags & 0x02) ? row.kind : 0);
        if (row.anim >= 0) {
            EXPECT_EQ(p->mAnim, row.anim);
        }
        if (row.newState == 8) {
            EXPECT_EQ(p->mSubState, 0);
            ASSERT_EQ(mWorld.mPositional.size(), 1u);
            // The cry is one of two sounds, 130 or 131, with the 0x8000 bit set. The list was
            // emptied for this row, so exactly one sound belongs to this hit.
            EXPECT_GE(mWorld.mPositional[0].first, 0x8000 | 130);
            EXPECT_LE(mWorld.mPositional[0].first, 0x8000 | 131);
            // A stun also takes the body's collision radius away; a plain blow leaves it at 128.
            EXPECT_EQ(p->mRadius, row.kind == 1 ? 0 : 128);
        }
        // Kind 3 works by queuing the swell, message 20, on the victim itself. A victim that dies
        // of the blow gets none.
        EXPECT_EQ(Messages(p, 20), row.kind == 3 && row.healthAfter > 0 ? 1 : 0);
        delete p;
    }
}

TEST_F(GekmanTest, AHitAlertsThePackButASwellingBlowDoesNot) {
    CGekman* pFellow = Make(500);
    CGekman* p = Make();
    p->mState = 1;
    // Exactly 300 ticks is old enough to be told again, so the missing message after the first hit
    // is due to kind 3 and not to a recent alert.
    pFellow->mAlertTick = int32_t(GameTicks.load()) - 300;
    HITINFO hit;
    hit.mFlags = 0x06;
    hit.mKind = 3;
    hit.mDamage = 5;
    p->Hit(&hit);
    EXPECT_EQ(Messages(pFellow, 7), 0);
    hit.mKind = 5;
    p->Hit(&hit);
    EXPECT_EQ(Messages(pFellow, 7), 1);
    // A fellow alerted less than 300 ticks ago is not told again.
    pFellow->mAlertTick = int32_t(GameTicks.load()) - 299;
    // The previous blow put the body into state 8; it goes back to 1 so that the third hit starts
    // like the second.
    p->mState = 1;
    p->Hit(&hit);
    // The count is still that of the earlier message, which the fellow has not handled; a new
    // alert would make it 2.
    EXPECT_EQ(Messages(pFellow, 7), 1);
}

// The side is marked only when the hit's direction is more than 256 steps of a 4096-step turn, or
// 22.5 degrees, off the facing. Flag 0x0400 stands for a positive difference and 0x0800 for a
// negative one; a hit closer to the facing sets neither.
TEST_F(GekmanTest, TheHitDirectionMarksTheSide) {
    for (const CVector& dir : {CVector(4096, 0, 0), CVector(-4096, 0, 0), CVector(0, 0, 4096), CVector(0, 0, -4096)}) {
        CGekman* p = Make();
        p->mState = 1;
        p->mAngles.y = 0;
        HITINFO hit;
        hit.mFlags = 0x0e;
        hit.mKind = 5;
        hit.mDamage = 1;
        hit.mDirection = dir;
        hit.mSlideFrames = 10;
        CSVector angles;
        // The expected angle comes from the same maths helpers, aimed at a point far out along the
        // direction, so the test does not fix which way angles run.
        Math_AnglesToPoint(angles, p->mPos, p->mPos + (dir << 12));
        const int32_t d = Math_AngleDelta(0, angles.y);
        EXPECT_EQ(p->Hit(&hit), 1);
        EXPECT_EQ((p->mNodeFlags & 0x0400u) != 0, d > 256) << d;
        EXPECT_EQ((p->mNodeFlags & 0x0800u) != 0, d < -256) << d;
        EXPECT_EQ(p->mAnim, 13) << "a hit with a direction slides";
        delete p;
    }
}

TEST_F(GekmanTest, AKind21SlideIsHalved) {
    CGekman* p = Make();
    p->mState = 1;
    HITINFO hit;
    hit.mFlags = 0x16;
    hit.mKind = 21;
    hit.mDamage = 1;
    hit.mDirection = CVector(4096, 0, 0);
    hit.mSlideSpeed = 100;
    hit.mSlideFrames = 10;
    EXPECT_EQ(p->Hit(&hit), 1);
    // The halving is written into the caller's own HITINFO, so passing the same struct to a second
    // hit would start from 50.
    EXPECT_EQ(hit.mSlideSpeed, 50);
    EXPECT_EQ(p->mState, 13);
    EXPECT_EQ(p->mCounter, 10);
    // The distance is spread over the frames: 4096 * 50 / 10 = 20480, or 5 units a frame for 10
    // frames.
    EXPECT_EQ(p->mVel, CVector(50 * U / 10, 0, 0));
    EXPECT_EQ(p->mAnim, 13);
}

// ---- Slides and pulls ----

TEST_F(GekmanTest, SlideProbes) {
    struct SRow {
        const char* pName;
        int32_t dirX, dirZ, speed, frames;
        int32_t blockAt;  // whole units from the probe start along x, 0: clear
        bool floor;
        bool slides;
        // With a wall in the way, the count is the frames needed to reach it less 2. At 100 units
        // in 10 frames, a wall at 60 is 6 frames off and gives 4, and one at 40 gives 2. A wall at
        // 30 is only 3 frames off, so the slide is refused and the state stays.
        int32_t counter;
        int16_t health;
    };
    const SRow rows[] = {
        {"clear", 4096, 0, 100, 10, 0, true, true, 10, 100},
        {"blocked late", 4096, 0, 100, 10, 60, true, true, 4, 100},
        {"blocked at 4 frames", 4096, 0, 100, 10, 40, true, true, 2, 100},
        {"blocked early", 4096, 0, 100, 10, 30, true, false, 0, 100},
        {"blocked behind", 4096, 0, 100, 10, -60, true, false, 0, 100},
        {"backwards, blocked late", -4096, 0, 100, 10, -60, true, true, 4, 100},
        {"off the walkable area", 4096, 0, 100, 10, 0, false, true, 10, 0},
        {"no frames", 4096, 0, 100, 0, 0, true, false, 0, 100},
        {"no speed, blocked where it stands", 4096, 0, 0, 10, 1, true, false, 0, 100},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pName);
        CGekman* p = Make();
        p->mState = 1;
        p->mCounter = 0;
        mWorld.mFloor = row.floor;
        // The sight probe starts 60 units along y from the body's position, not at the position
        // itself, so wall distances are laid out from here.
        const CVector start(p->mPos.x, p->mPos.y + (60 << 12), p->mPos.z);
        if (row.blockAt != 0) {
            mWorld.mSightBlocks = 1;
            // The value 1 is a marker, not a distance: the wall is then the start point itself.
            // With a speed of 0 as well, the frame count must not come from dividing by a zero
            // step.
            mWorld.mSightHit = row.blockAt == 1 ? start : start + CVector(row.blockAt * U, 0, 0);
        }
        mCapture->Clear();
        p->StartSlide(row.speed, row.frames, CVector(row.dirX, 0, row.dirZ));
        // The world is shared by the rows, so the wall and the missing floor are taken away before
        // the next body is made.
        mWorld.mSightBlocks = 0;
        mWorld.mFloor = true;
        EXPECT_EQ(p->mState, row.slides ? 13 : 1);
        EXPECT_EQ(p->mHealth, row.health);
        if (row.frames == 0) {
            EXPECT_TRUE(mCapture->Saw("Illegal to specify 0 frames for HITINFO slide frames."));
        }
        if (row.slides) {
            EXPECT_EQ(p->mCounter, row.counter);
            // A wall shortens the count but not the speed. The row blocked at 60 units still moves
            // 10 a frame, so in 4 frames it covers 40 and stops short of the wall.
            EXPECT_EQ(p->mVel, CVector(row.dirX * row.speed / row.frames, 0, row.dirZ * row.speed / row.frames));
            EXPECT_EQ(p->mVelDecay.x, 31);
            EXPECT_EQ(p->mSubState, 0);
        }
        delete p;
    }
}

// A body without health that carries a side mark spins while it slides. A full turn of 4096 is
// taken off the angle to the slide's end before it is divided by the frames, so the body goes the
// long way round. A difference of 1024 over 16 frames would give -192 a frame.
TEST_F(GekmanTest, ADeadSlideFromTheSideSpins) {
    CGekman* p = Make();
    p->mHealth = 0;
    p->mAngles.y = 0;
    p->mNodeFlags = 0x0400;
    const CVector dir(4096, 0, 0);
    p->StartSlide(160, 16, dir);
    ASSERT_EQ(p->mState, 13);
    EXPECT_NE(p->mNodeFlags & 0x1000u, 0u);
    EXPECT_EQ(p->mSpinPitch, 0);
    CSVector angles;
    Math_AnglesToPoint(angles, p->mPos, p->mPos + CVector(160 * U, 0, 0));
    EXPECT_EQ(p->mSpinYaw, (Math_AngleDelta(0, angles.y) - 4096) / 16);
}

TEST_F(GekmanTest, PullProbes) {
    struct SRow {
        const char* pName;
        int32_t velX;
        int32_t blockAt;  // whole units along x, 0: clear
        bool floor;
        int32_t answer;  // Yank's
        // At 10 units a frame, a wall at 100 is 10 frames off and gives 10 - 2 = 8. The result is
        // held between 1 and 80: a wall at 900 would give 88 and one at 10 would give -1. With no
        // wall in sight the count is 666.
        int32_t counter;
        // An accepted pull costs 50 of the 100 health. Off the walkable area another 100 goes,
        // leaving -50. A refused pull costs nothing.
        int16_t health;
        bool backwards;
    };
    const SRow rows[] = {
        {"no wall", 10, 0, true, 1, 666, 50, false},
        {"a wall ahead", 10, 100, true, 1, 8, 50, false},
        {"a wall beyond the longest pull", 10, 900, true, 1, 80, 50, false},
        {"a wall at once", 10, 10, true, 1, 1, 50, false},
        {"a wall behind", 10, -100, true, 0, 0, 100, false},
        {"pulled backwards into a wall", -10, -100, true, 1, 8, 50, false},
        {"off the walkable area", 10, 0, false, 1, 666, -50, true},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pName);
        CGekman* p = Make();
        p->mState = 1;
        mWorld.mFloor = row.floor;
        if (row.blockAt != 0) {
            mWorld.mSightBlocks = 1;
            mWorld.mSightHit = p->mPos + CVector(row.blockAt * U, 0, 0);
        }
        // A wall counts only if it lies ahead along the pull, so the same wall at -100 stops a
        // pull towards -x and refuses one towards +x.
        EXPECT_EQ(p->Yank(nullptr, CVector(row.velX * U, 0, 0), nullptr), row.answer);
        mWorld.mSightBlocks = 0;
        mWorld.mFloor = true;
        EXPECT_EQ(p->mHealth, row.health);
        EXPECT_EQ(p->mState, row.answer ? 10 : 1);
        if (row.answer) {
            EXPECT_EQ(p->mCounter, row.counter);
            EXPECT_EQ(p->mVel, CVector(row.velX * U, 0, 0));
            EXPECT_EQ((p->mBaddyFlags & 0x10u) != 0, row.backwards);
        }
        delete p;
    }
}

// With a path as the third argument, Yank enters state 12 in place of 10, and the zero velocity
// does not matter. The health cost is the same 50.
TEST_F(GekmanTest, AThrowAlongAPathTakesThePoints) {
    CGekman* p = Make();
    p->mState = 1;
    auto* pOld = static_cast<CVector*>(Mem_New(8 * sizeof(CVector)));
    // Gives the body an older path, so that the throw has to replace one and not just fill an
    // empty pointer.
    p->mpThrowPoints = pOld;
    auto* pPath = static_cast<CVector*>(Mem_New(8 * sizeof(CVector)));
    EXPECT_EQ(p->Yank(nullptr, CVector(), pPath), 1);
    EXPECT_EQ(p->mState, 12);
    EXPECT_EQ(p->mHealth, 50);
    // The array is taken over, not copied: the body holds the very pointer passed in. The caller
    // must therefore allocate it with Mem_New and not free it afterwards.
    EXPECT_EQ(p->mpThrowPoints, pPath);
}

TEST_F(GekmanTest, TheGrabIsRefusedInSomeStates) {
    CGekman* p = Make();
    // State 16 is in the list because it is the one an accepted grab enters, so a second grab
    // cannot restart it.
    for (int32_t state : {20, 21, 18, 10, 11, 13, 15, 16, 0}) {
        p->mState = state;
        EXPECT_EQ(p->GoToPoint(CVector(100 * U, 0, 0)), 0) << state;
    }
    p->mState = 1;
    // The point takes the body's own y, so it lies level with the body.
    EXPECT_EQ(p->GoToPoint(CVector(100 * U, p->mPos.y, 0)), 1);
    EXPECT_EQ(p->mState, 16);
    EXPECT_NE(p->mBaddyFlags & 0x40u, 0u);
}

// ---- The pack's roles ----

TEST_F(GekmanTest, AnAttackerEightPostsAndANinthMember) {
    mpHero->mPos = CVector(0, -100 * U, 0);
    CGekman* pAttacker = Make(0, 600);
    EXPECT_EQ(pAttacker->ClaimFlankPost(), 1);
    EXPECT_EQ(GekmanAttacker, pAttacker);
    EXPECT_EQ(pAttacker->mCloseRole, 1);
    std::vector<CGekman*> posts;
    for (int32_t i = 0; i < 8; ++i) {
        // Bit 0 of i picks the side in x and bit 1 the side in z, so each corner is used twice.
        // The second one at a corner finds its favoured post taken and must move on. All stand
        // about 955 units from the hero, farther than the attacker, so none can claim its role.
        const int32_t x = (i & 1) ? 700 : -700, z = (i & 2) ? 650 : -650;
        CGekman* p = Make(x, z);
        EXPECT_EQ(p->ClaimFlankPost(), 1) << i;
        EXPECT_EQ(p->mCloseRole, 2);
        EXPECT_EQ(p->mFlankBit, 1 << p->mFlankPost);
        EXPECT_EQ(p->mAnimMode, 4);
        posts.push_back(p);
    }
    EXPECT_EQ(GekmanFlankPosts, 0xff);
    for (size_t i = 0; i < posts.size(); ++i)
        for (size_t j = i + 1; j < posts.size(); ++j)
            EXPECT_NE(posts[i]->mFlankPost, posts[j]->mFlankPost);
    // Not more than 150 units nearer than the attacker: no role.
    CGekman* pNinth = Make(0, 500);
    EXPECT_EQ(pNinth->ClaimFlankPost(), 0);
    EXPECT_EQ(pNinth->mCloseRole, 0);
    EXPECT_EQ(GekmanAttacker, pAttacker);
    // Much nearer: the attacker's role passes over.
    CGekman* pNear = Make(0, 300);
    EXPECT_EQ(pNear->ClaimFlankPost(), 1);
    EXPECT_EQ(GekmanAttacker, pNear);
    EXPECT_EQ(pAttacker->mCloseRole, 0);
    // Giving a post back frees its bit.
    const uint8_t bit = posts[3]->mFlankBit;
    posts[3]->ReleaseFlankPost();
    EXPECT_EQ(GekmanFlankPosts, uint8_t(0xff & ~bit));
    EXPECT_EQ(posts[3]->mCloseRole, 0);
    // A translucent hero hands out nothing.
    mpHero->mTranslucent = 1;
    EXPECT_EQ(posts[3]->ClaimFlankPost(), 0);
    mpHero->mTranslucent = 0;
}

TEST_F(GekmanTest, ThePreferredPostFollowsTheQuarter) {
    struct SRow {
        // With the hero at 0, 0, the quarter gives a main post: 1 for x above 0 and z not above 0,
        // 7 for both above, 5 for z alone above, 3 for neither. Zero counts with the negative
        // side. A preferred post one to three places before the main one, counted round the eight,
        // becomes the main one; the others tried here are kept. In quarter 7, post 4 becomes 7
        // while 0 stays.
        int32_t x, z, preferred, post;
    };
    const SRow rows[] = {
        {500, -500, 0, 1}, {500, 0, 6, 1},    {500, -10, 7, 1}, {500, -500, 3, 3}, {500, 500, 4, 7},  {10, 10, 5, 7},
        {500, 500, 6, 7},  {500, 500, 0, 0},  {0, 500, 2, 5},   {-500, 1, 3, 5},   {-1, 500, 4, 5},   {0, 500, 7, 7},
        {0, 0, 0, 3},      {-500, -500, 1, 3}, {-500, 0, 2, 3}, {-500, -500, 5, 5},
    };
    mpHero->mPos = CVector(0, -100 * U, 0);
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.z) + " " + std::to_string(row.preferred));
        GekmanFlankPosts = 0;
        CGekman* p = Make(row.x, row.z);
        p->mStandY = -1000 * U;  // out of the hero's height band: it cannot be the attacker
        p->mFlankPost = uint8_t(row.preferred);
        EXPECT_EQ(p->ClaimFlankPost(), 1);
        EXPECT_EQ(p->mFlankPost, row.post);
        EXPECT_EQ(GekmanAttacker, nullptr);
        delete p;
    }
    // A taken post passes to the next free one.
    GekmanFlankPosts = 0x0e;
    CGekman* p = Make(500, -500);
    p->mStandY = -1000 * U;
    p->mFlankPost = 0;
    EXPECT_EQ(p->ClaimFlankPost(), 1);
    EXPECT_EQ(p->mFlankPost, 4);
}

// ---- Messages ----

TEST_F(GekmanTest, MessagesByType) {
    CGekman* p = Make();
    p->mState = 1;
    new CMessage(p, p, 5, nullptr);
    p->HandleMessages();
    EXPECT_EQ(p->mState, 14);
    EXPECT_EQ(p->mSubState, 0);
    EXPECT_EQ(p->mpMessages, nullptr);
    // In the trapped state a new trap web waits until the hold has begun.
    p->mSubState = 1;
    new CMessage(p, p, 5, nullptr);
    p->HandleMessages();
    EXPECT_EQ(Messages(p, 5), 1);
    // In sub-state 3 the waiting message is accepted at last: the hold goes back to sub-state 2
    // with its counter cleared, and the message leaves the list.
    p->mSubState = 3;
    p->mCounter = 4;
    p->HandleMessages();
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_EQ(p->mCounter, 0);
    EXPECT_EQ(Messages(p, 5), 0);

    // Message 6 enters state 15 and queues a wait node, so that state is driven by the action
    // list.
    p->mState = 1;
    new CMessage(p, p, 6, nullptr);
    p->HandleMessages();
    EXPECT_EQ(p->mState, 15);
    ASSERT_NE(p->mpActions, nullptr);
    EXPECT_NE(dynamic_cast<CStateWaitNode*>(p->mpActions), nullptr);

    // Message 10 carries a point. Handling it in state 8 refreshes the alert tick but must not
    // break off the reaction to a blow.
    GameTicks = 30000;
    p->mState = 8;
    SMessageParams params;
    const CVector point(0, 0, 9000 * U);
    params.mNumVectors = 1;
    params.mpVectors[0] = &point;
    new CMessage(nullptr, p, 10, &params);
    p->HandleMessages();
    EXPECT_EQ(p->mAlertTick, 30000);
    EXPECT_EQ(p->mState, 8);

    p->mAngles.x = 80;
    p->mRiseSpeed = 10;
    p->mNodeFlags |= 0x20;
    // Kept because message 19 moves the body: it adds the rise speed times 6144 to y, here 10 *
    // 6144 or 15 units, then clears the speed, the pitch and flag 0x20.
    const int32_t y = p->mPos.y;
    new CMessage(nullptr, p, 19, nullptr);
    p->HandleMessages();
    EXPECT_EQ(p->mAngles.x, 0);
    EXPECT_EQ(p->mPos.y, y + 10 * 6144);
    EXPECT_EQ(p->mRiseSpeed, 0);
    EXPECT_EQ(p->mNodeFlags & 0x20u, 0u);

    // While dying, messages 10 and below are only marked handled.
    p->mState = 20;
    new CMessage(p, p, 5, nullptr);
    new CMessage(p, p, 6, nullptr);
    p->HandleMessages();
    EXPECT_EQ(p->mState, 20);
    EXPECT_EQ(p->mpMessages, nullptr);
}

TEST_F(GekmanTest, AFellowsAlertIsAnsweredOnlyWhileIdleOrWalking) {
    mpHero->mPos = CVector(0, -100 * U, 400 * U);
    CGekman* pSender = Make(0, 600);
    for (int32_t state : {1, 2, 3, 8}) {
        CGekman* p = Make(0, -300);
        p->mState = state;
        new CMessage(pSender, p, 7, nullptr);
        p->HandleMessages();
        EXPECT_EQ(p->mState, state == 1 || state == 2 ? 2 : state) << state;
        if (state <= 2) {
            EXPECT_NE(p->mRequests & 0x01u, 0u);
            // The tick is set 240 back and not to now. With the limit of 300 ticks, the body can
            // be alerted again after another 60.
            EXPECT_EQ(p->mAlertTick, int32_t(GameTicks.load()) - 240);
        }
        delete p;
    }
}

// One swell message drives the whole effect: it stays queued and each HandleMessages call advances
// it a step. The ninth call straightens the parts, drops the posed flag and removes the message.
TEST_F(GekmanTest, ASwellLastsEightDeliveries) {
    CGekman* p = Make();
    p->mState = 1;
    new CMessage(p, p, 20, nullptr);
    // Four steps go half of the remaining way to 1600, giving 800, 1200, 1400 and 1500. Four more
    // halve the value and drop the fraction, so 375 becomes 187 and then 93.
    const int32_t expected[8] = {800, 1200, 1400, 1500, 750, 375, 187, 93};
    for (int32_t i = 0; i < 8; ++i) {
        p->HandleMessages();
        ASSERT_NE(p->mpParts, nullptr);
        EXPECT_EQ(p->mpParts[5].mRotation.z, expected[i]) << i;
        // Part 8 mirrors part 5 exactly. It takes the negated result, since shifting -375 itself
        // would give -188 and not -187.
        EXPECT_EQ(p->mpParts[8].mRotation.z, -expected[i]) << i;
        EXPECT_NE(p->mFlags & CBody::BODYFLAG_POSED, 0);
        EXPECT_EQ(Messages(p, 20), 1);
    }
    p->HandleMessages();
    EXPECT_EQ(p->mpParts[5].mRotation.z, 0);
    EXPECT_EQ(p->mpParts[8].mRotation.z, 0);
    EXPECT_EQ(p->mFlags & CBody::BODYFLAG_POSED, 0);
    EXPECT_EQ(p->mpMessages, nullptr);
}

// ---- What the destructor gives back ----

TEST_F(GekmanTest, TheDestructorClearsTheThrower) {
    CGekman* p = Make();
    p->mState = 7;
    // The global points at the body that is throwing. Were it not cleared, it would be left
    // pointing at deleted memory.
    GekmanThrower = p;
    delete p;
    EXPECT_EQ(GekmanThrower, nullptr);
}

TEST_F(GekmanTest, TheDestructorReleasesLiveClawTrails) {
    CGekman* p = Make();
    p->mTrailLeft = 1;
    p->mTrailRight = 1;
    p->UpdateClawTrails();
    // The pointers are saved because the body is gone when they are checked. The trails outlive
    // it: the destructor marks them released and does not delete them.
    CFadingBitTrail* pLeft = p->mpTrailLeft;
    CFadingBitTrail* pRight = p->mpTrailRight;
    ASSERT_NE(pLeft, nullptr);
    ASSERT_NE(pRight, nullptr);
    EXPECT_EQ(pLeft->mReleased, 0);
    delete p;
    EXPECT_EQ(pLeft->mReleased, 1);
    EXPECT_EQ(pRight->mReleased, 1);
}

TEST_F(GekmanTest, TheDestructorGivesTheRolesBack) {
    CGekman* pAttacker = Make();
    CGekman* pPost = Make(300);
    GekmanAttacker = pAttacker;
    pAttacker->mCloseRole = 1;
    pPost->mCloseRole = 2;
    pPost->mFlankBit = 1 << 3;
    // Bit 5 stands for a post held by someone else. The destructor may clear only its own bit, 3,
    // and not the whole mask.
    GekmanFlankPosts = (1 << 3) | (1 << 5);
    delete pPost;
    EXPECT_EQ(GekmanFlankPosts, 1 << 5);
    delete pAttacker;
    EXPECT_EQ(GekmanAttacker, nullptr);
}

// However the seizer leaves its hold, by a blow, by dying, by deletion or by being pulled away,
// the hero must be told to break free. Otherwise he would stay seized with nobody holding him.
TEST_F(GekmanTest, ASeizerLeavingItsHoldFreesTheHero) {
    enum EWay { HIT, DEATH, DELETION, YANK };
    for (EWay way : {HIT, DEATH, DELETION, YANK}) {
        SCOPED_TRACE(int(way));
        CGekman* p = Make();
        p->mState = 4;
        p->mSubState = 9;
        // Set up anew for each way, since the way before has already raised mBreakFree.
        mpHero->mState = PS_SEIZED;
        mpHero->mBreakFree = 0;
        HITINFO hit;
        hit.mFlags = 0x06;
        hit.mKind = 5;
        hit.mDamage = way == DEATH ? 500 : 10;
        if (way == DELETION) {
            delete p;
        } else if (way == YANK) {
            p->Yank(nullptr, CVector(10 * U, 0, 0), nullptr);
            EXPECT_EQ(p->mState, 10);
        } else {
            p->Hit(&hit);
            EXPECT_EQ(p->mState, way == DEATH ? 20 : 8);
        }
        EXPECT_EQ(mpHero->mBreakFree, 1);
    }
}

// ---- Footprints ----

TEST_F(GekmanTest, FootprintsFadeEvenAtFullRate) {
    struct SRow {
        // A print loses half the elapsed frames in green, but at least 1: 6 frames take 3, 5 take
        // 2, and 1 takes 1 where plain halving would take nothing. A print that reaches 0 is
        // deleted and its slot cleared.
        int32_t frames, green, after;  // after -1: deleted
    };
    const SRow rows[] = {{1, 100, 99}, {2, 100, 99}, {6, 100, 97}, {1, 1, -1}, {4, 2, -1}, {5, 3, 1}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.frames) + "/" + std::to_string(row.green));
        CGekman* p = Make();
        // A new print's green is half of this count, so doubling the wanted value gives the
        // starting colour.
        p->mFootprintFrames = row.green * 2;
        p->Footstep(5);
        ASSERT_NE(p->mpFootprints[0], nullptr);
        EXPECT_EQ((p->mpFootprints[0]->mColour >> 8) & 0xff, uint32_t(row.green));
        p->mFrames = row.frames;
        p->FadeFootprints();
        if (row.after < 0) {
            EXPECT_EQ(p->mpFootprints[0], nullptr);
        } else {
            ASSERT_NE(p->mpFootprints[0], nullptr);
            // The whole colour is compared, so the fade must leave nothing in the other bytes.
            EXPECT_EQ(p->mpFootprints[0]->mColour, uint32_t(row.after) << 8);
        }
        delete p;
    }
}

TEST_F(GekmanTest, FootstepsNeverRepeatAndLeaveARingOfPrints) {
    CGekman* p = Make();
    p->mFootprintFrames = 240;
    // Footstep(5) finds the foot through hook 5, which the hook table test ties to part 14. The y
    // of -50 units is there to show that the foot's height is not used.
    mWorld.mPartPos[14] = CVector(7 * U, -50 * U, 9 * U);
    // A fixed seed makes the choice of sounds repeatable.
    Rand_Seed(3);
    int32_t last = GekmanLastFootstep;
    for (int32_t i = 0; i < 20; ++i) {
        p->Footstep(5);
        EXPECT_NE(GekmanLastFootstep, last);
        EXPECT_GE(GekmanLastFootstep, 0x8000 | 120);
        EXPECT_LE(GekmanLastFootstep, 0x8000 | 123);
        last = GekmanLastFootstep;
    }
    // Twenty prints in eight slots go round twice and leave the next slot at 4, so older prints
    // are replaced and the body never holds more than eight.
    EXPECT_EQ(p->mNextFootprint, 20 % 8);
    int32_t prints = 0;
    for (CQuadBit* q : p->mpFootprints) {
        ASSERT_NE(q, nullptr);
        ++prints;
        EXPECT_EQ(q->mProtected, 1);
        EXPECT_EQ(q->mDepthBias, 32);
        EXPECT_NE(q->mQuadFlags & CQuadBit::QUAD_ADDITIVE, 0u);
        EXPECT_EQ(q->mColour, 120u << 8);
    }
    EXPECT_EQ(prints, 8);
    // On the ground under the body, at the foot's x and z.
    const CQuadBit* q0 = p->mpFootprints[0];
    // The centre is the mean of four points, mPos and three corners, hence the shift by 2.
    const CVector c = (q0->mPos + q0->mCorner[0] + q0->mCorner[1] + q0->mCorner[2]) >> 2;
    EXPECT_EQ(c.x, 7 * U);
    EXPECT_EQ(c.z, 9 * U);
    EXPECT_EQ(c.y, 0);
}

}  // namespace
