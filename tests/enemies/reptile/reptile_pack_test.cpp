// A pack of three reptile men run by the item lists' update for many frames, as the level runs them:
// they settle, notice the hero in front of them, share the roles out, close in, throw globs one at a
// time and seize him; and the one that dies fades away and is deleted.
#include "tests/enemies/reptile/reptile_fixture.h"

#include <algorithm>

#include "core/util/rand.h"
#include "core/util/utils.h"

namespace {

class GekmanPackTest : public GekmanTest {
protected:
    void SetUp() override {
        GekmanTest::SetUp();
        mSavedSuspend = SuspendDistance;
        SuspendDistance = 100000;
        Stub_StartRecording();
        Rand_Seed(5);
    }
    void TearDown() override {
        SuspendDistance = mSavedSuspend;
        GekmanTest::TearDown();
    }
    // One frame of the level: two ticks, the baddies' and the bullets' lists.
    void RunFrame() {
        GameTicks = GameTicks.load() + 2;
        ++mWorld.mFrameCount;
        ++mWorld.mLevelFrameCount;
        Item_UpdateList(&BaddyList);
        Item_UpdateList(&BulletList);
    }
    CGekman* Facing(int32_t x, int32_t z) {
        CGekman* p = Make(x, z);
        CSVector angles;
        Math_AnglesToPoint(angles, p->mPos, mpHero->mPos);
        p->mAngles.y = angles.y;
        p->mScriptNode = NO_SCRIPT_NODE;
        return p;
    }
    uint32_t mSavedSuspend = 0;
};

TEST_F(GekmanPackTest, APackOfThreeClosesInOnTheHero) {
    mpHero->mPos = CVector(0, -100 * U, 0);
    CGekman* pack[3] = {Facing(-900, 600), Facing(900, 700), Facing(0, -1000)};
    bool settled[3] = {}, approached[3] = {};
    bool attacker = false, post = false, glob = false;
    int32_t mostThrowing = 0;
    for (int32_t frame = 0; frame < 600; ++frame) {
        RunFrame();
        int32_t throwing = 0;
        for (int32_t i = 0; i < 3; ++i) {
            settled[i] = settled[i] || pack[i]->mState != 0;
            approached[i] = approached[i] || pack[i]->mState == 3;
            throwing += pack[i]->mState == 7;
        }
        mostThrowing = std::max(mostThrowing, throwing);
        attacker = attacker || GekmanAttacker != nullptr;
        post = post || GekmanFlankPosts != 0;
        glob = glob || BulletList != nullptr;
    }
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(settled[i]) << i;
        EXPECT_TRUE(approached[i]) << "the hero stands in front, in reach and level with it: " << i;
    }
    EXPECT_TRUE(attacker);
    EXPECT_TRUE(post);
    EXPECT_EQ(mostThrowing, 1) << "one thrower at a time";
    EXPECT_TRUE(glob);
    // The attacker seized the hero and squeezed him three times before he broke free.
    EXPECT_GE(Count("CPlayer::Hit(6,17,8)"), 3u);
    EXPECT_EQ(mpHero->mBreakFree, 1);
    for (CGekman* p : pack)
        EXPECT_FALSE(p->IsDead());
}

TEST_F(GekmanPackTest, TheDeadFadeAndAreDeleted) {
    mpHero->mPos = CVector(0, -100 * U, 4000 * U);
    CGekman* p = Facing(0, 0);
    CGekman* pOther = Facing(3000, 0);
    for (int32_t frame = 0; frame < 5; ++frame)
        RunFrame();
    HITINFO hit;
    hit.mFlags = 0x04;
    hit.mDamage = 500;
    EXPECT_EQ(p->Hit(&hit), 1);
    EXPECT_EQ(p->mState, 20);
    int32_t frames = 0;
    while (BaddyList != pOther || pOther->Next()) {
        if (++frames > 400) break;
        RunFrame();
    }
    EXPECT_LT(frames, 400) << "the body is deleted after its fade";
    EXPECT_GT(frames, 40) << "not before the 40-frame fade";
    EXPECT_EQ(BaddyList, pOther);
}

}  // namespace
