// Feeds sound files to their readers: the first byte picks the WAV reader, the .kat reader, the .sfx
// reader or the sounds.txt reader, the rest is the file. A refused file must leave nothing read past its
// bytes; an accepted one must hold what the reader promises.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "D3d/dxsound.h"
#include "core/sound/dcsfx.h"
#include "core/sound/music.h"
#include "core/sound/sound_names.h"
#include "platform/output.h"

namespace {
// Every name a list holds names a member of its own folder and fits its field.
bool NameFits(const char* pName, size_t max) {
    const size_t n = std::strlen(pName);
    return n > 0 && n <= max && !std::strchr(pName, '/') && !std::strchr(pName, '\\') && !std::strstr(pName, "..");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> file(data + 1, size - 1);
    switch (data[0] % 4) {
        case 0: {
            SDXWave wave;
            if (DXSOUND_ParseWav(file, wave, nullptr) &&
                (wave.mDataBytes == 0 || wave.mData.size() % 4 != 0 || wave.mData.size() < wave.mDataBytes ||
                 wave.mFormat.mFormatTag != 1))
                std::abort();
            break;
        }
        case 1: {
            static SSoundBank bank;
            if (DCSFX_ParseKat(file, bank) && bank.mCount > SFX_MAX_ASSETS) std::abort();
            break;
        }
        case 3: {
            Plat_SetOutputSink([](EOutput, const char*) {});
            SoundNames_Parse(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()), "fuzz.txt");
            for (const auto& list : BankSampleNames) {
                if (list[DXSOUND_MAX_NAMES]) std::abort();
                for (int32_t i = 0; i < DXSOUND_MAX_NAMES && list[i]; ++i)
                    if (!NameFits(list[i], SOUND_SAMPLE_NAME_MAX)) std::abort();
            }
            for (int32_t t = 0; t < MUSIC_TRACKS; ++t)
                if (!NameFits(Music_GetTrackName(t), SOUND_TRACK_NAME_MAX)) std::abort();
            break;
        }
        default: {
            static SSfxEntry entries[SFX_ENTRIES];
            static uint16_t aliases[SFX_ENTRIES];
            if (file.size() <= SFX_FILE_MAX)
                DCSFX_ParseSfxIndex(file, "fuzz.sfx", entries, aliases, SFX_ENTRIES, SFXFLAG_LEVELBANK);
            for (const SSfxEntry& e : entries)
                if (e.mFlags != 0 && !(e.mFlags & SFXFLAG_LEVELBANK)) std::abort();
            break;
        }
    }
    return 0;
}
