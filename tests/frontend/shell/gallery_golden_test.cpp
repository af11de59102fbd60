// The comic grid and the control-type screen on the reference device, compared pixel for pixel with their
// goldens and checked where the screens fix a pixel: the thumbnails in their cells, the locked cells' dark
// boxes, the kid picture's head, body and arm at their places.
#include <vector>

#include "D3d/pctex.h"
#include "core/save/savegame.h"
#include "core/system/sys.h"
#include "core/system/winshell.h"
#include "frontend/front.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "frontend/shell/shell_internal.h"
#include "tests/fixtures/hud_anims.h"
#include "tests/frontend/front_golden_rig.h"

namespace {
constexpr uint16_t Colour555(uint16_t r, uint16_t g, uint16_t b) { return uint16_t(0x8000 | r << 10 | g << 5 | b); }

uint32_t Red(uint32_t p) { return p >> 16 & 0xFF; }
uint32_t Green(uint32_t p) { return p >> 8 & 0xFF; }
uint32_t Blue(uint32_t p) { return p & 0xFF; }

class GalleryGoldenTest : public CFrontGoldenTest {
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
        GameState = mSavedState;
        ClearColour = mSavedClear;
        ClearColourHandedOn = mSavedHandedOn;
        ClearColourPickup = mSavedPickup;
        CFrontGoldenTest::TearDown();
    }

    // The screen's frame of the given poll, when the window then counts as closed: the background, the
    // title bar and the screen's own animation (first texture 2), its frames' texels as given.
    SGoldenImage Shoot(void (*pScreen)(), int32_t lastPoll, const SPsxTexAnim& anim,
                       const std::vector<std::vector<uint16_t>>& frames) {
        Mount({{"vt_fnt00.fnt", FntFix_File(FntFix_BlockFont(39))},
               {"vt_fnt02.fnt", FntFix_File(FntFix_BlockFont(39))},
               {"font_big.fnt", FntFix_File(FntFix_BlockFont(39))}});
        UseReferenceScreen(0xFF102030, 1 << 18);
        // The screens' frames open on the next draw buffer's primitive space: give both buffers ours.
        static std::vector<uint8_t> prims;
        prims.assign(SYS_PRIMBUFFER_SIZE, 0);
        const int32_t savedBuffer = CurrentDrawBuffer;
        uint8_t* pSavedPrims[2] = {DrawBuffer[0].mpPrimBuffer, DrawBuffer[1].mpPrimBuffer};
        CurrentDrawBuffer = 0;
        DrawBuffer[0].mpPrimBuffer = DrawBuffer[1].mpPrimBuffer = prims.data();
        PrimCursor = prims.data();
        const int32_t textures = 2 + int32_t(frames.size());
        {
            CHudAnims anims(3, textures,
                            {CHudAnims::Anim("menubg", 1, 0, 64, 32), CHudAnims::Anim("menubox", 1, 1, 16, 16), anim});
            anims.Name(1, TITLE_BAR_TEXTURE);
            std::vector<uint16_t> bg(64 * 32), bar(16 * 16, Colour555(20, 8, 8));
            for (int32_t i = 0; i < 64 * 32; ++i)
                bg[size_t(i)] = uint16_t(0x8000 | ((i / 64) & 31) << 5 | 12);
            EXPECT_EQ(PCTEX_Upload(100, 64, 32, 0x0900, bg.data(), 0, "menubg", 0), 1);
            EXPECT_EQ(PCTEX_Upload(101, 16, 16, 0x0900, bar.data(), 0, "menubox", 0), 1);
            for (size_t f = 0; f < frames.size(); ++f)
                EXPECT_EQ(PCTEX_Upload(102 + int32_t(f), anim.frames[f].w, anim.frames[f].h, 0x0900, frames[f].data(),
                                       0, "frame", 0),
                          1);
            for (const char* pFont : {"vt_fnt00.fnt", "vt_fnt02.fnt", "font_big.fnt"})
                Text_LoadFont(pFont, -1, -1, -1);
            ShellInitialised = 1;
            ReturnToTitle = 0;
            static int32_t polls, last;
            polls = 0;
            last = lastPoll;
            PcMenuReadObserver = [] {
                if (++polls == last) WinQuitSeen = true;
            };
            pScreen();
            PcMenuReadObserver = nullptr;
            WinQuitSeen = false;
            ShellInitialised = 0;
            ReturnToTitle = 1;
            MenuBackground = nullptr;
            for (int32_t h = 100; h < 100 + textures; ++h)
                PCTEX_Release(h, 1);
        }
        DrawBuffer[0].mpPrimBuffer = pSavedPrims[0];
        DrawBuffer[1].mpPrimBuffer = pSavedPrims[1];
        CurrentDrawBuffer = savedBuffer;
        // Every second pixel of every second row: a menu point (x, y) is at (x x 5 / 8, y).
        return ReadBack(*DXPrimary, 0, 0, 640, 480, 2);
    }
    static uint32_t At(const SGoldenImage& shot, int32_t x, int32_t y) { return Golden_Pixel(shot, x * 5 / 8, y); }

    SSaveGame mSavedState{};
    int32_t mSavedClear = 0, mSavedHandedOn = -1;
    uint8_t mSavedPickup = 0;
};
}  // namespace

// All comics popped in (the 45th frame): the collected ones' thumbnails fill x + 3 .. x + 43 and y + 1 ..
// y + 33 of their cells (32 + 58 column, 50 + 40 row) in their own colour; the locked ones show a dark box.
TEST_F(GalleryGoldenTest, ComicGrid) {
    GameState.Comics = ~(1u << 1 | 1u << 10);  // cells 1 and 10 locked
    std::vector<std::vector<uint16_t>> frames;
    for (uint16_t n = 0; n < 32; ++n)  // red rising along the row, green down the columns
        frames.push_back(
            std::vector<uint16_t>(40 * 32, Colour555(uint16_t(10 + 2 * (n % 8)), uint16_t(4 + 6 * (n / 8)), 2)));
    const SGoldenImage shot = Shoot(Shell_ComicCollection, 45, CHudAnims::Anim("comics", 32, 2, 40, 32), frames);
    const std::string diff = Golden_Compare("gallery_comic_grid.bmp", Golden_Crop(shot, 10, 40, 300, 180));
    EXPECT_TRUE(diff.empty()) << diff;
    for (int32_t n : {0, 2, 7, 9, 31}) {
        SCOPED_TRACE(n);
        const int32_t x = 32 + 58 * (n % 8), y = 50 + 40 * (n / 8);
        const uint32_t centre = At(shot, x + 23, y + 17);
        EXPECT_EQ(At(shot, x + 5, y + 3), centre) << "the thumbnail reaches its top left";
        EXPECT_EQ(At(shot, x + 41, y + 31), centre) << "and its bottom right";
        EXPECT_NE(At(shot, x + 50, y + 17), centre) << "the gap to the next cell";
        EXPECT_GT(Red(centre), Blue(centre));
    }
    // Along a row the red grows, down a column the green.
    EXPECT_GT(Red(At(shot, 32 + 58 * 7 + 23, 67)), Red(At(shot, 32 + 23, 67)));
    EXPECT_GT(Green(At(shot, 32 + 23, 50 + 120 + 17)), Green(At(shot, 32 + 23, 67)));
    for (int32_t n : {1, 10}) {
        SCOPED_TRACE(n);
        const int32_t x = 32 + 58 * (n % 8), y = 50 + 40 * (n / 8);
        const uint32_t box = At(shot, x + 23, y + 17);
        EXPECT_LE(Red(box), Blue(box)) << "no thumbnail: the dark box of (5, 5, 15)";
        EXPECT_NE(box, At(shot, x + 23 - 58, y + 17));
    }
}

// The 20th frame, "standard" selected: the picture has come down to y 144 and its dip is over (q 256),
// so with frames 16 high it stands from y0 = 128: head (338, 135) 28 x 27, body (332, 162) 36 x 26,
// arm (324, 144) 14 x 18.
TEST_F(GalleryGoldenTest, ControlTypeScreen) {
    const std::vector<std::vector<uint16_t>> frames = {
        std::vector<uint16_t>(16 * 16, Colour555(31, 4, 4)),    // head: red
        std::vector<uint16_t>(16 * 16, Colour555(4, 31, 4)),    // body: green
        std::vector<uint16_t>(16 * 16, Colour555(4, 4, 31)),    // arm: blue
        std::vector<uint16_t>(16 * 16, Colour555(31, 31, 4)),   // raised arm: yellow
        std::vector<uint16_t>(16 * 16, Colour555(31, 31, 31)),  // raised hand: white
    };
    const SGoldenImage shot =
        Shoot([] { Shell_ChooseTrainingControlType(); }, 20, CHudAnims::Anim("kiddy", 5, 2, 16, 16), frames);
    const std::string diff = Golden_Compare("shell_control_type.bmp", Golden_Crop(shot, 150, 20, 100, 200));
    EXPECT_TRUE(diff.empty()) << diff;
    const uint32_t head = At(shot, 352, 148), body = At(shot, 350, 175), arm = At(shot, 331, 153);
    EXPECT_GT(Red(head), Green(head));
    EXPECT_GT(Red(head), Blue(head));
    EXPECT_GT(Green(body), Red(body));
    EXPECT_GT(Green(body), Blue(body));
    EXPECT_GT(Blue(arm), Red(arm));
    EXPECT_GT(Blue(arm), Green(arm));
    // The edges the places fix: the head from x 338 and y 135, the body to y 188, the arm from x 324.
    EXPECT_EQ(At(shot, 339, 136), head);
    EXPECT_NE(At(shot, 336, 140), head);
    EXPECT_NE(At(shot, 352, 132), head);
    EXPECT_EQ(At(shot, 350, 186), body);
    EXPECT_NE(At(shot, 350, 190), body);
    EXPECT_EQ(At(shot, 325, 153), arm);
    EXPECT_NE(At(shot, 322, 153), arm);
    // No raised arm or hand while "standard" is selected.
    const uint32_t raisedHand = At(shot, 330 - 34 + 11, 128 + 13 + 6);
    EXPECT_FALSE(Red(raisedHand) > 200 && Green(raisedHand) > 200 && Blue(raisedHand) > 200);
}
