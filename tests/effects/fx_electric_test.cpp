// Electricity over scripted frames: arcs that replace each other, skip the cosmic costume and keep to the
// body, fences along chains of trigger nodes that hurt the hero on contact, and fading lines.
#include <vector>

#include "core/memory/mem.h"
#include "core/save/savegame.h"
#include "hero/player.h"
#include "tests/effects/fx_fixture.h"
#include "tests/effects/fx_super_fixture.h"
#include "tests/fixtures/trg_writer.h"
#include "world/base/object_types.h"
#include "world/trig.h"

namespace {
class FxElectricTest : public CBodyFxTest {
protected:
    void SetUp() override {
        CBodyFxTest::SetUp();
        mOldCostume = GameState.CurrentCostume;
        mOldMech = MechList;
        MechList = nullptr;
    }
    void TearDown() override {
        Trig_FreeTriggerFile();
        GameState.CurrentCostume = mOldCostume;
        MechList = mOldMech;
        mRig.reset();  // the effects go before the superitems they name
        for (CItem* p : mItems)
            delete p;
        CBodyFxTest::TearDown();
    }
    CStandInSuper* Super(const std::vector<int16_t>& parents, uint16_t type = 0) {
        auto* p = new CStandInSuper(parents);
        p->mType = type;
        mItems.push_back(p);
        return p;
    }
    // An electroline object node's data after its position.
    static ByteVec LineData(uint32_t segments, uint16_t damage, int32_t slots = 3) {
        ByteVec d(8, 0);
        Fix_PutU32(d, segments);
        for (int32_t i = 0; i < 3; ++i)
            Fix_PutU32(d, i < slots ? 0x100u + uint32_t(i) : 0u);
        Fix_PutU32(d, 0);
        for (uint16_t w : {uint16_t(200), uint16_t(220), uint16_t(255), uint16_t(12), uint16_t(8), uint16_t(0), damage})
            Fix_PutU16(d, w);
        return d;
    }
    void LoadFence(const std::vector<TrgNode>& nodes) {
        STrgFile f;
        f.mNodes = nodes;
        const ByteVec bytes = Trg_WriteFile(f);
        ASSERT_TRUE(Trig_LoadTriggerImage("fence.trg", bytes));
    }
    static int32_t Bolts() { return CountType(SpecialDisplayList, CElectroline::BIT_TYPE); }

    uint8_t mOldCostume = 0;
    CItem* mOldMech = nullptr;
    std::vector<CItem*> mItems;
};

TEST_F(FxElectricTest, ElectrifyingAgainReplacesTheEffect) {
    CStandInSuper* p = Super({-1, 0, 1, 2});
    Effects_Electrify(p);
    CElectrify* pFirst = Effects_FindElectrify(p);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->mNumFaces, 20);
    EXPECT_EQ(pFirst->mPartCount, 4);
    Effects_Electrify(p);
    EXPECT_EQ(Arcs(), 1);
    EXPECT_NE(Effects_FindElectrify(p), nullptr);
    Effects_StopElectrify(p);
    EXPECT_EQ(Arcs(), 0);
}

TEST_F(FxElectricTest, TheHeroGetsTenArcsButNoneInTheCosmicCostumeAndLosesHisOldOnes) {
    CStandInSuper* pHero = Super({-1, 0}, PLAYER_OBJECT_TYPE);
    GameState.CurrentCostume = 0;
    Effects_Electrify(pHero);
    ASSERT_NE(Effects_FindElectrify(pHero), nullptr);
    EXPECT_EQ(Effects_FindElectrify(pHero)->mNumFaces, 10);
    EXPECT_EQ(Effects_FindElectrify(pHero)->mSpread, 64);
    GameState.CurrentCostume = 3;  // costume 4
    Effects_Electrify(pHero);
    EXPECT_EQ(Arcs(), 0);
}

TEST_F(FxElectricTest, NullAndPlainItemsAreNotElectrified) {
    Effects_Electrify(nullptr);
    EXPECT_TRUE(Traced("NULL pSuper?"));
    auto* pPlain = new CItem;
    mItems.push_back(pPlain);
    Effects_Electrify(pPlain);
    EXPECT_TRUE(Traced("Non superitem sent to CElectrify"));
    EXPECT_EQ(Arcs(), 0);
}

TEST_F(FxElectricTest, ArcsOfPartsWithoutAParentInRangeStayOnThePartItself) {
    // The root's -1 and a parent past the parts both leave an arc on its own part.
    CStandInSuper* p = Super({-1, 7, -1});
    Effects_Electrify(p);
    CElectrify* e = Effects_FindElectrify(p);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(Traced("Bad Parent index"));
    for (int32_t frame = 0; frame < 8; ++frame) {
        for (int32_t k = 0; k <= e->mNumFaces; ++k) {
            int32_t nearest = 1 << 30;
            for (int32_t i = 0; i < e->mPartCount; ++i)
                nearest = std::min(nearest, ((e->mpPoints[k].mPos - e->mpPartPositions[i]) >> 12).Length());
            EXPECT_LE(nearest, 31) << k;
        }
        Frame();
    }
}

TEST_F(FxElectricTest, TheArcsDieWithTheirSuperitemWithoutTouchingIt) {
    CStandInSuper* p = Super({-1, 0});
    Effects_Electrify(p);
    ASSERT_EQ(Arcs(), 1);
    mItems.clear();
    delete p;
    Frame();
    EXPECT_EQ(Arcs(), 0);
}

TEST_F(FxElectricTest, FenceChainsMakeOneBoltALinkAndStopAtANodeSeenBefore) {
    const struct {
        const char* what;
        std::vector<TrgLinks> links;  // of nodes A, B, C
        int32_t bolts;
    } rows[] = {
        {"A-B-C-A", {{1}, {2}, {0}}, 3},
        {"A-B", {{1}, {}, {}}, 1},
        {"A-B-C-B", {{1}, {2}, {1}}, 3},
        {"A alone", {{}, {}, {}}, 0},
    };
    for (const auto& row : rows) {
        LoadFence({Trg_Object(ELECTROLINE, row.links[0], {}, {0, 0, 0}, LineData(4, 5)),
                   Trg_Point(row.links[1], {400, 0, 0}), Trg_Point(row.links[2], {400, 0, 400})});
        Effects_CreateElectroline(0);
        EXPECT_EQ(Bolts(), row.bolts) << row.what;
        Bit_DeleteAll();
        Trig_FreeTriggerFile();
    }
}

TEST_F(FxElectricTest, ABoltRunsInEqualStepsEndingOnItsEndNode) {
    LoadFence({Trg_Object(ELECTROLINE, {1}, {}, {0, 0, 0}, LineData(3, 5)), Trg_Point({}, {300, 0, 100})});
    Effects_CreateElectroline(0);
    ASSERT_EQ(Bolts(), 1);
    const auto* p = static_cast<const CElectroline*>(SpecialDisplayList);
    EXPECT_EQ(p->mNumFaces, 3);
    EXPECT_EQ(p->mpBase[1], CVector(100 * U, 0, int32_t(int64_t(100 * U) / 3)));
    EXPECT_EQ(p->mpBase[3], CVector(300 * U, 0, 100 * U));
    EXPECT_EQ(p->mDamage, 5);
    EXPECT_EQ(p->mJitter, 8);
    EXPECT_EQ(p->mCreator, 0);
}

TEST_F(FxElectricTest, ABoltHurtsTheHeroOnEveryFrameOfContactUnlessItsDamageIsZero) {
    for (uint16_t damage : {uint16_t(0), uint16_t(7)}) {
        auto* pHero = new CHitSpy;
        pHero->mPos = CVector(200 * U, 0, 0);
        pHero->mRadius = 50;
        MechList = pHero;
        LoadFence({Trg_Object(ELECTROLINE, {1}, {}, {0, 0, 0}, LineData(4, damage)), Trg_Point({}, {400, 0, 0})});
        Effects_CreateElectroline(0);
        for (int32_t frame = 0; frame < 3; ++frame)
            Frame();
        if (damage == 0) {
            EXPECT_TRUE(pHero->mHits.empty());
        } else {
            ASSERT_EQ(pHero->mHits.size(), 3u);
            EXPECT_EQ(pHero->mHits[0].mKind, 26);
            EXPECT_EQ(pHero->mHits[0].mFlags, 14);
            EXPECT_EQ(pHero->mHits[0].mDamage, 7);
            EXPECT_EQ(pHero->mHits[0].mDirection, CVector());
        }
        Effects_KillElectrolines(0);
        Frame();
        EXPECT_EQ(Bolts(), 0);
        MechList = nullptr;
        delete pHero;
        Trig_FreeTriggerFile();
    }
}

TEST_F(FxElectricTest, BadFenceNodesAreRefused) {
    const struct {
        const char* what;
        ByteVec data;
        const char* trace;
    } rows[] = {
        {"short data", ByteVec(20, 0), "Electroline node 0 runs past the end of the trigger file"},
        {"two textures", LineData(4, 5, 2), "Electrolines isn't composed of 3 Textures."},
        {"no segments", LineData(0, 5), "Electroline node 0 of the trigger file has 0 segments"},
    };
    for (const auto& row : rows) {
        LoadFence({Trg_Object(ELECTROLINE, {1}, {}, {0, 0, 0}, row.data), Trg_Point({}, {400, 0, 0})});
        mCapture->Clear();
        Effects_CreateElectroline(0);
        EXPECT_TRUE(Traced(row.trace)) << row.what;
        EXPECT_EQ(Bolts(), 0) << row.what;
        Trig_FreeTriggerFile();
    }
    LoadFence({Trg_Point({1}, {0, 0, 0}), Trg_Point({}, {400, 0, 0})});
    Effects_CreateElectroline(0);
    EXPECT_TRUE(Traced("Node is not an electroline"));
    Effects_CreateElectroline(99);
}

// Leaves exactly enough free heap for the first of the given aligned requests to succeed and the next
// one to fail: every free block is taken, then one block that holds the succeeding requests is given back.
void LeaveRoomFor(const std::vector<size_t>& fitting) {
    auto need = [](size_t size) { return ((size + 32 + 3) & ~size_t{3}) + 32; };  // header and alignment
    size_t room = 0;
    for (size_t size : fitting)
        room += need(size);
    room -= 16;  // the last request takes the whole block; the next finds nothing
    void* pRoom = Mem_NewAligned(room - 32, 0, 1, 0, 1);
    ASSERT_NE(pRoom, nullptr);
    while (uint8_t* pFree = MemHeap[1].mpFreeList) {
        SMemBlock header;
        Mem_CopyRaw(&header, pFree, sizeof header);
        ASSERT_NE(Mem_New(header.mHeader >> 4), nullptr);
    }
    Mem_Delete(pRoom);
}

TEST_F(FxElectricTest, ABoltShortOfMemoryIsLeftEmptyAndFreesWhatItHad) {
    constexpr int32_t FACES = 20;
    const uint32_t checksums[3] = {1, 2, 3};
    const size_t bolt = sizeof(CElectro), faces = sizeof(SSimpleRibbonFace) * FACES,
                 points = sizeof(SSimpleRibbonPoint) * (FACES + 1), colours = sizeof(uint32_t) * (FACES + 1),
                 textures = sizeof(STextureEntry*) * 3, base = sizeof(CVector) * (FACES + 1);
    struct SCase {
        const char* name;
        std::vector<size_t> fitting;
    } cases[] = {
        {"faces only", {bolt, faces}},
        // The points' block is the largest: without them every smaller request still finds room.
        {"all but the points", {bolt, faces, colours, textures, base}},
        {"faces and points", {bolt, faces, points}},
        {"the whole ribbon but not the bolt's own arrays", {bolt, faces, points, colours}},
        {"the ribbon and the textures but not the base points", {bolt, faces, points, colours, textures}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        mRig.reset();
        mHeap.emplace(HEAP_SIZE);
        mRig.emplace();
        LeaveRoomFor(c.fitting);
        const uint32_t used = MemHeap[1].mUsed;
        auto* p = new CElectro(FACES, CVector(), CVector(400 * U, 0, 0), 255, 255, 255, 8, 4, 3, checksums);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mNumFaces, 0);
        EXPECT_EQ(p->mpFaces, nullptr);
        EXPECT_EQ(p->mpPoints, nullptr);
        EXPECT_EQ(p->mpColours, nullptr);
        EXPECT_EQ(p->mpBase, nullptr);
        EXPECT_EQ(p->mppTextures, nullptr);
        // Only the bolt's own block is held.
        EXPECT_EQ(MemHeap[1].mUsed, used + uint32_t(((bolt + 32 + 3) & ~size_t{3}) + 32));
        p->Update();
        Bit_Display();
        EXPECT_TRUE(Quads().empty());
        delete p;
        EXPECT_EQ(MemHeap[1].mUsed, used);
    }
}

// The other ribbons short of memory: the smoke jet's ribbon without room for its colours, and the wavy
// beam without room for its core's points, each hold nothing but their own block and draw nothing.
TEST_F(FxElectricTest, RibbonsShortOfAnArrayHoldNoneOfThem) {
    auto need = [](size_t size) { return uint32_t(((size + 32 + 3) & ~size_t{3}) + 32); };
    {
        mRig.reset();
        mHeap.emplace(HEAP_SIZE);
        mRig.emplace();
        LeaveRoomFor({sizeof(CSmokeJet), sizeof(SRibbonPoint) * CSmokeJet::POINTS});
        const uint32_t used = MemHeap[1].mUsed;
        auto* p = new CSmokeJet(CVector(), CSVector(0, 0, 0), 400, 0, 0, 255, 255, 255, 1);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mNumPoints, 0);
        EXPECT_EQ(p->mPoints, nullptr);
        EXPECT_EQ(p->mColours, nullptr);
        EXPECT_EQ(MemHeap[1].mUsed, used + need(sizeof(CSmokeJet)));
        delete p;
        EXPECT_EQ(MemHeap[1].mUsed, used);
    }
    {
        constexpr int32_t SEGMENTS = 8;
        const int32_t waves[6] = {10, 20, 3, 40, 5, 60};
        mRig.reset();
        mHeap.emplace(HEAP_SIZE);
        mRig.emplace();
        // The beam, its points and its core's block fit; the core's points do not.
        LeaveRoomFor({sizeof(CWavyBeam), sizeof(SRibbonPoint) * (SEGMENTS + 1), sizeof(GouraudRibbon)});
        const uint32_t used = MemHeap[1].mUsed;
        auto* p = new CWavyBeam(255, 128, 0, 0, SEGMENTS, 0, 400, waves);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mNumPoints, 0);
        EXPECT_EQ(p->mPoints, nullptr);
        EXPECT_EQ(p->mpCore, nullptr);
        EXPECT_EQ(MemHeap[1].mUsed, used + need(sizeof(CWavyBeam)));
        Bit_Display();
        delete p;
        EXPECT_EQ(MemHeap[1].mUsed, used);
    }
}

TEST_F(FxElectricTest, AFadingLineSlidesAndDiesOnItsSixteenthUpdate) {
    auto* p = new CFadingLine(CVector(), CVector(4096, 0, 0), 255, 128, 0, 16, 200, 10);
    EXPECT_EQ(p->mEnd1, CVector(200 * U, 0, 0));
    EXPECT_EQ(p->mStartColour & 0xFFFFFF, 0u);
    EXPECT_TRUE(p->mStartColour & 0x2000000u);
    int32_t updates = 0;
    while (GLineList && updates < 100) {
        Frame();
        ++updates;
    }
    EXPECT_EQ(updates, 16);
    new CFadingLine(CVector(), CSVector(0, 0, 0), 255, 0, 0, 0, 100, 1);
    EXPECT_TRUE(Traced("Zero FadeRate"));
    updates = 0;
    while (GLineList && updates < 1000) {
        Frame();
        ++updates;
    }
    EXPECT_EQ(updates, 255);
}
}  // namespace

namespace {
// A fence bolt as the back end receives it: one quad a segment in the bolt's texture, additive, the end
// points on the nodes and the inner points jittered across the bolt.
class FxFenceDrawTest : public CFxTest {};

TEST_F(FxFenceDrawTest, ABoltDrawsOneAdditiveQuadASegment) {
    STextureEntry entry{};
    entry.mHandle = 9;
    const uint32_t none[1] = {0};
    auto* p = new CElectroline(0, CVector(-200 * U, 0, 600 * U), CVector(200 * U, 0, 600 * U), 120, 160, 255, 12, 10, 0,
                               8, 1, none);
    p->SetTexture(&entry);
    for (int32_t frame = 0; frame < 3; ++frame) {
        Quads().clear();
        Bit_UpdateAll();
        Bit_Display();
        ASSERT_EQ(Quads().size(), 8u);
        for (const SRecordedQuad& q : Quads()) {
            EXPECT_EQ(q.mTexture, 9);
            EXPECT_EQ(q.mTrans, 2);
            EXPECT_EQ(q.mV[0].mColour >> 24, 0x80u);
        }
        EXPECT_EQ(p->mpPoints[0].mPos, CVector(-200 * U, 0, 600 * U));
        EXPECT_EQ(p->mpPoints[8].mPos, CVector(200 * U, 0, 600 * U));
        for (int32_t i = 1; i < 8; ++i)
            EXPECT_LE(std::abs(p->mpPoints[i].mPos.y), 10 * U + 4096) << i;
    }
}
}  // namespace
