// The officers' tests' world: the baddies' fake world with the shared roles emptied and put back, both
// variants' model files of 40 anims, and the fake world's sounds.
#pragma once

#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "effects/bit.h"
#include "enemies/police/police.h"
#include "enemies/police/police_internal.h"
#include "render/spool.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/world/baddy_fixture.h"

class CCopWorldTest : public BaddyWorldTest {
protected:
    // After BaddyWorldTest::SetUp: the roles emptied, each variant's model file with 40 anims of the
    // given frames.
    void StartOfficers(int32_t animFrames) {
        mSavedRoles = {CopAttacker, CopShooter, FlankPosts};
        CopAttacker = CopShooter = nullptr;
        FlankPosts = 0;
        std::vector<SPsxTransformAnim> anims;
        for (int32_t i = 0; i < 40; ++i)
            anims.push_back(SPsxTransformAnim{uint32_t(animFrames), std::vector<SPsxAnimTransform>(30)});
        mAnims = PsxAnim_WriteTransformTable(anims);
        for (const auto& [region, pName] : {std::pair{POLICE_REGION, "police"}, std::pair{SWAT_REGION, "swat"}}) {
            SPSXRegion& r = PSXRegions[region];
            r = SPSXRegion{};
            std::strcpy(r.mName, pName);
            r.mUsable = 1;
            r.mHasAnims = 1;
            r.mAnims = std::span<uint8_t>(mAnims);
            r.mAnimType = 42;
        }
        mFakeSounds.emplace(&mWorld, CFakeWorld::FAKE_SOUNDS);
    }
    // Before BaddyWorldTest::TearDown, after the test's objects are gone: the roles and regions back.
    void EndOfficers() {
        CopAttacker = mSavedRoles.mpAttacker;
        CopShooter = mSavedRoles.mpShooter;
        FlankPosts = mSavedRoles.mPosts;
        mFakeSounds.reset();
        PSXRegions[POLICE_REGION] = SPSXRegion{};
        PSXRegions[SWAT_REGION] = SPSXRegion{};
    }

    struct {
        CCop* mpAttacker;
        CCop* mpShooter;
        uint8_t mPosts;
    } mSavedRoles{};
    static constexpr int32_t POLICE_REGION = 5, SWAT_REGION = 6;
    std::optional<CFakeWorld> mFakeSounds;
    std::vector<uint8_t> mAnims;
};
