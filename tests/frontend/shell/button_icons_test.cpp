// The viewers' button icons: the bitmaps loaded from "qrl\" at start drawn as scaled sprites at the key
// help's points, each icon from its own slot of IconTextures, nothing for one that is not loaded.
#include <cstring>
#include <vector>

#include "D3d/dxpoly.h"
#include "D3d/pctex.h"
#include "frontend/shell/viewers_internal.h"
#include "render/pcrender.h"
#include "tests/fixtures/bmp_writer.h"
#include "tests/render/text_fixture.h"

namespace {
// Icon i's bitmap: its own size, so each sprite tells which texture it was made from.
struct SIconFile {
    const char* pName;  // in the "qrl" folder
    int32_t width, height;
};
constexpr SIconFile ICON_FILES[PCTEX_ICONS] = {
    {"butlarrow.bmp", 20, 12}, {"butrarrow.bmp", 30, 16}, {"butesc.bmp", 50, 24},
    {"butplus.bmp", 40, 20},   {"butminus.bmp", 10, 8},
};

class ButtonIconsTest : public CTextTest {
protected:
    void SetUp() override {
        CTextTest::SetUp();
        // The rig's device has no depth buffer, whatever a screen before left the switch at.
        mSavedZBuffer = ZBufferOn;
        ZBufferOn = false;
        for (int32_t& handle : mSavedIcons)
            handle = -1;
        for (int32_t i = 0; i < PCTEX_ICONS; ++i)
            std::swap(mSavedIcons[i], IconTextures[i]);
    }
    void TearDown() override {
        PCTEX_ReleaseIconTextures();
        for (int32_t i = 0; i < PCTEX_ICONS; ++i)
            IconTextures[i] = mSavedIcons[i];
        CTextTest::TearDown();
        ZBufferOn = mSavedZBuffer;
    }
    // The icons' bitmaps in "qrl\", leaving out the one numbered `missing`, loaded as at start.
    void LoadIcons(int32_t missing) {
        CPkrWriter w;
        w.Dir("data\\qrl\\");
        for (int32_t i = 0; i < PCTEX_ICONS; ++i) {
            if (i == missing) continue;
            SBmpFix bmp;
            bmp.mWidth = ICON_FILES[i].width;
            bmp.mHeight = ICON_FILES[i].height;
            bmp.mPixels.assign(size_t(bmp.mWidth * bmp.mHeight), 0xFF204060u);
            w.Stored(ICON_FILES[i].pName, BmpFix_File(bmp));
        }
        ASSERT_TRUE(w.Write("data.pkr"));
        File_Init();
        mMounted = true;
        PCTEX_LoadIconTextures();
    }
    // The sprites drawn with an icon texture.
    static std::vector<SSprite> IconSprites() {
        std::vector<SSprite> out;
        for (const SSprite& s : Sprites())
            if (s.mHandle >= PCTEX_FIRST_ICON && s.mHandle < PCTEX_FIRST_ICON + PCTEX_ICONS) out.push_back(s);
        return out;
    }

    int32_t mSavedIcons[PCTEX_ICONS];
    bool mSavedZBuffer = false;
};

// The sprite of icon i at (x, y), scale 1: on this 512 x 240 screen a sprite measured in 640 x 480
// pixels is w x 512 / 640 wide and h x 240 / 480 high.
SSprite Expected(int32_t icon, int32_t x, int32_t y) {
    return {x,
            y,
            ICON_FILES[icon].width * 512 / 640,
            ICON_FILES[icon].height * 240 / 480,
            Lit(0xFF808080u),
            0.0f,
            PCTEX_FIRST_ICON + icon};
}

void ExpectSprites(const std::vector<SSprite>& drawn, const std::vector<SSprite>& expected) {
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        SSprite d = drawn[i];
        d.mLayer = 0.0f;  // the back layer, stepping with every sprite
        EXPECT_EQ(d, expected[i]) << i;
    }
}
}  // namespace

TEST_F(ButtonIconsTest, TheKeyHelpDrawsTheFourIconsAtTheirPoints) {
    LoadIcons(-1);
    for (int32_t i = 0; i < PCTEX_ICONS; ++i)
        ASSERT_EQ(IconTextures[i], PCTEX_FIRST_ICON + i) << i;
    Sprites();
    Shell_ViewerDrawKeyHelp();
    // Left and right arrows, plus and minus; the escape icon is not among them.
    ExpectSprites(IconSprites(),
                  {Expected(0, 17, 181), Expected(1, 45, 181), Expected(3, 45, 198), Expected(4, 45, 215)});
    // At the darkest brightness the ramp no longer lifts the icons' grey to white.
    uint8_t savedRamp[sizeof GammaRamp];
    std::memcpy(savedRamp, GammaRamp, sizeof GammaRamp);
    PCRender_BuildGamma(0);
    ASSERT_LT(Lit(0xFF808080u), Lit(0xFFFFFFFFu));
    Sprites();
    Shell_ViewerDrawKeyHelp();
    ExpectSprites(IconSprites(),
                  {Expected(0, 17, 181), Expected(1, 45, 181), Expected(3, 45, 198), Expected(4, 45, 215)});
    std::memcpy(GammaRamp, savedRamp, sizeof GammaRamp);
}

TEST_F(ButtonIconsTest, AnIconNotLoadedIsNotDrawn) {
    struct SCase {
        int32_t missing;  // the icon whose bitmap is absent at start
        std::vector<SSprite> drawn;
    };
    const SCase cases[] = {
        {1, {Expected(0, 17, 181), Expected(3, 45, 198), Expected(4, 45, 215)}},
        {4, {Expected(0, 17, 181), Expected(1, 45, 181), Expected(3, 45, 198)}},
    };
    for (const SCase& c : cases) {
        CTraceCapture capture;
        LoadIcons(c.missing);
        EXPECT_EQ(IconTextures[c.missing], -1);
        EXPECT_TRUE(capture.Saw("Error loading icon tex")) << c.missing;
        Sprites();
        Shell_ViewerDrawKeyHelp();
        ExpectSprites(IconSprites(), c.drawn);
        PCTEX_ReleaseIconTextures();
        File_Exit();
        PkrFile_Unmount();
        mMounted = false;
    }
    // An icon number outside the table draws nothing.
    LoadIcons(-1);
    Sprites();
    for (int32_t icon : {-1, PCTEX_ICONS})
        Shell_DrawButtonIcon(icon, 45, 181, 1.0f, 0xFF808080u);
    EXPECT_TRUE(IconSprites().empty());
}
