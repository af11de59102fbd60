// The 2-D quads: records from the primitive buffer, placement from textures and sprites, and the colours,
// blend choices and screen corners handed to the back end.
#include <gtest/gtest.h>

#include "core/system/sys.h"
#include "render/hud_draw.h"
#include "render/spool.h"
#include "tests/fixtures/hud_recorder.h"

namespace {
// Corner order is top left, top right, bottom left, bottom right, so corners 0 and 2 share the
// left u, and 0 and 1 share the top v. Fields not set here stay zero.
STextureEntry Texture(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y2, uint16_t handle) {
    STextureEntry t{};
    t.mX0 = t.mX2 = x0, t.mY0 = t.mY1 = y0;
    t.mX1 = t.mX3 = x1, t.mY2 = t.mY3 = y2;
    t.mHandle = handle;
    t.mPage = 0x20;
    return t;
}
}  // namespace

TEST(HudDrawTest, SpritePlacementScalesWidthsToNearestAndOffsetsDown) {
    struct SRow {
        int8_t mOffset;
        uint8_t mSpriteWidth;
        int32_t mW;
        int32_t mLeft, mWidth;
    };
    // Horizontal values scale by 1.6. Widths go to the nearest unit: 3 gives 4.8, so 5. Offsets go
    // down: 3 gives 104.8, so 104, and -3 gives 95.2, so 95. A non-zero mW replaces the sprite's
    // width before scaling: 20 gives 32 although the sprite is 9 wide.
    const SRow rows[] = {
        {0, 5, 0, 100, 8}, {0, 3, 0, 100, 5}, {-3, 3, 0, 95, 5}, {3, 3, 0, 104, 5}, {0, 9, 20, 100, 32}, {0, 0, 28, 100, 45},
    };
    CHudRecorder rec;
    for (const SRow& row : rows) {
        STexQuadPrim quad{};
        Hud_SetQuadFromSprite(100, 50, &quad, {row.mOffset, 2, row.mSpriteWidth, 7}, row.mW, 0);
        EXPECT_EQ(quad.mCorners[0].x, row.mLeft) << int(row.mOffset) << " " << int(row.mSpriteWidth);
        EXPECT_EQ(quad.mCorners[1].x - quad.mCorners[0].x, row.mWidth) << int(row.mSpriteWidth) << " " << row.mW;
        EXPECT_EQ(quad.mCorners[3].x, quad.mCorners[1].x);
        // Vertical values are not scaled: 50 + 2 = 52, and 52 + 7 = 59.
        EXPECT_EQ(quad.mCorners[0].y, 52);
        EXPECT_EQ(quad.mCorners[2].y, 59);
    }
    STexQuadPrim quad{};
    // The last argument, when not zero, replaces the sprite's height of 7, so the bottom lies at
    // 10 + 3.
    Hud_SetQuadFromSprite(10, 10, &quad, {0, 0, 5, 7}, 0, 3);
    EXPECT_EQ(quad.mCorners[3].y, 13);
}

TEST(HudDrawTest, TexturedQuadComesFromThePrimitiveBufferWithTheTexturesWords) {
    CHudRecorder rec;
    const STextureEntry tex = Texture(10, 20, 30, 44, 77);
    STexQuadPrim* pQuad = Hud_NewTexturedQuad(&tex);
    ASSERT_NE(pQuad, nullptr);
    EXPECT_EQ(static_cast<void*>(pQuad), static_cast<void*>(rec.mPrims.data()));
    EXPECT_EQ(pQuad->mTag, 9u << 24);
    EXPECT_EQ(pQuad->mCode, 0x2C);
    EXPECT_EQ(pQuad->r + pQuad->g + pQuad->b, 3 * 128);
    // The handle travels in the spare word of corner 0 and the page in that of corner 1.
    EXPECT_EQ(pQuad->mCorners[0].mWord, 77);
    EXPECT_EQ(pQuad->mCorners[1].mWord, 0x20);
    EXPECT_EQ(pQuad->mCorners[3].u, 30);
    EXPECT_EQ(pQuad->mCorners[3].v, 44);
    // The rectangle's size is the texture's when none is given.
    Hud_SetQuadRect(5, 6, pQuad, &tex, 0, 0);
    EXPECT_EQ(pQuad->mCorners[1].x - pQuad->mCorners[0].x, 32);  // 20 x 1.6
    // The height is taken unscaled from the v range, 44 - 20.
    EXPECT_EQ(pQuad->mCorners[2].y - pQuad->mCorners[0].y, 24);
    EXPECT_EQ(Hud_NewTexturedQuad(nullptr), nullptr);
    // A record that would pass the end is not made.
    rec.LimitPrims(39);
    EXPECT_EQ(Hud_NewTexturedQuad(&tex), nullptr);
    rec.LimitPrims(40);
    EXPECT_NE(Hud_NewTexturedQuad(&tex), nullptr);
    // The quad just made used up the room that was left, and flat quads draw on the same buffer.
    EXPECT_EQ(Hud_NewFlatQuad(0, 0, 1, 1, 1, 2, 3, false), nullptr);
    PrimCursor = nullptr;
    EXPECT_EQ(Hud_NewTexturedQuad(&tex), nullptr);
}

TEST(HudDrawTest, AnimationFramesAreReadWithinTheirCount) {
    // The first frame below holds entry word 3, so its texture must resolve to this same pointer.
    STextureEntry* pEntry = Spool_EntryFromWord(3);
    ASSERT_NE(pEntry, nullptr);
    // The frame count, then frames of {x, y, w, h, entry word}.
    const uint8_t anim[] = {2, 0, 0, 0, 0xFD, 4, 12, 9, 3, 0, 0, 0, 1, 2, 3, 4, 3, 0, 0, 0};
    STexAnimFrame frame{};
    // The pointer passed is to the first frame; the count is read from the four bytes before it.
    // The byte 0xFD is a signed x offset, hence -3.
    ASSERT_TRUE(Hud_GetAnimFrame(anim + 4, 0, &frame));
    EXPECT_EQ(frame.mSprite.mX, -3);
    EXPECT_EQ(frame.mSprite.mWidth, 12);
    EXPECT_EQ(frame.mpTexture, pEntry);
    EXPECT_TRUE(Hud_GetAnimFrame(anim + 4, 1, &frame));
    // Index 2 equals the count, so it is the first one refused.
    EXPECT_FALSE(Hud_GetAnimFrame(anim + 4, 2, &frame));
    EXPECT_FALSE(Hud_GetAnimFrame(anim + 4, -1, &frame));
    EXPECT_FALSE(Hud_GetAnimFrame(nullptr, 0, &frame));

    CHudRecorder rec;
    ASSERT_TRUE(Hud_GetAnimFrame(anim + 4, 0, &frame));
    STexQuadPrim* pQuad = Hud_NewTexturedQuadAt(&frame, 40, 50);
    ASSERT_NE(pQuad, nullptr);
    // Only the sprite's size counts here: 40 + 12 and 50 + 9. Neither its offset of (-3, 4) nor
    // the 1.6 scale is applied.
    EXPECT_EQ(pQuad->mCorners[3].x, 52);
    EXPECT_EQ(pQuad->mCorners[3].y, 59);
}

TEST(HudDrawTest, DrawCallsPickTextureBlendAndColour) {
    CHudRecorder rec;
    PCScreenWidth = 800;
    PCScreenHeight = 600;
    Hud_DrawFlatRect(3.0f, 256, 120, 256, 120, 1, 2, 3, 0);
    // The last argument picks the alpha: 0 is opaque, 1 and 2 give 0x7F, 3 gives 0xDC. The colour
    // 24 is 0x18.
    Hud_DrawFlatRect(0.5f, 0, 0, 10, 10, 24, 24, 24, 1);
    Hud_DrawFlatRect(0.5f, 0, 0, 10, 10, 24, 24, 24, 2);
    Hud_DrawFlatRect(0.5f, 0, 0, 10, 10, 24, 24, 24, 3);
    Hud_DrawGouraudRect(4.0f, 0, 0, 10, 10, 0x0000FF, 0x00FF00, 0xFF0000, 0x808080);
    const auto& d = rec.mDraws;
    ASSERT_EQ(d.size(), 5u);
    // (256, 120) lands at (400, 300) on 800 x 600, and (512, 240) at (800, 600).
    EXPECT_FLOAT_EQ(d[0].mV[0].x, 400.0f);
    EXPECT_FLOAT_EQ(d[0].mV[0].y, 300.0f);
    EXPECT_FLOAT_EQ(d[0].mV[3].x, 800.0f);
    EXPECT_FLOAT_EQ(d[0].mV[3].y, 600.0f);
    EXPECT_EQ(d[0].mV[0].mColour, 0xFF010203u);
    EXPECT_EQ(d[0].mHandle, 1);
    EXPECT_EQ(d[0].mTrans, 0);
    EXPECT_FLOAT_EQ(d[0].mLayer, 3.0f);
    // Kind 2 looks as kind 1.
    EXPECT_EQ(d[1].mV[0].mColour, 0x7F181818u);
    EXPECT_EQ(d[2].mV[0].mColour, d[1].mV[0].mColour);
    EXPECT_EQ(d[2].mTrans, 1);
    EXPECT_EQ(d[3].mV[0].mColour, 0xDC181818u);
    EXPECT_EQ(d[4].mTrans, 1);
    EXPECT_EQ(d[4].mV[0].mColour, 0xFFFF0000u);  // red in the low byte of the word
    EXPECT_EQ(d[4].mV[1].mColour, 0xFF00FF00u);
    EXPECT_EQ(d[4].mV[2].mColour, 0xFF0000FFu);
    EXPECT_EQ(d[4].mV[3].mColour, 0xFF808080u);
}

TEST(HudDrawTest, TexturedPolysUseTheWholeTextureAndTheQuadsColour) {
    CHudRecorder rec;
    const STextureEntry tex = Texture(0, 0, 16, 16, 9);
    STexQuadPrim* pQuad = Hud_NewTexturedQuad(&tex);
    ASSERT_NE(pQuad, nullptr);
    Hud_SetQuadRect(10, 20, pQuad, &tex, 10, 8);
    pQuad->r = 255;
    // A colour word of 0 means the quad's own colour: red 255 with the default 128 for green and
    // blue gives 0xFFFF8080. Any alpha in a non-zero word is kept, as the second call shows.
    Hud_DrawTexturePolyFrame(1.0f, pQuad, &tex, 0);
    Hud_DrawTexturePolyFrame(1.0f, pQuad, &tex, 0x80112233u);
    ASSERT_EQ(rec.mDraws.size(), 2u);
    const SHudDraw& a = rec.mDraws[0];
    EXPECT_EQ(a.mHandle, 9);
    EXPECT_EQ(a.mTrans, 0);
    EXPECT_EQ(a.mV[0].mColour, 0xFFFF8080u);
    EXPECT_FLOAT_EQ(a.mV[0].u, 0.01f);
    EXPECT_FLOAT_EQ(a.mV[3].v, 1.0f);
    EXPECT_FLOAT_EQ(a.Width(), 16.0f);
    EXPECT_FLOAT_EQ(a.Height(), 8.0f);
    EXPECT_EQ(rec.mDraws[1].mV[2].mColour, 0x80112233u);

    // Corner order 1 passes the corners down the left side first; the bottom corners fade.
    SGouraudTexQuadPrim g{};
    // Each corner's x is its own index, so a vertex's x tells which corner it came from.
    for (int i = 0; i < 4; ++i) {
        g.mCorners[i].x = int16_t(i);
        g.mCorners[i].r = 64;
    }
    rec.Clear();
    DCDrawGouraudPoly(2.0f, &g, &tex, 1);
    DCDrawGouraudPoly(2.0f, &g, &tex, 0);
    ASSERT_EQ(rec.mDraws.size(), 2u);
    EXPECT_EQ(rec.mDraws[0].mTrans, 2);
    EXPECT_FLOAT_EQ(rec.mDraws[0].mV[1].x, 2.0f);
    EXPECT_FLOAT_EQ(rec.mDraws[1].mV[1].x, 1.0f);
    // The top corners get alpha 0xDF and the bottom ones 0x60; red 64 is 0x40.
    EXPECT_EQ(rec.mDraws[1].mV[0].mColour, 0xDF400000u);
    EXPECT_EQ(rec.mDraws[1].mV[3].mColour, 0x60400000u);
}
