// The Xenoform's goo and fire: emerging, the fire death with its fire, embers and burn marks, the splat
// death, drips and splats.
#include "tests/enemies/xenoform/xenny_fixture.h"

using namespace xenny_test;

// Checks the creature's effects frame by frame: a test makes a creature or a single effect, calls
// the effect's Update by hand and compares positions, colours and the frame of its death with
// worked-out numbers. The effects put themselves on global lists such as QuadBitList, FlatBitList,
// MiscList and BulletList, and the tests find and count them there, so a test that makes several
// batches empties the bit lists in between. A dead bit stays on its list until Bit_Reap or
// Bit_DeleteAll, and some flags an effect sets on its creature are checked only after that.
class XennyFxTest : public XennyTest {
protected:
    // Null when the node could not be loaded or made no creature, so callers assert on the result
    // before they use it. The state is set by hand, so the creature's own Update need not run
    // first and cannot disturb the effect's timing.
    CXenny* Creature(TrgPos pos = {0, -100, 0}) {
        CXenny* p = Make(pos);
        if (p) p->mState = 4;
        return p;
    }
    // Red is the low byte: Rgb(100, 0, 0) is 0x64. The channels are not masked, so each must stay
    // within 0 to 255 or it would spill into the next.
    static uint32_t Rgb(int32_t r, int32_t g, int32_t b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }
};

TEST_F(XennyFxTest, AnEmergingCreatureRisesRedToGrey) {
    CXenny* p = Creature();
    ASSERT_NE(p, nullptr);
    auto* pEmerge = new CXennyEmerge(p);
    ASSERT_NE(pEmerge, nullptr);
    EXPECT_NE(p->mXennyFlags & CXenny::XF_EMERGING, 0u);
    EXPECT_NE(p->mFlags & CBody::BODYFLAG_TINTED, 0);
    EXPECT_NE(p->mFlags & CXenny::BODYFLAG_SINK, 0);
    EXPECT_NE(p->mSuperFlags & CXenny::SUPERFLAG_SINK, 0);
    EXPECT_EQ(p->mSinkLevel, 0) << "the level of its feet";
    // y grows downwards, so -100 plus 200 puts the creature at 100 units, under the floor at 0.
    EXPECT_EQ(p->mPos.y, 100 * U) << "200 units below where it stood";
    EXPECT_EQ(p->mColour, Rgb(100, 0, 0));
    EXPECT_EQ(CountBits<CXennyEmergeQuad>(QuadBitList), 1);
    // Nothing moves for 15 updates. Then progress grows by 200 a frame out of 4096, and height and
    // colour are both read off it: frame 26 is the 11th step, so progress is 2200, the rise is
    // 2200 * 200, red is 100 - 36 = 64 and green and blue are 17. Frame 35 reaches 4000. The next
    // step would pass 4096, so frame 36 lands exactly on the standing height and grey 32.
    const struct {
        int32_t frame;
        int32_t y;
        uint32_t colour;
    } timeline[] = {
        {15, 100 * U, Rgb(100, 0, 0)},
        {16, 100 * U - 200 * 200, Rgb(100 - 200 * 68 / 4096, 200 * 32 / 4096, 200 * 32 / 4096)},
        {26, 100 * U - 2200 * 200, Rgb(100 - 2200 * 68 / 4096, 2200 * 32 / 4096, 2200 * 32 / 4096)},
        {35, 100 * U - 4000 * 200, Rgb(100 - 4000 * 68 / 4096, 4000 * 32 / 4096, 4000 * 32 / 4096)},
        {36, -100 * U, Rgb(32, 32, 32)},
    };
    int32_t frame = 0;
    for (const auto& at : timeline) {
        // The count carries over from row to row, so the rows must be in rising frame order.
        while (frame < at.frame) {
            pEmerge->Update();
            ++frame;
        }
        SCOPED_TRACE(at.frame);
        EXPECT_EQ(p->mPos.y, at.y);
        EXPECT_EQ(p->mColour, at.colour);
        EXPECT_EQ(pEmerge->mDead != 0, at.frame == 36);
    }
    // The flags are checked after the reap, when the finished effect has been removed.
    Bit_Reap();
    EXPECT_EQ(p->mXennyFlags & CXenny::XF_EMERGING, 0u);
    EXPECT_EQ(p->mFlags & (CBody::BODYFLAG_TINTED | CXenny::BODYFLAG_SINK), 0);
    EXPECT_EQ(p->mSuperFlags & CXenny::SUPERFLAG_SINK, 0);
}

TEST_F(XennyFxTest, AnEmergeCutShortLeavesNoFlagsBehind) {
    CXenny* p = Creature();
    ASSERT_NE(p, nullptr);
    new CXennyEmerge(p);
    // The effect is removed while its creature is dead but still in memory, so its cleanup can and
    // must still take the flags off.
    p->Die(0);  // dead, but not yet deleted
    Bit_DeleteAll();
    EXPECT_EQ(p->mXennyFlags & CXenny::XF_EMERGING, 0u);
    EXPECT_EQ(p->mFlags & CBody::BODYFLAG_TINTED, 0);
    // Once the creature is deleted the effect ends at its next update and touches nothing.
    CXenny* q = Creature({500, -100, 0});
    ASSERT_NE(q, nullptr);
    auto* pEmerge = new CXennyEmerge(q);
    // The creature goes first here. The effect has to notice that by itself, since writing the
    // height or colour would touch freed memory.
    delete q;
    pEmerge->Update();
    EXPECT_TRUE(pEmerge->mDead);
    Bit_Reap();
}

TEST_F(XennyFxTest, TheEmergeQuadGrowsThenShrinksAway) {
    auto* p = new CXennyEmergeQuad(CVector());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mType, 19);
    EXPECT_GE(p->mTargetSize, 100);
    EXPECT_LT(p->mTargetSize, 150);
    // The count starts at 1 because making the quad counts as its first update. The peak size is
    // tracked through the whole life, as the size at death says nothing about an overshoot.
    int32_t updates = 1, biggest = p->mSize;
    while (!p->mDead && updates < 100) {
        p->Update();
        biggest = std::max(biggest, p->mSize);
        ++updates;
    }
    EXPECT_TRUE(p->mDead);
    EXPECT_LE(biggest, p->mTargetSize);
    // The shrink takes 170 a frame off 4096, rounded up: 24 steps leave 16, so a 25th is needed
    // and the total is 40.
    EXPECT_EQ(updates, 15 + (4096 + 169) / 170) << "15 frames easing, then the shrink";
}

TEST_F(XennyFxTest, AFireDeathBurnsSinksMarksAndKills) {
    CXenny* p = Creature();
    ASSERT_NE(p, nullptr);
    // The hook table must be in place before the effect is made, because the number of points is
    // fixed in its constructor: five hooks give five points.
    M3dUtils_SetHookTable(p, HookTable().data());
    auto* pFire = new CXennyFireDeath(p);
    ASSERT_NE(pFire, nullptr);
    EXPECT_NE(p->mXennyFlags & CXenny::XF_FIRE_DEATH, 0u);
    EXPECT_EQ(p->mSinkLevel, 0);
    EXPECT_EQ(pFire->mNumPoints, 5);
    EXPECT_EQ(p->mColour, Rgb(32, 32, 32));
    ASSERT_EQ(CountItems<CXennyFire>(MiscList), 1);
    EXPECT_EQ(MiscList->mPos, CVector(0, 0, 0)) << "at its feet";
    EXPECT_EQ(XenBurnCount, 1);
    pFire->Update();
    // The grey of the start has turned to orange after one update: 206 red and 206 * 123 >> 8 = 98
    // green.
    EXPECT_EQ(p->mColour, Rgb(206, 206 * 123 >> 8, 0));
    EXPECT_EQ(CountBits<CXennyEmber>(FlatBitList), 2);
    for (CBit* b = FlatBitList; b; b = b->mpNext)
        EXPECT_EQ(b->mPos.y, 0) << "at the level of its feet";
    // Hooks 10 units above the origin, 110 above the feet: they cross it on the 28th frame of sinking.
    struct SRow {
        int32_t frame;
        int32_t marks;
        int32_t y;
        bool dead;
    } rows[] = {{30, 0, -100 * U, false}, {57, 0, -100 * U + 27 * 4 * U, false}, {58, 5, -100 * U + 28 * 4 * U, false},
                {80, 5, -100 * U + 50 * 4 * U, false}, {81, 5, -100 * U + 51 * 4 * U, true}};
    // Starts at 1 because one update was already made for the colour and ember checks.
    int32_t frame = 1;
    for (const SRow& row : rows) {
        while (frame < row.frame) {
            pFire->Update();
            ++frame;
        }
        SCOPED_TRACE(row.frame);
        EXPECT_EQ(CountBits<CXennyGrowQuad>(QuadBitList), row.marks);
        EXPECT_EQ(p->mPos.y, row.y);
        EXPECT_EQ(p->IsDead(), row.dead);
        EXPECT_EQ(pFire->mDead != 0, row.dead);
    }
    for (CBit* b = QuadBitList; b; b = b->mpNext)
        if (auto* pMark = dynamic_cast<CXennyGrowQuad*>(b)) {
            EXPECT_EQ(pMark->mCentre.y, 0);
        }
    Bit_Reap();
    EXPECT_EQ(p->mXennyFlags & CXenny::XF_FIRE_DEATH, 0u);
}

TEST_F(XennyFxTest, ACreatureWithoutHooksBurnsWithoutMarks) {
    CXenny* p = Creature();
    ASSERT_NE(p, nullptr);
    M3dUtils_SetHookTable(p, nullptr);
    auto* pFire = new CXennyFireDeath(p);
    EXPECT_EQ(pFire->mNumPoints, 0);
    EXPECT_EQ(pFire->mpPoints, nullptr);
    for (int32_t i = 0; i < 81; ++i)
        pFire->Update();
    EXPECT_TRUE(p->IsDead());
    EXPECT_EQ(CountBits<CXennyGrowQuad>(QuadBitList), 0);
    // Embers start from the hook points too, so without points there are none, while the death
    // still takes the same 81 updates.
    EXPECT_EQ(CountBits<CXennyEmber>(FlatBitList), 0);
}

TEST_F(XennyFxTest, TheFireRisesThenDiesDown) {
    auto* p = new CXennyFire(CVector());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mScale.y, 0);
    EXPECT_EQ(XenBurnCount, 1);
    int32_t frames = 0;
    // The cap of 300 keeps a fire that fails to die from hanging the run; the frame count below
    // then fails instead.
    while (!p->IsDead() && frames < 300) {
        p->Update();
        ++frames;
        if (frames == 6) {
            EXPECT_EQ(p->mScale.y, 4096);
            EXPECT_EQ(p->mColour, 0x808080u);
        }
    }
    EXPECT_EQ(frames, 60 + 32) << "grey 128 falls by 4 a frame after 60 frames";
    EXPECT_EQ(p->mScale.x, 3000);
    // The burn count drops when the fire is deleted, not merely when it dies, so the object is
    // deleted here before the count is read.
    delete p;
    EXPECT_EQ(XenBurnCount, 0);
}

TEST_F(XennyFxTest, AnEmberRisesFlickersAndFades) {
    auto* p = new CXennyEmber(CVector(0, 0, 0), 256);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(p->mRiseDelay, 5);
    EXPECT_LE(p->mRiseDelay, 9);
    EXPECT_GE(p->mRiseSpeed, 6);
    EXPECT_LE(p->mRiseSpeed, 10);
    int32_t frames = 0, lastY = 0;
    while (!p->mDead && frames < 100) {
        p->Update();
        ++frames;
        // Up is negative y, so a strictly smaller y means the ember climbs on every update, even
        // during its rise delay.
        EXPECT_LT(p->mPos.y, lastY);
        lastY = p->mPos.y;
        EXPECT_LE(p->mColour & 0xFF, 255u);
    }
    // The random delay of 5 to 9 frames sets the spread: a life is at least 5 + 17 = 22 updates
    // and at most 27.
    EXPECT_LE(frames, 9 + 17 + 1);
    EXPECT_GE(frames, 5 + 17);
}

TEST_F(XennyFxTest, ABurnMarkGrowsThenFades) {
    auto* p = new CXennyGrowQuad(CVector());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mType, 21);
    EXPECT_EQ(p->mSize, 10) << "its first update runs at once";
    int32_t frames = 1;
    while (!p->mDead && frames < 200) {
        p->Update();
        ++frames;
    }
    // The target size is random, so the growth time is worked out from it at 10 a frame, rounded
    // up: a target of 95 would take 10 updates. Fading 255 by 10 takes 26, the last step being a
    // partial one.
    EXPECT_EQ(frames, (p->mTargetSize + 9) / 10 + 26) << "red 255 fades by 10 a frame";
}

TEST_F(XennyFxTest, TheSplatDeathBurstsEveryPartInGoo) {
    CXenny* p = Creature();
    ASSERT_NE(p, nullptr);
    Xenny_SplattyDeath(p);
    EXPECT_NE(p->mFlags & CBody::BODYFLAG_HIDDEN, 0);
    EXPECT_EQ(CountItems<CXennyBlob>(BulletList), 13);
    EXPECT_EQ(CountBits<CXennyDrip>(QuadBitList), 30);
    EXPECT_EQ(CountBits<CGlowFlash>(GlowList), 1);
    // Blob 9 (the oldest of the three at the creature) and the parts' blobs, at their hooks.
    std::vector<int32_t> xs;
    // The fixture puts a hook as many units along x as its part number, so a blob's x in whole
    // units tells which part it came from.
    for (CItem* b = BulletList; b; b = b->Next())
        xs.push_back(b->mPos.x >> 12);
    // Sorted so that the comparison does not depend on the order in which the blobs joined the
    // list.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<int32_t>{0, 0, 0, 2, 3, 4, 5, 7, 8, 9, 10, 12, 15}));
}

// A model without the parts bursts only those it has.
TEST_F(XennyFxTest, TheSplatDeathSkipsPartsTheModelLacks) {
    CXenny* p = Creature();
    ASSERT_NE(p, nullptr);
    // Only the region is swapped, to a file of three models, so the part numbers the death asks
    // for run past the end of the file. Those parts are skipped with a trace message and leave
    // three part blobs beside the one at the creature.
    p->mRegion = uint8_t(Spool_FindPSX("xenbad"));
    Xenny_SplattyDeath(p);
    EXPECT_EQ(CountItems<CXennyBlob>(BulletList), 1 + 3);
    EXPECT_EQ(CountBits<CXennyDrip>(QuadBitList), 3);
    EXPECT_TRUE(Traced("Bad model in XennyModels"));
}

TEST_F(XennyFxTest, ABlobFliesLandsAndGoes) {
    auto* p = new CXennyBlob(CVector(0, -100 * U, 0), CVector(10 * U, -5 * U, 0), 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mScale, CSVector(256, 256, 256));
    EXPECT_EQ(p->mppOwnerList, &BulletList);
    int32_t frames = 0;
    while (!p->IsDead()) {
        p->Update();
        ++frames;
        EXPECT_LE(p->mPos.y, 0);
        // On landing the blob stops turning and its x angle goes to zero, and both must hold for
        // every later update until it dies.
        if (p->mLanded) {
            EXPECT_EQ(p->mSpin, CSVector());
            EXPECT_EQ(p->mAngles.x, 0);
        }
    }
    EXPECT_EQ(frames, 21);
    EXPECT_TRUE(p->mLanded);
}

TEST_F(XennyFxTest, DripsEndInASplatOrAtSixtyFrames) {
    struct SRow {
        const char* pName;
        CVector vel;
        int32_t aliveAfter;  // updates it is still alive after
        int32_t splats;
    } rows[] = {
        {"dropped 100 units: held on the floor, then a splat", CVector(), 6, 1},
        {"thrown far up: gone at 60 frames", CVector(0, -250 * U, 0), 60, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pName);
        // Drips and splats of the previous row would otherwise be counted in this one.
        Bit_DeleteAll();
        auto* p = new CXennyDrip(CVector(0, -100 * U, 0), row.vel, 0, 0);
        ASSERT_NE(p, nullptr);
        for (int32_t i = 0; i < row.aliveAfter; ++i) {
            p->Update();
            EXPECT_LE(p->mHead.y, 0) << "never below the floor";
        }
        // Checked on both sides of the last update, so a drip that dies a frame early fails as
        // well as one that dies late.
        EXPECT_FALSE(p->mDead);
        p->Update();
        EXPECT_TRUE(p->mDead);
        EXPECT_EQ(CountBits<CXennySplat>(QuadBitList), row.splats);
    }
}

TEST_F(XennyFxTest, ASplatGrowsToItsSizeAndFades) {
    auto* p = new CXennySplat(CVector(), 0);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(p->mTargetSize, 20);
    EXPECT_LT(p->mTargetSize, 30);
    EXPECT_EQ(p->mColour, 0x2C092Fu);
    EXPECT_EQ(p->mQuadFlags & CQuadBit::QUAD_TRANSLUCENT, 0u);
    int32_t frames = 0;
    while (!p->mDead && frames < 200) {
        p->Update();
        ++frames;
    }
    // The strongest channel decides the fade: 47 by 5 takes 10 steps. Additive drawing suits the
    // end of it, as a colour that has reached black adds nothing to the picture.
    EXPECT_EQ(frames, 30 + 10) << "(47, 9, 44) fades by 5 a frame";
    EXPECT_NE(p->mQuadFlags & CQuadBit::QUAD_ADDITIVE, 0u);
}

TEST_F(XennyFxTest, SpraysAndSplashesMakeTheirDrips) {
    Xenny_SprayDrips(CVector(0, -50 * U, 0), 10);
    EXPECT_EQ(CountBits<CXennyDrip>(QuadBitList), 10);
    for (CBit* b = QuadBitList; b; b = b->mpNext)
        if (auto* d = dynamic_cast<CXennyDrip*>(b)) {
            EXPECT_LE(d->mVel.y, 0) << "a fountain";
        }
    // The ten drips of the spray must go, or the count of 16 below would include them.
    Bit_DeleteAll();
    Xenny_SplashDrips(CVector(0, -50 * U, 0), CVector(0, 0, 4096), 16);
    EXPECT_EQ(CountBits<CXennyDrip>(QuadBitList), 16);
    EXPECT_EQ(CountBits<CGlowFlash>(GlowList), 1);
    for (CBit* b = QuadBitList; b; b = b->mpNext)
        if (auto* d = dynamic_cast<CXennyDrip*>(b)) {
            EXPECT_GE(d->mVel.Length(), 19);
            EXPECT_LE(d->mVel.Length(), 39);
        }
}

// With no room for one point a hook the creature still burns and dies, only without burn marks.
TEST_F(XennyFxTest, AFireDeathWithoutRoomForItsPointsBurnsWithoutMarks) {
    CXenny* p = Creature();
    ASSERT_NE(p, nullptr);
    std::vector<SPsxHook> hooks(4000, SPsxHook{0, 0, 0, 1});
    const ByteVec table = PsxAnim_WriteHookTable(hooks);
    M3dUtils_SetHookTable(p, table.data());
    // The heap filled, then 4 KB given back for the effect and its fire, far short of the points' 48 KB.
    std::vector<std::pair<void*, size_t>> blocks;
    // Large blocks are taken first and smaller ones then plug the gaps that are left, down to 32
    // bytes, so no request of any useful size can succeed afterwards.
    for (size_t size : {size_t(1) << 16, size_t(1) << 12, size_t(256), size_t(32)})
        while (void* b = Mem_NewAligned(size, 0, 1, 0, 1))
            blocks.emplace_back(b, size);
    size_t freed = 0;
    // Walks back from the smallest blocks and stops once 4096 bytes are free. The 64 KB blocks are
    // passed over, since one of them alone would make room for the points.
    for (auto it = blocks.rbegin(); it != blocks.rend() && freed < 4096; ++it)
        if (it->first && it->second <= 4096) {
            Mem_Free(it->first);
            freed += it->second;
            // Cleared so that the clean-up loop below does not free the block a second time.
            it->first = nullptr;
        }
    auto* pFire = new CXennyFireDeath(p);
    ASSERT_NE(pFire, nullptr);
    EXPECT_EQ(pFire->mpPoints, nullptr);
    EXPECT_EQ(pFire->mNumPoints, 0);
    // The heap is given back before the updates, so the shortage covers only the making of the
    // effect.
    for (const auto& [b, size] : blocks)
        if (b) Mem_Free(b);
    for (int32_t i = 0; i < 81; ++i)
        pFire->Update();
    EXPECT_TRUE(p->IsDead());
    EXPECT_EQ(CountBits<CXennyGrowQuad>(QuadBitList), 0);
}
