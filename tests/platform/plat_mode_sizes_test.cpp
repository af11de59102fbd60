// The sizes a display offers besides the profile's own: the headless display's common wide sizes, and
// each added size at 16 bits (RGB565) and 32 bits (XRGB8888), once.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/display.h"
#include "platform/window.h"

namespace {
// Counts exact matches of width, height and format in a driver profile, so that a mode listed
// twice shows up as 2 where a plain search would still succeed. One test inspects the list of wide
// sizes alone; the other adds sizes to the default profile and checks both the counts and the
// total length.
size_t Count(const SPlatDriverProfile& p, uint32_t w, uint32_t h, const SPlatPixelFormat& format) {
    return size_t(std::count_if(p.mModes.begin(), p.mModes.end(), [&](const SPlatDisplayMode& m) {
        return m.mWidth == w && m.mHeight == h && m.mFormat == format;
    }));
}
}  // namespace

TEST(PlatModeSizes, TheHeadlessDisplayOffersTheCommonSizesFrom1280x720To3840x2160) {
    const std::vector<SPlatModeSize> sizes = Plat_WideModeSizes();
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.front(), (SPlatModeSize{1280, 720}));
    EXPECT_EQ(sizes.back(), (SPlatModeSize{3840, 2160}));
    for (const SPlatModeSize& size : {SPlatModeSize{1920, 1080}, SPlatModeSize{1366, 768}, SPlatModeSize{2560, 1440}})
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), size), sizes.end()) << size.mWidth << "x" << size.mHeight;
}

TEST(PlatModeSizes, EachAddedSizeComesAtSixteenAndThirtyTwoBitsOnce) {
    SPlatDriverProfile p = Plat_DefaultDriverProfile();
    const size_t before = p.mModes.size();
    ASSERT_EQ(Count(p, 640, 480, Plat_FormatRGB565()), 1u);
    ASSERT_EQ(Count(p, 640, 480, Plat_FormatXRGB8888()), 1u);
    // 640x480 is already present in both formats, so of the four size and format pairs asked for
    // here only the two at 1920x1080 are new: hence the growth of 2 checked below.
    Plat_AddModeSizes(p, {{1920, 1080}, {640, 480}});
    EXPECT_EQ(Count(p, 1920, 1080, Plat_FormatRGB565()), 1u);
    EXPECT_EQ(Count(p, 1920, 1080, Plat_FormatXRGB8888()), 1u);
    EXPECT_EQ(Count(p, 640, 480, Plat_FormatRGB565()), 1u);  // already there: not again
    const size_t after = p.mModes.size();
    EXPECT_EQ(after, before + 2);
    Plat_AddModeSizes(p, {{1920, 1080}});
    EXPECT_EQ(p.mModes.size(), after);
}
