// The tailed boss's tests' world: the baddy world with a "vespator" model file of animations 0-29 (30
// frames each), every other model region taken, the fake world's sounds and line checks, a stand-in for
// the escorted civilian with a fake "orvil" module (user functions 1 and 2), and everything the boss
// changes put back afterwards (the camera's follow values, the boss camera's globals, the music's phase,
// the swipe's samples).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bosses/vespator/vespator.h"
#include "bosses/vespator/vespator_internal.h"
#include "core/modules/module.h"
#include "core/sound/ambient.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "enemies/enemies.h"
#include "render/spool.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/world/baddy_fixture.h"
#include "world/base/object_types.h"
#include "world/camera.h"

namespace vespator_test {
constexpr int32_t U = 4096;

// A stand-in for the escorted civilian: his type, radius and flag word, and the status the fake module
// reports for him.
class CFakeGrimsby : public CGrimsby {
public:
    // He joins the baddy list on construction, so creating one is enough to place him in the
    // world.
    CFakeGrimsby() {
        mType = ORVIL;
        mRadius = 60;
        mHealth = 100;
        AddToList(&BaddyList);
    }
    int32_t Hit(HITINFO* pHit) override {
        // The damage is taken off in full, whatever the flags say, and the health may go below
        // zero.
        mHealth = int16_t(mHealth - pHit->mDamage);
        ++mHits;
        return 1;
    }
    int32_t mHits = 0;
    static inline int32_t Status = 1;
    static inline int32_t SetFlagsCalls = 0;
};

inline intptr_t FakeGetStatus(intptr_t, intptr_t) { return CFakeGrimsby::Status; }
// The first argument is the address of a pointer to the civilian, hence the double indirection. A
// call with zero is still counted but marks nobody as found.
inline intptr_t FakeSetFlags(intptr_t a, intptr_t) {
    ++CFakeGrimsby::SetFlagsCalls;
    if (a) (*reinterpret_cast<CGrimsby**>(a))->mNodeFlags |= GRIMSBY_FOUND;
    return 0;
}

class VespatorTest : public BaddyWorldTest {
protected:
    static constexpr int32_t REGION = 7;
    void SetUp() override {
        BaddyWorldTest::SetUp();
        std::vector<SPsxTransformAnim> anims;
        for (uint32_t i = 0; i <= 29; ++i)
            anims.push_back(SPsxTransformAnim{30, std::vector<SPsxAnimTransform>(30)});
        mAnims = PsxAnim_WriteTransformTable(anims);
        SPSXRegion& r = PSXRegions[REGION];
        r = SPSXRegion{};
        std::strcpy(r.mName, "vespator");
        r.mUsable = 1;
        r.mHasAnims = 1;
        // The region only views these bytes, so they live in a member that outlasts the boss.
        r.mAnims = std::span<uint8_t>(mAnims);
        r.mAnimType = 42;
        // Every other region is taken, so the tail finds none free unless a test frees one.
        for (int32_t i = 0; i < MAXPSXS; ++i)
            if (i != REGION && PSXRegions[i].mName[0] == 0) {
                std::strcpy(PSXRegions[i].mName, "x");
                // Only the slots named here are remembered, so TearDown doesn't clear regions that
                // were already in use. A test that needs a free region can empty one of these.
                mFilled.push_back(i);
            }
        mSounds.emplace(&mWorld, CFakeWorld::FAKE_SOUNDS | CFakeWorld::FAKE_LINES);
        mOrvil = SCodeModule{};
        mOrvil.mCrc = Utils_StringCrc("orvil");
        mOrvil.mpUser[1] = FakeGetStatus;
        mOrvil.mpUser[2] = FakeSetFlags;
        // The module is linked in at the head, and TearDown unlinks it by taking its mpNext, which
        // relies on it still being the head.
        mOrvil.mpNext = LoadedModules;
        LoadedModules = &mOrvil;
        mSavedDifficulty = Difficulty;
        mSavedCamTarget = BossCamTarget;
        // TearDown reads these back by index, so the order here and there must match.
        mSavedCamera = {FollowDistXZ, FollowDistY, FollowOffsetX, FollowOffsetY, FollowOffsetZ, FollowYaw};
        mSavedRadius = BossCamStationaryRadius;
        mSavedAmbient = {AmbientVariant, AmbientElapsed, AmbientNearEnd};
        std::copy(std::begin(CVespator::TailSweepSamples), std::end(CVespator::TailSweepSamples), mSavedSamples);
        Difficulty = 2;
        CFakeGrimsby::Status = 1;
        CFakeGrimsby::SetFlagsCalls = 0;
        mpHero->mIgnoreInputFrames = 0;
        // A fixed seed makes the random choices the same on every run.
        Rand_Seed(77);
        Stub_StartRecording();
    }
    void TearDown() override {
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        LoadedModules = mOrvil.mpNext;
        for (int32_t i : mFilled)
            PSXRegions[i] = SPSXRegion{};
        PSXRegions[REGION] = SPSXRegion{};
        Difficulty = mSavedDifficulty;
        BossCamTarget = mSavedCamTarget;
        FollowDistXZ = mSavedCamera[0];
        FollowDistY = mSavedCamera[1];
        FollowOffsetX = mSavedCamera[2];
        FollowOffsetY = mSavedCamera[3];
        FollowOffsetZ = mSavedCamera[4];
        FollowYaw = mSavedCamera[5];
        BossCamStationaryRadius = mSavedRadius;
        AmbientVariant = mSavedAmbient.mVariant;
        AmbientElapsed = mSavedAmbient.mElapsed;
        AmbientNearEnd = mSavedAmbient.mNearEnd;
        std::copy(std::begin(mSavedSamples), std::end(mSavedSamples), CVespator::TailSweepSamples);
        // The fake sounds were built on mWorld, so they go before the base class takes its world
        // down.
        mSounds.reset();
        BaddyWorldTest::TearDown();
    }
    // Writes a node of three whole-unit coordinates, three zero words and the end command, and
    // builds the boss from it as node 3. Shifting by 12 drops any fraction of a unit in pos. The
    // bytes stay in mData after the call, but a second Make replaces them.
    CVespator* Make(const CVector& pos = CVector()) {
        CScriptAsm n;
        n.Long(uint32_t(pos.x >> 12)).Long(uint32_t(pos.y >> 12)).Long(uint32_t(pos.z >> 12));
        n.Word(0).Word(0).Word(0);
        n.Words("C_END");
        mData = std::vector<uint8_t>(n.Data().begin(), n.Data().end());
        auto* p = static_cast<CVespator*>(Vespator_New(mData, 3));
        if (p) {
            p->mFrames = 1;
            // The standing height is taken from where the boss was actually placed.
            p->mStandY = p->mPos.y;
        }
        return p;
    }
    static size_t Count(const std::string& name) {
        size_t n = 0;
        for (const std::string& c : Stub_Log())
            n += c == name || c.rfind(name + "(", 0) == 0;
        return n;
    }
    static HITINFO Blow(int32_t kind, int16_t damage, uint8_t flags = 0x6) {
        HITINFO h;
        h.mFlags = flags;
        h.mKind = kind;
        h.mDamage = damage;
        return h;
    }
    std::optional<CFakeWorld> mSounds;
    std::vector<uint8_t> mAnims, mData;
    std::vector<int32_t> mFilled;
    SCodeModule mOrvil{};
    int32_t mSavedDifficulty = 0;
    CItem* mSavedCamTarget = nullptr;
    std::array<SCamParam, 6> mSavedCamera{SCamParam{0}, SCamParam{0}, SCamParam{0}, SCamParam{0}, SCamParam{0}, SCamParam{0}};
    int32_t mSavedRadius = 0;
    struct {
        int32_t mVariant;
        uint32_t mElapsed;
        uint8_t mNearEnd;
    } mSavedAmbient{};
    CVector mSavedSamples[VESPATOR_TAIL_SAMPLES];
};
}  // namespace vespator_test
