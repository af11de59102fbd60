// The black xenoform's tests' world: the baddy world with "vrask" and "vrask2" model files of animations
// 0-41 (30 frames each, 21 parts), a trigger file loaded from a small writer (the boss's node with its
// command list, script-point chains, marker nodes at (0, 0, 0) and (1000, 0, 0)), the level named by the
// test, the boss bar's hook noted, and everything the boss changes put back afterwards.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bosses/boss.h"
#include "bosses/vrask/vrask_internal.h"
#include "core/save/savegame.h"
#include "core/system/pctimer.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "render/spool.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/fixtures/trg_writer.h"
#include "tests/world/baddy_fixture.h"
#include "world/front_calls.h"
#include "world/hud_state.h"
#include "world/script.h"
#include "world/trig.h"

class VraskWorldTest : public BaddyWorldTest {
protected:
    static constexpr int32_t U = 4096;
    static constexpr int32_t REGION = 7, REGION2 = 8;
    static constexpr int32_t BOSS_NODE = 0;

    void SetUp() override {
        BaddyWorldTest::SetUp();
        std::vector<SPsxTransformAnim> anims;
        for (uint32_t i = 0; i <= 41; ++i)
            anims.push_back(SPsxTransformAnim{30, std::vector<SPsxAnimTransform>(30)});
        mAnims = PsxAnim_WriteTransformTable(anims);
        const int32_t regions[2] = {REGION, REGION2};
        const char* names[2] = {"vrask", "vrask2"};
        for (int32_t i = 0; i < 2; ++i) {
            SPSXRegion& r = PSXRegions[regions[i]];
            r = SPSXRegion{};
            std::strcpy(r.mName, names[i]);
            r.mUsable = 1;
            r.mHasAnims = 1;
            r.mAnims = std::span<uint8_t>(mAnims);
            r.mAnimType = 42;
        }
        mSounds.emplace(&mWorld, CFakeWorld::FAKE_SOUNDS | CFakeWorld::FAKE_LINES);
        std::memcpy(mSavedLevel, GameState.LevelName, sizeof(mSavedLevel));
        mSavedDifficulty = Difficulty;
        mSavedTicks = GameTicks.load();
        mSavedFront = FrontCalls;
        mSavedSkip = CutSceneSkipRequest;
        mSavedCompass = CompassOn;
        mSavedPulse = CompassPulse;
        mSavedFootstep = VraskLastFootstep;
        Bars = 0;
        FrontCalls.mpSetBoss = [](CItem*, int32_t type, const SPanelBossView&) { Bars += type == VRASK ? 1 : 100; };
        FrontCalls.mpClearBoss = [] { ++Clears; };
        Clears = 0;
        Difficulty = 2;
        GameTicks = 10000;
        Rand_Seed(1234);
        Stub_StartRecording();
    }
    void TearDown() override {
        Fix_DeleteAllItems();
        Trig_FreeTriggerFile();
        std::memcpy(GameState.LevelName, mSavedLevel, sizeof(mSavedLevel));
        Difficulty = mSavedDifficulty;
        GameTicks = mSavedTicks;
        FrontCalls = mSavedFront;
        CutSceneSkipRequest = mSavedSkip;
        CompassOn = mSavedCompass;
        CompassPulse = mSavedPulse;
        VraskLastFootstep = mSavedFootstep;
        mSounds.reset();
        PSXRegions[REGION] = SPSXRegion{};
        PSXRegions[REGION2] = SPSXRegion{};
        BaddyWorldTest::TearDown();
    }

    static void SetLevel(const char* pCode) {
        std::memset(GameState.LevelName, 0, sizeof(GameState.LevelName));
        std::strcpy(GameState.LevelName, pCode);
    }

    // The boss's node 0 (its command list the words given), then the nodes of the test; the file is
    // loaded and the node-data service reads it.
    void Load(const std::vector<int16_t>& commands, const std::vector<TrgNode>& nodes = {}, TrgPos pos = {0, 0, 0}) {
        ByteVec data;
        for (int i = 0; i < 3; ++i)
            Fix_PutU16(data, 0);
        for (int16_t w : commands)
            Fix_PutU16(data, uint16_t(w));
        STrgFile f;
        f.mNodes.push_back(Trg_Object(int16_t(VRASK), {}, {}, pos, data));
        for (const TrgNode& n : nodes)
            f.mNodes.push_back(n);
        // The load clears the regions it does not keep: the boss's models stay.
        PSXRegions[REGION].mResident = PSXRegions[REGION2].mResident = 1;
        const bool loaded = Trig_LoadTriggerImage("vrask.trg", Trg_WriteFile(f));
        PSXRegions[REGION].mResident = PSXRegions[REGION2].mResident = 0;
        ASSERT_TRUE(loaded);
        WorldServices.mpNodeData = Trig_GetNodeData;
    }
    // The boss, built by its module's creator from node 0 of the loaded file.
    CVrask* Make(const char* pLevel) {
        SetLevel(pLevel);
        const std::span<const uint8_t> node = Trig_GetNodeData(BOSS_NODE);
        size_t at = 8;  // kind, type, zero word, no links
        while (at < node.size() && node[at] != 0xFF)
            ++at;
        ++at;
        while ((reinterpret_cast<uintptr_t>(node.data()) + at) & 3)
            ++at;
        mRecord = STrigCreateRecord{node.data() + at, uint16_t(BOSS_NODE), int16_t(VRASK)};
        CBaddy* pOut = reinterpret_cast<CBaddy*>(1);
        Vrask_Create(reinterpret_cast<intptr_t>(&mRecord), reinterpret_cast<intptr_t>(&pOut));
        auto* p = static_cast<CVrask*>(pOut);
        if (p) p->mFrames = 1;
        return p;
    }
    // Between the rows of a table: the boss and the level's objects go, the hero stays.
    void Reset() {
        for (CItem** pp : {&BaddyList, &ControlBaddyList, &EnvironmentalObjectList, &SuspendedList})
            while (*pp)
                delete *pp;
        Trig_FreeTriggerFile();
        mWorld.mSpeech.clear();
        mWorld.mPositional.clear();
    }
    // One update of one frame, the animation stepped first as the item list does.
    static void Step(CVrask* p, int32_t updates = 1) {
        for (int32_t i = 0; i < updates; ++i) {
            p->mFrames = 1;
            p->StepAnim();
            p->Update();
        }
    }
    std::vector<uint16_t> Sounds() const {
        std::vector<uint16_t> ids;
        for (const auto& s : mWorld.mPositional)
            ids.push_back(s.first);
        return ids;
    }
    static size_t Count(const std::string& name) {
        size_t n = 0;
        for (const std::string& c : Stub_Log())
            n += c == name || c.rfind(name + "(", 0) == 0;
        return n;
    }
    // Pulses sent to the node.
    size_t Pulses(int32_t node) const {
        size_t n = 0;
        const std::string text = "Sending pulse to node " + std::to_string(node);
        for (const std::string& t : mCapture->Traces())
            n += t.find(text) != std::string::npos && t.substr(t.find(text) + text.size()).empty();
        return n;
    }

    std::optional<CFakeWorld> mSounds;
    std::vector<uint8_t> mAnims;
    STrigCreateRecord mRecord{};
    char mSavedLevel[sizeof(GameState.LevelName)] = {};
    int32_t mSavedDifficulty = 0;
    uint32_t mSavedTicks = 0;
    SFrontCalls mSavedFront{};
    uint8_t mSavedSkip = 0, mSavedCompass = 0;
    int32_t mSavedPulse = 0;
    uint16_t mSavedFootstep = 0;
    static inline int32_t Bars = 0, Clears = 0;
};
