// The character viewer's rows' animation lists and speech records, read from the game folder's
// showcase.txt at every shell entry (with the biographies), or built in when there is none.
//
// showcase.txt is plain text, one entry a line; '#' starts a comment, blank lines are ignored:
//   list <model> <n> [<anim> ...]         animation list n of the row whose model is <model> (its name
//                                         compared with A-Z folded, as the biography keys are): 0-2 the
//                                         idle lists, 3 the web key's, 4 the punch key's; up to 64
//                                         animation numbers 0-65534 (65535 ends a list and may not be
//                                         given); none is an empty list (an empty key list plays only
//                                         its line)
//   line <model> <slot> <track> <line>    a pair of the row's speech lines: slot punch, web or quip1 to
//                                         quip5; track 0-78, line 0-15 (the speech layer's range)
// Numbers are decimal. With the file, only what it gives exists: a list it does not give is no list, a
// row it gives no line has no speech record, a slot it leaves out is empty. The hero's first list is
// fixed (0, 1, 21, 21, 21, 11) and may not be given. A line naming no row, a number out of range, a list
// too long, or a list or pair given twice is reported with its number and skipped; the rest still counts.
#include "frontend/shell/showcase_lists.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/file/hostfs.h"
#include "core/sound/speech.h"
#include "core/system/sys.h"
#include "core/util/text_lines.h"
#include "frontend/shell/showcase.h"
#include "frontend/shell/viewers_internal.h"
#include "platform/output.h"

namespace {
constexpr int32_t HERO_ROW = 0, HERO_FIXED_LIST = 0;
constexpr const char* SLOT_NAMES[] = {"punch", "web", "quip1", "quip2", "quip3", "quip4", "quip5"};
constexpr int32_t SLOTS = int32_t(std::size(SLOT_NAMES));
static_assert(sizeof(SCharacterSpeech) == SLOTS * 2 * sizeof(int32_t), "a record is its seven pairs");

// What a file gave; the rows point into it until the next read. Static storage: a row never points at
// freed text.
struct SListText {
    uint16_t mLists[NUMCHARACTERS][SHOWCASE_ROW_LISTS][SHOWCASE_LIST_MAX + 1];
    bool mListGiven[NUMCHARACTERS][SHOWCASE_ROW_LISTS];
    SCharacterSpeech mSpeech[NUMCHARACTERS];
    bool mPairGiven[NUMCHARACTERS][SLOTS];
};
SListText ListText;

int32_t* Pair(SCharacterSpeech& record, int32_t slot) {
    if (slot == 0) return record.ButtonB;
    if (slot == 1) return record.ButtonA;
    return record.Quips[slot - 2];
}

char Fold(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

int32_t FindRow(std::string_view model) {
    for (int32_t n = 0; n < NUMCHARACTERS; ++n) {
        const std::string_view name = Character[n].Model;
        if (name.size() != model.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = Fold(name[i]) == Fold(model[i]);
        if (same) return n;
    }
    return -1;
}

// Null when the line was taken, else why not. A line refused changes nothing.
const char* TakeList(const std::vector<std::string_view>& t) {
    if (t.size() < 3) return "\"list\" takes a model, a list number and its animation numbers";
    const int32_t row = FindRow(t[1]);
    if (row < 0) return "no character has that model";
    uint32_t list = 0;
    if (!TextLines_Number(t[2], SHOWCASE_ROW_LISTS, list)) return "list number not 0 to 4";
    if (row == HERO_ROW && list == HERO_FIXED_LIST) return "the hero's first list is fixed";
    if (ListText.mListGiven[row][list]) return "list given twice";
    const size_t count = t.size() - 3;
    if (count > size_t(SHOWCASE_LIST_MAX)) return "list longer than 64 animations";
    uint16_t entries[SHOWCASE_LIST_MAX + 1];
    for (size_t i = 0; i < count; ++i) {
        uint32_t anim = 0;
        if (!TextLines_Number(t[3 + i], SHOWCASE_LIST_END, anim)) return "animation number not 0 to 65534";
        entries[i] = uint16_t(anim);
    }
    entries[count] = SHOWCASE_LIST_END;
    std::copy(entries, entries + count + 1, ListText.mLists[row][list]);
    ListText.mListGiven[row][list] = true;
    return nullptr;
}

const char* TakeLine(const std::vector<std::string_view>& t) {
    if (t.size() != 5) return "\"line\" takes a model, a slot, a track and a line";
    const int32_t row = FindRow(t[1]);
    if (row < 0) return "no character has that model";
    int32_t slot = 0;
    while (slot < SLOTS && t[2] != SLOT_NAMES[slot])
        ++slot;
    if (slot == SLOTS) return "slot not punch, web or quip1 to quip5";
    uint32_t track = 0, line = 0;
    if (!TextLines_Number(t[3], SPEECH_LINES, track)) return "track not 0 to 78";
    if (!TextLines_Number(t[4], SPEECH_VARIANTS, line)) return "line not 0 to 15";
    if (ListText.mPairGiven[row][slot]) return "pair given twice";
    int32_t* pPair = Pair(ListText.mSpeech[row], slot);
    pPair[0] = int32_t(track);
    pPair[1] = int32_t(line);
    ListText.mPairGiven[row][slot] = true;
    return nullptr;
}

const char* TakeWords(const std::vector<std::string_view>& t) {
    if (t[0] == "list") return TakeList(t);
    if (t[0] == "line") return TakeLine(t);
    return "neither \"list\" nor \"line\"";
}

void PointRowsAtText() {
    for (int32_t n = 0; n < NUMCHARACTERS; ++n) {
        for (int32_t k = 0; k < SHOWCASE_ROW_LISTS; ++k) {
            if (n == HERO_ROW && k == HERO_FIXED_LIST) continue;
            Character[n].AnimLists[k] = ListText.mListGiven[n][k] ? ListText.mLists[n][k] : nullptr;
        }
        bool speech = false;
        for (bool given : ListText.mPairGiven[n])
            speech |= given;
        Character[n].SpeechRecord = speech ? &ListText.mSpeech[n] : nullptr;
    }
}
}  // namespace

void Shell_UseBuiltInShowcaseLists() {
    ListText = SListText{};
    PointRowsAtText();
}

int32_t Shell_ParseShowcaseLists(std::string_view text, const char* pFile) {
    ListText = SListText{};
    const int32_t skipped = TextLines_Read(text, pFile, TakeWords);
    PointRowsAtText();
    return skipped;
}

bool Shell_LoadShowcaseLists() {
    char path[HOSTFS_PATH_SIZE];
    if (!HostFs_FindName(".", SHOWCASE_LISTS_FILE, path, sizeof path)) {
        Sys_Assert("no %s: the showcase characters have their built-in lists", SHOWCASE_LISTS_FILE);
        Shell_UseBuiltInShowcaseLists();
        return false;
    }
    const char* pReason = nullptr;
    std::string text;
    if (!HostFs_ReadText(path, SHOWCASE_LISTS_FILE_MAX, "larger than 64 KiB", text, &pReason)) {
        Plat_OutputF(EOutput::Error, "vantor: %s not read (%s): the built-in showcase lists are used\n", path,
                     pReason);
        Shell_UseBuiltInShowcaseLists();
        return false;
    }
    const int32_t skipped = Shell_ParseShowcaseLists(text, path);
    Sys_Assert("showcase lists read from %s, %d lines skipped", path, int(skipped));
    return true;
}
