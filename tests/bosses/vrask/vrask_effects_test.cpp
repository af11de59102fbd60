// The black xenoform's effects: the goo on the held hero growing in over its grid toward the camera, the
// goo going with its hero, the slivers of a claw hit, the boss's shadow and its grey through the fades,
// and the goo-source records handed to the strands.
#include <gtest/gtest.h>

#include <cstring>

#include "render/spool.h"
#include "tests/bosses/vrask/vrask_attack_fixture.h"
#include "world/camera.h"

namespace {

class VraskEffectsTest : public VraskAttackTest {
protected:
    void SetUp() override {
        VraskAttackTest::SetUp();
        mSavedCamera = CameraPosition;
        mSavedGoo = VraskGooSources;
    }
    void TearDown() override {
        CameraPosition = mSavedCamera;
        VraskGooSources = mSavedGoo;
        VraskAttackTest::TearDown();
    }
    // The hero's nine hook parts placed on a 3 x 3 grid 100 units apart in x and y (record 0 adds its
    // own -350 in y).
    void Grid() {
        const int32_t parts[9] = {7, 9, 11, 4, 0, 13, 6, 17, 14};
        for (int32_t n = 0; n < 9; ++n)
            Hooks[parts[n]] = CVector((n % 3) * 100 << 12, (n / 3) * 100 << 12, 0);
    }
    CVector P(int32_t n) const {
        CVector p = mpHero->mPos + CVector((n % 3) * 100 << 12, (n / 3) * 100 << 12, 0);
        if (n == 0) p.y -= 350 << 12;
        return p;
    }
    static CVector G(const CVector& from, const CVector& to, int32_t c) {
        auto f = [c](int32_t a, int32_t b) { return a + int32_t((int64_t(b - a) * c) >> 8); };
        return CVector(f(from.x, to.x), f(from.y, to.y), f(from.z, to.z));
    }
    static void ExpectCorners(const CQuadBit* q, const CVector& a, const CVector& b, const CVector& c,
                              const CVector& d, const CVector& shift) {
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->mPos, a + shift);
        EXPECT_EQ(q->mCorner[0], b + shift);
        EXPECT_EQ(q->mCorner[1], c + shift);
        EXPECT_EQ(q->mCorner[2], d + shift);
    }
    CVector mSavedCamera;
    std::array<SVraskGooRecord, VRASK_GOO_SOURCES> mSavedGoo{};
};

// First frame: each half 40/256 of the way from its outer row to the middle; from the seventh update the
// whole grid; always 30 units toward the camera, and exactly on the parts with the camera at the hero.
TEST_F(VraskEffectsTest, TheGooGrowsInFromTheOuterRowsTowardTheCamera) {
    Grid();
    mpHero->mPos = CVector(1000 << 12, 0, 2000 << 12);
    for (int32_t camera : {0, 1000}) {
        SCOPED_TRACE(camera);
        CameraPosition = (mpHero->mPos >> 12) + CVector(0, 0, camera);
        const CVector shift(0, 0, camera ? 30 << 12 : 0);
        auto* pBits = new CVraskBits(mpHero, 0);
        ASSERT_NE(pBits, nullptr);
        EXPECT_EQ(pBits->mGrowth, 40);
        EXPECT_EQ(VraskBitsHooks[0].mOffset.y, -350);
        EXPECT_EQ(VraskBitsHooks[8].mPart, 14);
        for (CQuadBit* q : pBits->mpQuads) {
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(q->mProtected, 1);
        }
        ExpectCorners(pBits->mpQuads[0], P(0), P(1), G(P(0), P(3), 40), G(P(1), P(4), 40), shift);
        ExpectCorners(pBits->mpQuads[1], P(1), P(2), G(P(1), P(4), 40), G(P(2), P(5), 40), shift);
        ExpectCorners(pBits->mpQuads[2], G(P(6), P(3), 40), G(P(7), P(4), 40), P(6), P(7), shift);
        ExpectCorners(pBits->mpQuads[3], G(P(7), P(4), 40), G(P(8), P(5), 40), P(7), P(8), shift);
        for (int32_t i = 2; i <= 6; ++i)
            pBits->Update();
        EXPECT_EQ(pBits->mGrowth, 240);
        ExpectCorners(pBits->mpQuads[0], P(0), P(1), G(P(0), P(3), 240), G(P(1), P(4), 240), shift);
        pBits->Update();
        EXPECT_EQ(pBits->mGrowth, 280);
        ExpectCorners(pBits->mpQuads[0], P(0), P(1), P(3), P(4), shift);
        ExpectCorners(pBits->mpQuads[1], P(1), P(2), P(4), P(5), shift);
        ExpectCorners(pBits->mpQuads[2], P(3), P(4), P(6), P(7), shift);
        ExpectCorners(pBits->mpQuads[3], P(4), P(5), P(7), P(8), shift);
        delete pBits;
    }
}

// Goo whose hero has gone marks itself dead at its next update; reaped, it takes its quads with it, and
// the boss that held it by handle finds nothing left to end or delete.
TEST_F(VraskEffectsTest, GooWithoutItsHeroDiesAndIsReapedOnce) {
    CVrask* p = Caught();
    ASSERT_NE(p, nullptr);
    auto* pBits = Bits(p);
    ASSERT_NE(pBits, nullptr);
    auto* pStandIn = new CBaddy();
    pBits->mhSuper = Mem_MakeHandle(pStandIn);
    delete pStandIn;
    const int32_t bits = NumBits;
    pBits->Update();
    EXPECT_NE(pBits->mDead, 0);
    Bit_Reap();
    EXPECT_EQ(NumBits, bits - 5);  // the goo and its four quads
    EXPECT_EQ(Bits(p), nullptr);
    delete p;  // still holding the hero: nothing left to end or delete
    EXPECT_EQ(NumBits, bits - 5 - 1);  // and its shadow
    EXPECT_TRUE(HeroOwn());
}

// A spark: corners from the point along the tip and the width across the line of sight, orange, moved by
// its velocity each update and black (and dead) after nine.
TEST_F(VraskEffectsTest, ASparkFliesOrangeAndIsBlackAfterNineUpdates) {
    const CVector p(100 << 12, 200 << 12, 300 << 12);
    CameraPosition = CVector(100, 200, 1300);  // straight along +z: the side is -x
    Rand_Seed(77);
    const int32_t a = Rand_Int(4096), k = 5 + Rand_Int(30), m = 50 + Rand_Int(50), side = Rand_Int(2);
    Rand_Seed(77);
    auto* s = new CVraskSpark(p);
    ASSERT_NE(s, nullptr);
    const CVector S(-4096, 0, 0), Up(0, -4096, 0);
    auto V = [&](int32_t n, int32_t b) {
        return S * ((n * Math_Sin(b & 4095)) >> 12) + Up * ((n * Math_Cos(b & 4095)) >> 12);
    };
    const CVector T = V(m, a), W = V(10, a + 1024);
    const CVector c3 = side == 0 ? p - W : p + W;
    EXPECT_EQ(s->mPos, p + T);
    EXPECT_EQ(s->mCorner[0], c3 + T);
    EXPECT_EQ(s->mCorner[1], p);
    EXPECT_EQ(s->mCorner[2], c3);
    EXPECT_EQ(s->mVel, V(k, a));
    EXPECT_EQ(s->mColour & 0xFFFFFF, 0x0080FFu);
    EXPECT_EQ(s->mType, 30);
    EXPECT_NE(s->mQuadFlags & CQuadBit::QUAD_ADDITIVE, 0u);
    int32_t updates = 0;
    while (!s->mDead && updates < 20) {
        s->Update();
        ++updates;
    }
    EXPECT_EQ(updates, 9);
    EXPECT_EQ(s->mColour & 0xFFFFFF, 0u);
    EXPECT_EQ(s->mPos, p + T + V(k, a) * 9);
}

// A claw hit makes sixteen sparks at the point.
TEST_F(VraskEffectsTest, AClawHitMakesSixteenSparks) {
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    p->CreateSplat(CVector(0, -100 << 12, 0), 7);
    EXPECT_EQ(CountBits<CVraskSpark>(QuadBitList), 16);
}

// The shadow: the rectangle x -32..32, z -64..64 when the feet and hands lie inside it, widened by a part
// outside, on the floor height; its grey follows the fades; none while hidden, over no floor or leaping.
TEST_F(VraskEffectsTest, TheShadowCoversTheFeetAndHandsAndFollowsTheFades) {
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    p->mPos = CVector(500 << 12, -100 << 12, 700 << 12);
    DCRender_SetItemMatrix(p);
    p->mFloorY = 0;
    p->mFadeInFrames = p->mFadeOutFrames = 0;
    p->UpdateShadow();
    ASSERT_NE(p->mpShadow, nullptr);
    const CQuadBit* q = p->mpShadow;
    EXPECT_EQ(q->mProtected, 1);
    EXPECT_EQ(q->mDepthBias, 32);
    auto at = [&](int32_t x, int32_t z) { return CVector((500 + x) << 12, 0, (700 + z) << 12); };
    EXPECT_EQ(q->mPos, at(-32, 64));
    EXPECT_EQ(q->mCorner[0], at(-32, -64));
    EXPECT_EQ(q->mCorner[1], at(32, 64));
    EXPECT_EQ(q->mCorner[2], at(32, -64));
    EXPECT_EQ(q->mColour & 0xFFFFFF, 0x404040u);
    Hooks[6] = CVector(100 << 12, 0, 0);
    Hooks[11] = CVector(0, 0, -90 << 12);
    p->UpdateShadow();
    EXPECT_EQ(q->mPos, at(-32, 64));
    EXPECT_EQ(q->mCorner[2], at(100, -90));
    struct SRow {
        int32_t in, out, grey;
    };
    for (const SRow& row : {SRow{1, 0, 1}, SRow{40, 0, 40}, SRow{64, 0, 64}, SRow{120, 0, 64}, SRow{0, 1, 63},
                            SRow{0, 50, 14}, SRow{0, 64, 0}, SRow{0, 90, 0}, SRow{10, 50, 10}}) {
        p->mFadeInFrames = row.in;
        p->mFadeOutFrames = row.out;
        p->UpdateShadow();
        EXPECT_EQ(q->mColour & 0xFF, uint32_t(row.grey)) << row.in << " " << row.out;
    }
    p->mFlags |= CBody::BODYFLAG_HIDDEN;
    p->UpdateShadow();
    EXPECT_EQ(p->mpShadow, nullptr);
    p->mFlags &= ~CBody::BODYFLAG_HIDDEN;
    p->UpdateShadow();
    EXPECT_NE(p->mpShadow, nullptr);  // made again
    for (int32_t anim : {14, 15}) {
        p->mAnim = uint16_t(anim);
        p->UpdateShadow();
        EXPECT_EQ(p->mpShadow, nullptr);
    }
    p->mAnim = 5;
    p->mFloorY = -1;
    p->UpdateShadow();
    EXPECT_EQ(p->mpShadow, nullptr);
}

// The goo records as the data keeps them: 68 bytes, names inline; the strands read them through one
// adapter that carries each record's swap flag both ways, so its ends alternate from use to use.
TEST_F(VraskEffectsTest, TheGooRecordsReachTheStrandsWithTheirSwapFlags) {
    EXPECT_EQ(sizeof(SVraskGooRecord), 68u);
    EXPECT_EQ(VraskGooSources[0].mPart, 16);
    EXPECT_STREQ(VraskGooSources[0].mTextureA, "vrask_bit04_32");
    EXPECT_STREQ(VraskGooSources[2].mTextureA, "vrask_bit01_32");
    EXPECT_STREQ(VraskGooSources[2].mTextureB, "vrask_bit03_32");
    EXPECT_EQ(VraskGooSources[7].mPart, 7);
    EXPECT_EQ(VraskGooSources[8].mVertA, 34);
    EXPECT_EQ(VraskGooSources[18].mVertB, 4);
    EXPECT_EQ(VraskGooParams.mSpeedBase, 60);
    EXPECT_EQ(VraskGooParams.mOffsetRange, 70);
    for (const SVraskGooRecord& r : VraskGooSources)
        EXPECT_EQ(r.mSwap, 0);
    for (int32_t use = 0; use < 3; ++use) {
        std::array<SGooSource, VRASK_GOO_SOURCES> s = Vrask_GooSourcesFor();
        EXPECT_EQ(s[5].mModel, 10);
        EXPECT_EQ(s[5].mVertA, 28);
        EXPECT_EQ(s[5].mVertB, 26);
        EXPECT_EQ(s[5].mSwap, use & 1);
        s[5].mSwap ^= 1;  // as a strand does on its use
        Vrask_KeepGooSwaps(s);
        EXPECT_EQ(VraskGooSources[5].mSwap, (use + 1) & 1);
        EXPECT_EQ(VraskGooSources[4].mSwap, 0);
    }
    // The names resolve to the textures the loaded lists give them; a name no list gives is 0.
    STexNameRow saved[3];
    const char* names[3] = {"vrask_bit01_32", "vrask_bit03_32", "vrask_bit04_32"};
    for (int32_t i = 0; i < 3; ++i) {
        saved[i] = TexNameTable[i];
        TexNameTable[i] = STexNameRow{1, {}, 0x5100u + uint32_t(i), 0};
        std::strcpy(TexNameTable[i].mName, names[i]);
    }
    const std::array<SGooSource, VRASK_GOO_SOURCES> s = Vrask_GooSourcesFor();
    EXPECT_EQ(s[0].mTexture1, 0x5102u);
    EXPECT_EQ(s[1].mTexture2, 0x5102u);
    for (int32_t i = 2; i < VRASK_GOO_SOURCES; ++i) {
        EXPECT_EQ(s[i].mTexture1, 0x5100u) << i;
        EXPECT_EQ(s[i].mTexture2, 0x5101u) << i;
    }
    TexNameTable[0].mUsed = 0;
    EXPECT_EQ(Vrask_GooSourcesFor()[2].mTexture1, 0u);
    for (int32_t i = 0; i < 3; ++i)
        TexNameTable[i] = saved[i];
}

// The electrified controller makes one strand an update while its boss lives and dies with it.
TEST_F(VraskEffectsTest, TheStrandsComeOneAnUpdateWhileTheBossIsElectrified) {
    CVrask* p = Fighter();
    ASSERT_NE(p, nullptr);
    p->mElectrifiedFrames = 5;
    Step(p);
    ASSERT_NE(p->mpElectrified, nullptr);
    EXPECT_EQ(p->mpElectrified->mProtected, 1);
    const int32_t before = NumBits;
    p->mpElectrified->Update();
    EXPECT_EQ(NumBits, before + 1);
    Step(p, 5);
    EXPECT_EQ(p->mpElectrified, nullptr);
}

}  // namespace
