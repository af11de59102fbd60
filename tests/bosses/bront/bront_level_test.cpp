// The horned brute in a level: a trigger file whose start-up list loads the module and whose object node
// (a short script after the rotation) makes the boss at load, linked to a command point that ends the
// level; a hero that takes the boss's blows; the boss fights from its start to its death and its death
// pulses its node's links, which runs the command point's list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "bosses/bront/bront_internal.h"
#include "core/math/matrix.h"
#include "core/system/pctimer.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "tests/fixtures/fake_world.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/fixtures/script_asm.h"
#include "tests/fixtures/trace_capture.h"
#include "tests/world/baddy_fixture.h"
#include "tests/world/trig_fixture.h"
#include "world/camera.h"

namespace {
constexpr int32_t U = 4096;
constexpr int32_t BRONT_REGION = 7;
constexpr uint16_t BRONT_NODE = 1, END_NODE = 2;

class BrontLevelTest : public CTrigTest {
protected:
    void SetUp() override {
        CTrigTest::SetUp();
        Math_BuildSinCosTable();
        std::vector<SPsxTransformAnim> anims;
        for (uint32_t i = 0; i <= 30; ++i) {
            const uint32_t frames = i == 0 ? 40 : i == 12 ? 32 : 30;
            anims.push_back(SPsxTransformAnim{frames, std::vector<SPsxAnimTransform>(frames)});
        }
        mAnims = PsxAnim_WriteTransformTable(anims);
        SPSXRegion& r = PSXRegions[BRONT_REGION];
        r = SPSXRegion{};
        std::strcpy(r.mName, "bront");
        r.mUsable = 1;
        r.mHasAnims = 1;
        r.mAnims = std::span<uint8_t>(mAnims);
        r.mAnimType = 42;
        mFake.emplace(&mWorld, CFakeWorld::FAKE_FLOOR | CFakeWorld::FAKE_SOUNDS | CFakeWorld::FAKE_FRAMES |
                                   CFakeWorld::FAKE_LEVEL_FRAMES | CFakeWorld::FAKE_LINES);
        mSavedTicks = GameTicks.load();
        mSavedDifficulty = Difficulty;
        Difficulty = 2;
        Rand_Seed(55);
        mCapture.emplace();
    }
    void TearDown() override {
        mCapture.reset();
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        GameTicks.store(mSavedTicks);
        Difficulty = mSavedDifficulty;
        BossCamTarget = nullptr;
        mFake.reset();
        PSXRegions[BRONT_REGION] = SPSXRegion{};
        CTrigTest::TearDown();
    }
    SFakeWorld mWorld;
    std::optional<CFakeWorld> mFake;
    std::optional<CTraceCapture> mCapture;
    std::vector<uint8_t> mAnims;
    uint32_t mSavedTicks = 0;
    int32_t mSavedDifficulty = 2;
};

TEST_F(BrontLevelTest, TheBossFightsFromItsStartToItsDeathAndItsDeathEndsTheLevel) {
    CScriptAsm script("0 1024 0");  // the rotation, then the node's baddy script
    script.Words("C_END");
    const auto words = script.Data();
    STrgFile f;
    f.mNodes = {
        Trg_AutoExec(STrgList().Op(189).S("bront")),  // SpoolCodeModule
        Trg_Object(BRONT, {END_NODE}, {1, 2}, {0, 0, 0}, ByteVec(words.begin(), words.end())),
        Trg_CommandPoint({}, 0xB0, STrgList().Op(181).S("l1a3_t")),  // LoadNewTrg: the level is complete
    };
    auto* pHero = new CRecordingHero();
    pHero->mHealth = 100;
    pHero->mIgnoreInputFrames = 0;
    pHero->mPos = CVector(0, 0, 3000 * U);
    new CCamera(pHero);
    ASSERT_TRUE(Load(f));
    auto* pBoss = static_cast<CBront*>(Baddy_FindByType(BRONT));
    ASSERT_NE(pBoss, nullptr);
    EXPECT_EQ(pBoss->mNode, BRONT_NODE);
    EXPECT_EQ(pBoss->mAngles.y, 1024);

    std::vector<int32_t> trace;
    bool dead = false;
    for (int32_t frame = 0; frame < 4000 && !dead; ++frame) {
        GameTicks.store(GameTicks.load() + 1);
        ++mWorld.mFrameCount;
        ++mWorld.mLevelFrameCount;
        pBoss->mDistToHero = uint32_t(Vec_ApproxDistance(pHero->mPos, pBoss->mPos));
        Item_UpdateList(&BaddyList);
        Trig_ExecutePendingLists();
        if (trace.empty() || trace.back() != pBoss->mState) trace.push_back(pBoss->mState);
        dead = pBoss->IsDead();
        if (frame % 50 == 49 && pBoss->mHealth > 0) {  // the hero's blows
            HITINFO hit;
            hit.mFlags = 0x4;
            hit.mKind = 1;
            hit.mDamage = 150;
            pBoss->Hit(&hit);
        }
    }
    std::string states;
    for (int32_t s : trace)
        states += std::to_string(s) + " ";
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), BRONT_START) << states;
    EXPECT_EQ(trace.back(), BRONT_DEAD) << states;
    EXPECT_TRUE(dead);
    EXPECT_EQ(FakeEndCode, 3) << "the death pulsed the node's link, the command point";
    EXPECT_TRUE(mCapture->Saw("LoadNewTrg(l1a3_t)"));
    EXPECT_EQ(Cam_Get()->mMode, CAMMODE_FOLLOW) << "the death handed the camera back";
    EXPECT_EQ(pHero->mIgnoreInputFrames, 32768);
}
}  // namespace
