// The dome ring over scripted frames on a ring model file: vertices pushed out 100 units a frame, the grey
// fade and death on the 43rd update, a second ring putting the first one's vertices back, and a vertex on
// the axis staying put.
#include "core/util/reader.h"
#include "render/model.h"
#include "tests/effects/bit_spool_fixture.h"
#include "tests/fixtures/psx_writer.h"

namespace {
class FxDomeRingTest : public CBitSpoolTest {
protected:
    void SetUp() override {
        CBitSpoolTest::SetUp();
        mOldMisc = MiscList;
        MiscList = nullptr;
        // The ring: three vertices around the axis and, for the fault, one on it.
        SPsxModel ring;
        ring.vertices = {{1000, 0, 0, 0}, {0, -50, -600, 0}, {300, 10, 400, 0}, {0, 70, 0, 0}};
        SPsxFile file;
        file.models = {Psx_WriteModel(ring)};
        Mount({{"ring.psx", Psx_WriteFile(file)}});
        ASSERT_GE(Spool_PSX("ring", 0), 0);
    }
    void TearDown() override {
        delete CurrentDomeRing;
        MiscList = mOldMisc;
        CBitSpoolTest::TearDown();
    }
    static CVector Vertex(const CDomeRing* p, uint32_t i) {
        const uint8_t* v = p->mpRingModel + PSXMODEL_HEADER_SIZE + 8 * i;
        return CVector(Get_S16(v), Get_S16(v + 2), Get_S16(v + 4));
    }
    CItem* mOldMisc = nullptr;
};

TEST_F(FxDomeRingTest, TheRingExpandsFadesAndDiesOnItsFortyThirdUpdate) {
    auto* p = new CDomeRing(CVector(0, 500 * 4096, 0), 0);
    ASSERT_EQ(CurrentDomeRing, p);
    ASSERT_EQ(p->mVertexCount, 4u);
    EXPECT_EQ(MiscList, p);
    EXPECT_EQ(p->mPos, CVector(0, 410 * 4096, 0));
    EXPECT_EQ(p->mColour, 0x808080u);
    EXPECT_EQ(p->mFlags & (CBody::BODYFLAG_SCALED | CBody::BODYFLAG_TINTED),
              CBody::BODYFLAG_SCALED | CBody::BODYFLAG_TINTED);
    EXPECT_EQ(ActiveDomeRing, &p->mView);
    std::vector<int32_t> grey;
    int32_t updates = 0;
    while (!p->IsDead() && updates < 100) {
        p->Update();
        ++updates;
        grey.push_back(int32_t(p->mColour & 0xFF));
    }
    EXPECT_EQ(updates, 43);
    EXPECT_EQ(grey[0], 125);
    EXPECT_EQ(grey[41], 2);
    EXPECT_EQ(grey[42], 0);
    EXPECT_EQ(Vertex(p, 0), CVector(1000 + 43 * 100, 0, 0));
    // 100 x (0, -600) / 600 a frame, and (300, 400) / 500 x 100 = (60, 80); y never moves.
    EXPECT_EQ(Vertex(p, 1), CVector(0, -50, -600 - 43 * 100));
    EXPECT_EQ(Vertex(p, 2), CVector(300 + 43 * 60, 10, 400 + 43 * 80));
    delete p;
    EXPECT_EQ(CurrentDomeRing, nullptr);
    EXPECT_EQ(ActiveDomeRing, nullptr);
}

TEST_F(FxDomeRingTest, AVertexOnTheAxisStaysWhereItIs) {
    auto* p = new CDomeRing(CVector(), 1);
    EXPECT_TRUE(Traced("Divide by zero in CDomeRing!"));
    for (int32_t i = 0; i < 5; ++i)
        p->Update();
    EXPECT_EQ(Vertex(p, 3), CVector(0, 70, 0));
    EXPECT_EQ(p->mFlags & CBody::BODYFLAG_TINTED, 0);
}

TEST_F(FxDomeRingTest, ASecondRingPutsTheFirstOnesVerticesBackBeforeCopyingThem) {
    auto* p = new CDomeRing(CVector(), 0);
    for (int32_t i = 0; i < 5; ++i)
        p->Update();
    EXPECT_EQ(Vertex(p, 0), CVector(1500, 0, 0));
    auto* q = new CDomeRing(CVector(), 0);
    EXPECT_EQ(CurrentDomeRing, q);
    EXPECT_EQ(MiscList, q);
    EXPECT_EQ(q->mpSavedVertices[0], 1000);
    EXPECT_EQ(Vertex(q, 0), CVector(1000, 0, 0));
    q->Update();
    delete q;
    EXPECT_EQ(CurrentDomeRing, nullptr);
    const uint8_t* v = Item_GetModelBytes(Spool_FindPSX("ring"), 0).data() + PSXMODEL_HEADER_SIZE;
    EXPECT_EQ(Get_S16(v), 1000);
}
}  // namespace
