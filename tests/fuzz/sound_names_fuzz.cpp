// Feeds arbitrary text to the reader of sounds.txt. Every name a list holds names a member of its own
// folder and fits its field, every list ends within its table, and the tables come back name for name
// when written out as a sounds.txt and read again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "D3d/dxsound.h"
#include "core/sound/music.h"
#include "core/sound/sound_names.h"
#include "platform/output.h"

namespace {
bool NameFits(const char* pName, size_t max) {
    const size_t n = std::strlen(pName);
    return n > 0 && n <= max && !std::strchr(pName, '/') && !std::strchr(pName, '\\') && !std::strstr(pName, "..");
}

// Every slot of every bank list and every track, as names ("" for an empty slot or a track not named).
std::vector<std::string> Tables() {
    std::vector<std::string> out;
    for (const auto& list : BankSampleNames)
        for (int32_t i = 0; i <= DXSOUND_MAX_NAMES; ++i)
            out.push_back(list[i] ? list[i] : "");
    for (const char* pName : StreamTrackNames)
        out.push_back(pName ? pName : "");
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Plat_SetOutputSink([](EOutput, const char*) {}), true);  // lines skipped are reported
    (void)quiet;
    if (SoundNames_Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt") < 0) std::abort();
    std::string text;
    for (int32_t level = 0; level < DXSOUND_LEVELS; ++level) {
        const auto& list = BankSampleNames[level];
        if (list[DXSOUND_MAX_NAMES]) std::abort();
        for (int32_t i = 0; i < DXSOUND_MAX_NAMES && list[i]; ++i) {
            if (!NameFits(list[i], SOUND_SAMPLE_NAME_MAX)) std::abort();
            text += "bank " + std::to_string(level) + " " + std::to_string(i) + " " + list[i] + "\n";
        }
        for (int32_t i = 0; i < DXSOUND_MAX_NAMES; ++i)
            if (!list[i] && list[i + 1]) std::abort();  // a list has no holes
    }
    for (int32_t t = 0; t < MUSIC_TRACKS; ++t) {
        if (!NameFits(Music_GetTrackName(t), SOUND_TRACK_NAME_MAX)) std::abort();
        if (StreamTrackNames[t]) text += "track " + std::to_string(t) + " " + StreamTrackNames[t] + "\r\n";
    }
    const std::vector<std::string> first = Tables();
    if (SoundNames_Parse(text, "again.txt") != 0 || Tables() != first) std::abort();
    SoundNames_UseBuiltIn();
    return 0;
}
