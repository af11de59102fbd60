// The character viewer on the reference device, compared with its goldens and checked where the screen
// fixes them: the hero's three biography lines typed out in the box beside the stage; a lit two-part
// model against its unlit twin, with the key help's button icons; the type-309 model's arms and claws.
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "D3d/dxinit.h"
#include "D3d/dxinput.h"
#include "D3d/pctex.h"
#include "core/input/pad.h"
#include "core/input/pcinput.h"
#include "core/save/savegame.h"
#include "core/system/sys.h"
#include "core/system/winshell.h"
#include "frontend/front.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "frontend/shell/shell_internal.h"
#include "frontend/shell/viewers_internal.h"
#include "platform/input.h"
#include "render/dcrender.h"
#include "render/model.h"
#include "render/pack.h"
#include "render/spool.h"
#include "render/wibble.h"
#include "tests/effects/bit_fixture.h"
#include "tests/fixtures/bmp_writer.h"
#include "tests/fixtures/charbio_writer.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/hud_anims.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/frontend/front_golden_rig.h"
#include "tests/render/spool_fixture.h"

namespace {
constexpr uint16_t Colour555(uint16_t r, uint16_t g, uint16_t b) { return uint16_t(0x8000 | r << 10 | g << 5 | b); }

// A model file of parts, each a square of 2s x 2s model units (16 to the world unit) standing
// upright and facing the camera, of one colour, its faces lit or not; part i stands at (xs[i], ys[i]),
// y 0 where ys is short. Every animation holds the parts there. The file's one texture has the checksum.
ByteVec StageModel(const std::vector<int16_t>& xs, int16_t s, uint32_t bgr, bool lit,
                   const std::vector<int16_t>& ys = {}, uint32_t texture = 0x66FF0000u) {
    SPsxFile f;
    for (size_t i = 0; i < xs.size(); ++i) {
        SPsxModel m;
        m.flags = 0x08;
        m.vertices = {{int16_t(-s), int16_t(-s), 0, 0}, {s, int16_t(-s), 0, 0}, {int16_t(-s), s, 0, 0}, {s, s, 0, 0}};
        m.normals.assign(5, SPsxVertex{0, 0, -4096, 0});  // one for each vertex and the face
        SPsxFace face;
        face.flags = lit ? 0x4u : 0u;  // untextured; the file's visibility bit 0x80 clear: shown
        face.v = {0, 1, 2, 3};
        face.colour = bgr;
        m.faces = {face};
        m.radius = int32_t(s) * 2 << 12;
        m.bounds = {uint32_t(-s) << 16 | uint16_t(s), uint32_t(-s) << 16 | uint16_t(s), 0};
        m.word24 = 6000;
        m.word26 = -1;
        f.models.push_back(Psx_WriteModel(m));
        f.modelChecksums.push_back(0x66000000u + uint32_t(i));
        f.items.push_back(SPsxItem{.model = uint16_t(i)});
    }
    const uint32_t parts = uint32_t(xs.size());
    std::vector<SPsxTransformAnim> table;
    for (uint32_t a = 0; a < 4; ++a) {
        std::vector<SPsxAnimTransform> transforms(4 * parts);
        for (uint32_t k = 0; k < 4; ++k)
            for (uint32_t i = 0; i < parts; ++i)
                transforms[k * parts + i].trans = {xs[i], i < ys.size() ? ys[i] : int16_t(0), 0};
        table.push_back(SPsxTransformAnim{4, transforms});
    }
    Spool_AddTexture(f, texture);
    std::vector<uint16_t> parents(parts, 0);
    f.chunks = {{42, PsxAnim_WriteTransformTable(table)}, {PSX_CHUNK_HIER, PsxAnim_WriteHierarchy(parents)}};
    return Psx_WriteFile(f);
}

// A claw: one model of two squares of 2s x 2s along its z axis, one upright and one flat, so that it
// shows whichever way it is turned to point along an arm in the view's plane.
ByteVec ClawModel(int16_t s, uint32_t bgr) {
    SPsxModel m;
    m.flags = 0x08;
    const int16_t n = int16_t(-s);
    m.vertices = {{0, n, n, 0}, {0, s, n, 0}, {0, n, s, 0}, {0, s, s, 0},
                  {n, 0, n, 0}, {s, 0, n, 0}, {n, 0, s, 0}, {s, 0, s, 0}};
    m.normals.assign(10, SPsxVertex{0, 0, -4096, 0});
    for (uint8_t first : {uint8_t(0), uint8_t(4)}) {
        SPsxFace face;
        face.flags = 0;
        face.v = {first, uint8_t(first + 1), uint8_t(first + 2), uint8_t(first + 3)};
        face.colour = bgr;
        m.faces.push_back(face);
        face.v = {uint8_t(first + 1), first, uint8_t(first + 3), uint8_t(first + 2)};  // and its back
        m.faces.push_back(face);
    }
    m.radius = int32_t(s) * 2 << 12;
    m.bounds = {uint32_t(n) << 16 | uint16_t(s), uint32_t(n) << 16 | uint16_t(s), uint32_t(n) << 16 | uint16_t(s)};
    m.word24 = 6000;
    m.word26 = -1;
    SPsxFile f;
    f.models.push_back(Psx_WriteModel(m));
    f.modelChecksums.push_back(0x67000000u);
    Spool_AddTexture(f, 0x67FF0000u);
    return Psx_WriteFile(f);
}

class ViewersGoldenTest : public CFrontGoldenTest {
protected:
    void SetUp() override {
        CFrontGoldenTest::SetUp();
        for (int32_t i = 0; i < PCTEX_ICONS; ++i)
            std::swap(mSavedIcons[i], IconTextures[i]);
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
        if (mModels) {
            Fix_DeleteAllItems();
            for (int32_t i = 0; i < MAXPSXS; ++i)
                ClearRegion(i, 1);
            Spool_Init();
            PackList = nullptr;
            PackedTextureList = nullptr;
            DXINPUT_Release();
            DXINIT_ReleaseInputObject(DXDirectInput);
            DXDirectInput = nullptr;
            Plat_ResetInputScript();
            PcMenu_FreeCursor();
            std::memcpy(Pads, mSavedPads, sizeof Pads);
            PadInitialised = mSavedPadInitialised;
            const SSavedView& v = mSavedView;
            ViewScaleX = v.mScaleX;
            ViewScaleY = v.mScaleY;
            FogStart = v.mFogStart;
            FogEnd = v.mFogEnd;
            FogFrames = v.mFogFrames;
            FogStartStep = v.mFogStartStep;
            FogEndStep = v.mFogEndStep;
            FogColour = v.mFogColour;
            FogWhiteFade = v.mFogWhiteFade;
            FogRecipEnd = v.mFogRecipEnd;
            FogRecipStart = v.mFogRecipStart;
            FogFadeScale = v.mFogFadeScale;
            PCRender_SetFog(v.mPCFogStart, v.mPCFogEnd, v.mPCFogColour);
            ConsoleScreenWidth = v.mConsoleWidth;
            ConsoleScreenHeight = v.mConsoleHeight;
        }
        PCTEX_ReleaseIconTextures();
        for (int32_t i = 0; i < PCTEX_ICONS; ++i)
            IconTextures[i] = mSavedIcons[i];
        pBios = nullptr;
        BiosSize = 0;
        Shell_AttachBios();
        GameState = mSavedState;
        ClearColour = mSavedClear;
        ClearColourHandedOn = mSavedHandedOn;
        ClearColourPickup = mSavedPickup;
        CFrontGoldenTest::TearDown();
    }

    // The stage with models: the spool and the model renderer as the game sets them up, a bigger heap,
    // and the keyboard read through the pads, so a character can be chosen from the menu.
    void UseModels() {
        mModels = true;
        mHeap.reset();
        mHeap.emplace(8 << 20);
        Palette_Init();
        PackList = nullptr;
        PackedTextureList = nullptr;
        Pack_Init();
        Spool_Init();
        Math_BuildSinCosTable();
        Model_BuildColourTable(1.0f);
        // The view scale and the fog as the game's start leaves them for the front end.
        mSavedView = {ViewScaleX,  ViewScaleY,  FogStart,     FogEnd,        FogFrames,    FogStartStep,
                      FogEndStep,  FogColour,   FogWhiteFade, FogRecipEnd,   FogRecipStart, FogFadeScale,
                      PCFogStart,  PCFogEnd,    PCFogColour,  ConsoleScreenWidth, ConsoleScreenHeight};
        Wibble_InitRender();
        Plat_ResetInputScript();
        PCINPUT_DefaultKeyBindings();
        std::memcpy(mSavedPads, Pads, sizeof Pads);
        mSavedPadInitialised = PadInitialised;
        std::memset(Pads, 0, sizeof Pads);
        PadInitialised = 0;
        ASSERT_EQ(DXINIT_CreateInputObject(nullptr, DXDirectInput), PLAT_OK);
        PCPAD_Init();
    }
    // The icons' bitmaps in "qrl\", each a plain colour, loaded as at start.
    static std::vector<std::pair<std::string, ByteVec>> IconFiles() {
        std::vector<std::pair<std::string, ByteVec>> files;
        for (int32_t i = 0; i < PCTEX_ICONS; ++i) {
            SBmpFix bmp;
            bmp.mWidth = 16;
            bmp.mHeight = 14;
            bmp.mPixels.assign(16 * 14, ICON_TEXELS[i]);
            std::string name = IconTextureNames[i];
            files.emplace_back(name.substr(4), BmpFix_File(bmp));
        }
        return files;
    }

    struct SShot {
        int32_t mLastPoll = 60;
        std::vector<std::pair<std::string, ByteVec>> mFiles;  // besides the fonts, in "data\"
        bool mIcons = false;
        int32_t mDowns = 0;  // menu entries walked down before the choice; none: no choice
    };

    // The viewer's frame of the given poll, when the window then counts as closed.
    SGoldenImage Shoot(int32_t lastPoll) {
        SShot shot;
        shot.mLastPoll = lastPoll;
        return Shoot(shot);
    }
    SGoldenImage Shoot(const SShot& shot) {
        if (mMounted) {
            File_Exit();
            PkrFile_Unmount();
            mMounted = false;
        }
        {
            CPkrWriter w;
            w.Dir("data\\");
            w.Stored("vt_fnt03.fnt", FntFix_File(FntFix_BlockFont(39)));
            w.Stored("font_big.fnt", FntFix_File(FntFix_BlockFont(39)));
            for (const auto& [name, bytes] : shot.mFiles)
                w.Stored(name, bytes);
            if (shot.mIcons) {
                w.Dir("data\\qrl\\");
                for (const auto& [name, bytes] : IconFiles())
                    w.Stored(name, bytes);
            }
            EXPECT_TRUE(w.Write("data.pkr"));
            File_Init();
            mMounted = true;
        }
        if (shot.mIcons) PCTEX_LoadIconTextures();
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
            // In use, as a loaded file's would be: unloading a model frees only the unused entries.
            for (int32_t n = 0; n < 2; ++n)
                anims.Texture(n)->mUsage = 1;
            std::vector<uint16_t> bg(64 * 32, Colour555(2, 2, 2)), bar(16 * 16, Colour555(20, 8, 8));
            EXPECT_EQ(PCTEX_Upload(100, 64, 32, 0x0900, bg.data(), 0, "menubg", 0), 1);
            EXPECT_EQ(PCTEX_Upload(101, 16, 16, 0x0900, bar.data(), 0, "menubox", 0), 1);
            for (const char* pFont : {"vt_fnt03.fnt", "font_big.fnt"})
                Text_LoadFont(pFont, -1, -1, -1);
            ShellInitialised = 1;
            ReturnToTitle = 0;
            static int32_t polls, last, downs;
            polls = 0;
            last = shot.mLastPoll;
            downs = shot.mDowns;
            // Each key down for one poll, one every other poll from the fourth, then Return.
            PcMenuReadObserver = [] {
                ++polls;
                auto key = [](uint8_t code, bool down) {
                    Plat_QueueInput(EPlatInputDevice::Keyboard, {EPlatInputObject::Key, code, down ? 1 : 0});
                };
                if (downs > 0 && polls >= 4 && polls % 2 == 0 && polls <= 4 + 2 * downs)
                    key(polls < 4 + 2 * downs ? KEY_DOWN : KEY_RETURN, true);
                if (downs > 0 && polls >= 5 && polls % 2 == 1 && polls <= 5 + 2 * downs)
                    key(polls < 5 + 2 * downs ? KEY_DOWN : KEY_RETURN, false);
                if (polls == last) WinQuitSeen = true;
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

    static constexpr uint8_t KEY_RETURN = 28, KEY_DOWN = 208;
    // The icons' texel colours, 0xAARRGGBB, in IconTextures' order.
    static constexpr uint32_t ICON_TEXELS[PCTEX_ICONS] = {0xFF30A0F0u, 0xFFF0A030u, 0xFF808080u, 0xFF40F040u,
                                                          0xFFF04080u};

    bool mModels = false;
    struct SSavedView {
        int32_t mScaleX, mScaleY, mFogStart, mFogEnd, mFogFrames, mFogStartStep, mFogEndStep;
        uint32_t mFogColour;
        uint8_t mFogWhiteFade;
        float mFogRecipEnd, mFogRecipStart, mFogFadeScale, mPCFogStart, mPCFogEnd;
        uint32_t mPCFogColour;
        int32_t mConsoleWidth, mConsoleHeight;
    } mSavedView{};
    SPad mSavedPads[std::size(Pads)]{};
    uint8_t mSavedPadInitialised = 0;
    int32_t mSavedIcons[PCTEX_ICONS] = {-1, -1, -1, -1, -1};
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
    const std::string diff = Golden_Compare("character_viewer_bio.bmp", Golden_Crop(shot, 190, 55, 130, 75));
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

// Nils Haddon (row 4, a type with no lighting of its own) as a two-part model whose faces are lit, so
// it is drawn with the lit default record, and beside it the key help's icons; then the same model
// unlit, which keeps its faces' own colour.
TEST_F(ViewersGoldenTest, ALitTwoPartModelAndTheButtonIcons) {
    UseModels();
    GameState.Characters = 1u | 1u << 4;  // the menu: vantor, three locked rows, Nils Haddon
    constexpr uint32_t BGR = 0x208040;    // red 0x40, green 0x80, blue 0x20
    const std::vector<int16_t> xs = {-720, 720};
    SShot shot;
    shot.mLastPoll = 40;
    shot.mIcons = true;
    shot.mDowns = 4;
    shot.mFiles = {{"haddon.psx", StageModel(xs, 640, BGR, true)}};
    const SGoldenImage lit = Shoot(shot);
    const std::string diff = Golden_Compare("character_viewer_lit.bmp", Golden_Crop(lit, 0, 90, 220, 140));
    EXPECT_TRUE(diff.empty()) << diff;
    shot.mFiles = {{"haddon.psx", StageModel(xs, 640, BGR, false)}};
    const SGoldenImage unlit = Shoot(shot);

    // The faces face the camera, the lights' first direction at 45 degrees to them: the ambient
    // (1920, 2320, 2560) plus the first light's (2880, 2880, 3040) x 0.707, of 4096, is at least 0.97 of
    // full in each channel; halved plus 15 as every model corner is, then doubled by the ramp, each is 255.
    // Unlit, each channel c of the face colour becomes 2 x (c / 2 + 15).
    const uint32_t litFace = Golden_As565(0xFFFFFF), unlitFace = Golden_As565(0x5E9E3E);
    for (const auto& [x, y] : {std::pair{130, 120}, std::pair{190, 120}, std::pair{115, 100}, std::pair{205, 140}}) {
        EXPECT_EQ(Golden_Pixel(lit, x, y), litFace) << x << ", " << y;
        EXPECT_EQ(Golden_Pixel(unlit, x, y), unlitFace) << x << ", " << y;
    }
    // The icons at their points, in their texels' colours (within a 5-6-5 step, the device's rounding):
    // the sprites' grey 0x80 is full white after the ramp. A point of the 640 x 480 screen is
    // (x x 640 / 512, y x 2), sampled every second pixel.
    struct SIconAt {
        int32_t icon, x, y;
    };
    for (const SIconAt& at : {SIconAt{0, 17, 181}, SIconAt{1, 45, 181}, SIconAt{3, 45, 198}, SIconAt{4, 45, 215}}) {
        const int32_t left = at.x * 640 / 512, top = at.y * 2;
        for (const auto& [dx, dy] : {std::pair{1, 1}, std::pair{8, 7}, std::pair{14, 12}})
            EXPECT_LE(Golden_ChannelDistance(Golden_Pixel(lit, (left + dx) / 2, (top + dy) / 2),
                                             Golden_As565(ICON_TEXELS[at.icon] & 0xFFFFFF)),
                      8)
                << at.icon << " " << dx << " " << dy;
        // Just beyond the icon's 16 x 14: the stage.
        EXPECT_NE(Golden_Pixel(lit, (left + 18) / 2, (top + 8) / 2), Golden_As565(ICON_TEXELS[at.icon] & 0xFFFFFF))
            << at.icon;
    }
    // Elsewhere the dark stage, one colour throughout: beside, between, above and below the parts.
    const uint32_t stage = Golden_Pixel(lit, 80, 120);
    EXPECT_LT(Golden_ChannelDistance(stage, Golden_As565(0)), 0x20);
    for (const auto& [x, y] : {std::pair{160, 120}, std::pair{160, 85}, std::pair{160, 160}, std::pair{100, 120},
                               std::pair{70, 160}})
        for (const SGoldenImage* pShot : {&lit, &unlit})
            EXPECT_EQ(Golden_Pixel(*pShot, x, y), stage) << x << ", " << y;
}

// Monster-Kru (row 23, type 309): a body of 46 parts whose arm parts 17 to 44 are hidden and stand in
// four straight rows from the body, left, right, up and down, seven parts each; the ribbons run along
// the curves through them and the claws stand at each row's last part.
TEST_F(ViewersGoldenTest, TheArmsOfTheType309Model) {
    UseModels();
    // The bit lists fresh and drawn through the back end, at the game's view scale.
    CBitRig bits;
    BitDrawTexQuad = PCRender_DrawTexQuad;
    BitSetTexture = PCRender_SetTexture;
    ViewScaleX = 6553;
    ViewScaleY = 4096;
    GameState.Characters = 1u | 1u << 23;
    std::vector<int16_t> xs(46, 0), ys(46, 0);
    struct SRow {
        int32_t first, dx, dy;
    };
    for (const SRow& row : {SRow{17, -1, 0}, SRow{31, 1, 0}, SRow{24, 0, -1}, SRow{38, 0, 1}})
        for (int32_t k = 0; k < 7; ++k) {
            xs[size_t(row.first + k)] = int16_t(row.dx * (k + 2) * 160);
            ys[size_t(row.first + k)] = int16_t(row.dy * (k + 2) * 160);
        }
    SShot shot;
    shot.mLastPoll = 90;
    shot.mDowns = 23;
    shot.mFiles = {{"superkru.psx", StageModel(xs, 160, 0x808080, true, ys, 0x9809FFF5u)},
                   {"claw.psx", ClawModel(12, 0x00C000)}};
    const SGoldenImage image = Shoot(shot);
    const std::string diff = Golden_Compare("character_viewer_arms.bmp", Golden_Crop(image, 95, 75, 130, 120));
    EXPECT_TRUE(diff.empty()) << diff;

    // The camera faces the model: its body stands in the stage's middle column. Walking out from the
    // body's middle along each row of parts: the lit body (white), the stage between the body's edge (10
    // units out) and the row's first part (20), where the ribbon begins in its texture's red, then the claw
    // (green) centred on the row's last part (80), where the curve ends. All of it stands in the plane
    // of the body's face, so a distance on the screen is the body's half width times its units over 10.
    const uint32_t stage = Golden_Pixel(image, 80, 120);
    auto kind = [&](int32_t x, int32_t y) {
        const uint32_t p = Golden_Pixel(image, x, y);
        const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        if (p == stage) return 's';
        if (r > 0xE0 && g > 0xE0 && b > 0xE0) return 'w';
        if (r > 0x60 && g < 0x40 && b < 0x40) return 'r';
        if (g > 0x80 && r < 0x40 && b < 0x40) return 'g';
        return '?';
    };
    // The body's extent from a point of it along a direction: the last white pixel.
    auto extent = [&](int32_t x, int32_t y, int32_t dx, int32_t dy) {
        int32_t n = 0;
        while (n < 100 && kind(x + dx * (n + 1), y + dy * (n + 1)) == 'w')
            ++n;
        return n;
    };
    int32_t top = 60;
    while (top < 200 && kind(160, top) != 'w')
        ++top;
    ASSERT_LT(top, 200) << "no body in the middle column";
    const int32_t cy = top + (extent(160, top, 0, 1) + 1) / 2;
    const int32_t left = extent(160, cy, -1, 0), right = extent(160, cy, 1, 0);
    const int32_t cx = 160 + (right - left) / 2;
    // Half the body's width and height on the screen: 10 units each.
    const float halfW = float(left + right + 1) / 2.0f;
    const float halfH = float(extent(cx, cy, 0, -1) + extent(cx, cy, 0, 1) + 1) / 2.0f;
    struct SWalk {
        int32_t dx, dy;
    };
    for (const SWalk& w : {SWalk{-1, 0}, SWalk{1, 0}, SWalk{0, -1}, SWalk{0, 1}}) {
        std::string seen;
        int32_t ribbonAt = -1, clawFrom = -1, clawTo = -1;
        for (int32_t step = 0; step < 80; ++step) {
            const char k = kind(cx + w.dx * step, cy + w.dy * step);
            if (k == 'r' && ribbonAt < 0) ribbonAt = step;
            if (k == 'g') {
                if (clawFrom < 0) clawFrom = step;
                clawTo = step;
            }
            if (k != '?' && (seen.empty() || seen.back() != k)) seen += k;
        }
        EXPECT_EQ(seen.substr(0, 4), "wsrg") << w.dx << " " << w.dy;
        const float unit = (w.dx ? halfW : halfH) / 10.0f;
        EXPECT_NEAR(float(ribbonAt), 20.0f * unit, 2.0f) << w.dx << " " << w.dy;
        EXPECT_NEAR(float(clawFrom + clawTo) / 2.0f, 80.0f * unit, 2.0f) << w.dx << " " << w.dy;
    }
}
