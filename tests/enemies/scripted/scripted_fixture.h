// The scripted actors' world: the baddy world with the six characters' model files loaded (anims of 20
// frames, 20 parts), object nodes of their types holding timed command lists, point nodes to go to, a
// level name and the cut-scene skip flag, all put back when the test ends.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/save/savegame.h"
#include "effects/bit.h"
#include "enemies/scripted/scripted.h"
#include "enemies/scripted/scripted_internal.h"
#include "render/spool.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/world/baddy_fixture.h"
#include "world/script.h"
#include "world/trig.h"

constexpr int32_t U = 4096;
constexpr int32_t ACTOR_NODE = 7;

class ScriptedTest : public BaddyWorldTest {
protected:
    static constexpr int32_t FIRST_REGION = 10;
    static constexpr int32_t ANIMS = 210, FRAMES = 20, PARTS = 20;
    static constexpr const char* MODELS[] = {"velvix", "vx2", "vantor", "pyrel", "gekkar", "em", "tidewend"};

    void SetUp() override {
        BaddyWorldTest::SetUp();
        mSavedGame = GameState;
        mSavedSkip = CutSceneSkipped;
        CutSceneSkipped = 0;
        SetLevel("l1a1_t");
        for (size_t i = 0; i < std::size(MODELS); ++i) {
            SPSXRegion& r = PSXRegions[FIRST_REGION + i];
            r = SPSXRegion{};
            std::strcpy(r.mName, MODELS[i]);
            r.mUsable = 1;
            r.mHasAnims = 1;
            r.mAnims = std::span<uint8_t>(Anims());
            r.mAnimType = 42;
            r.mPartCount = PARTS;
        }
        mFakeSounds.emplace(&mWorld, CFakeWorld::FAKE_SOUNDS);
    }
    void TearDown() override {
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        mFakeSounds.reset();
        for (size_t i = 0; i < std::size(MODELS); ++i)
            PSXRegions[FIRST_REGION + i] = SPSXRegion{};
        CutSceneSkipped = mSavedSkip;
        GameState = mSavedGame;
        BaddyWorldTest::TearDown();
    }

    static void SetLevel(const char* pName) { std::strcpy(GameState.LevelName, pName); }
    static int32_t RegionOf(const char* pModel) { return Spool_FindPSX(pModel); }

    // An object node of the type at ACTOR_NODE: kind 1, type, links, the flag bytes' end, the aligned
    // position (whole units), the rotation, then the list's words. Returns where the position lies.
    size_t PutActorNode(uint16_t type, const CVector& pos, const std::vector<int16_t>& list,
                        const std::vector<uint16_t>& links = {}, int32_t node = ACTOR_NODE) {
        CScriptAsm a;
        a.Word(1).Word(type).Word(0).Word(uint16_t(links.size()));
        for (uint16_t l : links)
            a.Word(l);
        const uint8_t end = 0xFF;
        a.Bytes(std::span<const uint8_t>(&end, 1));
        a.Long(uint32_t(pos.x));
        const size_t at = a.Size() - 4;
        a.Long(uint32_t(pos.y)).Long(uint32_t(pos.z));
        a.Word(0).Word(0).Word(0);
        for (int16_t w : list)
            a.Word(uint16_t(w));
        mWorld.mNodes[node] = a;
        return at;
    }
    // A point node (kind 3) at the position (whole units) with links.
    void PutPoint(int32_t node, const CVector& pos, const std::vector<uint16_t>& links = {}) {
        CScriptAsm a;
        a.Word(3).Word(uint16_t(links.size()));
        for (uint16_t l : links)
            a.Word(l);
        a.Long(uint32_t(pos.x)).Long(uint32_t(pos.y)).Long(uint32_t(pos.z));
        mWorld.mNodes[node] = a;
    }
    CItem* CreateAt(uint16_t type, size_t at, int32_t node = ACTOR_NODE) {
        const std::span<const uint8_t> data = mWorld.mNodes[node].Data();
        STrigCreateRecord record{data.data() + at, uint16_t(node), int16_t(type)};
        CItem* pOut = reinterpret_cast<CItem*>(1);
        const intptr_t r = reinterpret_cast<intptr_t>(&record), o = reinterpret_cast<intptr_t>(&pOut);
        switch (type) {
            case VELVIX: Velvix_Create(r, o); break;
            case VTCLONE: Clone_Create(r, o); break;
            case PYREL: Pyrel_Create(r, o); break;
            case GEKKAR: Gekkar_Create(r, o); break;
            case EM: ElsaMarn_Create(r, o); break;
            case TIDEWEND: Tidewend_Create(r, o); break;
            default: ADD_FAILURE() << "no creator for " << type; return nullptr;
        }
        return pOut;
    }
    CScriptedActor* MakeActor(uint16_t type, const std::vector<int16_t>& list, const CVector& pos = CVector()) {
        const size_t at = PutActorNode(type, pos, list);
        auto* p = static_cast<CScriptedActor*>(CreateAt(type, at));
        if (p) p->mFrames = 2;
        return p;
    }
    // An actor standing in its scene, its list about to start.
    CScriptedActor* MakeActing(uint16_t type, const std::vector<int16_t>& list, const CVector& pos = CVector()) {
        CScriptedActor* p = MakeActor(type, list, pos);
        if (!p) return nullptr;
        p->mListActive = 1;
        p->mListRunning = 1;
        return p;
    }
    static std::vector<int32_t> QueueKinds(const CScriptedActor* p) {
        std::vector<int32_t> kinds;
        for (const SQueuedAction* a = p->mpQueue; a; a = a->mpNext)
            kinds.push_back(a->mKind);
        return kinds;
    }

    // Every model's anims, written once: the same bytes serve each region.
    static std::vector<uint8_t>& Anims() {
        static std::vector<uint8_t> bytes = [] {
            std::vector<SPsxTransformAnim> anims;
            for (int32_t i = 0; i < ANIMS; ++i)
                anims.push_back(SPsxTransformAnim{FRAMES, std::vector<SPsxAnimTransform>(FRAMES * PARTS)});
            return PsxAnim_WriteTransformTable(anims);
        }();
        return bytes;
    }

    SSaveGame mSavedGame{};
    uint8_t mSavedSkip = 0;
    std::optional<CFakeWorld> mFakeSounds;
};
