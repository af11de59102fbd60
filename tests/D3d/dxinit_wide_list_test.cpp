// The display's own sizes in the list: every size from 640x480 up (both at least) joins the display
// options' list; the classic sizes keep only their own list bits.
#include "tests/D3d/dxinit_fixture.h"

namespace {
using CDXInitWideTest = CDXInitTest;

TEST_F(CDXInitWideTest, SizesFrom640x480UpJoinTheOptionsListAndTheClassicOnesKeepTheirBits) {
    SPlatDriverProfile p = Profile();
    p.mModes = {
        {640, 720, 0, Plat_FormatRGB565()}, {720, 480, 0, Plat_FormatRGB565()}, {639, 800, 0, Plat_FormatRGB565()},
        {800, 479, 0, Plat_FormatRGB565()}, {512, 384, 0, Plat_FormatRGB565()}, {1920, 1080, 0, Plat_FormatXRGB8888()},
        {640, 480, 0, Plat_FormatRGB565()},
    };
    Install(p);
    Init();
    struct SEntry {
        uint32_t w, h, bits;
        uint8_t listBits;
    };
    const SEntry expected[] = {
        {640, 720, 16, 0x05}, {720, 480, 16, 0x05}, {512, 384, 16, 0x03}, {1920, 1080, 32, 0x05}, {640, 480, 16, 0x07},
    };
    ASSERT_EQ(DisplayModeCount, int32_t(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(DisplayModeList[i].mMode.mWidth, expected[i].w);
        EXPECT_EQ(DisplayModeList[i].mMode.mHeight, expected[i].h);
        EXPECT_EQ(DisplayModeList[i].mMode.mFormat.mBitCount, expected[i].bits);
        EXPECT_EQ(DisplayModeList[i].mListBits, expected[i].listBits);
    }
}

// Nearness counts in both directions: a mode close in width but far in height is not the nearest.
TEST_F(CDXInitWideTest, TheNearestModeIsNearInHeightToo) {
    Init();  // 640x480, 800x600 and 1024x768 at 16 and 32 bits
    struct SRow {
        uint32_t w, h, outW, outH;
    };
    const SRow rows[] = {
        {760, 400, 640, 480},  // 800x600 is nearer in width only
        {680, 760, 800, 600},  // 640x480 is nearer in width only
        {960, 500, 800, 600},  // 1024x768 is nearer in width only
    };
    for (const SRow& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << "x" << r.h);
        uint32_t w = r.w, h = r.h, d = 16;
        EXPECT_FALSE(DXINIT_NearestListedMode(&w, &h, &d));
        EXPECT_EQ(w, r.outW);
        EXPECT_EQ(h, r.outH);
        EXPECT_EQ(d, 16u);
    }
}
}  // namespace
