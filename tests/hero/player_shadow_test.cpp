// The hero's shadow: a quad on the surface under him covering his hands and feet, grey by his light level.
#include <gtest/gtest.h>

#include <algorithm>

#include "effects/bit.h"
#include "render/m3dutils.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "tests/hero/hero_fixture.h"

namespace {
struct SExtent {
    int32_t minX, maxX, minZ, maxZ;
};
// The corners' spread about the hero in whole units; every corner must lie at height y (whole units).
SExtent CornersAbout(const CQuadBit& q, const CVector& pos, int32_t y) {
    const CVector c[4] = {q.mPos, q.mCorner[0], q.mCorner[1], q.mCorner[2]};
    SExtent e{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    for (const CVector& v : c) {
        EXPECT_EQ(v.y, y * U);
        e.minX = std::min(e.minX, (v.x - pos.x) / U);
        e.maxX = std::max(e.maxX, (v.x - pos.x) / U);
        e.minZ = std::min(e.minZ, (v.z - pos.z) / U);
        e.maxZ = std::max(e.maxZ, (v.z - pos.z) / U);
    }
    return e;
}
}  // namespace

TEST_F(CHeroTest, TheShadowLiesOnTheFloorUnderHim) {
    SetLevel();
    CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
    new CCamera(p);
    Frame(p, {}, 0);
    Frame(p, {}, 2);
    ASSERT_TRUE(p->mContact & CONTACT_GROUND);
    ASSERT_NE(p->mpShadowQuad, nullptr);
    EXPECT_EQ(p->mGroundPoint.y, 0);
    // Without hand and foot hooks the least shadow: 16 units each way, on the floor and not at his head.
    const SExtent e = CornersAbout(*p->mpShadowQuad, p->mPos, 0);
    EXPECT_EQ(e.minX, -16);
    EXPECT_EQ(e.maxX, 16);
    EXPECT_EQ(e.minZ, -16);
    EXPECT_EQ(e.maxZ, 16);
    EXPECT_EQ(p->mpShadowQuad->mColour & 0xff, uint32_t(p->mMotionScale / 8 + 32));
    EXPECT_TRUE(p->mpShadowQuad->mQuadFlags & CQuadBit::QUAD_TRANSLUCENT);
    EXPECT_FALSE(p->mpShadowQuad->mQuadFlags & CQuadBit::QUAD_ADDITIVE);
}

TEST_F(CHeroTest, TheShadowStretchesToHisHandsAndFeet) {
    SetLevel();
    // Hands 40 and 24.5 units to the sides, feet 50 ahead and 30.5 behind (model units are sixteenths); the
    // 4.12 frame rounds the halves down.
    SetHeroHooks({{640, 0, 0, 0}, {-392, 0, 0, 0}, {}, {}, {}, {0, 0, 800, 0}, {0, 0, -488, 0}});
    CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
    const ByteVec parts = PsxAnim_WritePartList({{0, 0}});
    M3dUtils_InitHierarchy(p, parts.data());
    new CCamera(p);
    Frame(p, {}, 0);
    Frame(p, {}, 2);
    ASSERT_NE(p->mpShadowQuad, nullptr);
    const SExtent e = CornersAbout(*p->mpShadowQuad, p->mPos, 0);
    // The hero faces -Z with his side along -X: the frame turns both ways back to the world.
    EXPECT_EQ(std::max(-e.minX, e.maxX), 40);
    EXPECT_EQ(std::min(-e.minX, e.maxX), 24);
    EXPECT_EQ(std::max(-e.minZ, e.maxZ), 50);
    EXPECT_EQ(std::min(-e.minZ, e.maxZ), 30);
}

TEST_F(CHeroTest, TheShadowGoesWhenHeHasNoGroundBelow) {
    CPlayer* p = MakeHero(CVector(0, -100 * U, 0));
    Frame(p, {}, 0);
    Frame(p, {}, 2);
    EXPECT_EQ(p->mShadowVisible, 0);
    EXPECT_EQ(p->mpShadowQuad, nullptr);
}

TEST_F(CHeroTest, OnACeilingSeenFromAboveHisShadowLiesFlatOnTheFloorBelow) {
    SetLevel();
    CPlayer* p = MakeHero(CVector(-500 * U, -300 * U, 0));
    new CCamera(p);
    const CVector savedCamera = CameraPosition;
    CameraPosition = CVector(-500, -600, 0);  // above him
    p->mOnCeiling = 1;
    p->mContact |= CONTACT_GROUND;
    p->UpdateGround();
    ASSERT_NE(p->mpCeilingShadowQuad, nullptr);
    EXPECT_EQ(p->mShadowVisible, 0);
    // The floor's normal (0, -4096, 0) taken as angles is a whole turn of yaw: a flat square 32 units each
    // way about the point straight below him.
    const CQuadBit& q = *p->mpCeilingShadowQuad;
    EXPECT_EQ(q.mPos, CVector(-532 * U, 0, -32 * U));
    EXPECT_EQ(q.mCorner[0], CVector(-468 * U, 0, -32 * U));
    EXPECT_EQ(q.mCorner[1], CVector(-532 * U, 0, 32 * U));
    EXPECT_EQ(q.mCorner[2], CVector(-468 * U, 0, 32 * U));
    EXPECT_TRUE(q.mQuadFlags & CQuadBit::QUAD_ADDITIVE);
    EXPECT_EQ(q.mProtected, 1);
    // With the camera below him no ceiling shadow is laid, and the run deletes the quad.
    CameraPosition = CVector(-500, 100, 0);
    p->UpdateGround();
    EXPECT_EQ(p->mpCeilingShadowQuad, nullptr);
    CameraPosition = savedCamera;
}
