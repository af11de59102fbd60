// The red xenoform in a level: a trigger file whose start-up list loads the module, whose object node
// makes the boss at load with its one link to a point the pool signals, and an object node at the
// origin that the boss's death pulses; the fight runs from the intro's signal to the boss's death.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "bosses/thrakul/thrakul_internal.h"
#include "core/math/matrix.h"
#include "core/system/pctimer.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "tests/fixtures/fake_world.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/fixtures/trace_capture.h"
#include "tests/world/baddy_fixture.h"
#include "tests/world/trig_fixture.h"
#include "world/camera.h"

namespace {
constexpr int32_t U = 4096;
constexpr int32_t THRAKUL_REGION = 7;
constexpr uint16_t BOSS_NODE = 1, SIGNAL_NODE = 2, ORIGIN_NODE = 3;

class ThrakulLevelTest : public CTrigTest {
protected:
    void SetUp() override {
        CTrigTest::SetUp();
        Math_BuildSinCosTable();
        std::vector<SPsxTransformAnim> anims;
        for (uint32_t i = 0; i <= 38; ++i)
            anims.push_back(SPsxTransformAnim{40, std::vector<SPsxAnimTransform>(40)});
        mAnims = PsxAnim_WriteTransformTable(anims);
        SPSXRegion& r = PSXRegions[THRAKUL_REGION];
        r = SPSXRegion{};
        std::strcpy(r.mName, "thrakul");
        r.mUsable = 1;
        r.mHasAnims = 1;
        r.mAnims = std::span<uint8_t>(mAnims);
        r.mAnimType = 42;
        mFake.emplace(&mWorld, CFakeWorld::FAKE_FLOOR | CFakeWorld::FAKE_SOUNDS | CFakeWorld::FAKE_FRAMES |
                                   CFakeWorld::FAKE_LEVEL_FRAMES | CFakeWorld::FAKE_LINES);
        mSavedTicks = GameTicks.load();
        mSavedDifficulty = Difficulty;
        mSavedRadius = BossCamStationaryRadius;
        Difficulty = 0;
        Rand_Seed(56);
        mCapture.emplace();
    }
    void TearDown() override {
        mCapture.reset();
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        GameTicks.store(mSavedTicks);
        Difficulty = mSavedDifficulty;
        BossCamStationaryRadius = mSavedRadius;
        BossCamTarget = nullptr;
        mFake.reset();
        PSXRegions[THRAKUL_REGION] = SPSXRegion{};
        CTrigTest::TearDown();
    }
    SFakeWorld mWorld;
    std::optional<CFakeWorld> mFake;
    std::optional<CTraceCapture> mCapture;
    std::vector<uint8_t> mAnims;
    uint32_t mSavedTicks = 0;
    int32_t mSavedDifficulty = 2, mSavedRadius = 0;
};

TEST_F(ThrakulLevelTest, TheBossFightsFromItsIntroToItsDeathAndPulsesTheOriginOnce) {
    const ByteVec rotation = {0, 0, 0, 4, 0, 0};  // yaw 1024
    STrgFile f;
    f.mNodes = {
        Trg_AutoExec(STrgList().Op(189).S("thrakul")),                      // SpoolCodeModule
        Trg_Object(THRAKUL, {SIGNAL_NODE}, {1, 2}, {0, 0, 868}, rotation),  // made at load, active
        Trg_Point({}, {0, 0, 2000}),
        Trg_Object(SCRIPTONLYBADDY, {}, {}, {0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}),  // made by the pulse
    };
    auto* pHero = new CRecordingHero();
    pHero->mHealth = 100;
    pHero->mPos = CVector(0, 0, 1200 * U);  // near enough that the boss is not made suspended
    new CCamera(pHero);
    ASSERT_TRUE(Load(f));
    auto* pBoss = static_cast<CThrakul*>(Baddy_FindByType(THRAKUL));
    ASSERT_NE(pBoss, nullptr);
    EXPECT_EQ(pBoss->mNode, BOSS_NODE);
    EXPECT_EQ(pBoss->mLinkedNode, SIGNAL_NODE);
    EXPECT_EQ(pBoss->mAngles.y, 1024);

    std::vector<int32_t> trace;
    for (int32_t frame = 0; frame < 6000 && !(pBoss->mState == THRAKUL_DEAD && pBoss->mSubState == 2); ++frame) {
        GameTicks.store(GameTicks.load() + 1);
        ++mWorld.mFrameCount;
        ++mWorld.mLevelFrameCount;
        if (frame == 40) pBoss->mSignals |= 1;  // the level's trigger starts the fight
        pHero->mPos = CVector(Math_Sin(frame * 4) * 900, 0, Math_Cos(frame * 4) * 900);
        Item_UpdateList(&BaddyList);
        Item_UpdateList(&BulletList);
        Trig_ExecutePendingLists();
        if (trace.empty() || trace.back() != pBoss->mState) trace.push_back(pBoss->mState);
        if (frame > 200 && frame % 40 == 39 && pBoss->mHealth > 0) {  // the hero's blows, full in kid mode
            HITINFO hit;
            hit.mFlags = HIT_DAMAGE;
            hit.mDamage = 100;
            pBoss->Hit(&hit);
        }
    }
    std::string states;
    for (int32_t s : trace)
        states += std::to_string(s) + " ";
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), THRAKUL_INTRO) << states;
    EXPECT_EQ(trace.back(), THRAKUL_DEAD) << states;
    EXPECT_EQ(pBoss->mSubState, 2) << states;
    EXPECT_EQ(BossCamTarget, pBoss) << states;
    // Built by appending: GCC 12 at -O3 misreads the bounds of a literal plus a temporary string.
    std::string pulse = "Sending pulse to node ";
    pulse += std::to_string(ORIGIN_NODE);
    int32_t pulses = 0;
    for (const std::string& t : mCapture->Traces())
        pulses += t.find(pulse) != std::string::npos;
    EXPECT_EQ(pulses, 1);
    EXPECT_FALSE(mCapture->Saw("Node not found"));
}
}  // namespace
