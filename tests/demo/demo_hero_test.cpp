// The demo hero's model file and hook table: one box a part on one part hierarchy, every animation
// standing each part at its joint, his soles at his foot height below his origin, and each hook on the
// part it belongs to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/util/reader.h"
#include "hero/player.h"
#include "render/decomp.h"
#include "tests/demo/demo_hooks.h"
#include "tests/fixtures/demo_psx.h"
#include "tests/render/spool_fixture.h"
#include "world/base/item.h"

namespace {
constexpr int32_t FOOT_HEIGHT = 96 * 16;  // the hero's origin above his soles, in model units
constexpr uint32_t CHEST = 1, HEAD = 7;

class DemoHeroTest : public CSpoolTest {
protected:
    int32_t LoadHero() {
        SSpoolFiles files;
        for (auto& [name, file] : Demo_ModelFiles())
            if (name.starts_with("vantor.")) files.emplace_back(name, file);
        Mount(files);
        return Spool_PSX("vantor", 0);
    }
    static uint32_t Parent(const SPSXRegion& r, uint32_t part) { return Get_U16(&r.mHierarchy[2 * part]); }
    // The part's root, through its parents; parts that loop never get there.
    static bool ReachesRoot(const SPSXRegion& r, uint32_t part, uint32_t via) {
        bool passed = part == via;
        for (uint32_t steps = 0; steps < DEMO_HERO_PARTS; ++steps) {
            if (Parent(r, part) == part) return passed;
            part = Parent(r, part);
            passed = passed || part == via;
        }
        return false;
    }
};

TEST_F(DemoHeroTest, EveryPartHasABoxOnOneHierarchyAndStandsAtItsJoint) {
    const int32_t region = LoadHero();
    ASSERT_GE(region, 0);
    const SPSXRegion& r = PSXRegions[region];
    EXPECT_EQ(r.mModelCount, DEMO_HERO_PARTS);
    EXPECT_EQ(r.mPartCount, DEMO_HERO_PARTS);
    EXPECT_EQ(r.mItemCount, int32_t(DEMO_HERO_PARTS));
    EXPECT_EQ(r.mAnimType, ANIMCHUNK_COMPRESSED);
    ASSERT_EQ(r.mHierarchy.size(), 2 * size_t(DEMO_HERO_PARTS));

    // One root, the hips; the head hangs from the chest, the hands from it through the arms, the feet
    // from the hips through the legs.
    for (uint32_t p = 0; p < DEMO_HERO_PARTS; ++p)
        EXPECT_EQ(Parent(r, p) == p, p == 0) << "part " << p;
    EXPECT_EQ(Parent(r, HEAD), CHEST);
    for (uint32_t hand : {5u, 10u})
        EXPECT_TRUE(ReachesRoot(r, hand, CHEST)) << "hand " << hand;
    for (uint32_t foot : {14u, 17u})
        EXPECT_TRUE(ReachesRoot(r, foot, 0)) << "foot " << foot;

    // Each model is a box: six quads.
    for (uint32_t m = 0; m < DEMO_HERO_PARTS; ++m) {
        const uint8_t* pModel = Spool_GetModelData(region, m);
        ASSERT_NE(pModel, nullptr);
        EXPECT_EQ(Get_U16(pModel + 6), 6u) << "model " << m;
    }
    // The soles (the feet's lowest points) are on the floor under his origin.
    for (uint32_t foot : {14u, 17u}) {
        const uint8_t* pModel = Spool_GetModelData(region, foot);
        const int16_t lowest = int16_t(Get_U32(pModel + 12 + 4) & 0xFFFF);  // y bounds: min << 16 | max
        EXPECT_EQ(lowest + Demo_HeroJoint(foot)[1], FOOT_HEIGHT) << "foot " << foot;
    }

    // The first and the last animation, at their first and last frames: no part turns, each at its joint.
    for (const auto& [anim, frame] : {std::pair{0u, 0}, {DEMO_HERO_ANIMS - 1, int(DEMO_HERO_FRAMES) - 1}}) {
        CSuper super;
        super.mRegion = uint8_t(region);
        super.mAnim = uint16_t(anim);
        super.mFrame = int16_t(frame);
        const SShortMatrix* pParts = Decomp_GetAnimTransform(&super);
        ASSERT_NE(pParts, nullptr) << "animation " << anim;
        for (uint32_t p = 0; p < DEMO_HERO_PARTS; ++p) {
            SCOPED_TRACE("animation " + std::to_string(anim) + ", part " + std::to_string(p));
            const auto joint = Demo_HeroJoint(p);
            EXPECT_EQ(pParts[p].t.x, joint[0]);
            EXPECT_EQ(pParts[p].t.y, joint[1]);
            EXPECT_EQ(pParts[p].t.z, joint[2]);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_EQ(pParts[p].m[i][j], i == j ? 4096 : 0);
        }
    }
}

TEST_F(DemoHeroTest, TheRunSwingsHisLegsAgainstEachOther) {
    const int32_t region = LoadHero();
    ASSERT_GE(region, 0);
    CSuper super;
    super.mRegion = uint8_t(region);
    super.mAnim = uint16_t(DEMO_HERO_RUN);
    // A quarter of the stride: the feet have moved along his facing, one forward and one back, about as
    // far as each other (the stance is nearly the same on both sides); the hips and the head stay.
    super.mFrame = int16_t(DEMO_HERO_RUN_FRAMES / 4);
    const SShortMatrix* pParts = Decomp_GetAnimTransform(&super);
    ASSERT_NE(pParts, nullptr);
    const int32_t left = pParts[14].t.z - Demo_HeroJoint(14)[2], right = pParts[17].t.z - Demo_HeroJoint(17)[2];
    EXPECT_GT(std::abs(left), 16 * 20) << "twenty units at least";
    EXPECT_LT(int64_t(left) * right, 0);
    EXPECT_NEAR(left, -right, 16 * 2);
    for (uint32_t still : {0u, HEAD})
        EXPECT_EQ(pParts[still].t.z, Demo_HeroJoint(still)[2]) << "part " << still;
    EXPECT_NE(pParts[12].m[1][1], 4096) << "the thigh turns";
}

TEST_F(DemoHeroTest, EachHookRidesItsPartWhereTheBodyHasIt) {
    ASSERT_TRUE(Demo_WriteHeroHooks(mDir.path()));
    std::ifstream in(mDir.path() / PLAYER_HOOKS_FILE);
    // Model units from the hero's origin: hands 40 units to the sides and 25 up, fists 5 in and 10 ahead
    // of them, feet 30 ahead and behind at the floor, the head 75 up.
    struct SRow {
        uint32_t mPart;
        int32_t x, y, z;
    };
    const SRow expected[] = {{5, -640, -400, 0},     {10, 640, -400, 0},    {0, 0, 0, 0},
                             {5, -560, -400, -160},  {10, 560, -400, -160}, {14, -240, 1500, 480},
                             {17, 240, 1500, -480},  {0, 0, 0, 0},          {HEAD, 0, -1200, 0}};
    size_t n = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        std::string word;
        uint32_t hook = 0, part = 0;
        int32_t x = 0, y = 0, z = 0;
        ASSERT_TRUE(row >> word >> hook >> part >> x >> y >> z) << line;
        ASSERT_LT(hook, std::size(expected)) << line;
        EXPECT_EQ(hook, n) << line;
        const SRow& e = expected[hook];
        const auto joint = Demo_HeroJoint(part);
        EXPECT_EQ(part, e.mPart) << line;
        EXPECT_EQ(joint[0] + x, e.x) << line;
        EXPECT_EQ(joint[1] + y, e.y) << line;
        EXPECT_EQ(joint[2] + z, e.z) << line;
        ++n;
    }
    EXPECT_EQ(n, std::size(expected));
}
}  // namespace
