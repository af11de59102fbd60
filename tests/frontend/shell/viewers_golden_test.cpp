// The character viewer on the reference device: the hero's three biography lines typed out in the box
// beside the stage, compared with their golden and checked where the screen fixes them.
#include <cstdlib>
#include <vector>

#include "D3d/pctex.h"
#include "core/save/savegame.h"
#include "core/system/sys.h"
#include "core/system/winshell.h"
#include "frontend/front.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "frontend/shell/shell_internal.h"
#include "frontend/shell/viewers_internal.h"
#include "tests/fixtures/charbio_writer.h"
#include "tests/fixtures/hud_anims.h"
#include "tests/frontend/front_golden_rig.h"

namespace {
constexpr uint16_t Colour555(uint16_t r, uint16_t g, uint16_t b) { return uint16_t(0x8000 | r << 10 | g << 5 | b); }

SGoldenImage Crop(const SGoldenImage& image, int32_t x0, int32_t y0, int32_t w, int32_t h) {
    SGoldenImage out;
    out.mWidth = w;
    out.mHeight = h;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = Golden_Pixel(image, x0 + x, y0 + y);
            out.mBgr.push_back(uint8_t(p));
            out.mBgr.push_back(uint8_t(p >> 8));
            out.mBgr.push_back(uint8_t(p >> 16));
        }
    return out;
}

class ViewersGoldenTest : public CFrontGoldenTest {
protected:
    void SetUp() override {
        CFrontGoldenTest::SetUp();
        mSavedState = GameState;
        GameState = DefaultGameState;
        mSavedClear = ClearColour;
        mSavedHandedOn = ClearColourHandedOn;
        mSavedPickup = ClearColourPickup;
        ClearColour = 0;
        ClearColourHandedOn = -1;
        ClearColourPickup = 0;
    }
    void TearDown() override {
        pBios = nullptr;
        BiosSize = 0;
        Shell_AttachBios();
        GameState = mSavedState;
        ClearColour = mSavedClear;
        ClearColourHandedOn = mSavedHandedOn;
        ClearColourPickup = mSavedPickup;
        CFrontGoldenTest::TearDown();
    }

    // The viewer's frame of the given poll, when the window then counts as closed.
    SGoldenImage Shoot(int32_t lastPoll) {
        Mount({{"vt_fnt03.fnt", FntFix_File(FntFix_BlockFont(39))},
               {"font_big.fnt", FntFix_File(FntFix_BlockFont(39))}});
        UseReferenceScreen(0xFF000000, 1 << 18);
        static std::vector<uint8_t> prims;
        prims.assign(SYS_PRIMBUFFER_SIZE, 0);
        const int32_t savedBuffer = CurrentDrawBuffer;
        uint8_t* pSavedPrims[2] = {DrawBuffer[0].mpPrimBuffer, DrawBuffer[1].mpPrimBuffer};
        CurrentDrawBuffer = 0;
        DrawBuffer[0].mpPrimBuffer = DrawBuffer[1].mpPrimBuffer = prims.data();
        PrimCursor = prims.data();
        {
            CHudAnims anims(3, 2, {CHudAnims::Anim("menubg", 1, 0, 64, 32), CHudAnims::Anim("menubox", 1, 1, 16, 16)});
            anims.Name(1, TITLE_BAR_TEXTURE);
            std::vector<uint16_t> bg(64 * 32, Colour555(2, 2, 2)), bar(16 * 16, Colour555(20, 8, 8));
            EXPECT_EQ(PCTEX_Upload(100, 64, 32, 0x0900, bg.data(), 0, "menubg", 0), 1);
            EXPECT_EQ(PCTEX_Upload(101, 16, 16, 0x0900, bar.data(), 0, "menubox", 0), 1);
            for (const char* pFont : {"vt_fnt03.fnt", "font_big.fnt"})
                Text_LoadFont(pFont, -1, -1, -1);
            ShellInitialised = 1;
            ReturnToTitle = 0;
            static int32_t polls, last;
            polls = 0;
            last = lastPoll;
            PcMenuReadObserver = [] {
                if (++polls == last) WinQuitSeen = true;
            };
            Shell_CharacterViewer();
            PcMenuReadObserver = nullptr;
            WinQuitSeen = false;
            ShellInitialised = 0;
            ReturnToTitle = 1;
            MenuBackground = nullptr;
            for (int32_t h = 100; h < 102; ++h)
                PCTEX_Release(h, 1);
        }
        DrawBuffer[0].mpPrimBuffer = pSavedPrims[0];
        DrawBuffer[1].mpPrimBuffer = pSavedPrims[1];
        CurrentDrawBuffer = savedBuffer;
        return ReadBack(*DXPrimary, 0, 0, 640, 480, 2);
    }
    static uint32_t At(const SGoldenImage& shot, int32_t x, int32_t y) { return Golden_Pixel(shot, x * 5 / 8, y); }

    SSaveGame mSavedState{};
    int32_t mSavedClear = 0, mSavedHandedOn = -1;
    uint8_t mSavedPickup = 0;
};
}  // namespace

// Long after the box has grown: all three lines stand at x 320 from y 70, 10 apart, in the biography's
// colour (69, 60, 107), and nothing below the third.
TEST_F(ViewersGoldenTest, ThreeBiographyLines) {
    const ByteVec bios = BioFix_File({{"vantor", {{false, 0, 0, 0, "IIIIII"}, {false, 0, 0, 0, "IIII"},
                                                  {false, 0, 0, 0, "IIIIIIII"}}}});
    pBios = const_cast<uint8_t*>(bios.data());
    BiosSize = uint32_t(bios.size());
    Shell_AttachBios();
    const SGoldenImage shot = Shoot(60);
    const std::string diff = Golden_Compare("character_viewer_bio.bmp", Crop(shot, 190, 55, 130, 75));
    EXPECT_TRUE(diff.empty()) << diff;
    // The box's own colour beside and below the text; the text rows start 10 apart, each at x 320.
    const int32_t column = 320 * 5 / 8 + 1;
    const uint32_t box = Golden_Pixel(shot, column, 120);
    auto text = [&](int32_t x, int32_t y) { return Golden_Pixel(shot, x, y) != box; };
    std::vector<int32_t> tops;
    for (int32_t y = 60; y < 130; ++y)
        if (text(column, y) && !text(column, y - 1)) tops.push_back(y);
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_EQ(tops[1] - tops[0], 10);
    EXPECT_EQ(tops[2] - tops[1], 10);
    std::vector<int32_t> lefts;
    for (int32_t top : tops) {
        int32_t x = 320 * 5 / 8 - 4;
        while (x < 300 && !text(x, top + 1))
            ++x;
        lefts.push_back(x);
        EXPECT_LE(std::abs(x - 320 * 5 / 8), 1) << top;
        const uint32_t p = Golden_Pixel(shot, column, top);
        EXPECT_GT(p & 0xFF, p >> 16 & 0xFF) << "the biography's blue-violet";
    }
    EXPECT_EQ(lefts[1], lefts[0]);
    EXPECT_EQ(lefts[2], lefts[0]);
    for (int32_t y = tops[2] + 10; y < 130; ++y)
        for (int32_t x = 320 * 5 / 8; x < 300; ++x)
            ASSERT_FALSE(text(x, y)) << x << " " << y;
}
