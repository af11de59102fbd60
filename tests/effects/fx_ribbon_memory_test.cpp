// Ribbons that cannot have all they ask for: a ribbon keeps all three of its arrays or none, a bolt
// refused its textures gives its ribbon back, and arcs without faces are refused.
#include <vector>

#include "core/memory/mem.h"
#include "tests/effects/fx_super_fixture.h"

namespace {
class FxRibbonMemoryTest : public CBodyFxTest {
protected:
    void TearDown() override {
        mRig.reset();  // the effects go before the superitems they name
        for (CItem* p : mItems)
            delete p;
        CBodyFxTest::TearDown();
    }
    static size_t Block(size_t size) { return ((size + 32 + 3) & ~size_t{3}) + 32; }  // header and alignment
    // Exactly enough free heap for the given aligned requests in turn, and none for the next.
    static void LeaveRoomFor(const std::vector<size_t>& fitting) {
        size_t room = 0;
        for (size_t size : fitting)
            room += Block(size);
        room -= 16;
        void* pRoom = Mem_NewAligned(room - 32, 0, 1, 0, 1);
        ASSERT_NE(pRoom, nullptr);
        while (uint8_t* pFree = MemHeap[1].mpFreeList) {
            SMemBlock header;
            Mem_CopyRaw(&header, pFree, sizeof header);
            ASSERT_NE(Mem_New(header.mHeader >> 4), nullptr);
        }
        Mem_Delete(pRoom);
    }
    void FreshHeap() {
        mRig.reset();
        mHeap.emplace(HEAP_SIZE);
        mRig.emplace();
    }
    static void ExpectEmpty(const CSimpleTexturedRibbon& r) {
        EXPECT_EQ(r.mNumFaces, 0);
        EXPECT_EQ(r.mNumFacesToDisplay, 0);
        EXPECT_EQ(r.mpFaces, nullptr);
        EXPECT_EQ(r.mpPoints, nullptr);
        EXPECT_EQ(r.mpColours, nullptr);
    }

    static constexpr int32_t FACES = 20;
    std::vector<CItem*> mItems;
};

TEST_F(FxRibbonMemoryTest, ARibbonShortOfAnArrayHoldsNone) {
    const size_t ribbon = sizeof(CSimpleTexturedRibbon), faces = sizeof(SSimpleRibbonFace) * FACES,
                 points = sizeof(SSimpleRibbonPoint) * (FACES + 1);
    const std::vector<std::vector<size_t>> cases = {{ribbon, faces}, {ribbon, faces, points}};
    for (const std::vector<size_t>& fitting : cases) {
        SCOPED_TRACE(fitting.size());
        FreshHeap();
        LeaveRoomFor(fitting);
        const uint32_t used = MemHeap[1].mUsed;
        auto* p = new CSimpleTexturedRibbon(FACES);
        ASSERT_NE(p, nullptr);
        ExpectEmpty(*p);
        EXPECT_EQ(MemHeap[1].mUsed, used + uint32_t(Block(ribbon)));  // the ribbon's own block only
        Bit_Display();
        EXPECT_TRUE(Quads().empty());
        delete p;
        EXPECT_EQ(MemHeap[1].mUsed, used);
    }
}

TEST_F(FxRibbonMemoryTest, ABoltRefusedItsTexturesGivesItsRibbonBack) {
    const uint32_t checksums[CElectro::MAX_TEXTURES + 1] = {};
    struct SCase {
        const char* what;
        int32_t count;
        const uint32_t* pChecksums;
    } cases[] = {
        {"no textures", 0, checksums},
        {"more textures than a bolt holds", CElectro::MAX_TEXTURES + 1, checksums},
        {"no checksums", 3, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t used = MemHeap[1].mUsed;
        auto* p = new CElectro(FACES, CVector(), CVector(400 * U, 0, 0), 255, 255, 255, 8, 4, c.count, c.pChecksums);
        ASSERT_NE(p, nullptr);
        ExpectEmpty(*p);
        EXPECT_EQ(p->mpBase, nullptr);
        EXPECT_EQ(MemHeap[1].mUsed, used + uint32_t(Block(sizeof(CElectro))));
        p->Update();
        Bit_Display();
        EXPECT_TRUE(Quads().empty());
        delete p;
        EXPECT_EQ(MemHeap[1].mUsed, used);
    }
}

TEST_F(FxRibbonMemoryTest, ArcsWithoutFacesAreRefused) {
    auto* pSuper = new CStandInSuper({-1, 0, 1});
    mItems.push_back(pSuper);
    auto* p = new CElectrify(pSuper, 0);
    ASSERT_NE(p, nullptr);
    ExpectEmpty(*p);
    EXPECT_EQ(p->mPartCount, 0);  // nothing placed
    EXPECT_NE(p->mDead, 0);       // and gone at the next reap
    Bit_Display();
    EXPECT_TRUE(Quads().empty());
}
}  // namespace
