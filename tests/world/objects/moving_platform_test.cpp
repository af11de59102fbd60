// Platforms made from trigger nodes: travel to a target, scaling, the push box, contact damage and
// healing, breaking by hits, and waiting for the hero's touch.
#include <gtest/gtest.h>

#include "core/math/matrix.h"
#include "hero/player.h"
#include "tests/fixtures/script_asm.h"
#include "tests/world/baddy_fixture.h"
#include "tests/world/trig_fixture.h"
#include "world/objects/moving_platform.h"

namespace {
// Assembles short platform scripts from words, wraps them in a trigger node and steps the
// resulting platform by hand. Make loads the file and creates the object, but the script first
// runs in Update, so a test can still change attributes between Make and the first Step. Step sets
// the tick count of a frame before updating, because travel and scaling are measured in ticks.
// Results are read straight from the platform's and the hero's fields. U is one world unit, 4096
// in fixed point.
constexpr int32_t U = 4096;

// The three rotation words must come first, since the node's data holds them ahead of the script.
ByteVec ClassData(const std::string& script) {
    CScriptAsm a("0 0 0");  // rotation
    a.Words(script);
    const auto d = a.Data();
    return ByteVec(d.begin(), d.end());
}

class PlatformTest : public CTrigTest {
protected:
    void SetUp() override {
        CTrigTest::SetUp();
        // Travel takes its direction from the sine table, so it has to exist before a platform
        // moves.
        Math_BuildSinCosTable();
        mpHero = new CPlayer();
        // Far from the origin, so the hero meets a platform only where a test moves him there.
        mpHero->mPos = CVector(0, 0, 9000 * U);
    }
    // A platform at the position running the script (words), created from node 0 of a fixture file.
    CPlatform* Make(const std::string& script, TrgPos pos = {0, 0, 0}, const TrgLinks& links = {}) {
        STrgFile f;
        // Node 0 is the platform; the point after it is node 1, which a test can name in links as
        // a target for pulses.
        f.mNodes.push_back(Trg_Object(402, links, {2}, pos, ClassData(script)));
        f.mNodes.push_back(Trg_Point({}, {1000, 0, 0}));
        EXPECT_TRUE(Load(f));
        CItem* p = Trig_CreateObject(0);
        EXPECT_NE(p, nullptr);
        return static_cast<CPlatform*>(p);
    }
    static void Step(CPlatform* p, int32_t frames = 2) {
        p->mFrames = frames;
        p->Update();
    }
    CPlayer* mpHero = nullptr;
};

TEST_F(PlatformTest, ConstructionFromItsNodeLeavesTheScriptForTheFirstUpdate) {
    CPlatform* p = Make("0x4303 7 C_END", {10, 20, 30});
    EXPECT_EQ(p->mType, 402);
    EXPECT_EQ(p->mppOwnerList, &EnvironmentalObjectList);
    EXPECT_EQ(p->mPos, CVector(10 * U, 20 * U, 30 * U));
    // The SUPER flag is in the mask but not in the expected value, so this also checks that it is
    // clear.
    EXPECT_EQ(p->mFlags & (CBody::BODYFLAG_HIDDEN | CBody::BODYFLAG_ENVIRONMENT | CBody::BODYFLAG_PLATFORM |
                           CBody::BODYFLAG_SUPER),
              CBody::BODYFLAG_HIDDEN | CBody::BODYFLAG_ENVIRONMENT | CBody::BODYFLAG_PLATFORM);
    EXPECT_EQ(p->mScriptAttrs[0], 32);
    EXPECT_EQ(p->mSoundPeriod, -1);
    EXPECT_EQ(p->mContactValue, 0);
    Step(p);
    EXPECT_EQ(p->mContactValue, 7);
    EXPECT_EQ(p->mScriptRunning, 0);
}

TEST_F(PlatformTest, TravelsAtItsSpeedAndStopsOnTheTarget) {
    CPlatform* p = Make("0x4220 L:100 L:0 L:0 C_END");
    // 2 ticks a frame in mode 0, 16 units a tick (the table's sine falls a fraction short of a unit).
    const int32_t xs[] = {32, 64, 96};
    // Replaces the default speed of 32 before the script has run; with 2 ticks a step the platform
    // then covers 32 units each time.
    p->mScriptAttrs[0] = 16;
    for (int32_t x : xs) {
        Step(p);
        EXPECT_NEAR(p->mPos.x >> 12, x, 1);
    }
    // About 4 units are left, less than a step of 32, so the platform is put on the target and not
    // carried past it.
    Step(p);
    EXPECT_EQ(p->mPos.x, 100 * U) << "placed on the target once it is within one step";
    EXPECT_EQ(p->mScriptFlags & CPlatform::SCRIPTFLAG_MOVING, 0u);
    EXPECT_EQ(p->mVel, CVector());
    // The same target again changes nothing, even after the platform was moved off it.
    p->mPos.x = 50 * U;
    // Rewinds the script and marks it running, so the same travel command is executed a second
    // time.
    p->mpCursor.mpAt = p->mpCursor.mpBegin;
    p->mScriptRunning = 1;
    Step(p);
    EXPECT_EQ(p->mScriptFlags & CPlatform::SCRIPTFLAG_MOVING, 0u);
}

TEST_F(PlatformTest, ScalingAppliesItsStepNTimesAndSaturates) {
    struct SRow {
        // A step is the percentage of 4096 divided by the frame count and cut: 4096 / 10 gives
        // 409, so ten steps end at 8186 and not at 8192. A count of 0 applies the whole change at
        // once. 1000 percent is 40960, beyond the 16-bit limit of 32767.
        const char* mScript;
        int32_t mAtOnce, mAfter;
    } rows[] = {
        {"0x4304 100 10 C_END", 4096 + 409, 4096 + 10 * 409},
        {"0x4304 100 0 C_END", 4096 + 4096, 4096 + 4096},
        {"0x4306 1000 1 C_END", 32767, 32767},  // the step saturates, and so does the scale
    };
    for (const SRow& row : rows) {
        CPlatform* p = Make(row.mScript);
        Step(p);
        EXPECT_EQ(p->mScale.x, row.mAtOnce) << row.mScript;
        // Twenty more updates are well past the nine steps left, so a scale that failed to stop
        // would show.
        for (int32_t i = 0; i < 20; ++i)
            Step(p);
        EXPECT_EQ(p->mScale.x, row.mAfter) << row.mScript;
        EXPECT_EQ(p->mScaleFrames[0], 0) << row.mScript;
        Trig_FreeTriggerFile();
        delete p;
    }
}

TEST_F(PlatformTest, ScalingOverNFramesTakes2NTicksAtAnyFrameRate) {
    // All of these divide 18, so the last update lands exactly on the end of the scale.
    const int32_t tickRates[] = {1, 2, 3, 6};
    for (int32_t ticks : tickRates) {
        CPlatform* p = Make("0x4304 100 10 C_END");
        Step(p, ticks);  // starts the scale: one step at once, nine by the updates
        int32_t elapsed = 0;
        // Stops one update short of 18 ticks, which is nine remaining steps of 2 ticks. At 6 ticks
        // an update it runs twice, to 12, and the update after the loop completes it.
        while (elapsed + ticks < 18) {
            Step(p, ticks);
            elapsed += ticks;
        }
        EXPECT_LT(p->mScale.x, 4096 + 10 * 409) << ticks << " ticks an update";
        EXPECT_NE(p->mScaleFrames[0], 0) << ticks << " ticks an update";
        Step(p, ticks);
        EXPECT_EQ(p->mScale.x, 4096 + 10 * 409) << ticks << " ticks an update";
        EXPECT_EQ(p->mScaleFrames[0], 0) << ticks << " ticks an update";
        // One more update must leave the finished scale alone.
        Step(p, ticks);
        EXPECT_EQ(p->mScale.x, 4096 + 10 * 409) << ticks << " ticks an update";
        Trig_FreeTriggerFile();
        delete p;
    }
}

TEST_F(PlatformTest, AModelIndexBeyondTheRegionIsRefused) {
    CPlatform* p = Make("0x2124 1 0x2124 3 C_END");
    SPSXRegion& region = PSXRegions[p->mRegion];
    // The region table is global, so the model count is put back at the end.
    const uint32_t saved = region.mModelCount;
    // With three models the valid indices are 0 to 2: the script's 1 is taken, and its 3 is
    // refused and leaves the model at 1.
    region.mModelCount = 3;
    mCapture->Clear();
    Step(p);
    EXPECT_EQ(p->mModel, 1) << "the region's model count is one past its last model";
    EXPECT_TRUE(mCapture->Saw("Bad model index for platform"));
    region.mModelCount = saved;
}

TEST_F(PlatformTest, PushBoxMovesTheHeroOnlyWhenThePlatformMoves) {
    CPlatform* p = Make("0x4302 200 200 200 C_END");
    mpHero->mPos = CVector(50 * U, 0, 0);
    Step(p);
    EXPECT_EQ(mpHero->mPos.x, 50 * U) << "a still platform pushes nobody";
    p->mScriptAttrs[2] = 1;  // no motion of its own: the velocity stays as set
    // The push is mainly along x, so the hero leaves on that side, at half the box's 200 plus his
    // own 64. The smaller z part does not move him out along z.
    p->mVel = CVector(4 * U, 0, 1 * U);
    Step(p);
    EXPECT_EQ(mpHero->mPos.x, (100 + 64) * U);
    mpHero->mPos = CVector(0, 0, 0);
    // A negative speed sends him out on the opposite side, to -164 along z.
    p->mVel = CVector(0, 0, -3 * U);
    Step(p);
    EXPECT_EQ(mpHero->mPos.z, (-100 - 64) * U);
}

TEST_F(PlatformTest, ContactHurtsOrHealsTheHero) {
    CPlatform* p = Make("C_END");
    // Swapped for a hero that records hits, so the damage can be read from the call log.
    delete mpHero;
    mpHero = new CRecordingHero();
    mpHero->mHealth = 50;
    Stub_StartRecording();
    p->mContactValue = 12;
    p->ContactPlayer();
    p->mContactValue = -5;
    p->ContactPlayer();
    p->mContactValue = 0;
    p->ContactPlayer();
    EXPECT_EQ(Count("CPlayer::Hit(4,0,12)"), 1u);
    // Only the heal shows, 50 + 5: the recorded hit of 12 takes nothing from this hero's health,
    // and a value of 0 does neither.
    EXPECT_EQ(mpHero->mHealth, 55);  // healed by 5
}

TEST_F(PlatformTest, UntouchedFramesCountUpdatesAfterTheHeroLeaves) {
    CPlatform* p = Make("C_END");
    for (int32_t i = 0; i < 3; ++i) {
        // Each update uses up the touch, so it must be renewed before every step to hold the count
        // at 0.
        p->Touch(mpHero, mpHero->mPos, CSVector());
        Step(p);
        EXPECT_EQ(p->GetVariable(0x2200), 0);
    }
    Step(p);
    Step(p);
    EXPECT_EQ(p->GetVariable(0x2200), 2);
}

TEST_F(PlatformTest, WaitForTouchHoldsTheScript) {
    CPlatform* p = Make("0x4300 0x4303 9 C_END");
    Step(p);
    // A second update shows that the script stays at the wait and does not run on to the next
    // command.
    Step(p);
    EXPECT_EQ(p->mContactValue, 0);
    p->Touch(mpHero, mpHero->mPos, CSVector());
    Step(p);
    EXPECT_EQ(p->mContactValue, 9);
}

TEST_F(PlatformTest, HitsBreakOnlyABreakablePlatformWithHealth) {
    CPlatform* p = Make("C_END", {0, 0, 0}, {1});
    Step(p);
    HITINFO hit;
    hit.mDamage = 5;
    p->Hit(&hit);  // not breakable
    // Hits are counted even when they do no harm.
    EXPECT_EQ(p->mHitCount, 1);
    p->mScriptAttrs[1] = 1;
    p->Hit(&hit);  // no health
    EXPECT_EQ(p->mHitCount, 2);
    EXPECT_FALSE(p->IsDead());
    // 8 - 5 leaves 3, so the first hit is survived and the second breaks the platform.
    p->mHealth = 8;
    Stub_StartRecording();
    p->Hit(&hit);
    EXPECT_EQ(p->mHealth, 3);
    EXPECT_FALSE(p->IsDead());
    p->Hit(&hit);
    EXPECT_TRUE(p->IsDead());
    EXPECT_TRUE(p->mFlags & CBody::BODYFLAG_HIDDEN);
    // Cleared by hand, because breaking hides the platform: if a further hit broke it again, the
    // flag would return.
    p->mFlags &= uint16_t(~CBody::BODYFLAG_HIDDEN);
    p->Hit(&hit);
    EXPECT_FALSE(p->mFlags & CBody::BODYFLAG_HIDDEN) << "a broken platform breaks once";
}

TEST_F(PlatformTest, ShatterClearsTheHerosStandOnPointer) {
    CPlatform* p = Make("0x4301 C_END");
    // The hero must not keep a pointer to a platform that is dead and due to be deleted.
    mpHero->mpStandOn = p;
    Step(p);
    EXPECT_EQ(mpHero->mpStandOn, nullptr);
    EXPECT_TRUE(p->IsDead());
    EXPECT_TRUE(p->mFlags & CBody::BODYFLAG_HIDDEN);
}
}  // namespace
