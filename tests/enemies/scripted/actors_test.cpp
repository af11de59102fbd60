// Velvix, the clone and Pyrel: the modules' slots, creation from their nodes, the drop and the landing,
// the scene's end, the head's turn, the blob shadow, both integrations, the skipped cut scene and hits.
#include <gtest/gtest.h>

#include "core/modules/module.h"
#include "core/util/utils.h"
#include "hero/hero.h"
#include "tests/enemies/scripted/scripted_fixture.h"
#include "world/base/message.h"

namespace {
// A list is a run of commands, each led by a time word. This value in that place lets the command
// run without waiting, while a positive one such as 100 or 200 holds it back.
constexpr int16_t AT_ONCE = -1;
constexpr int32_t TARGET = 20;

class ActorsTest : public ScriptedTest {
protected:
    // Updates with the frames given, stepping the anims as the item list would.
    static void Run(CScriptedActor* p, int32_t updates, int32_t frames = 2) {
        // A dead actor gets no further update, so a test may ask for more updates than the actor
        // survives and still read its fields, because nothing here deletes it.
        for (int32_t i = 0; i < updates && !p->IsDead(); ++i) {
            // The frame count must be in place before StepAnim and Update, since the integration
            // in the update works from it.
            p->mFrames = frames;
            p->StepAnim();
            p->Update();
        }
    }
    // Lands the actor from its node on the floor at y = 0 and starts its scene.
    static void Land(CScriptedActor* p) {
        for (int32_t i = 0; i < 200 && p->mState == ACTOR_DROP && !p->IsDead(); ++i)
            Run(p, 1);
    }
};

TEST_F(ActorsTest, EachModuleFillsItsSlots) {
    struct SRow {
        const char* pModule;
        ModuleUserFn pCreate;
        ModuleUnloadFn pUnload;
    };
    const SRow rows[] = {{"velvix", Velvix_Create, Velvix_DeleteAll}, {"vtclone", Clone_Create, Clone_DeleteAll},
                         {"pyrel", Pyrel_Create, Pyrel_DeleteAll},    {"gekkar", Gekkar_Create, Gekkar_DeleteAll},
                         {"em", ElsaMarn_Create, ElsaMarn_DeleteAll}, {"tidewend", Tidewend_Create, Tidewend_DeleteAll}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pModule);
        Module_Load(row.pModule, 1);
        ASSERT_NE(LoadedModules, nullptr);
        EXPECT_EQ(LoadedModules->mpUser[0], row.pCreate);
        EXPECT_EQ(LoadedModules->mpUnload, row.pUnload);
        // Each module goes before the next one is loaded, so a row reads its own entry at
        // LoadedModules.
        Module_Unload(row.pModule);
    }
}

// Velvix takes her model from the level, so she has two rows. The node holds the position in whole
// units and the actor holds it scaled by U.
TEST_F(ActorsTest, EachIsBuiltFromItsNode) {
    struct SRow {
        uint16_t type;
        const char* pLevel;
        const char* pModel;
        int32_t anim;
    };
    const SRow rows[] = {{VELVIX, "l1a1_t", "velvix", 12}, {VELVIX, "l8a3_t", "vx2", 12},
                         {VTCLONE, "l1a1_t", "vantor", 202}, {PYREL, "l8a3_t", "pyrel", 4}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::string(row.pModel) + " on " + row.pLevel);
        SetLevel(row.pLevel);
        const size_t at = PutActorNode(row.type, CVector(10, -20, 30), {AT_ONCE, 255});
        auto* p = static_cast<CScriptedActor*>(CreateAt(row.type, at));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(BaddyList, p);
        EXPECT_EQ(p->mType, row.type);
        EXPECT_EQ(p->mRegion, RegionOf(row.pModel));
        EXPECT_EQ(p->mPos, CVector(10 * U, -20 * U, 30 * U));
        EXPECT_EQ(p->mNode, ACTOR_NODE);
        EXPECT_EQ(p->mFootOffset, 100);
        EXPECT_EQ(p->mAnim, row.anim);
        EXPECT_EQ(p->mAnimMode, CSuper::ANIM_ONCE);
        // Comparing with the whole mask demands both bits; a test against zero would pass with
        // either one.
        EXPECT_EQ(p->mFlags & 0x480, 0x480);
        EXPECT_EQ(p->mState, ACTOR_DROP);
        EXPECT_EQ(p->mSubState, 0);
        EXPECT_EQ(p->mRadius, 0);
        EXPECT_EQ(p->mLookNode, ACTOR_NO_NODE);
        // The list starts 18 bytes into the actor's data and is read in place, not from a copy.
        // The node's data must therefore stay where it is for as long as the actor runs. Creation
        // leaves the reader on the first word.
        EXPECT_EQ(p->mList.mpAt, mWorld.mNodes[ACTOR_NODE].Data().data() + at + 18);
        delete p;
    }
    // The clone wears the hero's model with his ground shadow and its own part mask.
    CScriptedActor* p = MakeActor(VTCLONE, {});
    EXPECT_NE(p->mItemFlags & CItem::ITEMFLAG_SHADOW, 0);
    EXPECT_EQ(p->mShadowSize, 48);
    // Only four bits of the mask are compared: 6 and 11 must be set and 5 and 10 clear, which
    // gives 0x840 out of 0xC60. The other bits are left open.
    EXPECT_EQ(p->mHiddenParts[0] & ((1u << 5) | (1u << 10) | (1u << 6) | (1u << 11)), (1u << 6) | (1u << 11));
}

TEST_F(ActorsTest, BadNodeDataMakesNothing) {
    const size_t at = PutActorNode(VELVIX, CVector(), {});
    const size_t size = mWorld.mNodes[ACTOR_NODE].Size();
    // Ten bytes are left from this offset, fewer than the 18 that come before the list, so
    // creation has to refuse before it reads the placement.
    EXPECT_EQ(CreateAt(VELVIX, size - 10), nullptr) << "no room for the placement";
    EXPECT_TRUE(mCapture->Saw("Velvix data of node 7 runs past the node"));
    PutPoint(3, CVector());
    // The pointer lies in the data of ACTOR_NODE but the record names node 3, so the check of the
    // pointer against the named node's own range has to fail.
    STrigCreateRecord record{mWorld.mNodes[ACTOR_NODE].Data().data() + at, 3, PYREL};
    // The result starts as a non-null dummy, so finding null afterwards proves that the create
    // function wrote it on its failure path.
    CItem* pOut = reinterpret_cast<CItem*>(1);
    Pyrel_Create(reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(&pOut));
    EXPECT_EQ(pOut, nullptr) << "data of another node";
    EXPECT_TRUE(mCapture->Saw("Pyrel data does not lie in node 3"));
    // A refused creation must not leave a half-built actor linked in the list.
    EXPECT_EQ(BaddyList, nullptr);
    pOut = reinterpret_cast<CItem*>(1);
    Clone_Create(0, reinterpret_cast<intptr_t>(&pOut));
    EXPECT_EQ(pOut, nullptr) << "no record";
}

// Follows the drop through its substates: 0 finds the floor, turns her and sets gravity, 1 falls,
// and 2 waits for the landing anim before the scene begins.
TEST_F(ActorsTest, SheDropsLandsAndStartsHerScene) {
    CScriptedActor* p = MakeActor(VELVIX, {AT_ONCE, 4, 1, 1, 1, 100, 255}, CVector(0, -300, 0));
    Run(p, 1);
    EXPECT_EQ(p->mSubState, 1);
    EXPECT_EQ(p->mGravity, 0x2000);
    EXPECT_EQ(p->mRegs[0], 0) << "the floor at y 0, in whole units";
    CSVector toward;
    Math_AnglesToPoint(toward, p->mPos, CVector(0, p->mPos.y, 5000 * U));
    EXPECT_EQ(p->mAngles.y, toward.y) << "facing the hero";
    int32_t updates = 0;
    // The cap of 100 updates turns a fall that never ends into a failed assertion below instead of
    // a hang.
    while (p->mSubState == 1 && updates < 100) {
        Run(p, 1);
        ++updates;
    }
    ASSERT_EQ(p->mSubState, 2);
    // Up is negative y. With the floor at 0 and a foot offset of 100, her origin comes to rest at
    // -100, snapped there exactly and not left wherever the last step ended.
    EXPECT_EQ(p->mPos.y, -100 * U) << "her feet on the floor";
    EXPECT_EQ(p->mVel, CVector());
    EXPECT_EQ(p->mGravity, 0);
    EXPECT_EQ(p->mAnim, 7);
    ASSERT_FALSE(mWorld.mPositional.empty());
    EXPECT_EQ(mWorld.mPositional.back().first, 0x819A);
    // The list must not start during the drop, though its first command is due at once.
    EXPECT_TRUE(mWorld.mSpeech.empty());
    // The end of the landing anim is set by hand. The update that sees it only changes the state,
    // and the list is first read in the one after, hence two runs before the speech is checked.
    p->mAnimDone = 1;
    Run(p, 1);
    EXPECT_EQ(p->mState, ACTOR_SCENE);
    Run(p, 1);
    EXPECT_EQ(mWorld.mSpeech.size(), 1u) << "the list runs";
    // The 100 ahead of the closing 255 is still being waited out, so the list has not ended.
    EXPECT_EQ(p->mListActive, 1);
}

// The pull is gravity - v / 16, which reaches zero at v = 16 x 0x2000 = 0x20000, or 32 units a
// frame. Each two-frame step adds twice the pull and so closes an eighth of the remaining gap; 200
// steps leave only rounding, which the tolerance of 64 covers.
TEST_F(ActorsTest, TheFallLevelsOffAtThirtyTwoUnitsAFrame) {
    CScriptedActor* p = MakeActor(VELVIX, {}, CVector(0, -30000, 0));
    mWorld.mFloorY = 0;
    p->mGravity = 0x2000;
    p->mState = ACTOR_DROP;
    p->mSubState = 1;
    for (int32_t i = 0; i < 200; ++i) {
        p->mFrames = 2;
        // Integrate is called directly, so no landing check can stop the fall before the speed has
        // settled.
        p->Integrate();
    }
    EXPECT_NEAR(p->mVel.y, 32 * U, 64);
}

TEST_F(ActorsTest, AnActorAboveNothingNeverLands) {
    mWorld.mFloor = false;
    for (uint16_t type : {VELVIX, VTCLONE, PYREL}) {
        SCOPED_TRACE(type);
        CScriptedActor* p = MakeActor(type, {AT_ONCE, 4, 1, 1, 1, AT_ONCE, 255});
        // The count is taken after creation, so only probes made by the updates are compared with
        // the ten runs.
        const int32_t probes = mWorld.mFloorProbes;
        Run(p, 10);
        EXPECT_EQ(p->mState, ACTOR_DROP);
        EXPECT_EQ(p->mSubState, 0);
        EXPECT_EQ(p->mPos, CVector());
        EXPECT_GE(mWorld.mFloorProbes - probes, 10) << "it looks again every update";
        EXPECT_TRUE(mWorld.mSpeech.empty());
        delete p;
    }
}

TEST_F(ActorsTest, TheLandingStepSoundsOnceAtFrameEighteenOfAnimEight) {
    CScriptedActor* p = MakeActor(VELVIX, {AT_ONCE, 6, 8, 100, 100, 255});
    // Without a floor the drop stays in substate 0, so the landing cannot start its own anim or
    // add its own sound to the list checked below.
    mWorld.mFloor = false;  // she stays put: only the sound matters here
    p->RunAnim(8, 0, -1);
    // Frame 18 comes twice within one play of the anim, yet only the first may sound. Update is
    // called without StepAnim so that the frame set by hand is the one it sees.
    for (int32_t frame : {16, 17, 18, 19, 18}) {
        p->mFrame = int16_t(frame);
        p->mFrames = 2;
        p->Update();
    }
    std::vector<uint16_t> sounds;
    for (const auto& s : mWorld.mPositional)
        sounds.push_back(s.first);
    EXPECT_EQ(sounds, std::vector<uint16_t>{0x819B});
    p->RunAnim(3, 0, -1);
    p->Update();
    EXPECT_EQ(p->mBaddyFlags & CScriptedActor::BADDYFLAG_STEP_SOUND, 0u) << "another anim clears the mark";
    // With the mark cleared, a new play of anim 8 sounds again, which brings the count to two.
    p->RunAnim(8, 0, -1);
    p->mFrame = 18;
    p->Update();
    EXPECT_EQ(mWorld.mPositional.size(), 2u);
    // The others have no such step.
    CScriptedActor* pClone = MakeActor(VTCLONE, {});
    pClone->RunAnim(8, 0, -1);
    pClone->mFrame = 18;
    pClone->Update();
    EXPECT_EQ(mWorld.mPositional.size(), 2u);
}

TEST_F(ActorsTest, TwoFrameStepsOfTheIntegration) {
    // From rest with gravity 0x2000: each two-frame step adds 2a to the speed and 2v + 2a to the height,
    // with a = gravity - v / 16.
    struct SRow {
        int32_t frames;
        int32_t vel, pos;
    };
    // An odd frame count rounds up to a whole step. The height uses the speed already raised:
    // first v = 0x4000 and y = 0x8000 + 0x4000 = 0xC000. In the second step a = 0x2000 - 0x400 =
    // 0x1C00, so v grows by 0x3800 to 0x7800 and y by 0xF000 + 0x3800 = 0x12800.
    const SRow rows[] = {
        {0, 0, 0},
        {1, 0x4000, 0xC000},                     // one step: a 0x2000
        {2, 0x4000, 0xC000},                     // still one step
        {3, 0x4000 + 0x3800, 0xC000 + 0x12800},  // a second: a 0x2000 - 0x400
        {4, 0x4000 + 0x3800, 0xC000 + 0x12800},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.frames);
        CScriptedActor* p = MakeActor(VELVIX, {});
        p->mGravity = 0x2000;
        p->mFrames = row.frames;
        p->Integrate();
        EXPECT_EQ(p->mVel.y, row.vel);
        EXPECT_EQ(p->mPos.y, row.pos);
        delete p;
    }
    // The yaw turns by twice the spin a step, which grows by twice its acceleration.
    CScriptedActor* p = MakeActor(VELVIX, {});
    p->mSpinDecay = SDecayShifts{31, 31, 31};  // no damping
    p->mSpin = CSVector(0, 10, 0);
    p->mSpinAccel = CSVector(0, 3, 0);
    p->mFrames = 3;
    p->Integrate();
    // Three frames make two steps, and each turns by the spin before it grows: 2 x 10 = 20, then
    // the spin is 16 and the turn 32, and the spin ends at 22. This is the reverse of the height,
    // which uses the new speed.
    EXPECT_EQ(p->mAngles.y, 20 + 32);
    EXPECT_EQ(p->mSpin.y, 22);
}

// These two classes smooth their time step over the frame counts of the last three updates. The
// factor 1365 is about a third of 4096, so the sum times 1365 is their average with 4096 to the
// frame: three counts of 2 give 8190, just under 8192.
TEST_F(ActorsTest, TheTimeStepOfTheCloneAndPyrel) {
    for (uint16_t type : {VTCLONE, PYREL}) {
        SCOPED_TRACE(type);
        CScriptedActor* p = MakeActor(type, {});
        p->mGravity = 0x2000;
        p->mFrames = 2;
        p->Integrate();
        // t = (2 + 2 + 2) x 1365 = 8190; v = (0x2000 x 8190) >> 12 = 16380;
        // y = ((16380 x 8190) >> 12) + (((0x2000 x ((8190 x 8190) >> 12)) / 2) >> 12) = 32752 + 16376.
        EXPECT_EQ(p->mTimeStep, 8190);
        EXPECT_EQ(p->mVel.y, 16380);
        EXPECT_EQ(p->mPos.y, 32752 + 16376);
        // The two words keep the counts of the last two updates and both start at 2, so the first
        // update already has a full window.
        EXPECT_EQ(p->mFrameWords[0], 2);
        EXPECT_EQ(p->mFrameWords[1], 2);
        // Uneven counts show the window sliding: 2, 2, 5 and then 2, 5, 1, where the oldest count
        // drops out.
        p->mFrames = 5;
        p->Integrate();
        EXPECT_EQ(p->mTimeStep, (2 + 2 + 5) * 1365);
        EXPECT_EQ(p->mFrameWords[1], 5);
        p->mFrames = 1;
        p->Integrate();
        EXPECT_EQ(p->mTimeStep, (2 + 5 + 1) * 1365);
        delete p;
    }
}

TEST_F(ActorsTest, AFastTimeStepDoesNotOverflow) {
    // 256 units a frame over six-frame updates: the speed times the step passes 32 bits.
    CScriptedActor* p = MakeActor(PYREL, {});
    // Both remembered counts must be 6 as well; otherwise the sum would be 2 + 2 + 6 and not 18.
    p->mFrameWords[0] = p->mFrameWords[1] = 6;
    p->mVel = CVector(0x100000, 0, 0);
    p->mFrames = 6;
    p->Integrate();
    // The step is 24570, and 0x100000 x 24570 is about 25.8 thousand million. Shifted down by 12
    // it is 6289920, or some 1535 units. The low 32 bits alone would give -1536, so the product
    // has to be formed in 64 bits.
    const int64_t t = 18 * 1365;
    EXPECT_EQ(p->mPos.x, int32_t((int64_t(0x100000) * t) >> 12));
    EXPECT_GT(p->mPos.x, 1500 * U);
}

TEST_F(ActorsTest, TheHeadTurnsAtMostFortyEightAnUpdateAndBackToRest) {
    PutPoint(TARGET, CVector(-1000, -100, 0));  // to her side
    CScriptedActor* p = MakeActor(VELVIX, {AT_ONCE, 8, TARGET, 30, 200, 255});
    mWorld.mFloor = false;
    p->mState = ACTOR_SCENE;
    p->mSubState = 0;
    mWorld.mPartPos[16] = CVector(0, -100 * U, 0);
    Run(p, 1);
    ASSERT_NE(p->mpParts, nullptr) << "the look builds the hierarchy";
    // The update that starts the look only sets it up; the head first moves in the next one.
    EXPECT_EQ(p->mpParts[HEAD_ENTRY].mRotation, CSVector());
    // Her own frame is the world's: the target's yaw and pitch as seen from the head.
    CSVector target;
    Math_AnglesToPoint(target, CVector(0, -100 * U, 0), CVector(-1000 * U, -100 * U, 0));
    // Wraps the 12-bit angle, 4096 to a turn, into -2048..2047 to give the shorter way round: 3072
    // becomes -1024.
    const int32_t yawDiff = ((target.y + 2048) & 0xFFF) - 2048;
    // The target must lie more than three full steps away, or the last step would be cut short and
    // the limit of 48 would not show in all three.
    ASSERT_GT(std::abs(yawDiff), 48 * 3);
    std::vector<int32_t> yaws;
    for (int32_t i = 0; i < 3; ++i) {
        Run(p, 1);
        yaws.push_back(p->mpParts[HEAD_ENTRY].mRotation.y);
    }
    const int32_t sign = yawDiff > 0 ? 1 : -1;
    // Angles are stored in 12 bits, so a turn to the negative side reads as 4048, 4000 and 3952.
    EXPECT_EQ(yaws, (std::vector<int32_t>{(48 * sign) & 0xFFF, (96 * sign) & 0xFFF, (144 * sign) & 0xFFF}));
    EXPECT_NE(p->mFlags & CBody::BODYFLAG_POSED, 0);
    // The look ends after its 30 frames; the head goes back by 48 an update, and once at rest the part
    // matrices are no longer built.
    Run(p, 40);
    EXPECT_EQ(p->mLookNode, ACTOR_NO_NODE);
    EXPECT_EQ(p->mpParts[HEAD_ENTRY].mRotation, CSVector());
    EXPECT_EQ(p->mFlags & CBody::BODYFLAG_POSED, 0);
    EXPECT_EQ(p->mListActive, 1);
}

// Zero is a valid node number, so a test for "no node" has to compare with ACTOR_NO_NODE and not
// with zero. The level matters too: on this one Velvix outlives a skip and can be moved by it.
TEST_F(ActorsTest, NodeZeroIsANodeToLookAtAndToSkipTo) {
    SetLevel("l8a3_t");
    PutPoint(0, CVector(-1000, -100, 0));
    CScriptedActor* p = MakeActor(VELVIX, {AT_ONCE, 16, 0, AT_ONCE, 8, 0, 30, 200, 255});
    p->mState = ACTOR_SCENE;
    p->mSubState = 0;
    Run(p, 3);
    ASSERT_NE(p->mpParts, nullptr);
    EXPECT_NE(p->mpParts[HEAD_ENTRY].mRotation.y, 0) << "the head turns toward node 0";
    CutSceneSkipped = 1;
    Run(p, 1);
    // The flag is global, so it is cleared at once to keep it from reaching later tests.
    CutSceneSkipped = 0;
    EXPECT_EQ(p->mPos, CVector(-1000 * U, -100 * U, 0)) << "at node 0";
}

TEST_F(ActorsTest, TheBlobShadowCoversTheLimbsOnTheFirstFloor) {
    CScriptedActor* p = MakeActor(VELVIX, {AT_ONCE, 15, 0}, CVector(100, -300, 200));
    const CVector at = p->mPos;
    // Parts 3, 6, 13 and 9, in whole units from her (unturned, so her frame is the world's).
    mWorld.mPartPos[3] = at + CVector(50 * U, 0, 0);
    mWorld.mPartPos[6] = at + CVector(-40 * U, 30 * U, 100 * U);
    mWorld.mPartPos[13] = at + CVector(0, 0, -80 * U);
    mWorld.mPartPos[9] = at + CVector(10 * U, 0, 10 * U);
    mWorld.mFloorY = 0;
    p->mAngles = CSVector();
    Hero_Get()->mPos = CVector(100 * U, 0, -9000 * U);  // yaw 0 faces him: she does not turn
    Run(p, 1);
    ASSERT_NE(p->mpBlobShadow, nullptr);
    EXPECT_EQ(p->mAngles.y, 0);
    // The reference is read again after the second update, so the actor has to move this same quad
    // and not make a new one.
    const CQuadBit& q = *p->mpBlobShadow;
    // The box is x -40..50, z -80..100; corners (x min, z max), (x min, z min), (x max, z max), (x max, z min).
    auto corner = [&](int32_t x, int32_t z) { return CVector(at.x + x * U, 0, at.z + z * U); };
    // Each side of the box comes from a different part: x -40 and z 100 from part 6, x 50 from
    // part 3, z -80 from part 13. Part 9 lies inside and changes nothing. The parts' heights are
    // ignored, as the quad lies at the floor's y.
    EXPECT_EQ(q.mPos, corner(-40, 100));
    EXPECT_EQ(q.mCorner[0], corner(-40, -80));
    EXPECT_EQ(q.mCorner[1], corner(50, 100));
    EXPECT_EQ(q.mCorner[2], corner(50, -80));
    EXPECT_EQ(q.mColour, 0x404040u);
    EXPECT_NE(q.mQuadFlags & CQuadBit::QUAD_TRANSLUCENT, 0u);
    EXPECT_EQ(q.mQuadFlags & CQuadBit::QUAD_ADDITIVE, 0u);
    EXPECT_EQ(q.mDepthBias, 32);
    EXPECT_EQ(q.mProtected, 1);
    // The box never shrinks below 32 across and 64 along; it stays on the floor found first.
    for (int32_t part : {3, 6, 13, 9})
        mWorld.mPartPos[part] = p->mPos;
    // The floor is moved to show that it is not probed again: the corners below still have y 0.
    mWorld.mFloorY = 500 * U;
    Run(p, 1);
    const CVector centre = p->mPos;
    EXPECT_EQ(q.mPos, CVector(centre.x - 32 * U, 0, centre.z + 64 * U));
    EXPECT_EQ(q.mCorner[2], CVector(centre.x + 32 * U, 0, centre.z - 64 * U));
}

// The list holds nothing but its end, so one update in the scene state finishes it. Velvix and
// Pyrel go on to idle on l8a3_t only; the clone dies there as well.
TEST_F(ActorsTest, TheSceneEndsInIdleOnTheSceneLevelElseInDeath) {
    struct SRow {
        uint16_t type;
        const char* pLevel;
        bool idles;
    };
    const SRow rows[] = {{VELVIX, "l8a3_t", true},  {VELVIX, "l1a1_t", false}, {PYREL, "l8a3_t", true},
                         {PYREL, "l2a1_t", false},  {VTCLONE, "l8a3_t", false}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " on " + row.pLevel);
        SetLevel(row.pLevel);
        CScriptedActor* p = MakeActor(row.type, {AT_ONCE, 255});
        p->mState = ACTOR_SCENE;
        p->mSubState = 0;
        Run(p, 1);
        EXPECT_EQ(p->IsDead(), !row.idles);
        EXPECT_EQ(p->mNodePulsed, row.idles ? 0 : 1) << "death pulses the node's links";
        if (row.idles) {
            EXPECT_EQ(p->mState, ACTOR_IDLE);
            Run(p, 1);
            EXPECT_EQ(p->mAnim, 0);
            p->mAnimDone = 1;
            // The frame is moved off zero by hand, so reading 0 afterwards proves a restart and
            // not an anim that never advanced.
            p->mFrame = 9;
            Run(p, 1);
            EXPECT_EQ(p->mFrame, 0) << "the idle restarts";
        }
        delete p;
    }
}

// A skip can be found during creation or in a later update, and both paths must agree on who dies.
// Only Velvix and Pyrel on l8a3_t survive.
TEST_F(ActorsTest, ASkippedCutSceneByClassAndLevel) {
    struct SRow {
        uint16_t type;
        const char* pLevel;
        bool atBirth;  // skipped before the actor was made
        bool dies;
    };
    const SRow rows[] = {
        {VELVIX, "l1a1_t", true, true},   {VELVIX, "l1a1_t", false, true},   {VELVIX, "l8a3_t", true, false},
        {VELVIX, "l8a3_t", false, false}, {PYREL, "l1a1_t", true, true},     {PYREL, "l1a1_t", false, true},
        {PYREL, "l8a3_t", true, false},   {PYREL, "l8a3_t", false, false},   {VTCLONE, "l1a1_t", true, true},
        {VTCLONE, "l1a1_t", false, true}, {VTCLONE, "l8a3_t", true, true},   {VTCLONE, "l8a3_t", false, true},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " on " + row.pLevel + (row.atBirth ? " at birth" : " later"));
        SetLevel(row.pLevel);
        // The flag has to be set before MakeActor, because the rows at birth test what creation
        // itself makes of it.
        CutSceneSkipped = row.atBirth ? 1 : 0;
        CScriptedActor* p = MakeActor(row.type, {AT_ONCE, 15, 0});
        // Even an actor that dies at birth is returned as an object marked dead, not as null.
        ASSERT_NE(p, nullptr);
        if (row.atBirth) {
            EXPECT_EQ(p->IsDead(), row.dies);
        }
        // Survivors of a skip at birth meet the flag again here and must live through the update
        // too. For those already dead, Run does nothing.
        CutSceneSkipped = 1;
        Run(p, 1);
        CutSceneSkipped = 0;
        EXPECT_EQ(p->IsDead(), row.dies);
        delete p;
    }
}

// The hit carries flags, damage and a direction, so a reaction of the usual kind would show as a
// result, a new state, a push or a death.
TEST_F(ActorsTest, HitsChangeNothing) {
    for (uint16_t type : {VELVIX, VTCLONE, PYREL}) {
        CScriptedActor* p = MakeActor(type, {});
        HITINFO hit;
        hit.mFlags = 0x0e;
        hit.mDamage = 500;
        hit.mDirection = CVector(4096, 0, 0);
        EXPECT_EQ(p->Hit(&hit), 0);
        EXPECT_EQ(p->mState, ACTOR_DROP);
        EXPECT_EQ(p->mVel, CVector());
        EXPECT_FALSE(p->IsDead());
    }
}

TEST_F(ActorsTest, MessagesAreDroppedUnread) {
    for (uint16_t type : {VELVIX, VTCLONE, PYREL}) {
        CScriptedActor* p = MakeActor(type, {});
        // No pointer to the messages is kept here: they are the actor's to dispose of, and a
        // single update has to clear both.
        new CMessage(nullptr, p, 5, nullptr);
        new CMessage(nullptr, p, 6, nullptr);
        Run(p, 1);
        EXPECT_EQ(p->mpMessages, nullptr);
    }
}

// New actors go to the head of the list, so the order is Pyrel, clone, Velvix. The three calls
// thus unlink the tail, then the head, then the only one left. A pointer may not be followed once
// its type's call has run.
TEST_F(ActorsTest, UnloadingDeletesOnlyItsOwnType) {
    MakeActor(VELVIX, {});
    CScriptedActor* pClone = MakeActor(VTCLONE, {});
    CScriptedActor* pPyrel = MakeActor(PYREL, {});
    Velvix_DeleteAll();
    EXPECT_EQ(BaddyList, pPyrel);
    EXPECT_EQ(pPyrel->Next(), pClone);
    EXPECT_EQ(pClone->Next(), nullptr);
    Pyrel_DeleteAll();
    EXPECT_EQ(BaddyList, pClone);
    Clone_DeleteAll();
    EXPECT_EQ(BaddyList, nullptr);
}
}  // namespace

namespace {
TEST_F(ActorsTest, StatesOutsideTheTableAreReported) {
    struct SRow {
        int32_t state, subState;
        const char* pReport;
    };
    for (const SRow& row : {SRow{3, 0, "Unknown state"}, SRow{ACTOR_DROP, 5, "Unknown substate"},
                            SRow{ACTOR_SCENE, 4, "Unknown substate"}}) {
        SCOPED_TRACE(row.state * 10 + row.subState);
        // Two rows expect the same text, so the capture is emptied first or an earlier report
        // could satisfy a later row.
        mCapture->Clear();
        CScriptedActor* p = MakeActor(VELVIX, {});
        p->mState = row.state;
        p->mSubState = row.subState;
        Run(p, 1);
        EXPECT_TRUE(mCapture->Saw(row.pReport));
        // The bad values are reported and left as they are, not reset to a known state.
        EXPECT_EQ(p->mState, row.state);
        EXPECT_EQ(p->mSubState, row.subState);
        EXPECT_EQ(p->mpBlobShadow, nullptr) << "nothing else that update";
        delete p;
    }
}

// These commands would normally make the list wait. When the node has no position they must still
// consume all their words, or the reader would take an operand for the next command and miss the
// speech.
TEST_F(ActorsTest, ACommandToANodeWithoutAPositionIsReportedAndDoesNotHold) {
    for (int16_t opcode : {int16_t(1), int16_t(2), int16_t(5)}) {
        SCOPED_TRACE(opcode);
        mCapture->Clear();
        mWorld.mSpeech.clear();
        // Opcode 5 takes one word more than the other two, the 4 after the node number.
        const std::vector<int16_t> list = opcode == 5 ? std::vector<int16_t>{AT_ONCE, 5, 99, 4, AT_ONCE, 4, 1, 1, 1}
                                                      : std::vector<int16_t>{AT_ONCE, opcode, 99, AT_ONCE, 4, 1, 1, 1};
        CScriptedActor* p = MakeActor(VELVIX, list, CVector(5, 6, 7));
        // Both flags are set by hand because RunCommandList is called directly, without the update
        // that would start the list.
        p->mListActive = p->mListRunning = 1;
        p->RunCommandList();
        EXPECT_TRUE(mCapture->Saw("No position for node 99"));
        EXPECT_EQ(p->mPos, CVector(5 * U, 6 * U, 7 * U));
        // Nothing may be left queued by the failed command, and the speech after it has to come
        // within the same call.
        EXPECT_EQ(p->mpQueue, nullptr);
        EXPECT_EQ(mWorld.mSpeech.size(), 1u) << "the list reads on";
        delete p;
    }
}
}  // namespace
