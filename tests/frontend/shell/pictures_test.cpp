// The comic collection and the game covers on a rig without picture files: the pictures each cell
// opens, the viewer's paging and refusals, the arrows' moves and the thumbnails' pop-in size.
#include <cmath>

#include "render/dcrender.h"
#include "render/wibble.h"
#include "tests/fixtures/hud_anims.h"
#include "tests/fixtures/model_region.h"
#include "tests/fixtures/trace_capture.h"
#include "tests/frontend/shell/options_rig.h"

namespace {
constexpr const char* COMICS = "Shell_ComicCollection";
constexpr const char* COVERS = "Shell_GameCovers";
constexpr int32_t ITEMS_REGION = 31;

// A model the renderer was handed: in which frame, and where its origin lands on the 512 x 240 screen.
struct SIconDraw {
    int32_t frame;
    const uint8_t* mpModel;
    SFloatMatrix mMatrix;
    float x, y;
};
std::vector<SIconDraw> IconDraws;
void IconSpy(uint8_t* pModel, uint32_t, const DCModel*, const SFloatMatrix& m, bool) {
    const SFloatMatrix& p = ViewProjFloatMatrix;
    float v[4];
    for (int32_t c = 0; c < 4; ++c)
        v[c] = m.m[3][0] * p.m[0][c] + m.m[3][1] * p.m[1][c] + m.m[3][2] * p.m[2][c] + p.m[3][c];
    // A frame draws before its poll.
    IconDraws.push_back({CShellTest::Poll + 1, pModel, m, v[0] / v[3], v[1] / v[3]});
}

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

// Right held from the 11th frame to the 42nd: a move on the first frame of holding and then on each
// frame whose count of frames held before it is above 20 and even (the 23rd, 25th ... of holding).
TEST_F(PicturesTest, HeldArrowsMoveOnceThenEverySecondFrameAfterTwenty) {
    GameState.Comics = 0xFFFFFFFFu;
    static std::vector<size_t> soundsAt;  // the sounds played before each poll
    soundsAt.assign(1, 0);
    for (int32_t p = 1; p <= 50; ++p)
        AtPoll[p] = [] { soundsAt.push_back(Sounds.size()); };
    Holds = {{10, 41, KEY_RIGHT}};
    Taps = {{COMICS, 50, KEY_ESCAPE}};
    Shell_ComicCollection();
    std::vector<int32_t> moves;  // the frames that moved: frame k's sound is heard by poll k + 1
    for (size_t k = 1; k + 1 < soundsAt.size(); ++k)
        if (soundsAt[k + 1] > soundsAt[k]) moves.push_back(int32_t(k));
    EXPECT_EQ(moves, (std::vector<int32_t>{11, 33, 35, 37, 39, 41}));
    EXPECT_EQ(CountSound(SHELL_SOUND_MOVE), 6);
}

namespace {
// "items" with six models, the fifth a square of its own colour; the renderer's hand-offs noted.
class PictureIconsTest : public PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        std::vector<SPsxModel> models(6, CFixModelRegion::Square(10, 0x00203040));
        models[5] = CFixModelRegion::Square(12, 0x00A0B0C0);
        mItems.emplace(ITEMS_REGION, "items", models);
        IconDraws.clear();
        DCRenderEmit = IconSpy;
        mSavedFog = {FogStart, FogEnd};
        FogStart = 488;  // the view reaches to 1000
        FogEnd = 1000;
    }
    void TearDown() override {
        FogStart = mSavedFog.first;
        FogEnd = mSavedFog.second;
        DCRenderEmit = DCRender_Emit;
        mItems.reset();
        PicturesTest::TearDown();
    }
    std::vector<SIconDraw> InFrame(int32_t frame) const {
        std::vector<SIconDraw> out;
        for (const SIconDraw& d : IconDraws)
            if (d.frame == frame) out.push_back(d);
        return out;
    }
    static float RowLength(const SFloatMatrix& m) {
        return std::sqrt(m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1] + m.m[0][2] * m.m[0][2]);
    }
    // The turn between two placings of one icon, in 4096ths of a circle.
    static float Turn(const SFloatMatrix& a, const SFloatMatrix& b) {
        const float dot = a.m[0][0] * b.m[0][0] + a.m[0][1] * b.m[0][1] + a.m[0][2] * b.m[0][2];
        return std::acos(std::min(1.0f, dot / (RowLength(a) * RowLength(b)))) * 4096.0f / 6.2831853f;
    }
    std::optional<CFixModelRegion> mItems;
    std::pair<int32_t, int32_t> mSavedFog;
};
}  // namespace

// Comics 2, 9 and 31 are locked. Each one's icon appears once its cell has grown to 256 (from -60 n by
// 60 a frame: the 8th, 15th and 37th frames), drawn with the projection centre moved by the cell's place
// less (233, 89): the icon at the view's centre (256, 120) then lands at (cell x + 23, cell y + 31).
TEST_F(PictureIconsTest, LockedComicsShowTheTurningItemIconInTheirCells) {
    GameState.Comics = ~(1u << 2 | 1u << 9 | 1u << 31);
    Taps = {{COMICS, 45, KEY_ESCAPE}};
    Shell_ComicCollection();
    struct SCell {
        int32_t n, firstFrame;
        float x, y;
    };
    const SCell cells[] = {{2, 8, 32 + 116 + 23, 50 + 31}, {9, 15, 32 + 58 + 23, 90 + 31}, {31, 37, 32 + 406 + 23, 170 + 31}};
    for (const SCell& c : cells) {
        SCOPED_TRACE(c.n);
        const auto at = [&](const SIconDraw& d) {
            return std::fabs(d.x - c.x) < 0.01f && std::fabs(d.y - c.y) < 0.01f;
        };
        int32_t first = 0;
        for (const SIconDraw& d : IconDraws)
            if (at(d)) {
                first = d.frame;
                break;
            }
        EXPECT_EQ(first, c.firstFrame);
        const std::vector<SIconDraw> late = InFrame(40);
        EXPECT_EQ(std::count_if(late.begin(), late.end(), at), 1);
    }
    const std::vector<SIconDraw> f40 = InFrame(40), f41 = InFrame(41);
    ASSERT_EQ(f40.size(), 3u) << "one icon for each locked cell, none for the collected ones";
    ASSERT_EQ(f41.size(), 3u);
    for (const SIconDraw& d : f40) {
        EXPECT_EQ(d.mpModel, mItems->Model(5));
        EXPECT_NEAR(RowLength(d.mMatrix), 0.25f, 1e-4f) << "scale 1024";
        EXPECT_FLOAT_EQ(d.mMatrix.m[3][2], 500.0f);
    }
    EXPECT_NEAR(Turn(f40[0].mMatrix, f41[0].mMatrix), 50.0f, 0.05f) << "the yaw grows by 50 a frame";
}

// On a 640 x 480 viewport the moved centre is converted to its pixels: 1.25 per menu unit across,
// 2 down, so the icon lands at 1.25 (cell x + 23), 2 (cell y + 31).
TEST_F(PictureIconsTest, TheMovedIconCentreIsScaledToTheViewport) {
    const int32_t savedW = PCScreenWidth, savedH = PCScreenHeight;
    PCScreenWidth = 640;
    PCScreenHeight = 480;
    GameState.Comics = ~(1u << 9 | 1u << 31);
    Taps = {{COMICS, 45, KEY_ESCAPE}};
    Shell_ComicCollection();
    PCScreenWidth = savedW;
    PCScreenHeight = savedH;
    const std::vector<SIconDraw> f = InFrame(40);
    ASSERT_EQ(f.size(), 2u);
    const float expected[2][2] = {{1.25f * (32 + 58 + 23), 2.0f * (90 + 31)}, {1.25f * (32 + 406 + 23), 2.0f * (170 + 31)}};
    for (const auto& e : expected) {
        const auto it = std::find_if(f.begin(), f.end(), [&](const SIconDraw& d) {
            return std::fabs(d.x - e[0]) < 0.01f && std::fabs(d.y - e[1]) < 0.01f;
        });
        EXPECT_NE(it, f.end()) << e[0] << ", " << e[1] << " not among (" << f[0].x << ", " << f[0].y << "), ("
                               << f[1].x << ", " << f[1].y << ")";
    }
}

// The covers' six icons stand in the view, each inside its cell; the projection is not moved.
TEST_F(PictureIconsTest, LockedCoversShowTheirOwnIcons) {
    GameState.Covers = 1u << 1 | 1u << 3;
    Taps = {{COVERS, 30, KEY_ESCAPE}};
    Shell_GameCovers();
    const std::vector<SIconDraw> f = InFrame(25);  // every cell grown: -300 + 40 x 24 > 256
    struct SIcon {
        float x, y;
    };
    const SIcon expected[] = {{-166, -15}, {172, -15}, {0, 126}, {172, 126}};  // covers 0, 2, 4, 5
    ASSERT_EQ(f.size(), 4u);
    for (const SIcon& e : expected) {
        const auto it = std::find_if(f.begin(), f.end(), [&](const SIconDraw& d) {
            return d.mMatrix.m[3][0] == e.x && d.mMatrix.m[3][1] == e.y && d.mMatrix.m[3][2] == 500.0f;
        });
        ASSERT_NE(it, f.end()) << e.x << ", " << e.y;
        EXPECT_EQ(it->mpModel, mItems->Model(5));
        EXPECT_NEAR(RowLength(it->mMatrix), 0.5f, 1e-4f) << "scale 2048";
        // Unmoved: the icon's own place through the view (s = 256 x 4096 / 2365 over z 500).
        const float s = 256.0f * 4096.0f / 2365.0f;
        EXPECT_NEAR(it->x, 256.0f + s * e.x / 500.0f, 0.01f);
        EXPECT_NEAR(it->y, 120.0f + s * e.y / 500.0f, 0.01f);
    }
}

// The pop-in, frame by frame: the opening box alone for three frames (30 x 15, 45 x 30, 45 x 34), while
// the values grow from the first frame; then each collected comic's thumbnail 2 x (z x 20 / 256) wide
// with z = -60 n + 60 (frame - 1), up to 256, and none while z < 0.
TEST_F(PicturesTest, ComicsPopInOneFrameAfterTheirLeftNeighbour) {
    CHudAnims anims(3, 32, {CHudAnims::Anim("comics", 32, 0, 40, 32)});
    CScreenPrims prims;
    GameState.Comics = 0xFFFFFFFFu;
    constexpr int32_t FRAMES = 45;
    static std::vector<size_t> ends;  // the draws made by the end of each frame
    ends.clear();
    for (int32_t f = 1; f <= FRAMES; ++f)
        AtPoll[f] = [this] { ends.push_back(mRecorder->mDraws.size()); };
    Taps = {{COMICS, FRAMES, KEY_ESCAPE}};
    Shell_ComicCollection();
    ASSERT_GE(ends.size(), size_t(FRAMES));
    for (int32_t n : {0, 1, 2, 3, 7, 8, 31}) {
        SCOPED_TRACE(n);
        std::vector<float> widths, expected;
        size_t from = 0;
        for (int32_t f = 1; f <= FRAMES; ++f) {
            float w = -1;
            for (size_t i = from; i < ends[size_t(f - 1)]; ++i) {
                const SHudDraw& d = mRecorder->mDraws[i];
                if (!d.mText && d.mHandle == 100 + n) w = d.Width();
            }
            from = ends[size_t(f - 1)];
            widths.push_back(w);
            const int32_t z = std::min(-60 * n + 60 * (f - 1), 256);
            expected.push_back(f <= 3 || z < 0 ? -1.0f : Hud_ScreenX(float(2 * (z * 20 >> 8))));
        }
        EXPECT_EQ(widths, expected);
    }
}
