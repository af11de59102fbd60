// Officers in the demo room: three alerted officers settle on the floor, chase the hero and share him
// out, one closing in as the attacker and the others walking to flanking posts around him, where they
// wait facing him; a fourth, put down late and not alerted, notices him from afar and shoots at him. A
// picture of them about him, with the shooter's tracer.
#include <array>
#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/math/gte.h"
#include "effects/bit.h"
#include "effects/fx.h"
#include "enemies/police/police.h"
#include "enemies/police/police_gun_internal.h"
#include "enemies/police/police_internal.h"
#include "render/dcrender.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/fixtures/script_asm.h"
#include "tests/replay/replay_rig.h"
#include "world/camera.h"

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

// The shooter stands beyond the hero on the camera's left, 1170 units from him and turned part of the way
// toward him, so that its first bullet goes two frames before the picture: a tracer lives five frames.
constexpr uint64_t SHOOTER_PLACED = 722;
constexpr SPlaced SHOOTER = {POLICE, 1100, 1300};
constexpr int16_t SHOOTER_YAW = 1536;
CCop* Shooter = nullptr;
CScriptAsm ShooterNode;

void PlaceShooter() {
    ShooterNode = CScriptAsm();
    ShooterNode.Long(uint32_t(SHOOTER.x))
        .Long(uint32_t(-100))
        .Long(uint32_t(SHOOTER.z))
        .Word(0)
        .Word(uint16_t(SHOOTER_YAW))
        .Word(0)
        .Words("C_END");
    Shooter = new CCop(ShooterNode.Data(), CItem::NO_NODE);
    if (!Shooter) return;
    Shooter->mScriptNode = NO_SCRIPT_NODE;
    Shooter->SetType(SHOOTER.mType);
    Shooter->mRegion = Hero_Get()->mRegion;
    Shooter->mHealth = 100;
}

// At the end of the frame the officers are placed: alerted, drawn with the demo hero's body and anims in
// place of the officers' models, which the demo data does not have; the shooter comes later, not alerted.
void PlaceOfficers(uint64_t frame) {
    if (frame == SHOOTER_PLACED && Hero_Get()) PlaceShooter();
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
// Whether the shooter is in the level now.
bool ShooterPlaced() {
    for (CItem* p = BaddyList; p; p = p->Next())
        if (p == Shooter) return true;
    return false;
}
template <typename F>
auto OfShooter(F value) {
    return [value]() -> std::optional<int32_t> {
        if (!ShooterPlaced()) return std::nullopt;
        return value(*Shooter);
    };
}
// The officers' live tracers.
std::vector<const CCopBulletTracer*> Tracers() {
    std::vector<const CCopBulletTracer*> out;
    for (CBit* p = NonRenderedBitList; p; p = p->mpNext)
        if (auto* pTracer = dynamic_cast<const CCopBulletTracer*>(p)) out.push_back(pTracer);
    return out;
}
int32_t PointColour(const CCopBulletTracer& t, int32_t point) {
    if (!t.mpRibbon || t.mpRibbon->mNumPoints <= point) return -1;
    const SRibbonPoint& p = t.mpRibbon->mPoints[point];
    return p.r << 16 | p.g << 8 | p.b;
}
// What the picture's frame shows of the tracer: the camera and the ribbon's points, to find it on screen.
struct SView {
    CVector mEye, mLook;
    CVector mPoints[COP_TRACER_POINTS];
    int32_t mH = 0, mWidth = 0, mHeight = 0;
    double mAspect = 1;  // the console's wider x scale
} View;
void NoteView(const CCopBulletTracer& t) {
    const CCamera* pCam = Cam_Get();
    if (!pCam || !t.mpRibbon || t.mpRibbon->mNumPoints < COP_TRACER_POINTS) return;
    View.mEye = pCam->mPos;
    View.mLook = pCam->mLookPoint;
    for (int32_t i = 0; i < COP_TRACER_POINTS; ++i)
        View.mPoints[i] = t.mpRibbon->mPoints[i].mPos;
    View.mH = GteProjection.H;
    View.mWidth = GteProjection.Width;
    View.mHeight = GteProjection.Height;
    View.mAspect = double(ViewScaleX) / double(ViewScaleY);
}
// Where a world point lands in the halved 640 x 480 picture: the camera looks from its eye at its look
// point, y down, and projects at distance H onto the GTE's screen, x widened by the console's aspect.
std::pair<int32_t, int32_t> OnPicture(const CVector& point) {
    using V = std::array<double, 3>;
    const auto whole = [](const CVector& v) { return V{double(v.x >> 12), double(v.y >> 12), double(v.z >> 12)}; };
    const auto unit = [](V v) {
        const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return V{v[0] / n, v[1] / n, v[2] / n};
    };
    const auto cross = [](const V& a, const V& b) {
        return V{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    const auto dot = [](const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const V eye = whole(View.mEye), look = whole(View.mLook), p = whole(point);
    const V forward = unit(V{look[0] - eye[0], look[1] - eye[1], look[2] - eye[2]});
    const V right = unit(cross(forward, V{0, -1, 0})), down = cross(forward, right);
    const V v{p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
    const double depth = dot(v, forward);
    const double sx = View.mH * View.mAspect * dot(v, right) / depth + View.mWidth / 2.0;
    const double sy = View.mH * dot(v, down) / depth + View.mHeight / 2.0;
    return {int32_t(std::lround(sx * 320 / View.mWidth)), int32_t(std::lround(sy * 240 / View.mHeight))};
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
    const auto& shooterState = tapes.custom("shooter state and substate", DEMO_ROOM_ID,
                                            OfShooter([](const CCop& c) { return c.mState * 100 + c.mSubState; }));
    const auto& shooterFired =
        tapes.custom("shooter's shot fired", DEMO_ROOM_ID,
                     OfShooter([](const CCop& c) { return int32_t((c.mNodeFlags & CCop::NODEFLAG_SHOT_FIRED) != 0); }));
    const auto& shooterRole = tapes.custom("shooter holds the shooter's role", DEMO_ROOM_ID,
                                           OfShooter([](const CCop& c) { return int32_t(CopShooter == &c); }));
    const auto& tracers = tapes.custom("tracers", DEMO_ROOM_ID, []() -> std::optional<int32_t> {
        return Placed() ? std::optional(int32_t(Tracers().size())) : std::nullopt;
    });
    const auto& tracerFar = tapes.custom("tracer's far point colour", DEMO_ROOM_ID, []() -> std::optional<int32_t> {
        const auto all = Tracers();
        if (all.size() != 1) return std::nullopt;
        NoteView(*all[0]);
        return PointColour(*all[0], COP_TRACER_POINTS - 1);
    });
    const auto& tracerMuzzle =
        tapes.custom("tracer's muzzle point colour", DEMO_ROOM_ID, []() -> std::optional<int32_t> {
            const auto all = Tracers();
            if (all.size() != 1) return std::nullopt;
            return PointColour(*all[0], 0);
        });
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
    // The shooter noticed the hero beyond 650 units and took the shooter's role; on the picture's frame it
    // is in its firing anims, and the one bullet of the first went within the tracer's five frames.
    ASSERT_FALSE(shooterState.empty());
    EXPECT_EQ(shooterState.firstFrame(), SHOOTER_PLACED + 1);
    EXPECT_EQ(shooterState.at(FRAMES), 904) << shooterState;
    EXPECT_EQ(shooterRole.at(FRAMES), 1) << shooterRole;
    EXPECT_EQ(shooterFired.at(FRAMES), 1) << shooterFired;
    uint64_t firedAt = 0;
    for (uint64_t frame = SHOOTER_PLACED + 1; frame <= FRAMES && !firedAt; ++frame)
        if (shooterFired.at(frame)) firedAt = frame;
    EXPECT_GT(firedAt, FRAMES - 5) << shooterFired;
    for (uint64_t frame = PLACED + 1; frame < firedAt; ++frame)
        ASSERT_EQ(tracers.at(frame), 0) << tracers;
    // One police tracer, blue at its far end and darkened from the muzzle end.
    EXPECT_EQ(tracers.at(FRAMES), 1) << tracers;
    ASSERT_FALSE(tracerFar.empty());
    EXPECT_EQ(tracerFar.at(FRAMES), 100 << 16 | 100 << 8 | 255) << tracerFar;
    EXPECT_EQ(tracerMuzzle.at(FRAMES), 0) << tracerMuzzle;
    // They stand about him: the picture, halved.
    ASSERT_EQ(tapes.shotFiles().size(), 1u);
    std::ifstream in(tapes.shotFiles()[0], std::ios::binary);
    const ByteVec bytes{std::istreambuf_iterator<char>(in), {}};
    SGoldenImage frame;
    ASSERT_TRUE(Bmp_Read24(bytes, &frame));
    ASSERT_EQ(frame.mWidth, 640);
    const SGoldenImage shot = Golden_Halved(frame);
    const std::string diff = Golden_Compare("police_posts.bmp", shot);
    EXPECT_TRUE(diff.empty()) << diff;
    // The tracer shows between its last two points, which keep the colour, until it passes behind the
    // officer in front of the hero. The ribbon adds its blue (100, 100, 255) and its white core to what
    // is behind, equal red and green and more blue: on the line a pixel is that much brighter than the
    // wall a few rows above it.
    ASSERT_GT(View.mH, 0);
    const auto pixel = [&](int32_t x, int32_t y) {
        const auto at = shot.mBgr.begin() + (size_t(y) * size_t(shot.mWidth) + size_t(x)) * 3;
        return std::array<int32_t, 3>{at[2], at[1], at[0]};
    };
    for (int32_t eighth : {1, 3, 4}) {
        const CVector near = View.mPoints[COP_TRACER_POINTS - 2], far = View.mPoints[COP_TRACER_POINTS - 1];
        const auto [cx, cy] = OnPicture(near + (far - near) / 8 * eighth);
        SCOPED_TRACE(std::to_string(cx) + "," + std::to_string(cy));
        ASSERT_TRUE(cx >= 2 && cx < shot.mWidth - 2 && cy >= 6 && cy < shot.mHeight - 2);
        bool found = false;
        for (int32_t y = cy - 2; y <= cy + 2 && !found; ++y)
            for (int32_t x = cx - 2; x <= cx + 2 && !found; ++x) {
                const auto on = pixel(x, y), above = pixel(x, y - 4);
                const int32_t r = on[0] - above[0], g = on[1] - above[1], b = on[2] - above[2];
                found = r > 16 && std::abs(r - g) <= 8 && b > r + 16;
            }
        EXPECT_TRUE(found);
    }
}
