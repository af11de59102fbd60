// The sample lists of the banks and the stream track names: built in, or read from the game folder's
// sounds.txt.
//
// sounds.txt is plain text, one entry a line; '#' starts a comment, blank lines are ignored:
//   bank <level> <slot> <name>   sample <name>.wav of AUDIO\ in slot <slot> (0-63) of the bank of level
//                                number <level> (0-57 as DXSOUND_LevelCodeToNumber gives them: 0 "menu",
//                                1 the global bank "vantor.kat", 2 "l1a1", ...); "missing" keeps the slot
//                                empty
//   track <number> <name>        the file of Voice\ that stream track <number> (0-1263, line x 16 +
//                                variant) plays; "blank.bik" for none
// Numbers are decimal; a name is 1 to 27 (sample) or 31 (track) printable characters without '/', '\'
// or "..". With the file, only what it names exists: slots it skips below a bank's highest one stay
// empty, tracks it does not name are blank. A line it cannot take is reported with its number and
// skipped.
#include "core/sound/sound_names.h"

#include <cstring>
#include <string>
#include <vector>

#include "D3d/dxsound.h"
#include "core/file/hostfs.h"
#include "core/sound/music.h"
#include "core/system/sys.h"
#include "core/util/text_lines.h"
#include "platform/output.h"

namespace {
constexpr const char* MISSING_SAMPLE = "missing";

// The lists our own data has: the menu bank, the global bank's first samples, the first dialogue track.
constexpr const char* BUILT_IN_MENU[] = {MISSING_SAMPLE, "s_burn"};
constexpr const char* BUILT_IN_GLOBAL[] = {"vtstep1", "vtstep2", "vtstep3", "vtstep4", "crawl1"};
constexpr const char* BUILT_IN_TRACK_0 = "L1A1_00.bik";

// The names a file gave; the tables point into them until the next load.
struct SNameText {
    char mSamples[DXSOUND_LEVELS][DXSOUND_MAX_NAMES][SOUND_SAMPLE_NAME_MAX + 1];
    char mTracks[MUSIC_TRACKS][SOUND_TRACK_NAME_MAX + 1];
};
SNameText NameText;
}  // namespace

const char* BankSampleNames[DXSOUND_LEVELS][DXSOUND_MAX_NAMES + 1] = {
    {BUILT_IN_MENU[0], BUILT_IN_MENU[1]},
    {BUILT_IN_GLOBAL[0], BUILT_IN_GLOBAL[1], BUILT_IN_GLOBAL[2], BUILT_IN_GLOBAL[3], BUILT_IN_GLOBAL[4]},
};
const char* StreamTrackNames[MUSIC_TRACKS] = {BUILT_IN_TRACK_0};

namespace {
void ClearTables() {
    for (auto& list : BankSampleNames)
        for (const char*& pName : list)
            pName = nullptr;
    for (const char*& pName : StreamTrackNames)
        pName = nullptr;
}

// A name that only names an archive member: no way out of its folder, nothing a line could not hold.
const char* BadName(std::string_view name, size_t max) {
    if (name.size() > max) return "name too long";
    for (char c : name)
        if (c <= ' ' || c > '~' || c == '/' || c == '\\') return "name with a character it may not have";
    if (name.find("..") != std::string_view::npos) return "name with \"..\"";
    return nullptr;
}

class CNamesReader {
public:
    explicit CNamesReader(const char* pFile) : mpFile(pFile) {}

    // Null when the line was taken, else why not.
    const char* Line(const std::vector<std::string_view>& t) {
        if (t[0] == "bank") return Bank(t);
        if (t[0] == "track") return Track(t);
        return "neither \"bank\" nor \"track\"";
    }

    int32_t mSkipped = 0;
    const char* mpFile;

private:
    const char* Bank(const std::vector<std::string_view>& t) {
        if (t.size() != 4) return "\"bank\" takes a level number, a slot and a name";
        uint32_t level = 0, slot = 0;
        if (!TextLines_Number(t[1], DXSOUND_LEVELS, level)) return "level number not 0 to 57";
        if (!TextLines_Number(t[2], DXSOUND_MAX_NAMES, slot)) return "slot not 0 to 63";
        if (const char* pWhy = BadName(t[3], SOUND_SAMPLE_NAME_MAX)) return pWhy;
        char* pName = NameText.mSamples[level][slot];
        if (*pName) return "slot named twice";
        std::memcpy(pName, t[3].data(), t[3].size());
        pName[t[3].size()] = 0;
        return nullptr;
    }
    const char* Track(const std::vector<std::string_view>& t) {
        if (t.size() != 3) return "\"track\" takes a number and a name";
        uint32_t track = 0;
        if (!TextLines_Number(t[1], MUSIC_TRACKS, track)) return "track not 0 to 1263";
        if (const char* pWhy = BadName(t[2], SOUND_TRACK_NAME_MAX)) return pWhy;
        char* pName = NameText.mTracks[track];
        if (*pName) return "track named twice";
        std::memcpy(pName, t[2].data(), t[2].size());
        pName[t[2].size()] = 0;
        return nullptr;
    }
};

// Every list runs to the highest slot named, the slots between stay empty.
void PointTablesAtText() {
    ClearTables();
    const SNameText& text = NameText;
    for (int32_t level = 0; level < DXSOUND_LEVELS; ++level) {
        int32_t end = DXSOUND_MAX_NAMES;
        while (end > 0 && !text.mSamples[level][end - 1][0])
            --end;
        for (int32_t slot = 0; slot < end; ++slot)
            BankSampleNames[level][slot] = text.mSamples[level][slot][0] ? text.mSamples[level][slot] : MISSING_SAMPLE;
    }
    for (int32_t track = 0; track < MUSIC_TRACKS; ++track)
        if (text.mTracks[track][0]) StreamTrackNames[track] = text.mTracks[track];
}
}  // namespace

void SoundNames_UseBuiltIn() {
    ClearTables();
    for (size_t i = 0; i < std::size(BUILT_IN_MENU); ++i)
        BankSampleNames[0][i] = BUILT_IN_MENU[i];
    for (size_t i = 0; i < std::size(BUILT_IN_GLOBAL); ++i)
        BankSampleNames[1][i] = BUILT_IN_GLOBAL[i];
    StreamTrackNames[0] = BUILT_IN_TRACK_0;
}

int32_t SoundNames_Parse(std::string_view text, const char* pFile) {
    NameText = SNameText{};
    CNamesReader reader(pFile);
    const int32_t skipped = TextLines_Read(text, pFile, [&](const auto& words) { return reader.Line(words); });
    PointTablesAtText();
    return skipped;
}

bool SoundNames_Load() {
    char path[HOSTFS_PATH_SIZE];
    if (!HostFs_FindName(".", SOUND_NAMES_FILE, path, sizeof path)) {
        SoundNames_UseBuiltIn();
        return false;
    }
    const char* pReason = nullptr;
    std::string text;
    if (!HostFs_ReadText(path, SOUND_NAMES_FILE_MAX, "larger than 1 MiB", text, &pReason)) {
        Plat_OutputF(EOutput::Error, "vantor: %s not read (%s): the built-in sound names are used\n", path, pReason);
        SoundNames_UseBuiltIn();
        return false;
    }
    const int32_t skipped = SoundNames_Parse(text, path);
    Sys_Assert("sound names read from %s, %d lines skipped", path, int(skipped));
    return true;
}
