// VANTOR_SHOTS: the frames whose end takes a screenshot.
#include <gtest/gtest.h>

#include "platform/startup.h"

namespace {
TEST(Screenshots, DueAtTheListedFrameEnds) {
    struct SRow {
        const char* mList;
        std::vector<uint64_t> mDue;  // frames 1..6 that are due
    } rows[] = {
        {"1,3,5", {1, 3, 5}},
        {"2", {2}},
        {"6,2,2", {2, 6}},
        {nullptr, {}},
        {"", {}},
        {"1,,3", {}},
        {"1,3,", {}},
        {",1", {}},
        {"0,2", {}},
        {"-1", {}},
        {"2x", {}},
        {" 2", {}},
        {"99999999999999999999999", {}},
    };
    for (const SRow& r : rows) {
        Plat_SetScreenshotFrames(r.mList);
        Plat_SetFrameLimit(0);
        std::vector<uint64_t> due;
        for (uint64_t frame = 1; frame <= 6; ++frame) {
            if (Plat_ScreenshotDue()) due.push_back(frame);
            Plat_FrameDone();
        }
        EXPECT_EQ(due, r.mDue) << (r.mList ? r.mList : "(none)");
    }
    Plat_SetScreenshotFrames(nullptr);
    Plat_SetFrameLimit(0);
}
}  // namespace
