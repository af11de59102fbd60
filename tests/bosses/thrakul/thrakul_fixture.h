// The red xenoform's tests' world: the baddy world with a "thrakul" model file of animations 0-38 (40
// frames each), the fake world's sounds and line checks, the boss's object node with the links a test
// asks for, and everything the boss changes put back afterwards.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bosses/boss.h"
#include "bosses/bosses.h"
#include "bosses/thrakul/thrakul_internal.h"
#include "core/system/play_flags.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "render/spool.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/world/baddy_fixture.h"
#include "world/camera.h"
#include "world/trig.h"

// Each test gets a fresh model region, world fake and seed, and Make builds the boss from an
// object node written as raw bytes. SetUp saves the globals before changing them; TearDown deletes
// the items first, then undoes the rest, with the base fixture last.
class ThrakulTest : public BaddyWorldTest {
protected:
    static constexpr int32_t U = 4096;
    // The boss's own node and its default link. A test that gives an object LINKED as its node
    // sees the signal the boss sends from the pool.
    static constexpr int32_t NODE = 3, LINKED = 2;
    static constexpr int32_t THRAKUL_REGION = 7;

    void SetUp() override {
        BaddyWorldTest::SetUp();
        std::vector<SPsxTransformAnim> anims;
        // The bound is inclusive: 39 animations, so index 38 is valid.
        for (uint32_t i = 0; i <= 38; ++i)
            anims.push_back(SPsxTransformAnim{40, std::vector<SPsxAnimTransform>(40)});
        mAnims = PsxAnim_WriteTransformTable(anims);
        SPSXRegion& r = PSXRegions[THRAKUL_REGION];
        r = SPSXRegion{};
        std::strcpy(r.mName, "thrakul");
        r.mUsable = 1;
        r.mHasAnims = 1;
        // The region only views these bytes, so mAnims must stay unchanged until TearDown clears
        // the region.
        r.mAnims = std::span<uint8_t>(mAnims);
        r.mAnimType = 42;
        mSounds.emplace(&mWorld, CFakeWorld::FAKE_SOUNDS | CFakeWorld::FAKE_LINES);
        mSavedCamTarget = BossCamTarget;
        mSavedRadius = BossCamStationaryRadius;
        mSavedDifficulty = Difficulty;
        mSavedContest = ElsewhenContest;
        mSavedSources = ThrakulGooSources;
        Difficulty = 2;
        ElsewhenContest = 0;
        // A fixed seed makes the boss's random choices repeat from run to run.
        Rand_Seed(1234);
        Stub_StartRecording();
    }
    void TearDown() override {
        // Items and bits go while the world fake and the model region still exist.
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        BossCamTarget = mSavedCamTarget;
        BossCamStationaryRadius = mSavedRadius;
        Difficulty = mSavedDifficulty;
        ElsewhenContest = mSavedContest;
        ThrakulGooSources = mSavedSources;
        mSounds.reset();
        PSXRegions[THRAKUL_REGION] = SPSXRegion{};
        BaddyWorldTest::TearDown();
    }
    // An object node: kind, type, a word, the links, the flag list's end, then position and rotation.
    static CScriptAsm ObjectNode(const std::vector<uint16_t>& links, const CVector& pos) {
        // The position is written as given, without scaling by U: the default 868 is stored as
        // 868.
        CScriptAsm n;
        n.Word(1).Word(314).Word(0).Word(uint16_t(links.size()));
        for (uint16_t l : links)
            n.Word(l);
        const uint8_t end[] = {0xFF};
        n.Bytes(end);
        n.Long(uint32_t(pos.x)).Long(uint32_t(pos.y)).Long(uint32_t(pos.z));
        n.Word(0).Word(0).Word(0);
        return n;
    }
    CThrakul* Make(const CVector& pos = CVector(0, 0, 868), const std::vector<uint16_t>& links = {LINKED}) {
        mWorld.mNodes[NODE] = ObjectNode(links, pos);
        const std::span<const uint8_t> data = mWorld.mNodes[NODE].Data();
        // Offset of the position: four words, the links and the end byte, rounded up to a multiple
        // of 4. One link gives 8 + 2 + 1 = 11, so 12; two give 13, so 16.
        const size_t at = (8 + 2 * links.size() + 1 + 3) & ~size_t(3);
        mRecord = STrigCreateRecord{data.data() + at, uint16_t(NODE), int16_t(THRAKUL)};
        // Starts non-null, so a null afterwards can only have been written by Thrakul_Create.
        CBaddy* pOut = reinterpret_cast<CBaddy*>(1);
        Thrakul_Create(reinterpret_cast<intptr_t>(&mRecord), reinterpret_cast<intptr_t>(&pOut));
        auto* p = static_cast<CThrakul*>(pOut);
        // One frame per update, which lets tests count updates as frames.
        if (p) p->mFrames = 1;
        return p;
    }
    static size_t Count(const std::string& name) {
        size_t n = 0;
        // Matches a whole entry or a bare name before its bracket: "CPlayer::Hit" counts
        // "CPlayer::Hit(6,16,1)", but a longer function name does not match.
        for (const std::string& c : Stub_Log())
            n += c == name || c.rfind(name + "(", 0) == 0;
        return n;
    }
    // Bits marked dead can still be linked; they count only when dead is true. Types derived from
    // T count too.
    template <typename T>
    static int32_t CountBits(CBit* pList, bool dead = false) {
        int32_t n = 0;
        for (CBit* p = pList; p; p = p->mpNext)
            n += dynamic_cast<T*>(p) != nullptr && (dead || !p->mDead);
        return n;
    }
    template <typename T>
    static int32_t CountItems(CItem* pList) {
        int32_t n = 0;
        for (CItem* p = pList; p; p = p->Next())
            n += dynamic_cast<T*>(p) != nullptr;
        return n;
    }

    // Optional, so that it can be built after the base SetUp and destroyed before the base
    // TearDown.
    std::optional<CFakeWorld> mSounds;
    std::vector<uint8_t> mAnims;
    STrigCreateRecord mRecord{};
    CItem* mSavedCamTarget = nullptr;
    int32_t mSavedRadius = 0, mSavedDifficulty = 0;
    uint8_t mSavedContest = 0;
    std::array<SGooSource, THRAKUL_GOO_SOURCES> mSavedSources{};
};
