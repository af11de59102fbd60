// The illusionist's tests' world: the baddy world with a "phantaze" model file of parts 0-17 and
// animations 0-22 (80 frames each), "softspot", "softeyes" and "goldfish" models, a trigger file from a
// small writer (the boss's node 0 linked to IDSCRIPTPOINT nodes of the ids a test gives, each linked on to
// a marker node), hooks placed at the boss plus their offset, a scripted speech stub, the boss bar's hook
// recorded, and everything the boss changes put back afterwards.
#pragma once

#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "bosses/boss.h"
#include "bosses/phantaze/phantaze_internal.h"
#include "core/save/savegame.h"
#include "core/system/play_flags.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "render/spool.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/fixtures/trg_writer.h"
#include "tests/world/baddy_fixture.h"
#include "world/camera.h"
#include "world/front_calls.h"
#include "world/hud_state.h"
#include "world/trig.h"

class PhantazeWorldTest : public BaddyWorldTest {
protected:
    static constexpr int32_t U = 4096;
    static constexpr int32_t REGION = 7, SPOT_REGION = 8, EYES_REGION = 9, FISH_REGION = 10;
    static constexpr int32_t BOSS_NODE = 0;
    static constexpr int32_t FRAMES = 80;

    void SetUp() override {
        BaddyWorldTest::SetUp();
        std::vector<SPsxTransformAnim> anims;
        for (uint32_t i = 0; i <= 22; ++i)
            anims.push_back(SPsxTransformAnim{FRAMES, std::vector<SPsxAnimTransform>(FRAMES)});
        mAnims = PsxAnim_WriteTransformTable(anims);
        const int32_t regions[4] = {REGION, SPOT_REGION, EYES_REGION, FISH_REGION};
        const char* names[4] = {"phantaze", "softspot", "softeyes", "goldfish"};
        for (int32_t i = 0; i < 4; ++i) {
            SPSXRegion& r = PSXRegions[regions[i]];
            r = SPSXRegion{};
            std::strcpy(r.mName, names[i]);
            r.mUsable = 1;
            r.mPartCount = i == 0 ? 18 : 4;
        }
        PSXRegions[REGION].mHasAnims = 1;
        PSXRegions[REGION].mAnims = std::span<uint8_t>(mAnims);
        PSXRegions[REGION].mAnimType = 42;
        mSounds.emplace(&mWorld, CFakeWorld::FAKE_SOUNDS | CFakeWorld::FAKE_LINES);
        // A hook lies at its item plus its offset in whole units, each part a unit further along x.
        WorldServices.mpHookPosition = [](CVector* pOut, CSuper* pSuper, const SHookRecord* pHook) {
            *pOut = pSuper->mPos + CVector(pHook->mOffset.x + pHook->mPart, pHook->mOffset.y, pHook->mOffset.z) * U;
        };
        WorldServices.mpSpeech = [](int32_t track, int32_t item, int32_t priority) {
            Spoken.push_back({track, item, priority});
            if (Answers.empty()) return 1;
            const int32_t a = Answers.front();
            Answers.pop_front();
            return a;
        };
        Spoken.clear();
        Answers.clear();
        mSaved = {Difficulty, BossCamTarget, FrontCalls, AmbientPhase, BowlCircleCount, ElsewhenContest,
                  PaletteFadeActive, GameState.Vibration};
        FrontCalls.mpSetBoss = [](CItem*, int32_t type, const SPanelBossView&) { Bars += type == PHANTAZE ? 1 : 100; };
        FrontCalls.mpClearBoss = [] { ++Clears; };
        Bars = Clears = 0;
        Difficulty = 2;
        GameState.Vibration = 0;
        mpHero->mRadius = 50;
        Rand_Seed(1234);
        Stub_StartRecording();
    }
    void TearDown() override {
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        Trig_FreeTriggerFile();
        Difficulty = mSaved.mDifficulty;
        BossCamTarget = mSaved.mpCamTarget;
        FrontCalls = mSaved.mFront;
        AmbientPhase = mSaved.mAmbient;
        BowlCircleCount = mSaved.mCircles;
        ElsewhenContest = mSaved.mContest;
        PaletteFadeActive = mSaved.mFadeActive;
        GameState.Vibration = mSaved.mVibration;
        PaletteFadeHandle = {nullptr, 0};
        PhantazeBeams[0] = PhantazeBeams[1] = {nullptr, 0};
        mSounds.reset();
        for (int32_t r : {REGION, SPOT_REGION, EYES_REGION, FISH_REGION})
            PSXRegions[r] = SPSXRegion{};
        BaddyWorldTest::TearDown();
    }

    // Node 0 is the boss, linked to one IDSCRIPTPOINT node a script id given; each point links on to a
    // marker, node 100 + its id, so the pulse of a spot's death is seen. Node count: 1 + 2 x ids.
    void Load(const std::vector<int16_t>& ids) {
        STrgFile f;
        TrgLinks links;
        for (size_t i = 0; i < ids.size(); ++i)
            links.push_back(uint16_t(1 + i));
        ByteVec data;
        for (int i = 0; i < 3; ++i)
            Fix_PutU16(data, 0);
        f.mNodes.push_back(Trg_Object(int16_t(PHANTAZE), links, {}, {0, 0, 0}, data));
        const uint16_t markers = uint16_t(1 + ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            f.mNodes.push_back(Trg_IdScriptPoint(ids[i], {uint16_t(markers + i)}, {0, 0, 0}));
        for (size_t i = 0; i < ids.size(); ++i)
            f.mNodes.push_back(Trg_Point({}, {int32_t(i), 0, 0}));
        for (int32_t r : {REGION, SPOT_REGION, EYES_REGION, FISH_REGION})
            PSXRegions[r].mResident = 1;
        const bool loaded = Trig_LoadTriggerImage("phantaze.trg", Trg_WriteFile(f));
        for (int32_t r : {REGION, SPOT_REGION, EYES_REGION, FISH_REGION})
            PSXRegions[r].mResident = 0;
        ASSERT_TRUE(loaded);
        WorldServices.mpNodeData = Trig_GetNodeData;
    }
    // The marker node the point of link i (0-based) pulses.
    int32_t Marker(size_t i, size_t ids) const { return int32_t(1 + ids + i); }

    CPhantaze* Make() {
        const std::span<const uint8_t> node = Trig_GetNodeData(BOSS_NODE);
        // Kind, type, zero word, links; then the flag bytes ended by 0xFF and the pad to 4.
        size_t at = 8;
        const uint16_t count = uint16_t(node[6] | node[7] << 8);
        at += 2 * size_t(count);
        while (at < node.size() && node[at] != 0xFF)
            ++at;
        ++at;
        while ((reinterpret_cast<uintptr_t>(node.data()) + at) & 3)
            ++at;
        mRecord = STrigCreateRecord{node.data() + at, uint16_t(BOSS_NODE), int16_t(PHANTAZE)};
        CBaddy* pOut = reinterpret_cast<CBaddy*>(1);
        Phantaze_Create(reinterpret_cast<intptr_t>(&mRecord), reinterpret_cast<intptr_t>(&pOut));
        auto* p = static_cast<CPhantaze*>(pOut);
        if (p) p->mFrames = 1;
        return p;
    }
    CPhantaze* MakeWith(const std::vector<int16_t>& ids) {
        Load(ids);
        return Make();
    }
    // Updates of two ticks (one animation frame) each: the animation stepped first as the item list does,
    // the level counter on.
    void Step(CPhantaze* p, int32_t updates = 1, int32_t ticks = 2) {
        for (int32_t i = 0; i < updates; ++i) {
            ++mWorld.mLevelFrameCount;
            p->mFrames = ticks;
            p->StepAnim();
            p->Update();
        }
    }
    // Between the rows of a table: the boss, his spots, props and effects go, the hero stays.
    void Reset() {
        for (CItem** pp : {&BaddyList, &EnvironmentalObjectList, &MiscList, &SuspendedList})
            while (*pp)
                delete *pp;
        Bit_DeleteAll();
        Trig_FreeTriggerFile();
        Spoken.clear();
        Answers.clear();
        mWorld.mPositional.clear();
        Stub_StartRecording();
    }
    static HITINFO Damage(int32_t d, uint8_t flags = 0x4) {
        HITINFO hit;
        hit.mFlags = flags;
        hit.mDamage = int16_t(d);
        return hit;
    }
    void PutHeroAt(int32_t yUnits) { mpHero->mPos = CVector(0, yUnits * U, 3000 * U); }
    size_t Pulses(int32_t node) const {
        size_t n = 0;
        const std::string text = "Sending pulse to node " + std::to_string(node);
        for (const std::string& t : mCapture->Traces())
            n += t.find(text) != std::string::npos && t.substr(t.find(text) + text.size()).empty();
        return n;
    }
    size_t Traced(const std::string& text) const {
        size_t n = 0;
        for (const std::string& t : mCapture->Traces())
            n += t.find(text) != std::string::npos;
        return n;
    }
    static size_t Count(const std::string& name) {
        size_t n = 0;
        for (const std::string& c : Stub_Log())
            n += c == name || c.rfind(name + "(", 0) == 0;
        return n;
    }

    struct SLine {
        int32_t mTrack, mItem, mPriority;
        bool operator==(const SLine&) const = default;
    };
    static inline std::vector<SLine> Spoken;
    static inline std::deque<int32_t> Answers;  // what the speech player says to each request; 1 when empty

    std::optional<CFakeWorld> mSounds;
    std::vector<uint8_t> mAnims;
    STrigCreateRecord mRecord{};
    struct {
        int32_t mDifficulty;
        CItem* mpCamTarget;
        SFrontCalls mFront;
        int32_t mAmbient, mCircles;
        uint8_t mContest;
        int32_t mFadeActive;
        uint8_t mVibration;
    } mSaved{};
    static inline int32_t Bars = 0, Clears = 0;
};
