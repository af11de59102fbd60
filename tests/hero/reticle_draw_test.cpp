// The reticle as the draw back end receives it: one textured screen quad around the aimed point, sized
// by the reticle frame and the scale, in the reticle's colour.
#include <optional>

#include "hero/player.h"
#include "render/spool.h"
#include "tests/fixtures/game_heap.h"
#include "tests/render/pcrender_fixture.h"

namespace {
class ReticleDrawTest : public CPCRenderTest {
protected:
    void SetUp() override {
        CPCRenderTest::SetUp();
        mHeap.emplace(4 << 20);
    }
    void TearDown() override {
        TextureEntries[ENTRY] = STextureEntry{};
        mHeap.reset();
        CPCRenderTest::TearDown();
    }
    static constexpr uint32_t ENTRY = 7;
    std::optional<CFixHeap> mHeap;
};
}  // namespace

TEST_F(ReticleDrawTest, TheReticleIsOneQuadAroundTheAimedPoint) {
    MakeTexture(5, 16, 16);
    TextureEntries[ENTRY].mHandle = 5;
    // The frame: offset (-8, -8), 16 x 16, then the texture word.
    const uint8_t frame[8] = {uint8_t(-8), uint8_t(-8), 16, 16, ENTRY, 0, 0, 0};
    auto* p = new CPlayer;
    p->mpReticleTexture = frame;
    p->mReticleRGB = 0x202080;
    Submitted().clear();
    p->DrawReticle(256, 120, 2048);  // the middle of the console screen
    ASSERT_EQ(Submitted().size(), 1u);
    const SDXPoly& poly = Submitted()[0].mPoly;
    ASSERT_EQ(poly.mVertexCount, 4u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (uint32_t i = 0; i < 4; ++i) {
        minX = std::min(minX, poly.mVertices[i].x);
        maxX = std::max(maxX, poly.mVertices[i].x);
        minY = std::min(minY, poly.mVertices[i].y);
        maxY = std::max(maxY, poly.mVertices[i].y);
    }
    // Half scale, the width stretched by 1.6, on the 640 x 480 screen.
    EXPECT_NEAR(minX, 320 - 8 * 0.5f * 1.6f * 1.25f, 1e-3);
    EXPECT_NEAR(maxX, 320 + 8 * 0.5f * 1.6f * 1.25f, 1e-3);
    EXPECT_NEAR(minY, 240 - 4 * 2, 1e-3);
    EXPECT_NEAR(maxY, 240 + 4 * 2, 1e-3);
    delete p;
}

// The screen point and the frame's sizes are in the console's 512 x 240 screen units, which the back end
// takes as PC pixels scaled to the screen; the colour word is blue, green, red from the top byte down.
TEST_F(ReticleDrawTest, TheReticleIsPlacedInConsoleUnitsAndColouredFromItsWord) {
    MakeTexture(5, 16, 16);
    TextureEntries[ENTRY].mHandle = 5;
    const uint8_t frame[8] = {uint8_t(-8), uint8_t(-8), 16, 16, ENTRY, 0, 0, 0};
    auto* p = new CPlayer;
    p->mpReticleTexture = frame;
    p->mReticleRGB = 0x202080;  // red
    Submitted().clear();
    p->DrawReticle(256, 120, 4096);  // the middle of the screen
    ASSERT_EQ(Submitted().size(), 1u);
    const SDXPoly& poly = Submitted()[0].mPoly;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (uint32_t i = 0; i < 4; ++i) {
        minX = std::min(minX, poly.mVertices[i].x);
        maxX = std::max(maxX, poly.mVertices[i].x);
        minY = std::min(minY, poly.mVertices[i].y);
        maxY = std::max(maxY, poly.mVertices[i].y);
        EXPECT_EQ(poly.mVertices[i].mColour & 0xFFFFFF, 0xFF4040u) << i;  // the textured code doubles it
    }
    // 16 wide by 1.6 and 16 high in console units about the middle of the 640 x 480 screen.
    EXPECT_NEAR(minX, 320 - 8 * 1.6f * 1.25f, 1e-3);
    EXPECT_NEAR(maxX, 320 + 8 * 1.6f * 1.25f, 1e-3);
    EXPECT_NEAR(minY, 240 - 8 * 2.0f, 1e-3);
    EXPECT_NEAR(maxY, 240 + 8 * 2.0f, 1e-3);
    delete p;
}
