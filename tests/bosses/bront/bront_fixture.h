// The boss tests' world: the baddy world with a "bront" model file of animations 0-30 (animation 0 of 40
// frames, 12 of 32, the others 30), the fake world's sounds and line checks, a trigger node for the boss,
// and everything the boss changes put back afterwards.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bosses/boss.h"
#include "bosses/bront/bront.h"
#include "bosses/bront/bront_internal.h"
#include "core/save/savegame.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "render/spool.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/world/baddy_fixture.h"
#include "world/camera.h"
#include "world/trig.h"

// SetUp builds the world, Make puts a boss in it and TearDown undoes both. Make writes a trigger
// node with PutNode, has Record wrap it in a create record and hands that to Bront_Create, so a
// test's boss is built from node data. Sounds and Count then read back what the boss did.
class BossWorldTest : public BaddyWorldTest {
protected:
    static constexpr int32_t U = 4096;
    static constexpr int32_t NODE = 7;
    static constexpr size_t HEADER = 4;  // the node's kind and flag words before its object data
    static constexpr int32_t BRONT_REGION = 7;

    void SetUp() override {
        BaddyWorldTest::SetUp();
        std::vector<SPsxTransformAnim> anims;
        for (uint32_t i = 0; i <= 30; ++i) {
            const uint32_t frames = i == 0 ? 40 : i == 12 ? 32 : 30;
            anims.push_back(SPsxTransformAnim{frames, std::vector<SPsxAnimTransform>(frames)});
        }
        // The region's span points into mAnims, so the vector must keep its buffer until TearDown
        // has cleared the region.
        mAnims = PsxAnim_WriteTransformTable(anims);
        SPSXRegion& r = PSXRegions[BRONT_REGION];
        r = SPSXRegion{};
        std::strcpy(r.mName, "bront");
        r.mUsable = 1;
        r.mHasAnims = 1;
        r.mAnims = std::span<uint8_t>(mAnims);
        r.mAnimType = 42;
        mSounds.emplace(&mWorld, CFakeWorld::FAKE_SOUNDS | CFakeWorld::FAKE_LINES);
        // Filled by position, so this list must keep the order of the fields of mSaved. It has to
        // run before Difficulty is changed below.
        mSaved = {BrontStarYaw, BrontStarBob, BrontLastFootstep, BossCamTarget, BossCamStationaryRadius,
                  Difficulty,   WebDomeCount, GameState.Vibration};
        Difficulty = 2;
        mpHero->mIgnoreInputFrames = 0;
        Stub_StartRecording();
    }
    void TearDown() override {
        // Items go before the globals are put back, because deleting a boss can itself clear
        // BossCamTarget and would overwrite the restored value.
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        BrontStarYaw = mSaved.mYaw;
        BrontStarBob = mSaved.mBob;
        BrontLastFootstep = mSaved.mFootstep;
        BossCamTarget = mSaved.mpCamTarget;
        BossCamStationaryRadius = mSaved.mRadius;
        Difficulty = mSaved.mDifficulty;
        WebDomeCount = mSaved.mDomes;
        GameState.Vibration = mSaved.mVibration;
        mSounds.reset();
        PSXRegions[BRONT_REGION] = SPSXRegion{};
        BaddyWorldTest::TearDown();
    }
    // The boss's node: header, position (whole units), rotation, then the script words.
    void PutNode(const CVector& pos, int32_t node = NODE, const std::string& script = "C_END") {
        CScriptAsm n;
        // These two words are the 4 bytes that HEADER skips.
        n.Word(1).Word(0);
        n.Long(uint32_t(pos.x)).Long(uint32_t(pos.y)).Long(uint32_t(pos.z));
        n.Word(0).Word(1024).Word(0);
        n.Words(script);
        mWorld.mNodes[node] = n;
    }
    intptr_t Record(int32_t node) {
        const std::span<const uint8_t> data = mWorld.mNodes[node].Data();
        // The record is a member because its address is handed out as an integer and must outlive
        // this call. The next call overwrites it.
        mRecord = STrigCreateRecord{data.data() + HEADER, uint16_t(node), int16_t(BRONT)};
        return reinterpret_cast<intptr_t>(&mRecord);
    }
    CBront* Make(const CVector& pos = CVector(), int32_t node = NODE) {
        PutNode(pos, node);
        // Starts non-null, so a null seen afterwards can only have been written by Bront_Create.
        CBaddy* pOut = reinterpret_cast<CBaddy*>(1);
        Bront_Create(Record(node), reinterpret_cast<intptr_t>(&pOut));
        auto* p = static_cast<CBront*>(pOut);
        if (p) p->mFrames = 1;
        return p;
    }
    std::vector<uint16_t> Sounds() const {
        std::vector<uint16_t> ids;
        for (const auto& s : mWorld.mPositional)
            ids.push_back(s.first);
        return ids;
    }
    // Counts log entries that equal the name or start with the name and an opening bracket. A bare
    // CPlayer::Hit therefore counts hits with any arguments, while CPlayer::Hit(14,26,15) counts
    // just that call.
    static size_t Count(const std::string& name) {
        size_t n = 0;
        for (const std::string& c : Stub_Log())
            n += c == name || c.rfind(name + "(", 0) == 0;
        return n;
    }

    std::optional<CFakeWorld> mSounds;
    std::vector<uint8_t> mAnims;
    STrigCreateRecord mRecord{};
    struct {
        std::array<int16_t, BRONT_STARS> mYaw, mBob;
        uint16_t mFootstep;
        CItem* mpCamTarget;
        int32_t mRadius, mDifficulty, mDomes;
        uint8_t mVibration;
    } mSaved{};
};
