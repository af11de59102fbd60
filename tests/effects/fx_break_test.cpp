// Breaking the environment: flashes that fade, crates that break once and fire their zone, faces of other
// models, ruins that swap models and throw chunks, and ruin tables that do not fit their file.
#include <deque>

#include "render/model.h"
#include "render/wibble.h"
#include "tests/effects/fx_shatter_fixture.h"
#include "world/trig.h"

namespace {
using enum EBreakFace;
// Item(n) and Model(n) follow the order of the ids given to LoadEnvironment. The same id value
// links a model to its zone and to the entries of the ruin table.
constexpr uint32_t CRATE = 0xC8A7E, OTHER = 0x07E4, INTACT = 0x1A, RUIN = 0x2B, CHUNK_A = 0x3C, CHUNK_B = 0x4D;

// Gives each test an empty command point hash, so a touch can reach only the zones made through
// Zone(). The real table is set aside in mOldHash and put back afterwards.
class FxBreakTest : public CShatterTest {
protected:
    void SetUp() override {
        CShatterTest::SetUp();
        // The member array starts uninitialised. It must be nulled before the swap below, or the
        // global table would receive garbage heads.
        for (SCommandPoint*& p : mOldHash)
            p = nullptr;
        for (int32_t i = 0; i < COMMANDPOINT_HASH_SIZE; ++i)
            std::swap(mOldHash[i], CommandPointHash[i]);
        CrateDestroyDepth = 0;
    }
    void TearDown() override {
        // The buckets go back while mZones is still alive, so the global table does not keep
        // pointers into the deque once the fixture is destroyed.
        for (int32_t i = 0; i < COMMANDPOINT_HASH_SIZE; ++i)
            CommandPointHash[i] = mOldHash[i];
        CShatterTest::TearDown();
    }
    // A command point that notes when its trigger id is touched.
    SCommandPoint& Zone(uint32_t id) {
        // The hash keeps raw pointers to these elements. A deque leaves existing elements in place
        // when it grows at the end, where a vector could move them and leave the chains dangling.
        SCommandPoint& p = mZones.emplace_back();
        p.mTriggerId = id;
        p.mTriggered = 1;  // already queued: the touch is only noted
        // The new point is pushed at the head of the bucket for the low byte of its id: CRATE,
        // 0xC8A7E, goes to bucket 0x7E.
        p.mpHashNext = CommandPointHash[id & 0xFF];
        CommandPointHash[id & 0xFF] = &p;
        return p;
    }
    // Other kinds of item may share the list, so the cast picks out the chunk items and the rest
    // add nothing to the count.
    static int32_t ChunkItems() {
        int32_t n = 0;
        for (CItem* p = ControlBaddyList; p; p = p->Next())
            n += dynamic_cast<CRuinChunkItem*>(p) != nullptr;
        return n;
    }
    SCommandPoint* mOldHash[COMMANDPOINT_HASH_SIZE];
    std::deque<SCommandPoint> mZones;
};

TEST_F(FxBreakTest, AFlashOfFivePointsLosesTwentyAChannelFromItsCentreEachFrame) {
    CGlowFlash* p = Effects_GlowFlash(CVector(), 100, 200, 150, 100, 5, 0, 10);
    ASSERT_NE(p, nullptr);
    Frame();
    // Red is the low byte and blue the third, so 200, 150, 100 less 20 each reads as 180, 130 and
    // 80 (0x50).
    EXPECT_EQ(p->mCentreColour & 0xFFFFFF, 0x50 << 16 | 130 << 8 | 180u);
    int32_t frames = 1;
    // The count starts at 1 for the frame already run above. The limit of 50 makes a flash that
    // never fades fail the test instead of hanging it, and p is not read again because the last
    // frame frees it.
    while (GlowList && frames < 50) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 10) << "200 in steps of 20: black and reaped on the tenth";
}

TEST_F(FxBreakTest, ARaggedFlashDrawsItsRadiiWithinTheirRanges) {
    // The radii are random, so twenty flashes are made to test the limits on many draws.
    for (int32_t round = 0; round < 20; ++round) {
        CGlowFlash* p = Effects_GlowFlash(CVector(), 200, 255, 255, 255, 4, 1, 10);
        ASSERT_NE(p, nullptr);
        for (int32_t k = 0; k < p->mNumGlowPoints; ++k) {
            const int32_t r = p->mpRing[k].mLength;
            // Odd points reach from the given radius up to twice it, even points from half of it
            // up to the whole. For 200 that is 200 to 399 and 100 to 199, which gives the ragged
            // outline.
            if (k & 1) {
                EXPECT_GE(r, 200);
                EXPECT_LT(r, 400);
            } else {
                EXPECT_GE(r, 100);
                EXPECT_LT(r, 200);
            }
        }
    }
    // With memory nearly full the call makes nothing and returns null, so a caller has to check
    // the result before using it.
    MemNearFull = 1;
    EXPECT_EQ(Effects_GlowFlash(CVector(), 200, 255, 255, 255, 4, 1, 10), nullptr);
}

TEST_F(FxBreakTest, AGlowBurstWithNoLifetimeIsNotMade) {
    // The last value is the lifetime. Here it is 0x100, which is not zero as an integer but has a
    // zero low byte, and no glow comes of it.
    const int32_t endless[6] = {256, 0, 255, 0, 0, 0x100};
    Effects_GlowBurst(CVector(), endless);
    EXPECT_EQ(Glows(), 0);
    const int32_t burst[6] = {256, 1, 255, 0, 0, 3};
    Effects_GlowBurst(CVector(), burst);
    ASSERT_EQ(Glows(), 1);
    const auto* p = static_cast<const CGlowFlash*>(GlowList);
    // Bits 1 to 6 are set, so six of the sixteen wedges are drawn and the flash is a fan, not a
    // full disc.
    EXPECT_EQ(p->mSegmentMask, 0x7Eu);
    EXPECT_EQ(p->mNumGlowPoints, 16);
    int32_t frames = 0;
    while (GlowList && frames < 10) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 4) << "a lifetime of 3 dies once its age passes it";
}

TEST_F(FxBreakTest, ACrateBreaksOnceAndFiresItsZone) {
    LoadEnvironment({Brk_Model({TexturedQuad, TexturedTriangle}, BRK_MODEL_CRATE)}, {CRATE});
    SCommandPoint& zone = Zone(CRATE);
    Effects_DestroyEnvItem(Item(0), 0, 0xFFFF);
    EXPECT_TRUE(Item(0)->mFlags & CBody::BODYFLAG_HIDDEN);
    EXPECT_EQ(zone.mTouched, 1);
    EXPECT_GT(Fragments(), 0);
    EXPECT_GE(Glows(), 1) << "the burst's flash";
    EXPECT_EQ(CrateDestroyDepth, 0);
    // The first break's traces are wiped, so whatever is counted after the second call can only
    // come from that call.
    zone.mTouched = 0;
    Bit_DeleteAll();
    Effects_DestroyEnvItem(Item(0), 0, 0xFFFF);
    EXPECT_EQ(zone.mTouched, 0) << "a hidden crate is not broken again";
    EXPECT_EQ(Fragments(), 0);
}

TEST_F(FxBreakTest, ACrateThatBreaksNothingLeavesNoNestingBehind) {
    LoadEnvironment({Brk_Model({TexturedQuad}, BRK_MODEL_CRATE, 0)}, {CRATE});
    SCommandPoint& zone = Zone(CRATE);
    // A path that returned early without lowering CrateDestroyDepth would leave it one higher on
    // each call. Repeating the call makes such a leak pile up until the recursion message is
    // traced.
    for (int32_t i = 0; i < 12; ++i)
        crate_destroy(Item(0));
    EXPECT_EQ(CrateDestroyDepth, 0);
    EXPECT_EQ(zone.mTouched, 0);
    EXPECT_FALSE(Traced("Woops, loads of crate_destroy recursions"));
    EXPECT_FALSE(Item(0)->mFlags & CBody::BODYFLAG_HIDDEN);
}

TEST_F(FxBreakTest, OnlyTheAlwaysDamageBreaksACrateAndOtherModelsLoseTheFaceHit) {
    LoadEnvironment({Brk_Model({TexturedQuad}, BRK_MODEL_CRATE), Brk_Model({GlassQuad, TexturedQuad})}, {CRATE, OTHER});
    Effects_DestroyEnvItem(Item(0), 0, 200);
    EXPECT_FALSE(Item(0)->mFlags & CBody::BODYFLAG_HIDDEN) << "crates have no strength";
    // The face is passed as a byte offset from the start of its model, not as an index.
    const int32_t face = int32_t(Face(1, 1) - Model(1));
    Effects_DestroyEnvItem(Item(1), face, 50);
    EXPECT_TRUE(Surface(Face(1, 1)) & BRK_BROKEN);
    EXPECT_FALSE(Surface(Face(1, 0)) & BRK_BROKEN);
    EXPECT_FALSE(Item(1)->mFlags & CBody::BODYFLAG_HIDDEN);
    // The count covers both calls: the face hit makes one flash and the refused crate adds none.
    EXPECT_EQ(Glows(), 1);
}

TEST_F(FxBreakTest, ItemsOutsideTheEnvironmentOrInAnUnusableRegionAreLeftAlone) {
    LoadEnvironment({Brk_Model({TexturedQuad}, BRK_MODEL_CRATE)}, {CRATE});
    // The copy matches the real crate in all but its link, so it can only be told apart by not
    // being in the environment's list.
    CBody stray = *Item(0);
    stray.mpNext = nullptr;
    Effects_DestroyEnvItem(&stray, 0, 0xFFFF);
    EXPECT_FALSE(stray.mFlags & CBody::BODYFLAG_HIDDEN);
    // The item is still listed but its region is no longer usable. The call must notice this
    // before it hides the crate or makes fragments.
    PSXRegions[mRegion].mUsable = 0;
    Effects_DestroyEnvItem(Item(0), 0, 0xFFFF);
    EXPECT_TRUE(Traced("Eh? Env item spooled out??"));
    EXPECT_FALSE(Item(0)->mFlags & CBody::BODYFLAG_HIDDEN);
    EXPECT_EQ(Fragments(), 0);
    // Nothing is checked after this call: returning from it without a crash is the test.
    Effects_DestroyEnvItem(nullptr, 0, 0xFFFF);
}

class FxRuinTest : public FxBreakTest {
protected:
    // Loads four one-quad models so that items 0 to 3 are the intact model, the ruin and the two
    // chunks, with the ruin table under test beside them.
    void LoadRuin(const ByteVec& table) {
        std::vector<SPsxModel> models(4, Brk_Model({TexturedQuad}));
        LoadEnvironment(models, {INTACT, RUIN, CHUNK_A, CHUNK_B}, table);
        // The ruin and chunks start hidden with all three bits set. Showing the ruin clears all of
        // them, while a thrown chunk keeps 0x20.
        for (int32_t i = 1; i < 4; ++i)
            Item(i)->mFlags |= 0x1021;
    }
};

TEST_F(FxRuinTest, ARuinHidesTheIntactModelShowsItsRuinAndThrowsChunksThatVanish) {
    LoadRuin(Brk_WriteRuinTable({{INTACT, {RUIN}, {CHUNK_A, CHUNK_B}}}));
    SCommandPoint& zone = Zone(INTACT);
    Effects_RuinEnvItem(INTACT);
    EXPECT_EQ(zone.mTouched, 1);
    EXPECT_EQ(Item(0)->mFlags & 0x21, 0x21);
    EXPECT_EQ(Item(1)->mFlags & 0x1021, 0);
    EXPECT_EQ(Item(2)->mFlags & 0x1021, 0x20) << "a chunk stays out of the line checks";
    EXPECT_TRUE(Get_U32(Face(1, 0)) & 0x80);
    if (const DCModel* p = Wibble_GetDCModel(mRegion, 1)) {
        EXPECT_EQ(p->mFlags & 0x4100, 0x4000u);
    }
    ASSERT_EQ(ChunkItems(), 1);
    auto* pChunks = static_cast<CRuinChunkItem*>(ControlBaddyList);
    EXPECT_EQ(pChunks->mCount, 2);
    const CVector start = Item(2)->mPos;
    // -1 means not hidden yet, so a chunk that never vanishes fails the lower limit below.
    std::vector<int32_t> hiddenAt(4, -1);
    int32_t frame = 0;
    while (ChunkItems() && frame < 300) {
        ++frame;
        // Forcing one elapsed frame per update makes the loop counter equal to the frames each
        // chunk has lived.
        pChunks->mFrames = 1;
        // Update is called directly, not through Frame(), so the item can still be asked whether
        // it is dead after the loop.
        pChunks->Update();
        for (int32_t i = 2; i < 4; ++i)
            if (hiddenAt[i] < 0 && (Item(i)->mFlags & 0x21) == 0x21) hiddenAt[i] = frame;
        if (pChunks->IsDead()) break;
    }
    EXPECT_NE(Item(2)->mPos, start);
    for (int32_t i = 2; i < 4; ++i) {
        EXPECT_GE(hiddenAt[i], 120) << i;
        EXPECT_LE(hiddenAt[i], 240) << i;
    }
    EXPECT_TRUE(pChunks->IsDead());
}

TEST_F(FxRuinTest, AChunkWhoseFramesRunOutBetweenTwoUpdatesHidesAtOnce) {
    LoadRuin(Brk_WriteRuinTable({{INTACT, {RUIN}, {CHUNK_A}}}));
    Effects_RuinEnvItem(INTACT);
    auto* pChunks = static_cast<CRuinChunkItem*>(ControlBaddyList);
    ASSERT_NE(pChunks, nullptr);
    // Five frames are left and six pass, so the count goes to -1 without ever being 0. A test for
    // exactly zero would miss it and leave the chunk showing.
    pChunks->mpPieces[0].mFramesLeft = 5;
    pChunks->mFrames = 6;
    pChunks->Update();
    EXPECT_EQ(Item(2)->mFlags & 0x21, 0x21);
    pChunks->Update();
    EXPECT_TRUE(pChunks->IsDead());
}

TEST_F(FxRuinTest, ARuinWithoutChunksMakesNoChunkItem) {
    // CHUNK_A is listed as a second ruin model here, so it is shown with all three bits cleared,
    // unlike a thrown chunk.
    LoadRuin(Brk_WriteRuinTable({{INTACT, {RUIN, CHUNK_A}, {}}}));
    Effects_RuinEnvItem(INTACT);
    EXPECT_EQ(ChunkItems(), 0);
    EXPECT_EQ(Item(2)->mFlags & 0x1021, 0);
}

TEST_F(FxRuinTest, ARuinTableThatDoesNotFitIsRefusedNamingTheFile) {
    // The tables are little-endian words. The first claims 9 records in 8 bytes, the second points
    // to offset 0x40 in 12 bytes, and the third ends in two 16-bit counts of 5 with no entries
    // behind them.
    const struct {
        const char* what;
        ByteVec table;
    } rows[] = {
        {"count past the end", ByteVec{9, 0, 0, 0, 0x1A, 0, 0, 0}},
        {"record past the end", ByteVec{1, 0, 0, 0, 0x1A, 0, 0, 0, 0x40, 0, 0, 0}},
        {"record longer than the table", ByteVec{1, 0, 0, 0, 0x1A, 0, 0, 0, 0, 0, 0, 0, 5, 0, 5, 0}},
    };
    for (const auto& row : rows) {
        LoadRuin(row.table);
        // Whatever loading traced is dropped, so the file name must come from the ruin call
        // itself.
        mCapture->Clear();
        Effects_RuinEnvItem(INTACT);
        EXPECT_TRUE(Traced("env")) << row.what;
        EXPECT_EQ(ChunkItems(), 0) << row.what;
        // The ruin is still hidden, so the table was refused before any model was changed.
        EXPECT_EQ(Item(1)->mFlags & 0x1021, 0x1021) << row.what;
        ClearRegion(mRegion, 1);
        Spool_Init();
    }
}

TEST_F(FxRuinTest, ALookupThatFailsSkipsThatModel) {
    // The unknown id comes first in both lists, so the good entry after it is reached only if the
    // loop carries on past the failure.
    LoadRuin(Brk_WriteRuinTable({{INTACT, {0xBAD, RUIN}, {0xBAD, CHUNK_A}}}));
    Effects_RuinEnvItem(INTACT);
    EXPECT_TRUE(Traced("Bad checksum"));
    EXPECT_EQ(Item(1)->mFlags & 0x1021, 0);
    ASSERT_EQ(ChunkItems(), 1);
    // The skipped chunk takes no place in the count, so the item holds just the one piece that was
    // found.
    EXPECT_EQ(static_cast<CRuinChunkItem*>(ControlBaddyList)->mCount, 1);
}
}  // namespace
