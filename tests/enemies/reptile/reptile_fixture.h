// The reptile-man tests' world: the baddy world with sounds and line checks, a "gekman" model of 19
// parts with 40 anims, a "gekman2" model with fewer parts, the pack's roles cleared and put back, and
// reptile men made from trigger nodes standing on the fake floor.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/save/savegame.h"
#include "core/system/pctimer.h"
#include "effects/bit.h"
#include "enemies/reptile/reptile.h"
#include "enemies/reptile/reptile_internal.h"
#include "render/spool.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/world/baddy_fixture.h"
#include "world/base/message.h"
#include "world/trig.h"

class GekmanTest : public BaddyWorldTest {
protected:
    static constexpr int32_t U = 4096;
    static constexpr int32_t NODE = 7;
    static constexpr size_t HEADER = 4;  // the node's kind and flag words before its object data
    static constexpr int32_t GEKMAN_REGION = 7, GEKMAN2_REGION = 8;

    void SetUp() override {
        BaddyWorldTest::SetUp();
        mSaved = {GekmanAttacker, GekmanThrower, GekmanFlankPosts, GekmanLastFootstep, NumTrigNodes, GameTicks.load()};
        std::memcpy(mSavedLevel, GameState.LevelName, sizeof(mSavedLevel));
        GekmanAttacker = GekmanThrower = nullptr;
        GekmanFlankPosts = 0;
        GekmanLastFootstep = 0;
        NumTrigNodes = 32;
        GameTicks = 10000;
        SetLevel("l1a1");
        std::vector<SPsxTransformAnim> anims;
        for (int32_t i = 0; i < 40; ++i)
            anims.push_back(SPsxTransformAnim{30, std::vector<SPsxAnimTransform>(30)});
        mAnims = PsxAnim_WriteTransformTable(anims);
        for (const auto& [region, pName, parts] :
             {std::tuple{GEKMAN_REGION, "gekman", 19}, std::tuple{GEKMAN2_REGION, "gekman2", 12}}) {
            SPSXRegion& r = PSXRegions[region];
            r = SPSXRegion{};
            std::strcpy(r.mName, pName);
            r.mUsable = 1;
            r.mHasAnims = 1;
            r.mAnims = std::span<uint8_t>(mAnims);
            r.mAnimType = 42;
            r.mPartCount = uint16_t(parts);
        }
        mFakeMore.emplace(&mWorld, CFakeWorld::FAKE_SOUNDS | CFakeWorld::FAKE_LINES);
        mpHero->mPos = CVector(0, -100 * U, 5000 * U);
    }
    void TearDown() override {
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        GekmanAttacker = mSaved.mpAttacker;
        GekmanThrower = mSaved.mpThrower;
        GekmanFlankPosts = mSaved.mPosts;
        GekmanLastFootstep = mSaved.mFootstep;
        NumTrigNodes = mSaved.mNodes;
        GameTicks = mSaved.mTicks;
        std::memcpy(GameState.LevelName, mSavedLevel, sizeof(mSavedLevel));
        mFakeMore.reset();
        PSXRegions[GEKMAN_REGION] = SPSXRegion{};
        PSXRegions[GEKMAN2_REGION] = SPSXRegion{};
        BaddyWorldTest::TearDown();
    }
    static void SetLevel(const char* pName) {
        std::memset(GameState.LevelName, 0, sizeof(GameState.LevelName));
        std::strcpy(GameState.LevelName, pName);
    }
    // A node at NODE: header, position (whole units), rotation, then the script words.
    void PutNode(const CVector& pos, const std::string& script = "C_END") {
        CScriptAsm node;
        node.Word(1).Word(0);
        node.Long(uint32_t(pos.x)).Long(uint32_t(pos.y)).Long(uint32_t(pos.z));
        node.Word(0).Word(0).Word(0);
        node.Words(script);
        mWorld.mNodes[NODE] = node;
    }
    CGekman* Create(int32_t node = NODE, size_t at = HEADER) {
        const std::span<const uint8_t> data = mWorld.mNodes[NODE].Data();
        STrigCreateRecord record{data.data() + at, uint16_t(node), GEKMAN};
        CItem* pOut = reinterpret_cast<CItem*>(1);
        Gekman_Create(reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(&pOut));
        return static_cast<CGekman*>(pOut);
    }
    // A reptile man standing on the floor at y = 0 (its body 100 units up), with no script node, full
    // health and two ticks a frame.
    CGekman* Make(int32_t x = 0, int32_t z = 0) {
        PutNode(CVector(x, -100, z));
        CGekman* p = Create();
        if (!p) return nullptr;
        p->mHealth = 100;
        p->mScriptNode = NO_SCRIPT_NODE;
        p->mStandY = p->mPos.y;
        p->mGroundY = 0;
        p->mFrames = 2;
        return p;
    }
    static int32_t Messages(CBaddy* p, int32_t type) {
        int32_t n = 0;
        for (CMessage* m = p->mpMessages; m; m = m->mpNext)
            n += m->mType == type;
        return n;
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
    // One frame of the reptile man with the anim's end flag as given.
    static void Frame(CGekman* p, bool animEnded = false) {
        if (animEnded) p->mAnimDone = 1;
        p->Update();
    }

    struct {
        CGekman* mpAttacker;
        CGekman* mpThrower;
        uint8_t mPosts;
        int32_t mFootstep;
        uint16_t mNodes;
        uint32_t mTicks;
    } mSaved{};
    char mSavedLevel[sizeof(GameState.LevelName)] = {};
    std::optional<CFakeWorld> mFakeMore;
    std::vector<uint8_t> mAnims;
};
