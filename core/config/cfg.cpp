// Reads and writes the 252-byte configuration file, and falls back to 640 x 480 x 16 when the display
// device changed since it was written.
#include "core/config/cfg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/config/pcinput_bindings.h"
#include "core/file/hostfs.h"
#include "core/save/savegame.h"
#include "core/util/reader.h"
#include "platform/registry.h"
#include "platform/startup.h"

uint32_t ConfigWidth = 640, ConfigHeight = 480, ConfigDepth = 16;
char ConfigDeviceName[128];
uint8_t SoftRenderMode = 0;
int32_t BrightnessLevel = 4;
int32_t DisplayDeviceIndex = 0;
int16_t SfxLevel = 12287;
int16_t MovieLevel = 167;
int16_t VoiceLevel = 201;
uint8_t MonoSound = 0;

namespace {
constexpr size_t OFFSET_KEYS = 20, OFFSET_BUTTONS = 64, OFFSET_NAME = 108, OFFSET_AUDIO = 236;
constexpr uint32_t MAX_KEY_CODE = 0xFF;  // keyboard key numbers
constexpr uint32_t MAX_JOY_BUTTON = 31;  // joystick buttons
constexpr int32_t MIN_BRIGHTNESS = 0, MAX_BRIGHTNESS = 9;

void SetDefaultMode() {
    ConfigWidth = 640;
    ConfigHeight = 480;
    ConfigDepth = 16;
}

// A mode the display layer can be asked for; anything else in the file falls back to the default.
bool PlausibleMode(uint32_t width, uint32_t height, uint32_t depth) {
    return width >= 320 && width <= 16384 && height >= 200 && height <= 16384 &&
           (depth == 16 || depth == 24 || depth == 32);
}

// The audio words of the default game-state record.
uint32_t AudioWordDefault(int index) {
    switch (index) {
        case 0: return uint32_t(DefaultGameState.MusicSfxLevel);
        case 1: return uint32_t(DefaultGameState.MovieLevel);
        case 2: return uint32_t(DefaultGameState.VoiceLevel);
        default: return DefaultGameState.Mono;
    }
}

void ApplyLiveAudio() {
    SfxLevel = int16_t(GameState.MusicSfxLevel);
    MovieLevel = int16_t(GameState.MovieLevel);
    VoiceLevel = int16_t(GameState.VoiceLevel);
    MonoSound = GameState.Mono;
}

void SetAudioWord(int index, uint32_t value) {
    switch (index) {
        case 0: GameState.MusicSfxLevel = int32_t(value); break;
        case 1: GameState.MovieLevel = int32_t(value); break;
        case 2: GameState.VoiceLevel = int32_t(value); break;
        default:  // the mono word covers the flag byte and its padding
            GameState.Mono = uint8_t(value);
            for (int i = 0; i < 3; ++i)
                GameState.Pad161[i] = uint8_t(value >> (8 * (i + 1)));
            break;
    }
}

uint32_t AudioWord(int index) {
    switch (index) {
        case 0: return uint32_t(GameState.MusicSfxLevel);
        case 1: return uint32_t(GameState.MovieLevel);
        case 2: return uint32_t(GameState.VoiceLevel);
        default:
            return GameState.Mono | uint32_t(GameState.Pad161[0]) << 8 | uint32_t(GameState.Pad161[1]) << 16 |
                   uint32_t(GameState.Pad161[2]) << 24;
    }
}
}  // namespace

// The file's name on disk, whatever its case (a copy from a Windows disc is often upper case).
static void CfgPath(char (&path)[HOSTFS_PATH_SIZE]) {
    if (!HostFs_FindName(".", CFG_FILE_NAME, path, sizeof path)) std::snprintf(path, sizeof path, "%s", CFG_FILE_NAME);
}

void Cfg_Read() {
    uint8_t bytes[CFG_FILE_SIZE];
    size_t size = 0;
    char path[HOSTFS_PATH_SIZE];
    CfgPath(path);
    if (FILE* f = std::fopen(path, "rb")) {
        size = std::fread(bytes, 1, sizeof bytes, f);
        std::fclose(f);
    } else {
        SetDefaultMode();
        BrightnessLevel = 4;
        SoftRenderMode = 0;
        for (int i = 0; i < 4; ++i)
            SetAudioWord(i, AudioWordDefault(i));
        ApplyLiveAudio();
        return;
    }

    // Fields beyond the end of a short file keep the value they take when the file is missing.
    CByteReader r(bytes, size);
    uint32_t width = r.u32(), height = r.u32(), depth = r.u32();
    if (r.ok() && PlausibleMode(width, height, depth)) {
        ConfigWidth = width;
        ConfigHeight = height;
        ConfigDepth = depth;
    } else {
        SetDefaultMode();
    }
    int32_t brightness = r.s32();
    // The level indexes the gamma table.
    BrightnessLevel = r.ok() && brightness >= MIN_BRIGHTNESS && brightness <= MAX_BRIGHTNESS ? brightness : 4;
    r.u32();  // the renderer flag is read and discarded: the DirectX start-up decides
    SoftRenderMode = 0;

    // A field beyond the end of a short file reads as missing.
    auto field = [&](size_t offset, uint32_t* pValue) {
        CByteReader f(bytes, size);
        f.at(offset);
        *pValue = f.u32();
        return f.ok();
    };
    for (int i = 0; i < CFG_BINDINGS; ++i) {
        uint32_t key, button;
        // Out-of-range codes would index the device state tables: the default binding stays.
        if (field(OFFSET_KEYS + 4 * i, &key) && (key <= MAX_KEY_CODE || key == BINDING_NONE))
            PCINPUT_SetKeyBinding(1u << i, key);
        if (field(OFFSET_BUTTONS + 4 * i, &button) && (button <= MAX_JOY_BUTTON || button == BINDING_NONE))
            PCINPUT_SetJoyBinding(1u << i, button);
    }
    for (int i = 0; i < 4; ++i) {
        uint32_t v;
        SetAudioWord(i, field(OFFSET_AUDIO + 4 * i, &v) ? v : AudioWordDefault(i));
    }

    if (size >= OFFSET_NAME + sizeof ConfigDeviceName) {
        char name[sizeof ConfigDeviceName];
        std::memcpy(name, bytes + OFFSET_NAME, sizeof name);
        name[sizeof name - 1] = 0;  // a name without its terminator ends at the field's end
        Cfg_CheckDisplayDevice(name);
    }
    ApplyLiveAudio();
}

void Cfg_CheckDisplayDevice(const char* pFileName) {
    const CPlatRegistry& reg = Plat_Registry();
    // Cleared first: the whole field is written back, so no tail of an older name may survive.
    std::memset(ConfigDeviceName, 0, sizeof ConfigDeviceName);
    char number[16];
    if (!reg.HasKey(CFG_REGISTRY_KEY) || !reg.QueryString(CFG_REGISTRY_KEY, "DisplayDevice", number, sizeof number) ||
        number[0] == 0) {
        DisplayDeviceIndex = -1;
        ConfigDeviceName[0] = 0;
    } else {
        DisplayDeviceIndex = std::atoi(number);
        if (!reg.QueryString(CFG_REGISTRY_KEY, "DisplayDeviceName", ConfigDeviceName, sizeof ConfigDeviceName))
            ConfigDeviceName[0] = 0;
    }
    if (std::strncmp(ConfigDeviceName, pFileName, sizeof ConfigDeviceName) == 0) return;
    if (!SoftRenderMode) SetDefaultMode();
    Cfg_Write();
}

void Cfg_Write() {
    uint8_t bytes[CFG_FILE_SIZE] = {};
    Put_U32(bytes + 0, ConfigWidth);
    Put_U32(bytes + 4, ConfigHeight);
    Put_U32(bytes + 8, ConfigDepth);
    Put_U32(bytes + 12, uint32_t(BrightnessLevel));
    Put_U32(bytes + 16, SoftRenderMode);
    for (int i = 0; i < CFG_BINDINGS; ++i) {
        uint32_t key = BINDING_NONE, button = BINDING_NONE;
        PCINPUT_GetKeyBinding(1u << i, &key);
        PCINPUT_GetJoyBinding(1u << i, &button);
        Put_U32(bytes + OFFSET_KEYS + 4 * i, key);
        Put_U32(bytes + OFFSET_BUTTONS + 4 * i, button);
    }
    std::memcpy(bytes + OFFSET_NAME, ConfigDeviceName, sizeof ConfigDeviceName);
    bytes[OFFSET_NAME + sizeof ConfigDeviceName - 1] = 0;
    for (int i = 0; i < 4; ++i)
        Put_U32(bytes + OFFSET_AUDIO + 4 * i, AudioWord(i));

    char path[HOSTFS_PATH_SIZE];
    CfgPath(path);
    FILE* f = std::fopen(path, "wb");
    if (!f) return;  // the settings stay in memory for the run
    std::fwrite(bytes, 1, sizeof bytes, f);
    std::fflush(f);
    std::fclose(f);
}
