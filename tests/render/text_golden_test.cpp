// One small frame of printed text on the reference device, compared pixel for pixel with its golden:
// glyph colours from the font's palette, the escape colours, the drop shadow and the striped default glyph.
#include "D3d/dxinit.h"
#include "platform/device3d.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/render/text_fixture.h"

class TextGoldenTest : public CTextTest {};

TEST_F(TextGoldenTest, PrintedLineMatchesItsGolden) {
    PCScreenWidth = 640;
    PCScreenHeight = 480;
    PCRenderSubmit = DXPOLY_SubmitPoly;
    DXPOLY_SetDefaultStates(0);
    DXPOLY_SetClearColour(0xFF406080);
    ByteVec image = FntFix_File(
        FntFix_BlockFont(38));  // the glyph textures read their pixels from the file image while the font lives
    CFont* pFont = Font_AllocSlot(image.data(), image.size(), "golden.fnt");
    ASSERT_NE(pFont, nullptr);
    pFont->mScale = 4096;
    PCRender_BeginFrame(1, -1);
    pFont->Print(2, 12, "AB[C]D!", SPRITEFLAG_DEPTH, 4.0f);
    PCRender_EndFrame(0);

    SPlatLock lock;
    ASSERT_EQ(DXBackBuffer->Lock(lock, true, true), PLAT_OK);
    const SGoldenImage shot =
        Golden_From565(reinterpret_cast<const uint16_t*>(lock.mpPixels), 56, 32, int32_t(lock.mPitch / 2));
    DXBackBuffer->Unlock();
    const std::string diff = Golden_Compare("text_line.bmp", shot);
    EXPECT_TRUE(diff.empty()) << diff;
    // Above the line's glyphs, and below them, the clear colour.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{55, 0}, std::pair{0, 31}, std::pair{55, 31}})
        EXPECT_EQ(Golden_Pixel(shot, x, y), Golden_As565(0x406080)) << x << ", " << y;
    Font_UnloadAll();
}
