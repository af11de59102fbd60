// Gekkar, Elsa Marn and Tidewend: creation, the animation each signal switches, the skipped cut scene,
// messages, hits and the unload of each module.
#include <gtest/gtest.h>

#include "tests/enemies/scripted/scripted_fixture.h"
#include "world/base/message.h"

namespace {
// Creates the three posed characters from object nodes and follows them through signals, a skipped
// cut scene, messages, hits and the unloading of their modules. Make writes the node, calls the
// type's creator and sets 2 frames, after which the tests set signal bits or the global skip flag
// and call Update. The types share one class but answer differently: Gekkar and Elsa Marn switch
// between two animations on a signal, while Tidewend leaves the signal alone. Characters are
// deleted by the test or left to the fixture's teardown.
class PosedTest : public ScriptedTest {
protected:
    CPosedCharacter* Make(uint16_t type, const CVector& pos = CVector()) {
        const size_t at = PutActorNode(type, pos, {});
        auto* p = static_cast<CPosedCharacter*>(CreateAt(type, at));
        if (p) p->mFrames = 2;
        return p;
    }
    static int32_t Messages(const CBaddy* p) {
        int32_t n = 0;
        for (const CMessage* m = p->mpMessages; m; m = m->mpNext)
            ++n;
        return n;
    }
};

TEST_F(PosedTest, EachIsBuiltFromItsNode) {
    struct SRow {
        uint16_t type;
        const char* pModel;
    };
    for (const SRow& row : {SRow{GEKKAR, "gekkar"}, SRow{EM, "em"}, SRow{TIDEWEND, "tidewend"}}) {
        SCOPED_TRACE(row.pModel);
        CPosedCharacter* p = Make(row.type, CVector(-5, 6, 70));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(BaddyList, p);
        EXPECT_EQ(p->mType, row.type);
        EXPECT_EQ(p->mRegion, RegionOf(row.pModel));
        EXPECT_EQ(p->mPos, CVector(-5 * U, 6 * U, 70 * U));
        EXPECT_EQ(p->mAnim, 0);
        EXPECT_EQ(p->mAnimMode, CSuper::ANIM_LOOP);
        // Masked and compared with the whole value, so both bits must be set; other flags may be
        // set as well.
        EXPECT_EQ(p->mFlags & 0x480, 0x480);
        EXPECT_EQ(p->mNode, ACTOR_NODE);
        EXPECT_EQ(p->mRadius, 0);
        EXPECT_FALSE(p->IsDead());
        delete p;
    }
}

TEST_F(PosedTest, SignalsSwitchTheAnimation) {
    struct SRow {
        uint16_t type;
        std::vector<int32_t> anims;  // after each signalled update
    };
    const SRow rows[] = {{GEKKAR, {5, 0, 5, 0}}, {EM, {1, 0, 1, 0}}, {TIDEWEND, {0, 0, 0, 0}}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.type);
        CPosedCharacter* p = Make(row.type);
        std::vector<int32_t> seen;
        for (size_t i = 0; i < row.anims.size(); ++i) {
            p->mSignals |= 0x01;
            p->Update();
            // If the first update left the signal set, this one would switch the animation
            // straight back and the list of seen values would show it.
            p->Update();  // no signal: no change
            seen.push_back(p->mAnim);
            EXPECT_EQ(p->mAnimMode, CSuper::ANIM_LOOP);
        }
        EXPECT_EQ(seen, row.anims);
        EXPECT_EQ(p->mSignals & 0x01, row.type == TIDEWEND ? 1 : 0) << "Tidewend does not look at it";
        delete p;
    }
}

// A signal is a bit, not a count. Counted twice, it would switch to 5 and back to 0.
TEST_F(PosedTest, TwoSignalsInOneUpdateCountOnce) {
    CPosedCharacter* p = Make(GEKKAR);
    p->mSignals |= 0x01;
    p->mSignals |= 0x01;
    p->Update();
    EXPECT_EQ(p->mAnim, 5);
}

TEST_F(PosedTest, ASkippedCutScene) {
    struct SRow {
        uint16_t type;
        bool diesAtBirth, diesLater;
    };
    const SRow rows[] = {{GEKKAR, false, false}, {EM, true, false}, {TIDEWEND, true, true}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.type);
        CutSceneSkipped = 1;
        CPosedCharacter* pBorn = Make(row.type);
        EXPECT_EQ(pBorn->IsDead(), row.diesAtBirth);
        EXPECT_EQ(pBorn->mNodePulsed, row.diesAtBirth ? 1 : 0);
        // Off while the second character is created, then on for its update only. This separates
        // being born into a skipped scene from being there when the skip comes: Elsa Marn dies
        // only in the first case, Tidewend in both, Gekkar in neither.
        CutSceneSkipped = 0;
        CPosedCharacter* pEarlier = Make(row.type);
        CutSceneSkipped = 1;
        pEarlier->Update();
        CutSceneSkipped = 0;
        EXPECT_EQ(pEarlier->IsDead(), row.diesLater);
        delete pBorn;
        delete pEarlier;
    }
}

TEST_F(PosedTest, MessagesAreDroppedEveryUpdateTidewendsToo) {
    for (uint16_t type : {GEKKAR, EM, TIDEWEND}) {
        SCOPED_TRACE(type);
        CPosedCharacter* p = Make(type);
        // Two messages a round show that one update empties the whole list; taking one at a time
        // would leave one behind in the first round.
        for (int32_t i = 0; i < 3; ++i) {
            new CMessage(nullptr, p, 5, nullptr);
            new CMessage(nullptr, p, 6, nullptr);
            p->Update();
            EXPECT_EQ(Messages(p), 0) << "update " << i;
        }
        delete p;
    }
}

TEST_F(PosedTest, HitsChangeNothing) {
    for (uint16_t type : {GEKKAR, EM, TIDEWEND}) {
        CPosedCharacter* p = Make(type);
        HITINFO hit;
        hit.mFlags = 0x06;
        hit.mDamage = 100;
        EXPECT_EQ(p->Hit(&hit), 0);
        // Health is 0 in a living character here, so it cannot be used to tell whether one is
        // dead; had the damage been applied, it would be -100.
        EXPECT_EQ(p->mHealth, 0);
        EXPECT_FALSE(p->IsDead());
        EXPECT_EQ(p->mAnim, 0);
    }
}

TEST_F(PosedTest, UnloadingOneModuleRemovesOnlyItsCharacters) {
    struct SRow {
        uint16_t type;
        void (*pUnload)();
    };
    const SRow rows[] = {{GEKKAR, Gekkar_DeleteAll}, {EM, ElsaMarn_DeleteAll}, {TIDEWEND, Tidewend_DeleteAll}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.type);
        // Mixing the types puts others between the two of each kind, so the unload has to unlink
        // from inside the list. Six characters and one Velvix make 7, less the 2 removed leaves 5.
        for (uint16_t type : {GEKKAR, EM, TIDEWEND, GEKKAR, EM, TIDEWEND})
            Make(type);
        MakeActor(VELVIX, {});
        row.pUnload();
        int32_t left = 0;
        for (CItem* p = BaddyList; p; p = p->Next()) {
            EXPECT_NE(p->mType, row.type);
            ++left;
        }
        EXPECT_EQ(left, 5);
        // Calls the row's own unload a second time, now with none of its characters left, which
        // must leave the list intact.
        for (const SRow& other : rows)
            other.pUnload();
        Velvix_DeleteAll();
        EXPECT_EQ(BaddyList, nullptr);
    }
}
}  // namespace
