// The debug model viewer: what it looks at, where its camera starts, and how the keys turn and move it.
#include <optional>

#include "D3d/dxinput.h"
#include "core/memory/mem.h"
#include "render/dcrender.h"
#include "render/spool.h"
#include "tests/fixtures/game_heap.h"
#include "tests/render/pcrender_fixture.h"
#include "world/base/item.h"

namespace {
constexpr uint8_t KEY_LSHIFT = 0x2A, KEY_UP = 0xC8, KEY_LEFT = 0xCB, KEY_DOWN = 0xD0;

class CViewerTest : public CPCRenderTest {
protected:
    void SetUp() override {
        CPCRenderTest::SetUp();
        mHeap.emplace(HEAP_SIZE);
    }
    void TearDown() override {
        mHeap.reset();
        for (SPSXRegion& r : PSXRegions)
            r = SPSXRegion{};
        std::fill(std::begin(DIKeyState), std::end(DIKeyState), uint8_t(0));
        CPCRenderTest::TearDown();
    }
    static constexpr size_t HEAP_SIZE = 128 * 1024;
    std::optional<CFixHeap> mHeap;
    CBody mItems[2];
};
}  // namespace

TEST_F(CViewerTest, LooksAtTheFirstRegionWithItemsFromOneUnitBehind) {
    PSXRegions[1].mUsable = 1;
    PSXRegions[1].mModelCount = 1;  // models but no items: passed over
    PSXRegions[3].mUsable = 1;
    PSXRegions[3].mpItems = mItems;
    PSXRegions[3].mItemCount = 2;
    mItems[0].mPos = CVector(100 << 12, -20 << 12, 300 << 12);
    SViewerState state;
    ASSERT_TRUE(PCRender_ViewerBegin(state));
    EXPECT_EQ(state.mRegion, 3);
    EXPECT_EQ(state.mpItems, mItems);
    EXPECT_EQ(state.mpOwned, nullptr);
    EXPECT_EQ(state.mCamera, CVector(100, -20, 301));
}

TEST_F(CViewerTest, ARegionWithoutItemsIsShownThroughASuperitemOfItsOwn) {
    PSXRegions[2].mUsable = 1;
    PSXRegions[2].mModelCount = 3;
    SViewerState state;
    ASSERT_TRUE(PCRender_ViewerBegin(state));
    ASSERT_NE(state.mpOwned, nullptr);
    EXPECT_EQ(state.mpItems, state.mpOwned);
    EXPECT_EQ(state.mpOwned->mRegion, 2);
    EXPECT_EQ(state.mpOwned->mModel, 0);
    delete state.mpOwned;
    PSXRegions[2] = SPSXRegion{};
    EXPECT_FALSE(PCRender_ViewerBegin(state));  // nothing loaded: nothing to look at
    PCRender_ModelViewer();                     // and the viewer returns at once
}

// Each row holds its keys for one frame from a camera at (0, 0, 0) with the given yaw.
TEST_F(CViewerTest, ArrowKeysTurnAndMoveTheCamera) {
    struct SRow {
        std::vector<uint8_t> keys;
        int16_t yaw;
        CSVector angles;
        CVector camera;
    };
    const SRow rows[] = {
        {{KEY_LEFT}, 0, {0, 4080, 0}, {0, 0, 0}},
        {{KEY_UP}, 0, {0, 0, 0}, {0, 0, -32}},  // yaw 0 looks along -Z
        {{KEY_DOWN}, 0, {0, 0, 0}, {0, 0, 32}},
        {{KEY_UP}, 1024, {0, 1024, 0}, {-32, 0, 0}},  // yaw 1024 along -X
        {{KEY_LSHIFT, KEY_UP}, 0, {4080, 0, 0}, {0, 0, 0}},
        {{KEY_LSHIFT, KEY_DOWN}, 0, {16, 0, 0}, {0, 0, 0}},
    };
    for (const SRow& row : rows) {
        SViewerState state;
        state.mAngles.y = row.yaw;
        std::fill(std::begin(DIKeyState), std::end(DIKeyState), uint8_t(0));
        for (uint8_t k : row.keys)
            DIKeyState[k] = DXINPUT_PRESSED;
        PCRender_ViewerStep(state);
        EXPECT_EQ(state.mAngles.x, row.angles.x) << int(row.keys.back());
        EXPECT_EQ(state.mAngles.y, row.angles.y) << int(row.keys.back());
        EXPECT_EQ(state.mCamera, row.camera) << int(row.keys.back());
        EXPECT_EQ(ViewPoint.mPosition, row.camera);
    }
}

TEST_F(CViewerTest, AFrameOfTheViewerIsDrawnAndClosed) {
    PSXRegions[3].mUsable = 1;
    PSXRegions[3].mpItems = mItems;
    PSXRegions[3].mItemCount = 1;
    SViewerState state;
    ASSERT_TRUE(PCRender_ViewerBegin(state));
    PCRender_BeginFrame(1, -1);
    PCRender_ViewerDraw(state);
    EXPECT_FALSE(PCRender_InFrame());
}

TEST_F(CViewerTest, EscapeLeavesTheViewerWithTheClearColourItFound) {
    PSXRegions[3].mUsable = 1;
    PSXRegions[3].mpItems = mItems;
    PSXRegions[3].mItemCount = 1;
    const uint32_t clear = PCClearColour;
    DIKeyState[0x01] = DXINPUT_PRESSED;
    PCRender_ModelViewer();
    EXPECT_FALSE(PCRender_InFrame());
    EXPECT_EQ(SceneClearColour, clear);
}
