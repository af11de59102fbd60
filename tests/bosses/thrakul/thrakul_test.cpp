// The red xenoform's class: construction from its node, the hit windows, damage by difficulty, the shock
// kinds' slide clipped short of walls, the grab, the pull web's yank and its path, the messages, the
// electrified look and the shadow.
#include <gtest/gtest.h>

#include <tuple>
#include "core/memory/mem.h"

#include "hero/web.h"
#include "render/dcrender.h"
#include "tests/bosses/thrakul/thrakul_fixture.h"
#include "tests/fixtures/psx_writer.h"
#include "world/base/message.h"

namespace {

// Drives a real boss, built by the fixture's Make, one method at a time: a test writes the state,
// animation, health or pool radius it needs straight into the fields, calls Hit, Yank, GoToPoint,
// ReadMessages or an update, and reads the fields back. The fake world in mWorld answers the line
// and floor checks, so walls and gaps are set per row. Tables mostly build a fresh boss for each
// row, because an accepted hit or pull changes the state the next row would start from. A derived
// fixture at the end also loads a pool model, which must be in place before the boss is built.
TEST_F(ThrakulTest, ItIsBuiltFromItsNodeWithOneLink) {
    CThrakul* p = Make(CVector(10, 0, 868));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mType, THRAKUL);
    EXPECT_EQ(p->mState, THRAKUL_INTRO);
    EXPECT_EQ(p->mHealth, 3000);
    EXPECT_EQ(p->mRadius, 160);
    EXPECT_EQ(p->mFootOffset, 100);
    EXPECT_EQ(p->mPoolStage, POOL_IDLE);
    EXPECT_EQ(p->mPoolTimer, 241);
    EXPECT_EQ(p->mHiddenParts[0], 0x44000u);
    EXPECT_EQ(p->mLinkedNode, LINKED);
    // The node gives its position in whole units; mPos holds it multiplied by U.
    EXPECT_EQ(p->mPos, CVector(10 * U, 0, 868 * U));
}

// Another count has no one link to read: the pool signals go nowhere.
TEST_F(ThrakulTest, ANodeWithoutExactlyOneLinkSignalsNothing) {
    for (const std::vector<uint16_t>& links : {std::vector<uint16_t>{}, std::vector<uint16_t>{LINKED, 5}}) {
        SCOPED_TRACE(links.size());
        CThrakul* p = Make(CVector(0, 0, 868), links);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mLinkedNode, -1);
        CBaddy* pObject = MakeBaddy();
        // The object moves to the control list, where the boss's pool signal reaches it, as the
        // last part of this test shows.
        pObject->RemoveFromList(&BaddyList);
        pObject->AddToList(&ControlBaddyList);
        // Node 0 is a real node number, so a missing link must be kept as -1 and not as 0.
        pObject->mNode = 0;
        p->UpdatePool();  // the first update starts a pool
        EXPECT_EQ(p->mPoolStage, POOL_GROWING);
        EXPECT_EQ(pObject->mSignals & 1, 0);
        delete pObject;
        delete p;
    }
    // The same steps with one link and an object on that node do set the signal, which proves that
    // the zeros above come from the link count and not from the set-up.
    CThrakul* p = Make();
    CBaddy* pObject = MakeBaddy();
    pObject->RemoveFromList(&BaddyList);
    pObject->AddToList(&ControlBaddyList);
    pObject->mNode = LINKED;
    p->UpdatePool();
    EXPECT_EQ(pObject->mSignals & 1, 1);
}

TEST_F(ThrakulTest, HitsAreRefusedInTheListedAnimationWindows) {
    struct SRow {
        int32_t anim, frame, result;
    };
    // The rows sit on both edges of each window. Animation 13, for example, refuses at frame 2,
    // accepts 3 to 7, refuses 8 to 18, accepts 19 to 27 and refuses again at 28. Animation 1
    // stands for those without a window.
    const SRow rows[] = {{20, 0, 0},  {20, 39, 0}, {12, 9, 1},  {12, 10, 0}, {13, 2, 0},  {13, 3, 1},  {13, 7, 1},
                         {13, 8, 0},  {13, 18, 0}, {13, 19, 1}, {13, 27, 1}, {13, 28, 0}, {34, 11, 1}, {34, 12, 0},
                         {34, 22, 0}, {34, 23, 1}, {35, 4, 1},  {35, 5, 0},  {35, 12, 0}, {35, 13, 1}, {1, 0, 1}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "anim " << row.anim << " frame " << row.frame);
        CThrakul* p = Make();
        p->mAnim = uint16_t(row.anim);
        p->mFrame = int16_t(row.frame);
        HITINFO hit;
        hit.mFlags = HIT_DAMAGE;
        hit.mDamage = 100;
        EXPECT_EQ(p->Hit(&hit), row.result);
        // A refused hit must leave no trace: the state stays as built and no hurt frames start.
        EXPECT_EQ(p->mState, row.result ? THRAKUL_HIT : THRAKUL_INTRO);
        EXPECT_EQ(p->mHurtFrames, row.result ? 30 : 0);
        delete p;
    }
    CThrakul* p = Make();
    // With no health left the hit is refused whatever the animation window says.
    p->mHealth = 0;
    HITINFO hit;
    EXPECT_EQ(p->Hit(&hit), 0);
}

TEST_F(ThrakulTest, DamageFollowsTheDifficultyAndNeedsTheDamageFlag) {
    struct SRow {
        int32_t difficulty;
        uint8_t flags;
        int16_t damage;
        int32_t lost;
    };
    // The losses fit a division that drops the remainder: at difficulty 1, 30 / 4 gives 7; at 2,
    // 30 / 16 gives 1 and 4096 / 16 gives 256. The last three rows carry 30 damage without
    // HIT_DAMAGE and lose nothing, though the hit is still accepted.
    const SRow rows[] = {{0, HIT_DAMAGE, 30, 30}, {1, HIT_DAMAGE, 30, 7},     {2, HIT_DAMAGE, 30, 1},
                         {3, HIT_DAMAGE, 30, 1},  {2, HIT_DAMAGE, 4096, 256}, {0, 0, 30, 0},
                         {0, HIT_KIND, 30, 0},    {0, HIT_DIRECTION, 30, 0}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "difficulty " << row.difficulty << " flags " << int(row.flags));
        Difficulty = row.difficulty;
        CThrakul* p = Make();
        HITINFO hit;
        hit.mFlags = row.flags;
        hit.mDamage = row.damage;
        hit.mDirection = CVector(0, 0, U);
        EXPECT_EQ(p->Hit(&hit), 1);
        EXPECT_EQ(3000 - p->mHealth, row.lost);
        delete p;
    }
    Difficulty = 0;
    CThrakul* p = Make();
    HITINFO hit;
    hit.mFlags = HIT_DAMAGE;
    // Damage equal to the full health is enough to kill: 3000 - 3000 leaves 0, and the state goes
    // to THRAKUL_DEAD instead of THRAKUL_HIT.
    hit.mDamage = 3000;
    EXPECT_EQ(p->Hit(&hit), 1);
    EXPECT_EQ(p->mState, THRAKUL_DEAD);
}

// A hit of kind 2 or 6 with a direction slides the boss 600 units over 16 frames, stopping 256 units
// short of a wall in the way.
TEST_F(ThrakulTest, ShockKindsSlideTheBossAndStop256BeforeAWall) {
    struct SRow {
        int32_t kind;
        int32_t wall;  // whole units ahead, 0 none
        int32_t frames;
    };
    // A wall at 400 leaves 144 units, and 144 * 16 / 600 = 3 whole frames. At 856 exactly 600
    // units are left, so all 16 frames stay. At 256 there is no room, and at 100 the room is
    // negative and must end as 0, not as a negative count.
    const SRow rows[] = {{2, 0, 16},  {6, 0, 16}, {2, 400, (400 - 256) * 16 / 600}, {6, 856, 16}, {2, 256, 0},
                         {2, 100, 0}, {1, 0, 0}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind << " wall " << row.wall);
        CThrakul* p = Make(CVector(0, 0, 868));
        mWorld.mLineHits = row.wall ? 1 : 0;
        mWorld.mHitPoint = p->mPos + CVector(row.wall * U, 0, 0);
        HITINFO hit;
        // HIT_SLIDE is left out, so the slide can't come from the caller's speed and frames; the
        // kind has to supply them.
        hit.mFlags = HIT_KIND | HIT_DIRECTION;
        hit.mKind = row.kind;
        hit.mDirection = CVector(U, 0, 0);
        EXPECT_EQ(p->Hit(&hit), 1);
        EXPECT_EQ(p->mSlideFrames, row.frames);
        if (row.kind == 2 || row.kind == 6) {
            EXPECT_EQ(p->mElectrifiedFrames, 60);
            // Hit writes the slide it chose back into the caller's HITINFO. These are the full
            // values, even in rows where the wall shortens the boss's own slide.
            EXPECT_EQ(hit.mSlideSpeed, 600);
            EXPECT_EQ(hit.mSlideFrames, 16);
            // Clipping cuts the number of frames and leaves the step alone. With the wall at 400
            // the boss moves 3 * 37.5 = 112.5 units and stops 287.5 short, never nearer than 256.
            // With no frames left the step is cleared too.
            EXPECT_EQ(p->mSlideVelocity, row.frames ? CVector(600 * U / 16, 0, 0) : CVector());
            // The knock-back flag is expected even when the wall leaves no frames, unlike a hit
            // that asks for a slide of no frames in the next test.
            EXPECT_TRUE(p->mReact & THRAKULREACT_KNOCKED);
        }
        delete p;
    }
}

// A slide of no frames has no step; a slide line of no length has nothing to clip.
TEST_F(ThrakulTest, ASlideOfNoFramesOrNoLengthIsLeftAlone) {
    CThrakul* p = Make();
    HITINFO hit;
    hit.mFlags = HIT_DIRECTION | HIT_SLIDE;
    hit.mKind = 1;
    hit.mSlideSpeed = 300;
    // The step is the distance divided by the frames, so a count of 0 has to be caught before the
    // division.
    hit.mSlideFrames = 0;
    hit.mDirection = CVector(U, 0, 0);
    EXPECT_EQ(p->Hit(&hit), 1);
    EXPECT_EQ(p->mSlideFrames, 0);
    EXPECT_EQ(p->mSlideVelocity, CVector());
    EXPECT_FALSE(p->mReact & THRAKULREACT_KNOCKED);  // no slide, no knock-back
    // The push came along +x, yet without a slide the boss isn't turned.
    EXPECT_EQ(p->mAngles.y, 0);

    p->mSlideVelocity = CVector();
    p->mSlideFrames = 10;
    mWorld.mLineHits = 1;
    // The line is reported as hit right at the boss. Clipping against it would leave 0 frames, so
    // the 10 that remain show that a zero velocity returns early.
    mWorld.mHitPoint = p->mPos;
    p->ClipSlide();
    EXPECT_EQ(p->mSlideFrames, 10);
}

TEST_F(ThrakulTest, HitsFromEitherSideAndWhileHeldPickTheirFlags) {
    struct SRow {
        int32_t state, kind;
        CVector direction;
        // Zero means that either side flag will do; otherwise the exact flags expected.
        uint32_t flags;
    };
    // The boss faces yaw 0; a push along +x or -x comes from a side.
    const SRow rows[] = {{THRAKUL_CIRCLE, 1, CVector(U, 0, 0), 0},
                         {THRAKUL_CIRCLE, 1, CVector(-U, 0, 0), 0},
                         {THRAKUL_HELD, 2, CVector(U, 0, 0), THRAKULREACT_HELD_HIT}};
    for (const SRow& row : rows) {
        CThrakul* p = Make();
        p->mState = row.state;
        HITINFO hit;
        hit.mFlags = HIT_KIND | HIT_DIRECTION;
        hit.mKind = row.kind;
        hit.mDirection = row.direction;
        p->Hit(&hit);
        if (row.flags) {
            // The low seven bits are compared whole, so a held boss must get the held flag with no
            // side or knock-back flag among them.
            EXPECT_EQ(p->mReact & 0x7F, row.flags);
        } else {
            // The mask binds before the conditional, giving 1 when at least one side flag is set.
            // The test doesn't tell left from right.
            EXPECT_EQ(p->mReact & (THRAKULREACT_FROM_LEFT | THRAKULREACT_FROM_RIGHT) ? 1 : 0, 1);
        }
        delete p;
    }
}

TEST_F(ThrakulTest, TheGrabIsRefusedByADeadBoss) {
    CThrakul* p = Make();
    EXPECT_EQ(p->GoToPoint(CVector()), 1);
    EXPECT_EQ(p->mState, THRAKUL_HELD);
    EXPECT_TRUE(p->mBaddyFlags & BADDYFLAG_THRAKUL_HELD);
    // A dead state and a health of zero each refuse the grab alone, so the two are tried
    // separately, the second from a live state.
    p->mState = THRAKUL_DEAD;
    EXPECT_EQ(p->GoToPoint(CVector()), 0);
    p->mState = THRAKUL_CIRCLE;
    p->mHealth = 0;
    EXPECT_EQ(p->GoToPoint(CVector()), 0);
}

// Makes eight evenly spaced points from the origin to last. Multiplying before dividing makes the
// final point exactly last, since last * 7 / 7 loses nothing. The block comes from Mem_New because
// Yank takes it over and frees it.
CVector* NewPath(const CVector& last) {
    auto* pPath = static_cast<CVector*>(Mem_New(8 * sizeof(CVector)));
    for (int32_t i = 0; i < 8; ++i)
        pPath[i] = last * i / 7;
    return pPath;
}

// The path's ownership passes in every case: a refused one is freed at once, a kept one when the
// next pull, the yank's end or the boss replaces it.
TEST_F(ThrakulTest, AYankIsRefusedUnlessPulledAndItsPathIsAlwaysFreed) {
    CThrakul* p = Make();
    p->mState = THRAKUL_CIRCLE;
    CVector* pPath = NewPath(CVector(0, 0, 100 * U));
    // The handle is taken before the call, so the test can ask whether the block is gone without
    // touching freed memory.
    SMemHandle refused = Mem_MakeHandle(pPath);
    EXPECT_EQ(p->Yank(nullptr, CVector(), pPath), 0);
    EXPECT_EQ(Mem_GetHandlePtr(refused), nullptr);
    EXPECT_EQ(p->mState, THRAKUL_CIRCLE);

    p->mState = THRAKUL_PULLED;
    pPath = NewPath(p->mPos + CVector(700 * U, 0, 0));
    SMemHandle kept = Mem_MakeHandle(pPath);
    EXPECT_EQ(p->Yank(nullptr, CVector(), pPath), 1);
    EXPECT_EQ(p->mState, THRAKUL_YANKED);
    // A pull along a path gets this fixed count, where one without a path gets 24 frames.
    EXPECT_EQ(p->mSlideFrames, 666);
    EXPECT_EQ(p->mpYankPath, pPath);
    CSVector toward;
    // The boss must face the path's last point as seen from where it stands. The path's own first
    // point, the origin, plays no part in the yaw.
    Math_AnglesToPoint(toward, p->mPos, p->mPos + CVector(700 * U, 0, 0));
    EXPECT_EQ(p->mAngles.y, toward.y);

    // A pull without a path after one with: the old path goes, the boss slides along the new direction.
    p->mState = THRAKUL_PULLED;
    EXPECT_EQ(p->Yank(nullptr, CVector(0, 0, 8 * U), nullptr), 1);
    EXPECT_EQ(Mem_GetHandlePtr(kept), nullptr);
    EXPECT_EQ(p->mpYankPath, nullptr);
    EXPECT_EQ(p->mSlideFrames, 24);
    // Only the bearing of the pull counts: a direction 8 units long still gives a slide of 1000
    // units over 24 frames.
    EXPECT_EQ(p->mSlideVelocity, CVector(0, 0, 1000 * U) / 24);

    p->mState = THRAKUL_PULLED;
    pPath = NewPath(CVector(0, 0, 100 * U));
    SMemHandle last = Mem_MakeHandle(pPath);
    EXPECT_EQ(p->Yank(nullptr, CVector(), pPath), 1);
    // The boss still owns a path here, so its destructor has to free it.
    delete p;
    EXPECT_EQ(Mem_GetHandlePtr(last), nullptr);
}

// Straight up or too short to have a bearing: there is no way to slide.
TEST_F(ThrakulTest, AVerticalOrShortPullIsRefused) {
    // The middle vector is in raw units, not multiplied by U, so it has a bearing but is too short
    // to use.
    for (const CVector& direction : {CVector(0, -50 * U, 0), CVector(100, 0, 100), CVector()}) {
        CThrakul* p = Make();
        p->mState = THRAKUL_PULLED;
        const CVector at = p->mPos;
        EXPECT_EQ(p->Yank(nullptr, direction, nullptr), 0);
        EXPECT_EQ(p->mState, THRAKUL_PULLED);
        EXPECT_EQ(p->mSlideFrames, 0);
        // A refused pull leaves the boss where it was and still waiting in THRAKUL_PULLED.
        EXPECT_EQ(p->mPos, at);
        delete p;
    }
}

TEST_F(ThrakulTest, APullThatWouldLandInThePoolBendsTowardTheCentre) {
    CThrakul* p = Make(CVector(0, 0, 868));
    p->mState = THRAKUL_PULLED;
    p->mPoolRadius = 600;
    EXPECT_EQ(p->Yank(nullptr, CVector(0, 0, -U), nullptr), 1);  // would land at 868 - 1000 = -132... not in
    delete p;
    p = Make(CVector(0, 0, 1400));
    p->mState = THRAKUL_PULLED;
    p->mPoolRadius = 600;
    EXPECT_EQ(p->Yank(nullptr, CVector(0, 0, -U), nullptr), 1);  // lands at 400: in the pool
    // The landing point is rebuilt from the step and the 24 frames of a pull without a path.
    const CVector landing = p->mPos + p->mSlideVelocity * 24;
    const int32_t fromCentre = Vec_DistanceXZ(CVector(), landing);
    // Unbent, the pull would end 1400 - 1000 = 400 units from the centre and fail the upper bound,
    // so these limits show that the slide was redirected.
    EXPECT_GE(fromCentre, 127);
    EXPECT_LE(fromCentre, 224);
    EXPECT_GT(landing.z, 0);
}

TEST_F(ThrakulTest, MessagesTrapPullAndBreakTheWebs) {
    CThrakul* p = Make();
    // The new message is not kept here: it hangs itself on the boss's list, which ReadMessages
    // must leave empty.
    auto post = [&](int32_t type) { new CMessage(nullptr, p, type, nullptr); };
    p->mState = THRAKUL_CIRCLE;
    p->mReact = THRAKULREACT_WALK | THRAKULREACT_TURN_HERO;
    p->mVel = CVector(5, 5, 5);
    post(5);
    p->ReadMessages();
    EXPECT_EQ(p->mState, THRAKUL_TRAPPED);
    EXPECT_EQ(p->mSubState, 0);
    EXPECT_EQ(p->mReact & THRAKULREACT_MOTION, 0u);
    // A trapped boss must stop at once, so its motion flags and velocity are cleared along with
    // the change of state.
    EXPECT_EQ(p->mVel, CVector());
    EXPECT_EQ(p->mpMessages, nullptr);

    // Being trapped again doesn't start over at sub-state 0 but goes to 2. The 3 and the 9 are set
    // so that both changes show.
    p->mSubState = 3;
    p->mCounter = 9;
    post(5);
    p->ReadMessages();
    EXPECT_EQ(p->mState, THRAKUL_TRAPPED);
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_EQ(p->mCounter, 0);

    post(6);
    p->ReadMessages();
    EXPECT_EQ(p->mState, THRAKUL_PULLED);
    EXPECT_EQ(p->mSubState, 0);

    for (int32_t slot : {0, 1}) {
        SCOPED_TRACE(slot);
        auto* pWeb = new CTrapWebEffect(p, slot);
        ASSERT_NE(pWeb, nullptr);
        p->mTrapWeb[slot] = Mem_MakeHandle(pWeb);
        // Message 14 breaks the web in slot 0 and 15 the one in slot 1.
        post(14 + slot);
        p->ReadMessages();
        EXPECT_EQ(p->mTrapWeb[slot].mpPtr, nullptr);
        // The boss only drops its handle; the web object itself is still alive to be marked as
        // broken.
        EXPECT_TRUE(pWeb->mBroken);
    }

    p->mState = THRAKUL_DEAD;
    post(6);
    // A dead boss still empties its message list but no longer acts on it.
    p->ReadMessages();
    EXPECT_EQ(p->mState, THRAKUL_DEAD);
    EXPECT_EQ(p->mpMessages, nullptr);
}

TEST_F(ThrakulTest, TheElectrifiedLookLastsItsFramesAndMakesAStrandEachUpdate) {
    CThrakul* p = Make();
    p->mState = THRAKUL_WAIT;
    p->mSubState = 1;
    // Three frames are used up by three updates: 3 to 2 makes the look, 2 to 1 keeps it, and 1 to
    // 0 removes it.
    p->mElectrifiedFrames = 3;
    p->Update();
    ASSERT_NE(p->mpElectrified, nullptr);
    EXPECT_EQ(p->mElectrifiedFrames, 2);
    p->mpElectrified->Update();
    p->mpElectrified->Update();
    EXPECT_EQ(CountBits<CVraskWrap>(QuadBitList, true), 2);  // made, though this model has no part for them
    p->Update();
    EXPECT_NE(p->mpElectrified, nullptr);
    p->Update();
    EXPECT_EQ(p->mpElectrified, nullptr);
    EXPECT_EQ(p->mElectrifiedFrames, 0);
}

// The shadow lies on the floor under the boss, and goes over a gap.
TEST_F(ThrakulTest, TheShadowHidesOverAGap) {
    CThrakul* p = Make();
    // The foot height is set apart from the boss's own y, so the check shows which of the two the
    // shadow uses.
    p->mFootHeight = p->mPos.y + 100 * U;
    p->UpdateShadow();
    ASSERT_NE(p->mpShadow, nullptr);
    EXPECT_EQ(p->mpShadow->mPos.y, p->mFootHeight);
    mWorld.mFloor = false;
    p->UpdateShadow();
    EXPECT_EQ(p->mpShadow, nullptr);
    mWorld.mFloor = true;
    p->UpdateShadow();
    EXPECT_NE(p->mpShadow, nullptr);
    p->mFlags |= CBody::BODYFLAG_HIDDEN;
    p->UpdateShadow();
    EXPECT_EQ(p->mpShadow, nullptr);
}

}  // namespace

namespace {
// Without hooks the shadow keeps its least extents, 64 units across and 128 along the boss, turned with it.
TEST_F(ThrakulTest, TheShadowLiesAlongTheBoss) {
    // Every hook lands on the boss's position, so none of them can stretch the shadow past its
    // least size.
    WorldServices.mpHookPosition = [](CVector* pOut, CSuper* pSuper, const SHookRecord*) { *pOut = pSuper->mPos; };
    // The numbers are half extents, 64 / 2 and 128 / 2. A yaw of 1024 is a quarter turn, which
    // swaps x and z.
    for (const auto& [yaw, across, along] : {std::tuple{0, 32, 64}, std::tuple{1024, 64, 32}}) {
        SCOPED_TRACE(yaw);
        CThrakul* p = Make();
        p->mAngles.y = int16_t(yaw);
        DCRender_SetItemMatrix(p);
        p->mFootHeight = 5 * U;
        p->UpdateShadow();
        ASSERT_NE(p->mpShadow, nullptr);
        // The quad's own position is its first corner; mCorner holds the other three.
        const CVector corners[4] = {p->mpShadow->mPos, p->mpShadow->mCorner[0], p->mpShadow->mCorner[1],
                                    p->mpShadow->mCorner[2]};
        for (const CVector& c : corners) {
            EXPECT_NEAR(std::abs(c.x - p->mPos.x) / U, across, 3);  // the turn there and back rounds
            EXPECT_NEAR(std::abs(c.z - p->mPos.z) / U, along, 3);
            EXPECT_EQ(c.y, 5 * U);
        }
        delete p;
    }
}
}  // namespace

// The pool model's first 37 vertices wobble; a model with fewer wobbles those it has, and a level without
// the model has no wobble.
class ThrakulWobbleTest : public ThrakulTest {
protected:
    static constexpr int32_t OBJ_REGION = 9;
    void SetUp() override {
        ThrakulTest::SetUp();
        mSavedObjRegion = ObjFileRegion;
    }
    void TearDown() override {
        // The wobble goes before the region and the image it was built from.
        Bit_DeleteAll();
        PSXRegions[OBJ_REGION] = SPSXRegion{};
        if (mpImage) Mem_Delete(mpImage);
        ObjFileRegion = mSavedObjRegion;
        ThrakulTest::TearDown();
    }
    // Builds an image of one checksum, at offset 0, followed by one model at offset 4, and makes
    // it the objects region. It overwrites mpImage, so an earlier image must be freed first.
    void LoadPool(int32_t vertices) {
        SPsxModel m;
        for (int32_t i = 0; i < vertices; ++i)
            m.vertices.push_back({int16_t(i * 10), 0, int16_t(100 - i), 0});
        const ByteVec model = Psx_WriteModel(m);
        mpImage = static_cast<uint8_t*>(Mem_New(4 + model.size()));
        const uint32_t checksum = THRAKUL_POOL_MODEL;
        std::memcpy(mpImage, &checksum, 4);
        std::memcpy(mpImage + 4, model.data(), model.size());
        SPSXRegion& r = PSXRegions[OBJ_REGION];
        r = SPSXRegion{};
        std::strcpy(r.mName, "objects");
        r.mUsable = 1;
        r.mpImage = mpImage;
        r.mChecksums = 0;
        r.mModelCount = 1;
        r.mModelOffsets = {4};
        r.mModelSizes = {uint32_t(model.size())};
        ObjFileRegion = int8_t(OBJ_REGION);
    }
    // Returns the count of the first wobble found, or -1 if there is none.
    static int32_t WobbledVertices() {
        for (CBit* p = NonRenderedBitList; p; p = p->mpNext)
            if (auto* w = dynamic_cast<CVertexWobble*>(p)) return w->mCount;
        return -1;
    }
    uint8_t* mpImage = nullptr;
    int8_t mSavedObjRegion = -1;
};

TEST_F(ThrakulWobbleTest, ThePoolWobblesTheVerticesItsModelHas) {
    for (const auto& [have, wobbled] : {std::pair{40, 37}, std::pair{37, 37}, std::pair{10, 10}}) {
        SCOPED_TRACE(have);
        LoadPool(have);
        CThrakul* p = Make();
        EXPECT_EQ(WobbledVertices(), wobbled);
        delete p;
        // A wobble left from this row could be found first in the next one, so the list is emptied
        // before another model is loaded.
        Bit_DeleteAll();
        PSXRegions[OBJ_REGION] = SPSXRegion{};
        Mem_Delete(mpImage);
        mpImage = nullptr;
    }
    // With no objects region the boss must still be built, only without the wobble.
    ObjFileRegion = -1;
    CThrakul* p = Make();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(WobbledVertices(), -1);
}
