// Feeds sound files to their readers: the first byte picks the WAV reader, the .kat reader or the
// .sfx reader, the rest is the file. A refused file must leave nothing read past its bytes; an
// accepted one must hold what the reader promises.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/sound/dcsfx.h"
#include "core/sound/dxsound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> file(data + 1, size - 1);
    switch (data[0] % 3) {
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
