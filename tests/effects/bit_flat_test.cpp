// Flat sprites as recorded draws (the culls by depth and size, the smallest size, the turn, the mirror,
// the blend, a frameless sprite and a shrunk primitive budget) and the updates of the growing, animated,
// moving and spraying sprites and of the ring.
#include "tests/effects/bit_flat_fixture.h"

namespace {
// Checks flat sprites from both ends: what a draw hands on as quads, and what successive updates
// do to a sprite's size, frame, colour, position and velocity. A new sprite goes on FlatBitList by
// itself, so a test only makes it and then calls the fixture's Draw, or Frame to update and reap.
// Frame can delete a sprite that has died, so the update loops look at FlatBitList before they
// read their pointer again. That works only while the sprite under test is alone on the list.
// Sprites still listed at the end are deleted by the fixture's rig.
class BitFlatTest : public CBitFlatTest {
protected:
    // A hit sprite (16 x 16, centred) of the size at (x, 0, z) in whole units.
    static CFlatBit* Sprite(int32_t size, int32_t z, int32_t x = 0) {
        // The list keeps the sprite, so a caller may drop the returned pointer; one that deletes
        // the sprite itself also takes it off the list.
        CFlatBit* p = new CFlatBit;
        p->SetAnim(8);
        p->mSize = int16_t(size);
        p->mPos = CVector(x * U, 0, z * U);
        return p;
    }
};

TEST_F(BitFlatTest, TheDrawCullsSizesTurnsAndMirrorsSprites) {
    struct SRow {
        const char* what;
        int32_t size, z, x;
        uint8_t flags;
        uint16_t angle, projection;
        bool drawn;
        int32_t corners[4][2];  // top-left, top-right, bottom-left, bottom-right on the virtual screen
    };
    // Each culled row trips one limit and stays inside the others. With projection 600 the limit
    // is half of it, 300, so depth 250 is culled although it is beyond the fixed 200.
    const SRow rows[] = {
        {"size 400 at depth 100: nearer than 200", 400, 100, 0, 0, 0, 0, false, {}},
        {"size 400 at depth 1000: 51 pixels", 400, 1000, 0, 0, 0, 0, true, {{252, 116}, {258, 116}, {252, 122}, {258, 122}}},
        {"nearer than half the sprite depth", 400, 250, 0, 0, 0, 600, false, {}},
        {"beyond the far limit", 400, 30001, 0, 0, 0, 0, false, {}},
        {"1280 pixels", 4000, 400, 0, 0, 0, 0, false, {}},
        {"1280 pixels, any size", 4000, 400, 0, 0x08, 0, 0, true, {{176, 40}, {336, 40}, {176, 200}, {336, 200}}},
        {"4 by 4 is drawn 2 by 1", 250, 1000, 0, 0, 0, 0, true, {{254, 118}, {256, 118}, {254, 119}, {256, 119}}},
        {"5 by 5 stays 5 by 5", 320, 1000, 0, 0, 0, 0, true, {{253, 117}, {258, 117}, {253, 122}, {258, 122}}},
        {"turned a quarter", 400, 1000, 0, 0, 1024, 0, true, {{259, 116}, {259, 123}, {252, 116}, {252, 123}}},
        {"mirrored", 400, 1000, 0, 0x01, 0, 0, true, {{258, 116}, {252, 116}, {258, 122}, {252, 122}}},
        {"left of -256", 400, 1000, -2000, 0, 0, 0, false, {}},
        {"left of -256, mirrored", 400, 1000, -2000, 0x01, 0, 0, true, {{-294, 116}, {-300, 116}, {-294, 122}, {-300, 122}}},
    };
    const int32_t handle = GroupTexture(8)->mHandle;
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Zero in the other rows keeps the half-distance cull out of their results.
        RenderView.mProjectionDistance = row.projection;
        CFlatBit* p = Sprite(row.size, row.z, row.x);
        p->mDrawFlags = row.flags;
        p->mAngle = row.angle;
        p->SetRGB(0x10, 0x20, 0x30);
        Draw();
        ASSERT_EQ(Quads().size(), row.drawn ? 1u : 0u);
        if (row.drawn) {
            const SRecordedQuad& q = Quads()[0];
            EXPECT_EQ(q.mTexture, handle);
            EXPECT_EQ(q.mTrans, 2);
            const float u[4] = {0.01f, 0.99f, 0.01f, 0.99f}, v[4] = {0.01f, 0.01f, 0.99f, 0.99f};
            for (int32_t i = 0; i < 4; ++i) {
                SCOPED_TRACE(i);
                // Corners are listed on a 512 x 240 virtual screen and recorded in 640 x 480
                // display pixels, hence 1.25 and 2: the corner (252, 116) is recorded as (315,
                // 232).
                EXPECT_FLOAT_EQ(q.mV[i].x, float(row.corners[i][0]) * 1.25f);
                EXPECT_FLOAT_EQ(q.mV[i].y, float(row.corners[i][1]) * 2.0f);
                // The fixture's matrix makes w the depth, so a sprite at depth 1000 has 0.001
                // here.
                EXPECT_FLOAT_EQ(q.mV[i].rhw, 1.0f / float(row.z));
                EXPECT_FLOAT_EQ(q.mV[i].u, u[i]);
                EXPECT_FLOAT_EQ(q.mV[i].v, v[i]);
                // Red is the low byte of a sprite's own colour but the third byte of a vertex
                // colour, so 0x10, 0x20, 0x30 reads in that order here. The top byte is 0x80 for
                // this blend and 0xFF for an opaque one.
                EXPECT_EQ(q.mV[i].mColour, 0x80102030u);
            }
        }
        // The next row counts quads from the whole list, so this sprite must be gone by then.
        delete p;
    }
}

TEST_F(BitFlatTest, AnOpaqueBlendCodeDrawsOpaqueAndAFramelessSpriteIsSkipped) {
    CFlatBit* pOpaque = Sprite(400, 1000);
    pOpaque->mBlendCode = 0;
    CFlatBit* pFrameless = new CFlatBit;  // no animation: nothing to show, and nothing read
    pFrameless->mPos = CVector(0, 0, 1000 * U);
    Draw();
    ASSERT_EQ(Quads().size(), 1u);
    EXPECT_EQ(Quads()[0].mTrans, 0);
    EXPECT_EQ(Quads()[0].mV[0].mColour >> 24, 0xFFu);
}

TEST_F(BitFlatTest, AShrunkBudgetStopsTheListButACulledSpriteGivesItsRoomBack) {
    Sprite(400, 1000);
    Sprite(400, 1000);
    LeaveRoom(40);
    Draw();
    EXPECT_EQ(Quads().size(), 1u) << "room for one sprite";
    // New sprites go in front, so this one meets the 40 bytes first. Had it kept them when culled,
    // neither of the two behind it could be drawn.
    Sprite(400, 100);  // at the head, culled: its 40 bytes come back for the next
    LeaveRoom(40);
    Draw();
    EXPECT_EQ(Quads().size(), 1u);
    // The one sprite drawn used up exactly the 40 bytes.
    EXPECT_EQ(PrimCursor, PolyBufferEnd);
}

TEST_F(BitFlatTest, AGrowingSpriteClampsAtItsTargetAndDiesOnTheNextUpdate) {
    struct SRow {
        const char* what;
        int16_t start;
        int32_t target, rate, ticksPerUpdate;
        std::vector<int32_t> sizes;  // after each update; 0 once dead
    };
    const SRow rows[] = {
        {"100 to 300 at 10", 100, 300, 10, 10, {200, 300, 0}},
        // In 16 bits the sum wraps past 32767 and never meets the target.
        {"beyond 16 bits", 30000, 40000, 1000, 1, {31000, 32000, 32767, 0}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Growth is rate times elapsed ticks: 10 * 10 adds 100 an update, taking 100 to 200 and
        // then 300. In the second row 32000 + 1000 would pass 32767, the most mSize holds, so the
        // size stops there and the sprite dies one update later.
        auto* p = new CGrowingFlatBit(CVector(), 10, 20, 30, row.start, row.target, row.rate);
        EXPECT_EQ(p->mScaleY, 2560);
        EXPECT_EQ(p->mDepthBias, 64);
        EXPECT_EQ(p->mColour, 0x2E1E140Au);
        EXPECT_EQ(p->mpPSXAnim, BitTextureGroups[8]);
        std::vector<int32_t> sizes;
        for (size_t i = 0; i < row.sizes.size() && FlatBitList; ++i) {
            // The clock is manual and has to move before the update, or no time would have passed
            // to grow in.
            GameTicks += uint32_t(row.ticksPerUpdate);
            Frame();
            sizes.push_back(FlatBitList ? p->mSize : 0);
        }
        EXPECT_EQ(sizes, row.sizes);
    }
}

TEST_F(BitFlatTest, AnAnimatedSpriteDiesHoldsOrLoopsAtTheEndOfItsAnimation) {
    struct SRow {
        const char* what;
        int32_t dieAtEnd, endFrame;
        std::vector<int32_t> frames;  // after each update, -1 once dead
    };
    const SRow rows[] = {
        {"dies at the last frame", 1, -1, {0, 1, 1, -1}},
        {"holds the last frame", 0, -2, {0, 1, 1, 2, 2, 2, 2, 2}},
        {"loops", 0, 0, {0, 1, 1, 2, 2, 0, 0, 1}},
        {"an end past the animation dies at its last frame", 1, 7, {0, 1, 1, -1}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        auto* p = new CAnimFlatBit(CVector(), 1, 300, 1, row.dieAtEnd, row.endFrame);
        EXPECT_EQ(p->mNumFrames, SMOKE_FRAMES);
        // Three frames put the last one two BIT_FRAME_SIZE steps past the first; the frame pointer
        // must not go beyond it, even with an end frame of 7.
        const uint8_t* pLast = p->mpPSXAnim + (SMOKE_FRAMES - 1) * BIT_FRAME_SIZE;
        std::vector<int32_t> frames;
        for (size_t i = 0; i < row.frames.size(); ++i) {
            Frame();
            if (!FlatBitList) {
                frames.push_back(-1);
                break;
            }
            EXPECT_LE(p->mpCurrentFrame, pLast);
            EXPECT_EQ(p->mpCurrentFrame, p->mpPSXAnim + BIT_FRAME_SIZE * uint32_t(p->mFrame));
            frames.push_back(p->mFrame);
        }
        EXPECT_EQ(frames, row.frames);
        // Rows that hold or loop leave their sprite alive, and it would keep the list from
        // emptying when a later row's sprite dies. After a death this deletes null, which does
        // nothing.
        delete FlatBitList;
    }
}

TEST_F(BitFlatTest, AMovingSpriteMovesShrinksFadesAndFlickers) {
    // Each update takes 30 off the size and 40 off the grey. A third would leave size 10 but grey
    // 100 - 120, below zero, so only two updates are recorded.
    auto* p = new CMovingFlatBit(CVector(), CVector(U, 2 * U, 0), 1, 100, 30, 40);
    p->SetGrey(100);
    std::vector<int32_t> xs, sizes, greys, frames;
    while (FlatBitList) {
        Frame();
        if (!FlatBitList) break;
        xs.push_back(p->mPos.x / U);
        sizes.push_back(p->mSize);
        greys.push_back(int32_t(p->mColour & 0xFF));
        frames.push_back(p->mFrame);
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(sizes, (std::vector<int32_t>{70, 40}));
    EXPECT_EQ(greys, (std::vector<int32_t>{60, 20}));
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 1}));
}

TEST_F(BitFlatTest, ASprayWithNoSpreadStandsStillAndDiesAtItsLifetime) {
    auto* p = new CSprayFlatBit(CVector(U, U, U), 1, 2, 3, 1, 200, 0, 0, 0, 5);
    EXPECT_EQ(p->mVel, CVector());
    EXPECT_EQ(p->mColour & 0xFFFFFFu, 0x030201u);
    // Copied now because the sprite is deleted by the time the count is compared.
    const uint16_t lifetime = p->mLifetime;
    int32_t updates = 0;
    while (FlatBitList && updates < 10) {
        Frame();
        ++updates;
    }
    // A lifetime of 0 still takes one update to end, the same as a lifetime of 1.
    EXPECT_EQ(updates, lifetime == 0 ? 1 : lifetime);
}

TEST_F(BitFlatTest, ASprayKeepsSevenEighthsOfItsSpeedOnEveryAxis) {
    auto* p = new CSprayFlatBit(CVector(), 1, 2, 3, 1, 200, 0, 0, 2 * U, 5);
    EXPECT_EQ(p->mAcc, CVector(0, 2 * U, 0));
    // Long enough to outlast both frames, whatever lifetime the constructor picked.
    p->mLifetime = 100;
    p->mVel = CVector(8 * U, 0, -8 * U);
    // Position += velocity, then velocity = (v + a) - ((v + a) >> 3), an arithmetic shift.
    Frame();
    EXPECT_EQ(p->mPos, CVector(8 * U, 0, -8 * U));
    // On x, 32768 - 4096 = 28672, which is 7 * U. On y the acceleration is added before the eighth
    // comes off: 8192 - 1024 = 7168. The position above still has y at 0 because it moved by the
    // old velocity.
    EXPECT_EQ(p->mVel, CVector(7 * U, 2 * U - U / 4, -7 * U));
    Frame();
    EXPECT_EQ(p->mPos, CVector(15 * U, 2 * U - U / 4, -15 * U));
    // 28672 - 3584; (7168 + 8192) - 1920; -28672 + 3584.
    EXPECT_EQ(p->mVel, CVector(25088, 13440, -25088));
}

TEST_F(BitFlatTest, ARingOfFourGoesAlongXZAndBack) {
    Bit_SpawnFlatBitRing(CVector(5 * U, 0, 0), 4, 8, 1, 512, 32, 16, 7);
    std::vector<CVector> velocities;
    for (CBit* p = FlatBitList; p; p = p->mpNext) {
        // The list runs newest first; inserting at the front restores the order of spawning, so
        // index i matches angle i * 1024, a quarter turn each.
        velocities.insert(velocities.begin(), p->mVel);
        EXPECT_EQ(p->mDepthBias, 7);
        EXPECT_EQ(p->mPos, CVector(5 * U, 0, 0));
        EXPECT_EQ(static_cast<CFlatBit*>(p)->mSize, 512);
    }
    // The table's values, whole units a frame: +x, +z, -x and -z.
    ASSERT_EQ(velocities.size(), 4u);
    const int32_t along[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(velocities[size_t(i)], CVector(8 * Math_Cos(i * 1024), 0, 8 * Math_Sin(i * 1024)));
        // The exact check above uses the same sine table as the ring, so this one pins the real
        // directions, allowing 256 in 32768 for the table's rounding.
        EXPECT_NEAR(velocities[size_t(i)].x, along[i][0] * 8 * U, 256);
        EXPECT_NEAR(velocities[size_t(i)].z, along[i][1] * 8 * U, 256);
    }
}
}  // namespace
