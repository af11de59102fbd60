// The comic collection and the game covers on a rig without picture files: the pictures each cell
// opens, the viewer's paging and refusals, the arrows' moves and the thumbnails' pop-in size.
#include "tests/fixtures/hud_anims.h"
#include "tests/fixtures/trace_capture.h"
#include "tests/frontend/shell/options_rig.h"

namespace {
constexpr const char* COMICS = "Shell_ComicCollection";
constexpr const char* COVERS = "Shell_GameCovers";

class PicturesTest : public COptionsTest {
protected:
    // The pictures asked for, in order: each missing one is reported as not found.
    static std::vector<std::string> Opened(const CTraceCapture& capture) {
        std::vector<std::string> out;
        for (const std::string& t : capture.Traces()) {
            const size_t from = t.find("File "), to = t.find(" not found");
            if (from != std::string::npos && to != std::string::npos && to > from)
                out.push_back(t.substr(from + 5, to - from - 5));
        }
        return out;
    }
};
}  // namespace

TEST_F(PicturesTest, PictureNamesFollowTheirNumbers) {
    const std::pair<int32_t, const char*> comics[] = {{0, "cb00.bmp"}, {7, "cb07.bmp"}, {31, "cb31.bmp"}};
    for (const auto& [n, name] : comics) {
        char out[16];
        Shell_ComicName(n, out);
        EXPECT_STREQ(out, name);
    }
    const char* covers[] = {"l1cov.bmp", "l2cov.bmp", "l4cov.bmp", "l5cov.bmp", "l7cov.bmp", "l8cov.bmp"};
    for (int32_t n = 0; n < 6; ++n) {
        char out[16];
        Shell_CoverName(n, out);
        EXPECT_STREQ(out, covers[n]);
    }
}

TEST_F(PicturesTest, TheComicViewerRefusesAPageNotCollected) {
    GameState.Comics = 1u << 5;
    CTraceCapture capture;
    // Five taps right from cell 0, Return on comic 5, right (comic 6 not collected), Escape, Escape.
    Taps = {{COMICS, 10, KEY_RIGHT},  {COMICS, 12, KEY_RIGHT}, {COMICS, 14, KEY_RIGHT},
            {COMICS, 16, KEY_RIGHT},  {COMICS, 18, KEY_RIGHT}, {COMICS, 20, KEY_RETURN},
            {COMICS, 23, KEY_RIGHT},  {COMICS, 25, KEY_ESCAPE}, {COMICS, 28, KEY_ESCAPE}};
    Shell_ComicCollection();
    EXPECT_EQ(Opened(capture), (std::vector<std::string>{"cb05.bmp"}));
    const std::vector<int32_t> expected = {SHELL_SOUND_MOVE, SHELL_SOUND_MOVE,    SHELL_SOUND_MOVE,
                                           SHELL_SOUND_MOVE, SHELL_SOUND_MOVE,    SHELL_SOUND_ACCEPT,
                                           SHELL_SOUND_REFUSED, SHELL_SOUND_BACK, SHELL_SOUND_BACK};
    EXPECT_EQ(Sounds, expected);
}

TEST_F(PicturesTest, AcceptOnALockedComicIsRefused) {
    GameState.Comics = 0;
    Taps = {{COMICS, 10, KEY_RETURN}, {COMICS, 13, KEY_ESCAPE}};
    Shell_ComicCollection();
    EXPECT_EQ(Sounds, (std::vector<int32_t>{SHELL_SOUND_REFUSED, SHELL_SOUND_BACK}));
}

TEST_F(PicturesTest, CoversOpenTheirLevelsPictures) {
    GameState.Covers = 1u << 2 | 1u << 5;
    CTraceCapture capture;
    Taps = {{COVERS, 10, KEY_RIGHT}, {COVERS, 12, KEY_RIGHT},  {COVERS, 14, KEY_RETURN},
            {COVERS, 17, KEY_ESCAPE}, {COVERS, 20, KEY_DOWN},  {COVERS, 22, KEY_RETURN},
            {COVERS, 25, KEY_ESCAPE}, {COVERS, 28, KEY_ESCAPE}};
    Shell_GameCovers();
    EXPECT_EQ(Opened(capture), (std::vector<std::string>{"l4cov.bmp", "l8cov.bmp"}));
}

TEST_F(PicturesTest, AThumbnailGrowsAboutItsCentre) {
    CHudAnims anims(3, 2, {CHudAnims::Anim("comics", 2, 0, 40, 32)});
    struct SRow {
        int32_t z;
        size_t quads;
        float left, top, width, height;  // x + 20 - z x 20 / 256, y + 16 - z / 16
    };
    const SRow rows[] = {{-1, 0, 0, 0, 0, 0}, {128, 1, 110, 42, 20, 16}, {256, 1, 100, 34, 40, 32}};
    for (const SRow& row : rows) {
        mRecorder->Clear();
        Shell_DrawComicThumb(100, 34, 1, row.z);
        const std::vector<SHudDraw> q = mRecorder->Quads();
        ASSERT_EQ(q.size(), row.quads) << row.z;
        if (q.empty()) continue;
        EXPECT_EQ(q[0].mHandle, 101);
        EXPECT_FLOAT_EQ(q[0].Left(), Hud_ScreenX(row.left));
        EXPECT_FLOAT_EQ(q[0].Top(), Hud_ScreenY(row.top));
        EXPECT_FLOAT_EQ(q[0].Width(), Hud_ScreenX(row.width));
        EXPECT_FLOAT_EQ(q[0].Height(), Hud_ScreenY(row.height));
    }
}

TEST_F(PicturesTest, HoverSelectsOnlyACollectedComic) {
    GameState.Comics = 1u << 1;
    CTraceCapture capture;
    AtPoll[10] = [] { MoveTo(110, 60); };  // over comic 1
    AtPoll[12] = [] { MoveTo(170, 60); };  // over comic 2, not collected
    Taps = {{COMICS, 14, KEY_RETURN}, {COMICS, 17, KEY_ESCAPE}, {COMICS, 20, KEY_ESCAPE}};
    Shell_ComicCollection();
    EXPECT_EQ(Opened(capture), (std::vector<std::string>{"cb01.bmp"}));
    EXPECT_EQ(CountSound(SHELL_SOUND_REFUSED), 0);
}
