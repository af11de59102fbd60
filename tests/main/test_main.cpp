// The main of every test executable: the output capture for the whole run, and what a failed test
// printed shown after it.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/flow/module_table.h"
#include "frontend/front.h"
#include "hero/hero.h"
#include "tests/fixtures/trace_capture.h"

namespace {
const char* ChannelName(EOutput channel) {
    switch (channel) {
        case EOutput::Trace: return "trace";
        case EOutput::Error: return "stderr";
        case EOutput::Out: return "stdout";
    }
    return "?";
}

class COutputOnFailure : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Capture_Clear(); }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        if (!info.result()->Failed()) return;
        for (const SCapturedLine& line : Capture_All())
            std::printf("[%s] %s%s", ChannelName(line.mChannel), line.mText.c_str(),
                        !line.mText.empty() && line.mText.back() == '\n' ? "" : "\n");
    }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Capture_Install();
    Module_SetTable(ModuleTable);  // as the game's start-up hands them on
    ObjectType_SetTable(ObjectTypeTable);
    Hero_Install();
    Front_Install();
    ::testing::UnitTest::GetInstance()->listeners().Append(new COutputOnFailure);
    return RUN_ALL_TESTS();
}
