// The movie viewer and the storyboards: both list the game's cut-scenes from one table; the viewer plays
// the seen ones, the storyboards page through each one's pictures.
#include <cctype>
#include <cstdio>
#include <vector>

#include "core/input/pad.h"
#include "core/movie/movie.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "frontend/front.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "frontend/shell/shell_internal.h"
#include "render/hud_draw.h"
#include "render/image.h"
#include "render/text.h"

// Each row holds a title, the name part used to find the movie, its index and its number of
// storyboard pictures. The index starts at -1, meaning not found, and Shell_FindViewerMovies has
// to fill it in before either screen opens. Titles should stay unique, because the screens get
// from a menu entry back to its row by title.
SViewerMovie ViewerMovieTable[VIEWER_MOVIES] = {
    {"The exposition", "l1m1", -1, 9},      {"Choppers down", "l1m2", -1, 2},
    {"Vespator's here", "l2m1", -1, 1},     {"vespator attacks", "l2m2", -1, 2},
    {"get him officers", "l2m3", -1, 3},    {"vrask's threat", "l3m1", -1, 4},
    {"where's bront", "l4m1", -1, 2},       {"bront defeated", "l4m2", -1, 3},
    {"vrask's challenge", "l5m1", -1, 2},   {"face off", "l5m2", -1, 1},
    {"into the sewers", "l5m3", -1, 1},     {"vantor attacked", "l5m4", -1, 1},
    {"vrask defeated", "l6m1", -1, 5},      {"xenoforms", "l7m1", -1, 2},
    {"the imposter", "l7m2", -1, 2},        {"phantaze reveals plan", "l7m3", -1, 2},
    {"warehouse 65", "l8m1", -1, 2},        {"the masterminds", "l8m2", -1, 2},
    {"thrakul attacks", "l8m3", -1, 3},     {"monster-kru appears", "l8m4", -1, 3},
    {"the finale", "l8m5", -1, 7},
};

namespace {
// The cast matters: toupper is undefined for negative values, which a plain char above 127 may be.
char Fold(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

// Tries the part at each position of the text. Reaching the part's terminator means that all of it
// matched, and the check on pText[i] stops the comparison at the end of the text. An empty text
// never matches, not even an empty part.
bool ContainsFolded(const char* pText, const char* pPart) {
    for (; *pText; ++pText) {
        size_t i = 0;
        while (pPart[i] && pText[i] && Fold(pText[i]) == Fold(pPart[i]))
            ++i;
        if (!pPart[i]) return true;
    }
    return false;
}

bool EqualFolded(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (Fold(*a) != Fold(*b)) return false;
    // At least one string has ended here, so the two are equal only if both stand at their
    // terminator. "face" against "face off" compares a terminator with a blank and fails.
    return *a == *b;
}

// The last row whose title is the text, or -1.
int32_t FindRow(const char* pTitle) {
    // There is no early exit, which is what makes the last of several equal titles win.
    int32_t row = -1;
    for (int32_t i = 0; i < VIEWER_MOVIES; ++i)
        if (EqualFolded(ViewerMovieTable[i].Title, pTitle)) row = i;
    return row;
}

// Builds the scrolling list for both screens, one entry per table row in the order of rows, so
// entry i shows rows[i]. The caller releases it with CMenu_Delete.
CMenu* NewListMenu(const std::vector<int32_t>& rows) {
    Front_UseNormalFont();
    CMenu* pMenu = new CMenu(188, 73, 1, 256, 256, 13);
    pMenu->SetMargin(10);
    for (int32_t r : rows)
        pMenu->AddEntry(ViewerMovieTable[r].Title);
    pMenu->mRepeatDivisor = 1;
    pMenu->mNumVisible = 9;
    pMenu->mWrap = 0;
    pMenu->AlignHorizontally();
    pMenu->CentreVertically();
    // The limit of 9 is the same as mNumVisible above: a list that does not fit in the window gets
    // the other kind of box. Change the two together.
    pMenu->CreateZoomBox(rows.size() > 9 ? 2 : 1);
    return pMenu;
}
}  // namespace

// Links each table row to the first MovieTable entry whose name contains the row's file part,
// ignoring case. The index is reset to -1 first, so running this again is harmless and a movie
// that is absent stays marked as such.
void Shell_FindViewerMovies() {
    for (SViewerMovie& row : ViewerMovieTable) {
        row.MovieIndex = -1;
        for (int32_t n = 0; n < MOVIE_COUNT; ++n)
            if (ContainsFolded(MovieTable[n].mpName, row.File)) {
                row.MovieIndex = n;
                break;
            }
    }
}

// Takes the second and fourth characters of the file part, so File must have at least four. For
// "l1m2" and page 2 the result is "l1s2_2.bmp", ten characters and a terminator, which fits the 16
// bytes.
void Shell_StoryboardName(const SViewerMovie& row, int32_t page, char (&out)[16]) {
    std::snprintf(out, sizeof out, "l%cs%c_%d.bmp", row.File[1], row.File[3], int(page));
}

// Lists the movies already seen, plays the chosen one and comes back to the same list until back,
// a quit or ReturnToTitle ends the loop. The index lookup must have run before, and the assert
// below checks it on the first row.
void Shell_MovieViewer() {
    Shell_Assert("Shell_MovieViewer");
    Shell_NoteScreen("Shell_MovieViewer");
    if (ViewerMovieTable[0].MovieIndex < 0) Sys_Assert("First movie not found!");
    // Row 0 is listed without looking at the seen bits, so the list is never empty. The loop below
    // therefore starts at 1.
    std::vector<int32_t> rows = {0};
    for (int32_t i = 1; i < VIEWER_MOVIES; ++i) {
        const int32_t n = ViewerMovieTable[i].MovieIndex;
        // Bit n of GameState.Movies belongs to MovieTable entry n, not to viewer row i. The test
        // for n >= 0 comes first because shifting by -1 would be undefined.
        if (n >= 0 && (GameState.Movies >> n) & 1u) rows.push_back(i);
    }
    CMenu* pMenu = NewListMenu(rows);
    int32_t titleX = 0;
    bool failed = false;
    for (;;) {
        const uint32_t start = Shell_BeginFrame();
        Shell_DrawBackground();
        Shell_DrawScreenTitle(titleX, "movie viewer");
        pMenu->Draw();
        // Stays on screen until another movie is started, since only Movie_Play's result changes
        // the flag. The normal font and colours are put back after the two lines for whatever is
        // drawn next.
        if (failed) {
            Front_UseMenuFont();
            Text_SetAlign(0);
            Text_SetColour(128, 128, 128);
            HudBackEnd.mpPrint(256, 210, "cd not found - insert the cd");
            HudBackEnd.mpPrint(256, 225, "then select a movie to view");
            Front_UseNormalFont();
            Front_UseNormalFontColours();
        }
        PcMenu_DrawCursor();
        Shell_EndFrame();
        titleX = Front_EaseTo(titleX, 128);
        Pad_Poll();
        if (ReturnToTitle) break;
        CheckForPadUnplugged();
        Front_UseNormalFont();
        pMenu->Update();
        if (Shell_MenuBack()) {
            Shell_ClearPress(SHELL_PAD_KICK);
            Shell_PlaySound(SHELL_SOUND_BACK);
            break;
        }
        // The menu has one entry per element of rows, so this bound also keeps the mEntries lookup
        // below to entries that were added.
        if (Shell_MenuAccepted(*pMenu) && pMenu->mSelected < rows.size()) {
            Shell_ClearPress(SHELL_PAD_START);
            Shell_ClearPress(SHELL_PAD_JUMP);
            // Goes from the entry's text to the table row, because the menu index counts only the
            // listed movies. With rows {0, 3}, entry 1 stands for table row 3.
            const int32_t row = FindRow(pMenu->mEntries[pMenu->mSelected].mpText);
            const int32_t movie = row < 0 ? -1 : ViewerMovieTable[row].MovieIndex;
            if (movie < 0) {
                Shell_PlaySound(SHELL_SOUND_REFUSED);
            } else {
                Shell_PlaySound(SHELL_SOUND_ACCEPT);
                Shell_EndFrame();
                failed = !Movie_Play(movie, 1, 1, 1.0f);
                // Sets the idle count back to zero after playback, so polls counted before the
                // movie are not carried over.
                PadIdlePolls = 0;
            }
        }
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) break;
    }
    CMenu_Delete(pMenu);
    Shell_LeaveScreen();
}

namespace {
constexpr uint32_t KEYS_LEFT = 0x4004, KEYS_RIGHT = 0x8008, KEYS_LEAVE = 0x20020;

// Pages through the row's pictures until Escape or kick.
void ShowStoryboard(const SViewerMovie& row) {
    // The caller passes only rows with at least one page. With none, paging left from page 1 would
    // ask for page 0.
    const int32_t pages = int32_t(row.StoryboardPages);
    Shell_ClearPress(SHELL_PAD_LEFT);
    Shell_ClearPress(SHELL_PAD_RIGHT);
    int32_t page = 1;
    char name[16];
    Shell_StoryboardName(row, page, name);
    Shell_EndFrame();
    Image_DisplayBmp(name);
    for (;;) {
        // Paced and pumped, so the window stays alive and the keys are read once a frame.
        Utils_WaitTicks(2);
        PcMenu_Pump();
        // Both early returns go back to Shell_Storyboards, which tests the same two conditions
        // right after the call and leaves its own loop as well.
        if (Shell_QuitSeen()) return;
        Pad_Poll();
        if (ReturnToTitle) return;
        int32_t next = page;
        // Only one direction is handled in a pass, and left wins over right. Pages count from 1
        // and wrap at both ends: with 9 pages, left from 1 gives 9 and right from 9 gives 1.
        if (PcMenu_KeyPressed(KEYS_LEFT, true, true)) {
            Shell_ClearPress(SHELL_PAD_LEFT);
            next = page == 1 ? pages : page - 1;
        } else if (PcMenu_KeyPressed(KEYS_RIGHT, true, true)) {
            Shell_ClearPress(SHELL_PAD_RIGHT);
            next = page == pages ? 1 : page + 1;
        } else if (PcMenu_KeyPressed(KEYS_LEAVE, true, true)) {
            Shell_PlaySound(SHELL_SOUND_BACK);
            Shell_ClearPress(SHELL_PAD_KICK);
            Shell_ClearPress(SHELL_PAD_JUMP);
            Shell_ClearPress(SHELL_PAD_START);
            return;
        }
        // The picture is loaded only when the page really changes. With a single page both
        // directions wrap to the same number, and nothing is loaded again.
        if (next != page) {
            page = next;
            Shell_StoryboardName(row, page, name);
            Image_DisplayBmp(name);
        }
    }
}
}  // namespace

// Works like the movie viewer but lists each row whose movie was found, whether it has been seen
// or not. No row is forced in, so the list can be empty, and the bound on mSelected then stops any
// choice.
void Shell_Storyboards() {
    Shell_Assert("Shell_Storyboards");
    Shell_NoteScreen("Shell_Storyboards");
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < VIEWER_MOVIES; ++i)
        if (ViewerMovieTable[i].MovieIndex >= 0) rows.push_back(i);
    CMenu* pMenu = NewListMenu(rows);
    int32_t titleX = 0;
    for (;;) {
        const uint32_t start = Shell_BeginFrame();
        Shell_DrawBackground();
        Shell_DrawScreenTitle(titleX, "storyboards");
        pMenu->Draw();
        PcMenu_DrawCursor();
        Shell_EndFrame();
        titleX = Front_EaseTo(titleX, 128);
        Pad_Poll();
        if (ReturnToTitle) break;
        CheckForPadUnplugged();
        Front_UseNormalFont();
        pMenu->Update();
        if (Shell_MenuBack()) {
            Shell_ClearPress(SHELL_PAD_KICK);
            Shell_PlaySound(SHELL_SOUND_BACK);
            break;
        }
        if (Shell_MenuAccepted(*pMenu) && pMenu->mSelected < rows.size()) {
            Shell_ClearPress(SHELL_PAD_START);
            Shell_ClearPress(SHELL_PAD_JUMP);
            Shell_PlaySound(SHELL_SOUND_ACCEPT);
            const int32_t row = FindRow(pMenu->mEntries[pMenu->mSelected].mpText);
            if (row < 0) {
                Sys_Assert("Storyboard not found");  // and no pages to show
            } else if (ViewerMovieTable[row].StoryboardPages > 0) {
                ShowStoryboard(ViewerMovieTable[row]);
                if (ReturnToTitle || Shell_QuitSeen()) break;
            }
        }
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) break;
    }
    CMenu_Delete(pMenu);
    Shell_LeaveScreen();
}
