// Officers in the demo room: three alerted officers settle on the floor, chase the hero and share him
// out, one closing in as the attacker and the others walking to flanking posts around him, where they
// wait facing him; a picture of them about him.
#include <bit>
#include <fstream>
#include <iterator>
#include <vector>

#include "enemies/police/police.h"
#include "enemies/police/police_internal.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/fixtures/script_asm.h"
#include "tests/replay/replay_rig.h"

namespace {
constexpr uint64_t PLACED = 540;   // the demo room runs from frame 536
constexpr uint64_t SETTLED = 700;  // by then each officer has its place
constexpr uint64_t FRAMES = 760;
constexpr const char* SHOTS = "760";
constexpr int32_t DEMO_ROOM_ID = 0x103;
constexpr int32_t U = 4096;
// The eight flanking posts around the hero, (x, z) in whole units.
constexpr int32_t POSTS[8][2] = {{0, 400},  {300, 300},   {400, 0},  {300, -300},
                                 {0, -400}, {-300, -300}, {-400, 0}, {-300, 300}};

// The hero is moved out of the platform's way, to (0, 900); the officers stand about him.
constexpr int32_t HERO_X = 0, HERO_Z = 900;
struct SPlaced {
    int16_t mType;
    int32_t x, z;
};
constexpr SPlaced OFFICERS[] = {{POLICE, -900, 1300}, {SWAT, 900, 1200}, {POLICE, 100, 300}};
constexpr int32_t COUNT = int32_t(std::size(OFFICERS));
CCop* Officers[COUNT] = {};
// The officers' node data: placement and an empty script, kept for the scripts' cursors.
std::vector<CScriptAsm> Nodes;

// At the end of the frame the officers are placed: alerted, drawn with the demo hero's body and anims in
// place of the officers' models, which the demo data does not have.
void PlaceOfficers(uint64_t frame) {
    if (frame != PLACED || !Hero_Get()) return;
    Hero_Get()->mPos.x = HERO_X * U;
    Hero_Get()->mPos.z = HERO_Z * U;
    Nodes.clear();
    Nodes.reserve(COUNT);
    for (int32_t i = 0; i < COUNT; ++i) {
        const SPlaced& o = OFFICERS[i];
        CScriptAsm& node = Nodes.emplace_back();
        node.Long(uint32_t(o.x)).Long(uint32_t(-100)).Long(uint32_t(o.z)).Word(0).Word(0).Word(0).Words("C_END");
        auto* p = new CCop(node.Data(), CItem::NO_NODE);
        Officers[i] = p;
        if (!p) continue;
        p->mScriptNode = NO_SCRIPT_NODE;
        p->SetType(o.mType);
        p->mRegion = Hero_Get()->mRegion;
        p->mHealth = 100;
        p->mAlertTimer = 300;
    }
}

// Whether the officers are in the level now.
bool Placed() {
    for (CItem* p = BaddyList; p; p = p->Next())
        if (p == Officers[0]) return true;
    return false;
}
// A value of officer i while the officers are in the level.
template <typename F>
auto OfOfficer(int32_t i, F value) {
    return [i, value]() -> std::optional<int32_t> {
        if (!Placed() || !Hero_Get()) return std::nullopt;
        return value(*Officers[i], *Hero_Get());
    };
}
}  // namespace

class PoliceReplayTest : public CReplayTest {
protected:
    // A web dome keeps every baddy's blow off the hero, so that the attacker's strikes leave him standing.
    void SetUp() override {
        CReplayTest::SetUp();
        mDomesWere = WebDomeCount;
        WebDomeCount = 1;
    }
    void TearDown() override {
        WebDomeCount = mDomesWere;
        CReplayTest::TearDown();
    }
    int32_t mDomesWere = 0;
};

TEST_F(PoliceReplayTest, OfficersShareTheHeroOutAsAttackerAndFlankingPosts) {
    const auto& posts = tapes.custom("flanking posts held", DEMO_ROOM_ID, []() -> std::optional<int32_t> {
        return Placed() ? std::optional(std::popcount(FlankPosts)) : std::nullopt;
    });
    std::vector<const CTape<int32_t>*> state, role, post, dx, dz;
    for (int32_t i = 0; i < COUNT; ++i) {
        const std::string name = "officer " + std::to_string(i);
        state.push_back(
            &tapes.custom(name + " state and substate", DEMO_ROOM_ID,
                          OfOfficer(i, [](const CCop& c, const CPlayer&) { return c.mState * 100 + c.mSubState; })));
        role.push_back(&tapes.custom(name + " role", DEMO_ROOM_ID, OfOfficer(i, [](const CCop& c, const CPlayer&) {
                                         return int32_t(c.mCloseRole);
                                     })));
        post.push_back(&tapes.custom(name + " post", DEMO_ROOM_ID, OfOfficer(i, [](const CCop& c, const CPlayer&) {
                                         return int32_t(c.mFlankPost);
                                     })));
        dx.push_back(
            &tapes.custom(name + " x from the hero", DEMO_ROOM_ID,
                          OfOfficer(i, [](const CCop& c, const CPlayer& h) { return (c.mPos.x - h.mPos.x) >> 12; })));
        dz.push_back(
            &tapes.custom(name + " z from the hero", DEMO_ROOM_ID,
                          OfOfficer(i, [](const CCop& c, const CPlayer& h) { return (c.mPos.z - h.mPos.z) >> 12; })));
    }
    const auto& heroX = tapes.custom("hero x", DEMO_ROOM_ID, OfHero([](const CPlayer& p) { return p.mPos.x >> 12; }));
    const auto& heroZ = tapes.custom("hero z", DEMO_ROOM_ID, OfHero([](const CPlayer& p) { return p.mPos.z >> 12; }));
    ASSERT_EQ(
        Run("police.trace", {.mFrames = FRAMES, .mShots = SHOTS, .mDevice = "reference", .mAtFrameEnd = PlaceOfficers}),
        0);
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.firstFrame(), PLACED + 1);
    // The hero stands where he was put all along.
    for (uint64_t frame = PLACED + 1; frame <= FRAMES; ++frame) {
        ASSERT_EQ(heroX.at(frame), HERO_X) << heroX;
        ASSERT_EQ(heroZ.at(frame), HERO_Z) << heroZ;
    }

    // Once settled, in every frame: one attacker striking within its reach of 200 units, and two officers
    // waiting on two different posts, each exactly at its post's point around the hero.
    for (uint64_t frame = SETTLED; frame <= FRAMES; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(posts.at(frame), 2);
        int32_t attackers = 0;
        uint32_t held = 0;
        for (int32_t i = 0; i < COUNT; ++i) {
            const int32_t x = dx[i]->at(frame), z = dz[i]->at(frame);
            if (role[i]->at(frame) == COP_ROLE_ATTACKER) {
                ++attackers;
                EXPECT_EQ(state[i]->at(frame) / 100, 5) << *state[i];
                EXPECT_LT(x * x + z * z, 200 * 200) << *dx[i] << "\n" << *dz[i];
                continue;
            }
            ASSERT_EQ(role[i]->at(frame), COP_ROLE_FLANK) << *role[i];
            const int32_t p = post[i]->at(frame);
            held |= 1u << p;
            if (const int32_t s = state[i]->at(frame); s == 421 || s == 422) {
                EXPECT_EQ(x, POSTS[p][0]) << *dx[i];
                EXPECT_EQ(z, POSTS[p][1]) << *dz[i];
            }
        }
        EXPECT_EQ(attackers, 1);
        EXPECT_EQ(std::popcount(held), 2);
    }
    // They stand about him: the picture, halved.
    ASSERT_EQ(tapes.shotFiles().size(), 1u);
    std::ifstream in(tapes.shotFiles()[0], std::ios::binary);
    const ByteVec bytes{std::istreambuf_iterator<char>(in), {}};
    SGoldenImage frame;
    ASSERT_TRUE(Bmp_Read24(bytes, &frame));
    ASSERT_EQ(frame.mWidth, 640);
    SGoldenImage shot;
    shot.mWidth = frame.mWidth / 2;
    shot.mHeight = frame.mHeight / 2;
    for (int32_t y = 0; y < shot.mHeight; ++y)
        for (int32_t x = 0; x < shot.mWidth; ++x) {
            const auto at = frame.mBgr.begin() + (size_t(2 * y) * size_t(frame.mWidth) + size_t(2 * x)) * 3;
            shot.mBgr.insert(shot.mBgr.end(), at, at + 3);
        }
    const std::string diff = Golden_Compare("police_posts.bmp", shot);
    EXPECT_TRUE(diff.empty()) << diff;
}
