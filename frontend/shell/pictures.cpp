// The comic collection and the game covers: a grid of thumbnails that pop in one after another, and a
// full-screen viewer for the unlocked pictures.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/input/pad.h"
#include "core/system/pctimer.h"
#include "frontend/front.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "frontend/shell/shell_internal.h"
#include "render/dcrender.h"
#include "render/hud_draw.h"
#include "render/image.h"
#include "render/pcrender.h"
#include "render/spool.h"

namespace {
// One grid screen serves both collections: SGrid holds what differs, as numbers and function
// pointers, and RunGrid runs the frame loop from it. Each cell has a pop-in value that starts at
// or below zero and grows to 256, driving the size of its thumbnail or of the dark panel of a
// locked cell. Input waits until the opening box has finished. Choosing an unlocked cell enters
// the viewer, a nested loop that shares the selected index, so the grid comes back on the last
// picture shown.
constexpr uint32_t KEYS_UP = 0x1001, KEYS_DOWN = 0x2002, KEYS_LEFT = 0x4004, KEYS_RIGHT = 0x8008;
// KEYS_ARROWS is the four direction masks joined, and KEYS_LEFT_RIGHT the last two of them.
constexpr uint32_t KEYS_ARROWS = 0xf00f, KEYS_LEFT_RIGHT = 0xc00c, KEYS_DISMISS = 0x30330;
constexpr uint32_t KEY_LEFT_CLICK = 0x100;
constexpr int32_t REPEAT_AFTER = 20;
constexpr const char* ICON_FILE = "items";
constexpr int32_t ICON_MODEL = 5, ICON_Z = 500;
// The comics' one icon stands at the view's centre; a cell's icon is drawn by moving the projection
// centre by the cell's place less this point.
constexpr int32_t ICON_CENTRE_X = 233, ICON_CENTRE_Y = 89;

// z is the cell's pop-in value, with 256 as full size. (cx, cy) is the centre relative to (x, y).
// The half height is given as a shift: 256 >> 4 is 16 for a comic, 256 >> 3 is 32 for a cover.
void DrawThumb(const char* pAnim, int32_t x, int32_t y, int32_t frame, int32_t z, int32_t halfWidth,
               int32_t halfHeightShift, int32_t cx, int32_t cy) {
    // Below zero the cell's turn has not come yet.
    if (z < 0) return;
    STexAnimFrame f{};
    if (!Hud_GetAnimFrame(Spool_FindPSXAnim(pAnim), frame, &f) || !f.mpTexture) return;
    STexQuadPrim* pQuad = Hud_NewTexturedQuad(f.mpTexture);
    if (!pQuad) return;
    // A comic at z = 128 has e = 128 * 20 >> 8 = 10 and h = 128 >> 4 = 8, half its final size.
    const int32_t e = (z * halfWidth) >> 8, h = z >> halfHeightShift;
    // The corners as given, unscaled: the thumbnail grows about the cell's centre.
    const int32_t xs[4] = {x + cx - e, x + cx + e, x + cx - e, x + cx + e};
    // With xs this gives the corners as top left, top right, bottom left, bottom right.
    const int32_t ys[4] = {y + cy - h, y + cy - h, y + cy + h, y + cy + h};
    for (int32_t i = 0; i < 4; ++i) {
        pQuad->mCorners[i].x = int16_t(xs[i]);
        pQuad->mCorners[i].y = int16_t(ys[i]);
    }
    Hud_DrawTexturePoly(1.0f, pQuad, &f, 0);
}

struct SIconAt {
    int32_t x, y;  // whole units, at ICON_Z
};

// The pointers take plain functions or lambdas without captures. mCells should be a multiple of
// mColumns, because the row count is their quotient.
struct SGrid {
    const char* mpTitle;
    int32_t mTitleTarget;
    int32_t mCells, mColumns;
    int32_t mWidth, mHeight;  // of a cell
    int32_t mGrowth;          // of the pop-in values a frame
    int32_t mThumbDX, mThumbDY;
    // Bit n stands for cell n, so 32 cells are the limit; the comics use them all.
    uint32_t mUnlocked;
    bool mPaging;  // the comics page left and right in the viewer; the covers do not
    void (*mpThumb)(int32_t x, int32_t y, int32_t frame, int32_t z);
    void (*mpName)(int32_t n, char (&out)[16]);
    int32_t (*mpCellX)(int32_t n);
    int32_t (*mpCellY)(int32_t n);
    int32_t mIconScale;
    // One icon standing still whose projection is moved into each cell, or one icon a cell at these places.
    const SIconAt* mpIcons;
    // Without mMoveProjection a locked cell n draws icon n, so there must be an icon for every
    // cell. With it only the first icon is used.
    int32_t mIcons;
    bool mMoveProjection;
};

// The caller owns the icon; RunGrid deletes it on the way out. Positions are scaled by 4096 from
// the whole units of SIconAt.
CShellIcon* NewIcon(const SIconAt& at, int32_t scale) {
    CShellIcon* pIcon = new CShellIcon;
    if (!pIcon) return nullptr;
    pIcon->SetupModel(ICON_FILE, ICON_MODEL);
    pIcon->mPos = CVector(at.x * 4096, at.y * 4096, ICON_Z * 4096);
    pIcon->mScale = CSVector(int16_t(scale), int16_t(scale), int16_t(scale));
    pIcon->mFlags |= CBody::BODYFLAG_SCALED;
    return pIcon;
}

// Draws the icon alone: it belongs to no item list.
void DrawIcon(CShellIcon* pIcon) {
    if (!pIcon) return;
    CBody* pNext = pIcon->mpNext;
    // Unlinked for the call so that the list drawn ends with this icon, then linked again.
    pIcon->mpNext = nullptr;
    DCRender_DrawItemList(pIcon);
    pIcon->mpNext = pNext;
}

// The icon drawn with the projection centre moved by (dx, dy) menu units, then the projection put back.
void DrawIconMoved(CShellIcon* pIcon, int32_t dx, int32_t dy) {
    // Both matrices are saved because the second is rebuilt from the first below.
    const SFloatMatrix projection = ProjectionFloatMatrix, viewProjection = ViewProjFloatMatrix;
    // Turns menu units into screen pixels: on a screen twice the console's width, a dx of 58 adds
    // 116.
    ProjectionFloatMatrix.m[2][0] += float(dx) * float(PCScreenWidth) / float(ConsoleScreenWidth);
    ProjectionFloatMatrix.m[2][1] += float(dy) * float(PCScreenHeight) / float(ConsoleScreenHeight);
    // The combined matrix has to be rebuilt before drawing, or it would still hold the unmoved
    // centre.
    DCRender_MulFloatMatrix(ViewProjFloatMatrix, WorldToViewFloatMatrix, ProjectionFloatMatrix);
    DrawIcon(pIcon);
    // Without this the shifts would add up from one locked cell to the next.
    ProjectionFloatMatrix = projection;
    ViewProjFloatMatrix = viewProjection;
}

// The range is tested before the shift, so paging past either end, to -1 or mCells, simply counts
// as locked.
bool Unlocked(const SGrid& g, int32_t n) { return n >= 0 && n < g.mCells && ((g.mUnlocked >> n) & 1u); }

void Show(const SGrid& g, int32_t n) {
    char name[16];
    g.mpName(n, name);
    Image_DisplayBmp(name);
}

// The full-screen viewer; *pS is the last page shown. False when the shell must return at once.
bool ViewPictures(const SGrid& g, int32_t* pS) {
    // The grid's frame is ended before the picture is shown. The picture is put up once per page
    // and not redrawn on each pass of the loop.
    Shell_PlaySound(SHELL_SOUND_ACCEPT);
    Shell_EndFrame();
    Show(g, *pS);
    // Drops the press that opened the viewer, which could otherwise close it at once.
    Pad_Flush(nullptr);
    for (;;) {
        Utils_WaitTicks(2);
        PcMenu_Pump();
        if (Shell_QuitSeen()) return false;
        Pad_Poll();
        if (ReturnToTitle) return false;
        if (PcMenu_KeyPressed(KEYS_DISMISS, true, true)) {
            // The same buttons work the grid, so they are cleared before it runs again.
            for (int32_t b : {SHELL_PAD_START, SHELL_PAD_JUMP, SHELL_PAD_KICK})
                Shell_ClearPress(b);
            Pad_Flush(nullptr);
            Shell_PlaySound(SHELL_SOUND_BACK);
            return true;
        }
        if (!g.mPaging) continue;
        int32_t step = 0;
        if (PcMenu_KeyPressed(KEYS_RIGHT, true, true)) step = 1;
        else if (PcMenu_KeyPressed(KEYS_LEFT, true, true)) step = -1;
        if (!step) continue;
        // Only the direct neighbour is tried. With 3 and 5 unlocked but 4 locked, right from 3 is
        // refused and does not skip to 5.
        if (Unlocked(g, *pS + step)) {
            *pS += step;
            Pad_Flush(nullptr);
            Shell_PlaySound(SHELL_SOUND_ACCEPT);
            Show(g, *pS);
        } else {
            Shell_PlaySound(SHELL_SOUND_REFUSED);
        }
    }
}

// Builds the icons and pop-in values, runs the screen until back, a quit or a return to the title,
// then frees what it made. Icons are owned here through plain pointers, so every way out must pass
// the cleanup at the end.
void RunGrid(const SGrid& g, const char* pScreen) {
    Shell_Assert(pScreen);
    Shell_NoteScreen(pScreen);
    CZoomBox* pOpening = new CZoomBox(g.mpCellX(0), g.mpCellY(0), g.mWidth, g.mHeight, 0, 0, 30, 15, 0);
    std::vector<int32_t> z(size_t(g.mCells));
    // Staggers the cells. With the comics' growth of 60, cell n reaches 0 after n frames and 256
    // five frames later; cell 31 starts at -1860.
    for (int32_t n = 0; n < g.mCells; ++n)
        z[size_t(n)] = -60 * n;
    std::vector<CShellIcon*> icons;
    for (int32_t i = 0; i < g.mIcons; ++i)
        icons.push_back(NewIcon(g.mpIcons[i], g.mIconScale));
    Shell_ResetView();
    int32_t titleX = 0, s = 0, repeat = 0;
    const int32_t rows = g.mCells / g.mColumns;
    for (;;) {
        const uint32_t start = Shell_BeginFrame();
        Shell_DrawBackground();
        Shell_DrawScreenTitle(titleX, g.mpTitle);
        titleX = Front_EaseTo(titleX, g.mTitleTarget);
        DCRender_SetupFrame(&ViewPoint, &RenderView, nullptr);
        // While the opening box runs no cell is drawn. Clearing the pointer afterwards is also
        // what lets the key handling below begin.
        if (pOpening) {
            pOpening->Update();
            if (pOpening->mDone) {
                delete pOpening;
                pOpening = nullptr;
            }
        } else {
            for (int32_t n = 0; n < g.mCells; ++n) {
                const int32_t x = g.mpCellX(n), y = g.mpCellY(n), zn = z[size_t(n)];
                if (n == s) Front_DrawMenuBox(x, y, g.mWidth, g.mHeight, 0, 0, 0, 0);
                if (Unlocked(g, n)) {
                    g.mpThumb(x + g.mThumbDX, y + g.mThumbDY, n, zn);
                } else if (zn >= 0) {
                    // Halving, then doubling keeps the size even: a 45 wide cell at 128 gives 22,
                    // and at 256 gives 44. The next line centres the panel in the cell.
                    const int32_t w = ((zn * g.mWidth) >> 9) * 2, h = ((zn * g.mHeight) >> 9) * 2;
                    Hud_DrawFlatRect(-2.0f, x + (g.mWidth - w) / 2, y + (g.mHeight - h) / 2, w, h, 5, 5, 15, 1);
                    // The icon does not grow with the panel, so it waits until the panel is full
                    // size.
                    if (zn == 256) {
                        if (g.mMoveProjection)
                            DrawIconMoved(icons[0], x - ICON_CENTRE_X, y - ICON_CENTRE_Y);
                        else
                            DrawIcon(icons[size_t(n)]);
                    }
                }
            }
        }
        DCRender_DrawLetterbox();
        PcMenu_DrawCursor();
        Shell_EndFrame();
        // They grow from the first frame on, the opening box's frames too.
        for (int32_t& v : z)
            v = std::min(v + g.mGrowth, 256);
        Pad_Poll();
        if (ReturnToTitle) break;
        CheckForPadUnplugged();
        // Hovering counts only when the mouse has moved, so a resting pointer does not undo a
        // selection made with keys. The mouse cannot select a locked cell, the keys can.
        if (PcMenu_MouseMoved())
            for (int32_t n = 0; n < g.mCells; ++n) {
                const int32_t x = g.mpCellX(n), y = g.mpCellY(n);
                if (Unlocked(g, n) && PcMenu_MouseInRect(x, y, x + g.mWidth, y + g.mHeight)) s = n;
            }
        if (Shell_MenuBack()) break;
        if (!pOpening) {
            // Taken before any move. The edge tests use them, so left at the start of a row stays
            // there instead of going to the row above.
            const int32_t before = s, column = s % g.mColumns, row = s / g.mColumns;
            // In the comics all four arrows repeat while held. In the covers only left and right
            // do; up and down are read as single presses further on.
            const uint32_t heldMask = g.mPaging ? KEYS_ARROWS : KEYS_LEFT_RIGHT;
            if (PcMenu_KeyPressed(heldMask, false, false)) {
                // Acts on the first frame, then at counts 22, 24 and so on. The chain below makes
                // at most one move at a time.
                if (repeat == 0 || (repeat > REPEAT_AFTER && repeat % 2 == 0)) {
                    if (PcMenu_KeyPressed(KEYS_LEFT, false, false) && column > 0) --s;
                    else if (PcMenu_KeyPressed(KEYS_RIGHT, false, false) && column < g.mColumns - 1) ++s;
                    else if (g.mPaging && PcMenu_KeyPressed(KEYS_UP, false, false) && row > 0) s -= g.mColumns;
                    else if (g.mPaging && PcMenu_KeyPressed(KEYS_DOWN, false, false) && row < rows - 1)
                        s += g.mColumns;
                }
                ++repeat;
            } else {
                repeat = 0;
            }
            if (!g.mPaging) {
                if (PcMenu_KeyPressed(KEYS_UP, true, true) && row > 0) s -= g.mColumns;
                else if (PcMenu_KeyPressed(KEYS_DOWN, true, true) && row < rows - 1) s += g.mColumns;
            }
            if (s != before) Shell_PlaySound(SHELL_SOUND_MOVE, SHELL_MOVE_VOLUME);
            // Read after the move, so the click is tested against the cell selected now.
            const int32_t x = g.mpCellX(s), y = g.mpCellY(s);
            const bool clicked = PcMenu_KeyPressed(KEY_LEFT_CLICK, true, false) && Unlocked(g, s) &&
                                 PcMenu_MouseInRect(x, y, x + g.mWidth, y + g.mHeight);
            // A click must land on the selected unlocked cell. A key may also accept a locked one,
            // which earns the refusal sound.
            if (clicked || PcMenu_KeyPressed(MENUKEYS_ACCEPT, true, true)) {
                Shell_ClearPress(SHELL_PAD_START);
                Shell_ClearPress(SHELL_PAD_JUMP);
                if (!Unlocked(g, s)) {
                    Shell_PlaySound(SHELL_SOUND_REFUSED);
                } else if (!ViewPictures(g, &s)) {
                    break;
                }
            }
        }
        // Updated once a frame however many cells show it, so a shared icon turns at the normal
        // rate and in step everywhere.
        for (CShellIcon* pIcon : icons)
            if (pIcon) pIcon->Update();  // it turns
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) break;
    }
    Shell_PlaySound(SHELL_SOUND_BACK);
    // Still set when the screen is left before the opening box has finished; otherwise null, for
    // which delete does nothing.
    delete pOpening;
    for (CShellIcon* pIcon : icons)
        delete pIcon;
    Shell_EndFrame();
    Pad_Flush(nullptr);
}

// Indexed by cell: cell 2 has '4' and so the name l4cov.bmp.
constexpr char COVER_DIGITS[6] = {'1', '2', '4', '5', '7', '8'};
constexpr SIconAt COMIC_ICON[1] = {{0, 0}};
// In cell order, the top three and then the bottom three, since locked cell n draws icon n.
constexpr SIconAt COVER_ICONS[6] = {{-166, -15}, {3, -15}, {172, -15}, {-168, 126}, {0, 126}, {172, 126}};
}  // namespace

// Full size is 40 by 32 with its corner at (x, y), which fits the 45 by 34 cell after the grid's
// offset of 3 and 1.
void Shell_DrawComicThumb(int32_t x, int32_t y, int32_t frame, int32_t z) {
    DrawThumb("comics", x, y, frame, z, 20, 4, 20, 16);
}

// Full size is 80 by 64, inside a 90 by 70 cell at an offset of 5 and 3.
void Shell_DrawCoverThumb(int32_t x, int32_t y, int32_t frame, int32_t z) {
    DrawThumb("covers", x, y, frame, z, 40, 3, 40, 32);
}

// The number is padded to two digits: 7 gives cb07.bmp.
void Shell_ComicName(int32_t n, char (&out)[16]) { std::snprintf(out, sizeof out, "cb%02d.bmp", int(n)); }

// An index outside 0..5 gives the first cover's name instead of reading past the digits.
void Shell_CoverName(int32_t n, char (&out)[16]) {
    std::snprintf(out, sizeof out, "l%ccov.bmp", COVER_DIGITS[n >= 0 && n < 6 ? n : 0]);
}

// Four rows of eight. Cell 9 is in column 1 of row 1, at x = 32 + 58 = 90 and y = 50 + 40 = 90.
void Shell_ComicCollection() {
    const SGrid g{"comic collection", 160, 32, 8, 45, 34, 60, 3, 1, GameState.Comics, true,
                  Shell_DrawComicThumb, Shell_ComicName,
                  [](int32_t n) { return 32 + 58 * (n % 8); }, [](int32_t n) { return 50 + 40 * (n / 8); },
                  1024, COMIC_ICON, 1, true};
    RunGrid(g, "Shell_ComicCollection");
}

// Two rows of three. Cell 4 is in column 1 of the lower row, at x = 62 + 150 = 212 and y = 128.
void Shell_GameCovers() {
    const SGrid g{"game covers", 128, 6, 3, 90, 70, 40, 5, 3, GameState.Covers, false,
                  Shell_DrawCoverThumb, Shell_CoverName,
                  [](int32_t n) { return 62 + 150 * (n % 3); }, [](int32_t n) { return n < 3 ? 50 : 128; },
                  2048, COVER_ICONS, 6, false};
    RunGrid(g, "Shell_GameCovers");
}
