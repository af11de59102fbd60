// The costume files the demo data carries: every costume is worn from them in either renderer, with its
// portrait, and nothing is reported missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config/cfg.h"
#include "hero/costume.h"
#include "render/spool.h"
#include "tests/fixtures/costume_writer.h"
#include "tests/fixtures/demo_psx.h"
#include "tests/hero/costume_fixture.h"

namespace {
class CCostumeFilesTest : public CCostumeFixture {
protected:
    // What was reported, but for the optional files that every model file's load looks for first: its
    // offsets and, in the software renderer, a low-resolution copy.
    std::vector<std::string> Reports() const {
        std::vector<std::string> out;
        for (const std::string& t : mCapture->Traces())
            if (t.find("offsets\\") == std::string::npos && t.find("lowres\\") == std::string::npos)
                out.push_back(t);
        return out;
    }
};
}  // namespace

TEST_F(CCostumeFilesTest, EveryCostumeIsWornFromTheFilesWithoutAReport) {
    for (const uint8_t soft : {0, 1}) {
        SCOPED_TRACE(soft ? "software" : "hardware");
        Costume_Reset();
        SoftRenderMode = soft;
        SSpoolFiles files = CostumeFix_Files();
        // The demo's hero, as its resident files carry him.
        files.emplace_back("vantor.psx", Demo_HeroFile(DEMO_HERO_SEED));
        const std::string list = Psx_WriteTexList({{0xD1000000u | DEMO_HERO_SEED, "demo\\vantor.bmp"}}, true);
        files.emplace_back("vantor.tex", ByteVec(list.begin(), list.end()));
        Mount(files);
        const int32_t hero = Spool_PSX("vantor", 0);
        ASSERT_GE(hero, 0);
        HeroRegion = uint8_t(hero);
        Spool_SetResident(hero, true);
        Costume_SaveModelVertices(hero);
        // Costume 1 last: back to the standard look from the others.
        for (const int32_t costume : {2, 3, 4, 5, 6, 7, 8, 9, 10, 1}) {
            SCOPED_TRACE(costume);
            mCapture->Clear();
            Costume_Select(0, costume);
            Costume_LoadPortrait(costume);
            EXPECT_EQ(ActiveCostume, costume);
            const std::vector<std::string> reports = Reports();
            EXPECT_TRUE(reports.empty()) << reports.front();
            EXPECT_EQ(CostumePortrait != nullptr, Costume_PortraitName(costume) != nullptr);
            if (soft) {
                for (int32_t k = 0; k < USED_SUIT_SLOTS && costume != 1; ++k)
                    EXPECT_TRUE(SuitSlots[costume][k].mSet) << k;
            } else {
                EXPECT_EQ(Spool_FindPSX("vantor"), int32_t(HeroRegion));
                EXPECT_STREQ(PSXRegions[HeroRegion].mName, std::string(CostumeModelNames[costume]).substr(0, 8).c_str());
            }
        }
        for (int32_t i = 0; i < MAXPSXS; ++i)
            ClearRegion(i, 1);
        Unmount();
    }
}
