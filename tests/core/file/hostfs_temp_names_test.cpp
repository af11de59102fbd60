// Only names of the exact form a replacing write gives its temporary file, "<name>.<pid>-<n>.tmp" with
// the pid written without a leading zero, count as left by an ended writer: a name of an ended process
// in any other shape is someone else's file and stays.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/file/hostfs.h"
#include "tests/fixtures/fixtures.h"

namespace {
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}
}  // namespace

TEST(HostFsTempNames, OnlyTheWritersOwnShapeOfNameIsRemoved) {
    CTempDir dir;
    const std::string ended = std::to_string(EndedProcess());
    const std::string kept[] = {"Save.bin.0" + ended + "-1.tmp",  // a leading zero: not a pid as written
                                "Save.bin." + ended + "-1.tmpx", "Save.bin." + ended + "-1.tmp.bak",
                                "Save.bin." + ended + "-1", "Save.bin." + ended + "-1.TMP"};
    for (const std::string& name : kept)
        ASSERT_TRUE(Fix_WriteFile(name, {2}));
    ASSERT_TRUE(Fix_WriteFile("Save.bin." + ended + "-3.tmp", {3}));  // the one that goes
    const uint8_t bytes[] = {7};
    ASSERT_EQ(HostFs_ReplaceFile("Save.bin", bytes, sizeof bytes, "T"), EHostWrite::Done);
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("."))
        names.insert(e.path().filename().string());
    std::set<std::string> want(std::begin(kept), std::end(kept));
    want.insert("Save.bin");
    EXPECT_EQ(names, want);
}
