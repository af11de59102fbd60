// Feeds arbitrary bytes to the front end's readers of credits.txt, charbio.dat and showcase.txt. Every
// credits line that comes out is terminated within its record, a biography found lies inside the data,
// and every showcase list ends within its storage, holds only animation numbers, and comes back entry
// for entry, with every speech pair, when written out as a showcase.txt and read again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/sound/speech.h"
#include "frontend/shell/shell_internal.h"
#include "frontend/shell/showcase.h"
#include "frontend/shell/showcase_lists.h"
#include "frontend/shell/viewers_internal.h"
#include "platform/output.h"

namespace {
constexpr const char* SLOTS[] = {"punch", "web", "quip1", "quip2", "quip3", "quip4", "quip5"};

const int32_t* Pair(const SCharacterSpeech& record, int32_t slot) {
    return slot == 0 ? record.ButtonB : slot == 1 ? record.ButtonA : record.Quips[slot - 2];
}

// Every row's lists (as their entries, "none" for no list) and speech pairs ("none" for no record).
std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (const SCharacterInfo& row : Character) {
        for (const uint16_t* pList : row.AnimLists) {
            std::string s = pList ? "" : "none";
            for (int32_t i = 0; pList && pList[i] != SHOWCASE_LIST_END; ++i)
                s += std::to_string(pList[i]) + " ";
            out.push_back(s);
        }
        const auto* pSpeech = static_cast<const SCharacterSpeech*>(row.SpeechRecord);
        std::string s = pSpeech ? "" : "none";
        for (int32_t slot = 0; pSpeech && slot < 7; ++slot)
            s += std::to_string(Pair(*pSpeech, slot)[0]) + "," + std::to_string(Pair(*pSpeech, slot)[1]) + " ";
        out.push_back(s);
    }
    return out;
}

void CheckShowcase(std::string_view text) {
    const uint16_t* const pHeroFirst = Character[0].AnimLists[0];
    if (Shell_ParseShowcaseLists(text, "fuzz.txt") < 0) std::abort();
    if (Character[0].AnimLists[0] != pHeroFirst) std::abort();  // fixed
    std::string again;
    for (int32_t n = 0; n < NUMCHARACTERS; ++n) {
        const SCharacterInfo& row = Character[n];
        for (int32_t k = 0; k < SHOWCASE_ROW_LISTS; ++k) {
            const uint16_t* pList = row.AnimLists[k];
            if (!pList) continue;
            int32_t i = 0;
            while (i <= SHOWCASE_LIST_MAX && pList[i] != SHOWCASE_LIST_END)
                ++i;
            if (i > SHOWCASE_LIST_MAX) std::abort();  // no end within the storage
            if (n == 0 && k == 0) continue;
            again += "list " + std::string(row.Model) + " " + std::to_string(k);
            for (int32_t j = 0; j < i; ++j)
                again += " " + std::to_string(pList[j]);
            again += "\r\n";
        }
        if (const auto* pSpeech = static_cast<const SCharacterSpeech*>(row.SpeechRecord)) {
            for (int32_t slot = 0; slot < 7; ++slot) {
                const int32_t* pPair = Pair(*pSpeech, slot);
                if (pPair[0] < 0 || pPair[0] >= SPEECH_LINES || pPair[1] < 0 || pPair[1] >= SPEECH_VARIANTS)
                    std::abort();
                // Every slot is written, so an empty record comes back as one.
                again += "line " + std::string(row.Model) + " " + SLOTS[slot] + " " + std::to_string(pPair[0]) + " " +
                         std::to_string(pPair[1]) + "\n";
            }
        }
    }
    const std::vector<std::string> first = Rows();
    if (Shell_ParseShowcaseLists(again, "again.txt") != 0 || Rows() != first) std::abort();
    Shell_UseBuiltInShowcaseLists();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Plat_SetOutputSink([](EOutput, const char*) {}), true);  // lines skipped are reported
    (void)quiet;
    // A copy of exactly the input, so that a read past its end is seen.
    std::vector<uint8_t> copy(data, data + size);
    const std::span<const uint8_t> file(copy.data(), copy.size());

    std::vector<SCreditLine> lines(CREDIT_LINES);
    const int32_t n = Shell_ParseCredits(file, lines.data());
    if (n < 0 || n > CREDIT_LINES) std::abort();
    for (int32_t i = 0; i < n; ++i)
        if (!std::memchr(lines[i].text, 0, sizeof lines[i].text)) std::abort();

    for (const char* pKey : {"vantor", "ellery", ""}) {
        const uint8_t* pBio = Shell_FindBio(file, pKey);
        if (pBio && (pBio < copy.data() || pBio >= copy.data() + copy.size())) std::abort();
    }

    CheckShowcase(std::string_view(reinterpret_cast<const char*>(copy.data()), copy.size()));
    return 0;
}
