// The armoured scientist's world: the boss world with a "superkru" model of animations 0-17 (30 frames
// each), hook positions of his 45 parts that a test places, a trigger file written for the test (the
// boss's node 0 with its links and entrance list, then the script points of the path), and everything the
// boss changes put back afterwards.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "bosses/superkru/superkru.h"
#include "bosses/superkru/superkru_internal.h"
#include "core/system/pctimer.h"
#include "core/util/rand.h"
#include "render/m3dutils.h"
#include "tests/bosses/bront/bront_fixture.h"
#include "tests/fixtures/trg_writer.h"
#include "world/hud_state.h"
#include "world/script.h"
#include "world/trig.h"

class SuperKruTest : public BossWorldTest {
protected:
    static constexpr int32_t KRU_REGION = 9;
    static constexpr int32_t KRU_PARTS = 45;
    static constexpr int32_t BOSS_NODE = 0;
    // Script points' flag words.
    static constexpr int16_t AIR = 1, GROUND = 2;

    void SetUp() override {
        BossWorldTest::SetUp();
        std::vector<SPsxTransformAnim> anims;
        for (uint32_t i = 0; i <= 17; ++i)
            anims.push_back(SPsxTransformAnim{30, std::vector<SPsxAnimTransform>(30)});
        mKruAnims = PsxAnim_WriteTransformTable(anims);
        SPSXRegion& r = PSXRegions[KRU_REGION];
        r = SPSXRegion{};
        std::strcpy(r.mName, "superkru");
        r.mUsable = 1;
        r.mHasAnims = 1;
        r.mAnims = std::span<uint8_t>(mKruAnims);
        r.mAnimType = 42;
        Hooks = {};
        WorldServices.mpHookPosition = [](CVector* pOut, CSuper* pSuper, const SHookRecord* pHook) {
            *pOut = pSuper->mPos + (Hooks[pHook->mPart % KRU_PARTS] << 12);
        };
        mKruSaved = {CutSceneSkipRequest, ObjFileRegion, CountdownRunning, CountdownTicks, CountdownRate,
                     CountdownLastTicks};
        CutSceneSkipRequest = 0;
        ObjFileRegion = -1;
        mWorld.mFloorY = 0;
        Rand_Seed(58);
    }
    void TearDown() override {
        Fix_DeleteAllItems();
        Trig_FreeTriggerFile();
        EXPECT_FALSE(mCapture->Saw("Invalid pointer")) << "every block goes back as it came";
        CutSceneSkipRequest = mKruSaved.mSkip;
        ObjFileRegion = mKruSaved.mObjRegion;
        CountdownRunning = mKruSaved.mRunning;
        CountdownTicks = mKruSaved.mTicks;
        CountdownRate = mKruSaved.mRate;
        CountdownLastTicks = mKruSaved.mLast;
        PSXRegions[KRU_REGION] = SPSXRegion{};
        BossWorldTest::TearDown();
    }

    // The trigger file: node 0 the boss at pos with its links and entrance words, then the nodes given
    // (node 1 on); the node-data service reads it.
    void Load(const TrgLinks& bossLinks, const std::vector<TrgNode>& nodes, TrgPos pos = {0, -500, 0},
              const std::vector<int16_t>& commands = {-1, 255}) {
        ByteVec data;
        for (int i = 0; i < 3; ++i)
            Fix_PutU16(data, 0);
        for (int16_t w : commands)
            Fix_PutU16(data, uint16_t(w));
        STrgFile f;
        f.mNodes.push_back(Trg_Object(int16_t(SUPERDOCKRU), bossLinks, {}, pos, data));
        for (const TrgNode& n : nodes)
            f.mNodes.push_back(n);
        PSXRegions[KRU_REGION].mResident = PSXRegions[BRONT_REGION].mResident = 1;
        const bool loaded = Trig_LoadTriggerImage("superkru.trg", Trg_WriteFile(f));
        PSXRegions[KRU_REGION].mResident = PSXRegions[BRONT_REGION].mResident = 0;
        ASSERT_TRUE(loaded);
        WorldServices.mpNodeData = Trig_GetNodeData;
    }
    // The boss, built by its module's creator from node 0 of the loaded file.
    CSuperKru* Make() {
        const std::span<const uint8_t> node = Trig_GetNodeData(BOSS_NODE);
        size_t at = 6;  // kind, type, zero word, then the links
        at += 2 + 2 * size_t(node[6] | node[7] << 8);
        while (at < node.size() && node[at] != 0xFF)
            ++at;
        ++at;
        while ((reinterpret_cast<uintptr_t>(node.data()) + at) & 3)
            ++at;
        mRecord = STrigCreateRecord{node.data() + at, uint16_t(BOSS_NODE), int16_t(SUPERDOCKRU)};
        CBaddy* pOut = reinterpret_cast<CBaddy*>(1);
        SuperKru_Create(reinterpret_cast<intptr_t>(&mRecord), reinterpret_cast<intptr_t>(&pOut));
        auto* p = static_cast<CSuperKru*>(pOut);
        if (p) p->mFrames = 1;
        return p;
    }
    // The boss chasing from node 0, its Init and Intro run.
    CSuperKru* Chasing(uint8_t mode = 0) {
        CSuperKru* p = Make();
        if (!p) return nullptr;
        p->mMode = mode;
        p->mNextMode = mode;
        p->StateInit();
        p->SetState(SUPERKRU_CHASE, 0);
        return p;
    }
    // One update of one frame, the animation stepped first as the item list does.
    static void Step(CSuperKru* p, int32_t updates = 1) {
        for (int32_t i = 0; i < updates; ++i) {
            p->mFrames = 1;
            p->StepAnim();
            p->Update();
        }
    }
    // Pulses sent to the node.
    size_t Pulses(int32_t node) const {
        size_t n = 0;
        const std::string text = "Sending pulse to node " + std::to_string(node);
        for (const std::string& t : mCapture->Traces())
            n += t.find(text) != std::string::npos && t.substr(t.find(text) + text.size()).empty();
        return n;
    }

    static inline std::array<CVector, KRU_PARTS> Hooks{};  // whole units from the boss
    std::vector<uint8_t> mKruAnims;
    struct {
        uint8_t mSkip;
        int8_t mObjRegion;
        uint8_t mRunning;
        uint32_t mTicks;
        int32_t mRate;
        uint32_t mLast;
    } mKruSaved{};
};
