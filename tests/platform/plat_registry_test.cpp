// The registry file parser and its lookups.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/registry.h"
#include "platform/startup.h"
#include "tests/fixtures/fixtures.h"

namespace {
constexpr const char* KEY = "\\Software\\Corbanic\\Vantor";

bool LoadText(CPlatRegistry& reg, const std::string& text) {
    if (!Fix_WriteFile("test.reg", ByteVec(text.begin(), text.end()))) return false;
    reg.Load("test.reg");
    return true;
}

TEST(PlatRegistry, ParsesFileTexts) {
    struct SRow {
        const char* mName;
        std::string mText;
        const char* mKey;
        const char* mValueName;
        bool mFound;
        const char* mValue;
    };
    const SRow rows[] = {
        {"plain", "[Software\\Corbanic\\Vantor]\nDisplayDevice=2\n", KEY, "DisplayDevice", true, "2"},
        {"leading backslash in file", "[\\Software\\Corbanic\\Vantor]\nDisplayDevice=1\n", "Software\\Corbanic\\Vantor",
         "DisplayDevice", true, "1"},
        {"crlf and blanks", "\r\n[Software\\Corbanic\\Vantor]\r\n\r\nDisplayDeviceName=Primary Display\r\n", KEY,
         "DisplayDeviceName", true, "Primary Display"},
        {"spaces around", "  [ Software\\Corbanic\\Vantor ]  \n  DisplayDevice = 3 \n", KEY, "DisplayDevice", true,
         "3"},
        {"key case", "[SOFTWARE\\corbanic\\VANTOR]\nDisplayDevice=4\n", KEY, "DisplayDevice", true, "4"},
        {"name case", "[Software\\Corbanic\\Vantor]\ndisplaydevice=5\n", KEY, "DISPLAYDEVICE", true, "5"},
        {"comments", "; a comment\n[Software\\Corbanic\\Vantor]\n;DisplayDevice=9\nDisplayDevice=6\n", KEY,
         "DisplayDevice", true, "6"},
        {"later line wins", "[Software\\Corbanic\\Vantor]\nDisplayDevice=1\nDisplayDevice=7\n", KEY, "DisplayDevice",
         true, "7"},
        {"sections merge", "[A]\nx=1\n[Software\\Corbanic\\Vantor]\nDisplayDevice=8\n[A]\ny=2\n", "A", "x", true, "1"},
        {"empty value", "[Software\\Corbanic\\Vantor]\nDisplayDevice=\n", KEY, "DisplayDevice", true, ""},
        {"equals in value", "[K]\nv=a=b\n", "K", "v", true, "a=b"},
        {"no final newline", "[K]\nv=1", "K", "v", true, "1"},
        {"other key", "[Software\\Other]\nDisplayDevice=1\n", KEY, "DisplayDevice", false, ""},
        {"value before any key", "DisplayDevice=1\n[Software\\Corbanic\\Vantor]\n", KEY, "DisplayDevice", false, ""},
        {"malformed header ends the key", "[Software\\Corbanic\\Vantor]\n[broken\nDisplayDevice=1\n", KEY,
         "DisplayDevice", false, ""},
        {"line without equals", "[K]\njunk\nv=1\n", "K", "junk", false, ""},
        {"empty name", "[K]\n=1\n", "K", "", false, ""},
        {"empty header", "[]\nv=1\n", "", "v", false, ""},
        {"nul byte line", std::string("[K]\nv=1\0x\nw=2\n", 14), "K", "v", false, ""},
        {"after nul line", std::string("[K]\nv=1\0x\nw=2\n", 14), "K", "w", true, "2"},
    };
    CTempDir dir;
    for (const SRow& r : rows) {
        CPlatRegistry reg;
        ASSERT_TRUE(LoadText(reg, r.mText));
        char out[64] = "unchanged";
        EXPECT_EQ(reg.QueryString(r.mKey, r.mValueName, out, sizeof out), r.mFound) << r.mName;
        if (r.mFound) {
            EXPECT_STREQ(out, r.mValue) << r.mName;
        }
    }
}

TEST(PlatRegistry, HasKeyAndMissingFile) {
    CTempDir dir;
    CPlatRegistry reg;
    ASSERT_TRUE(LoadText(reg, "[Software\\Corbanic\\Vantor]\n"));
    EXPECT_TRUE(reg.HasKey(KEY));  // a key may have no values
    EXPECT_TRUE(reg.HasKey("software\\corbanic\\vantor"));
    EXPECT_FALSE(reg.HasKey("\\Software\\Corbanic"));
    EXPECT_FALSE(reg.HasKey(nullptr));
    reg.Load("no such file.reg");
    EXPECT_FALSE(reg.HasKey(KEY));
    reg.Load(nullptr);
    EXPECT_FALSE(reg.HasKey(KEY));
}

TEST(PlatRegistry, CopiesAreBounded) {
    CPlatRegistry reg;
    reg.Set(KEY, "DisplayDeviceName", "0123456789");
    char out[5] = {'x', 'x', 'x', 'x', 'x'};
    ASSERT_TRUE(reg.QueryString(KEY, "DisplayDeviceName", out, sizeof out));
    EXPECT_STREQ(out, "0123");
    char one[1] = {'x'};
    ASSERT_TRUE(reg.QueryString(KEY, "DisplayDeviceName", one, 1));
    EXPECT_EQ(one[0], 0);
    EXPECT_TRUE(reg.QueryString(KEY, "DisplayDeviceName", nullptr, 0));  // asks only whether it exists

    // A shorter value leaves nothing of a longer one behind: callers store whole fixed-size fields.
    char field[16];
    reg.Set(KEY, "Short", "ab");
    std::memset(field, 'x', sizeof field);
    ASSERT_TRUE(reg.QueryString(KEY, "Short", field, sizeof field));
    std::string expected = "ab";
    expected.resize(sizeof field, '\0');
    EXPECT_EQ(std::string(field, sizeof field), expected);
    EXPECT_FALSE(reg.QueryString(KEY, nullptr, out, sizeof out));
    reg.Clear();
    EXPECT_FALSE(reg.HasKey(KEY));
}

TEST(PlatRegistry, OversizedAndOverlongInputIsRefused) {
    CTempDir dir;
    CPlatRegistry reg;
    std::string big = "[K]\nv=1\n" + std::string(2 << 20, ';');
    ASSERT_TRUE(LoadText(reg, big));
    EXPECT_FALSE(reg.HasKey("K"));

    std::string longName = "[K]\n" + std::string(300, 'n') + "=1\nok=2\n";
    ASSERT_TRUE(LoadText(reg, longName));
    EXPECT_FALSE(reg.QueryString("K", std::string(300, 'n').c_str(), nullptr, 0));
    EXPECT_TRUE(reg.QueryString("K", "ok", nullptr, 0));
}

TEST(PlatRegistry, LoadReplacesEverything) {
    CTempDir dir;
    CPlatRegistry reg;
    reg.Set("Old", "v", "1");
    ASSERT_TRUE(LoadText(reg, "[New]\nv=2\n"));
    EXPECT_FALSE(reg.HasKey("Old"));
    EXPECT_TRUE(reg.HasKey("New"));
}

TEST(PlatRegistry, StartupFindsTheFileWhateverItsCase) {
    struct SRow {
        const char* mFileName;
        bool mFound;
    };
    const SRow rows[] = {{"Vantor.reg", true}, {"VANTOR.REG", true}, {"vantor.Reg", true}, {"Vantor.reg.bak", false}};
    for (const SRow& r : rows) {
        CTempDir dir;
        std::string text = "[Software\\Corbanic\\Vantor]\nDisplayDevice=1\n";
        ASSERT_TRUE(Fix_WriteFile(r.mFileName, ByteVec(text.begin(), text.end())));
        Plat_Shutdown();
        ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
        EXPECT_EQ(Plat_Registry().HasKey(KEY), r.mFound) << r.mFileName;
        Plat_Shutdown();
        EXPECT_FALSE(Plat_Registry().HasKey(KEY));
    }
}

TEST(PlatRegistry, OnlyARegularFileIsRead) {
    CTempDir dir;
    CPlatRegistry reg;
    reg.Set("Old", "v", "1");
    ASSERT_EQ(mkfifo("pipe.reg", 0600), 0);
    reg.Load("pipe.reg");  // refused at once instead of blocking on the open
    EXPECT_FALSE(reg.HasKey("Old"));

    // At start-up a folder under the exact name gives way to a file of another spelling.
    std::filesystem::create_directories("Vantor.reg");
    std::string text = "[Software\\Corbanic\\Vantor]\nDisplayDevice=1\n";
    ASSERT_TRUE(Fix_WriteFile("VANTOR.REG", ByteVec(text.begin(), text.end())));
    Plat_Shutdown();
    ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
    EXPECT_TRUE(Plat_Registry().HasKey(KEY));
    Plat_Shutdown();
}
}  // namespace
