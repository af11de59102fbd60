// Reads and writes the 252-byte configuration file, and falls back to 640 x 480 x 16 when the display
// device changed since it was written.
#include "core/config/cfg.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/config/pcinput_bindings.h"
#include "core/file/hostfs.h"
#include "core/save/savegame.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "platform/files.h"
#include "platform/output.h"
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
constexpr size_t OFFSET_WIDTH = 0, OFFSET_HEIGHT = 4, OFFSET_DEPTH = 8, OFFSET_BRIGHTNESS = 12, OFFSET_SOFT = 16;
constexpr size_t OFFSET_KEYS = 20, OFFSET_BUTTONS = 64, OFFSET_NAME = 108, OFFSET_AUDIO = 236;
constexpr uint32_t DEFAULT_WIDTH = 640, DEFAULT_HEIGHT = 480, DEFAULT_DEPTH = 16;
constexpr int32_t DEFAULT_BRIGHTNESS = 4;
constexpr uint32_t MAX_KEY_CODE = 0xFF;  // keyboard key numbers
constexpr uint32_t MAX_JOY_BUTTON = 31;  // joystick buttons
constexpr int32_t MIN_BRIGHTNESS = 0, MAX_BRIGHTNESS = 9;

void SetDefaultMode() {
    ConfigWidth = DEFAULT_WIDTH;
    ConfigHeight = DEFAULT_HEIGHT;
    ConfigDepth = DEFAULT_DEPTH;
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

// The folder Vantor.cfg lives in; empty means the current folder.
char CfgFolder[HOSTFS_PATH_SIZE];

// The file's path, its name found whatever its case on disk (a copy from a Windows disc is often upper
// case); false with a trace when the path does not fit.
bool CfgPath(char (&path)[HOSTFS_PATH_SIZE]) {
    char onDisk[HOSTFS_PATH_SIZE];
    const char* pName =
        HostFs_FindName(CfgFolder[0] ? CfgFolder : ".", CFG_FILE_NAME, onDisk, sizeof onDisk) ? onDisk : CFG_FILE_NAME;
    if (HostFs_JoinPath(path, sizeof path, CfgFolder, pName)) return true;
    Sys_Assert("CFG: path too long: %s/%s\r\n", CfgFolder, pName);
    return false;
}

// Reads the whole file (at most its 252 bytes); false with a trace naming the file and the reason when
// it cannot be read, which then counts as missing. Only a regular file is opened: a pipe would hang.
bool ReadFile(uint8_t (&bytes)[CFG_FILE_SIZE], size_t* pSize) {
    *pSize = 0;
    char path[HOSTFS_PATH_SIZE];
    if (!CfgPath(path)) return false;
    const char* pReason = nullptr;
    FILE* f = Plat_FopenRegular(path, false, &pReason);
    if (!f) {
        Sys_Assert("CFG: %s not read: %s\r\n", path, pReason ? pReason : "unknown reason");
        return false;
    }
    size_t size = std::fread(bytes, 1, sizeof bytes, f);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        Sys_Assert("CFG: %s not read: read error\r\n", path);
        return false;
    }
    *pSize = size;
    return true;
}

// The file's u32 at the offset, or the fallback when the field lies beyond the end of a short file.
uint32_t FieldOr(const uint8_t* pBytes, size_t size, size_t offset, uint32_t fallback, bool* pPresent = nullptr) {
    CByteReader r(pBytes, size);
    r.at(offset);
    uint32_t value = r.u32();
    if (pPresent) *pPresent = r.ok();
    return r.ok() ? value : fallback;
}

uint32_t DefaultCode(const SBindingTable& table, uint32_t mask) {
    for (const SKeyBinding& b : table)
        if (b.mMask == mask) return b.mCode;
    return BINDING_NONE;
}
}  // namespace

const char* Cfg_Folder() { return CfgFolder[0] ? CfgFolder : "."; }

void Cfg_SetFolder(const char* pFolder) {
    CfgFolder[0] = 0;
    if (!pFolder) return;
    if (std::strlen(pFolder) < sizeof CfgFolder)
        std::strcpy(CfgFolder, pFolder);
    else
        Sys_Assert("CFG: folder too long, the current folder is used: %s\r\n", pFolder);
}

void Cfg_Read() {
    uint8_t bytes[CFG_FILE_SIZE];
    size_t size = 0;
    if (!ReadFile(bytes, &size)) {
        SetDefaultMode();
        BrightnessLevel = DEFAULT_BRIGHTNESS;
        SoftRenderMode = 0;
        for (int i = 0; i < 4; ++i)
            SetAudioWord(i, AudioWordDefault(i));
        ApplyLiveAudio();
        return;
    }

    // Every field is read on its own: one beyond the end of a short file takes its missing-file value.
    // The mode is then judged whole, so a width and height without a depth keep the default depth.
    uint32_t width = FieldOr(bytes, size, OFFSET_WIDTH, DEFAULT_WIDTH);
    uint32_t height = FieldOr(bytes, size, OFFSET_HEIGHT, DEFAULT_HEIGHT);
    uint32_t depth = FieldOr(bytes, size, OFFSET_DEPTH, DEFAULT_DEPTH);
    if (PlausibleMode(width, height, depth)) {
        ConfigWidth = width;
        ConfigHeight = height;
        ConfigDepth = depth;
    } else {
        SetDefaultMode();
    }
    // The level indexes the gamma table.
    int32_t brightness = int32_t(FieldOr(bytes, size, OFFSET_BRIGHTNESS, uint32_t(DEFAULT_BRIGHTNESS)));
    BrightnessLevel = brightness >= MIN_BRIGHTNESS && brightness <= MAX_BRIGHTNESS ? brightness : DEFAULT_BRIGHTNESS;
    SoftRenderMode = 0;  // the renderer flag is discarded: the DirectX start-up decides

    for (int i = 0; i < CFG_BINDINGS; ++i) {
        const uint32_t mask = 1u << i;
        bool present = false;
        // Out-of-range codes would index the device state tables: the action takes its default binding.
        uint32_t key = FieldOr(bytes, size, OFFSET_KEYS + 4 * i, 0, &present);
        if (present && !(key <= MAX_KEY_CODE || key == BINDING_NONE)) {
            Sys_Assert("CFG: %s: key code 0x%X of action 0x%X is out of range: the default key is used\r\n",
                       CFG_FILE_NAME, key, mask);
            key = DefaultCode(DefaultKeyBindings, mask);
        }
        if (present) PCINPUT_SetKeyBinding(mask, key);
        uint32_t button = FieldOr(bytes, size, OFFSET_BUTTONS + 4 * i, 0, &present);
        if (present && !(button <= MAX_JOY_BUTTON || button == BINDING_NONE)) {
            Sys_Assert("CFG: %s: joystick button %u of action 0x%X is out of range: the default button is used\r\n",
                       CFG_FILE_NAME, button, mask);
            button = DefaultCode(DefaultJoyBindings, mask);
        }
        if (present) PCINPUT_SetJoyBinding(mask, button);
    }
    for (int i = 0; i < 4; ++i)
        SetAudioWord(i, FieldOr(bytes, size, OFFSET_AUDIO + 4 * i, AudioWordDefault(i)));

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
    Put_U32(bytes + OFFSET_WIDTH, ConfigWidth);
    Put_U32(bytes + OFFSET_HEIGHT, ConfigHeight);
    Put_U32(bytes + OFFSET_DEPTH, ConfigDepth);
    Put_U32(bytes + OFFSET_BRIGHTNESS, uint32_t(BrightnessLevel));
    Put_U32(bytes + OFFSET_SOFT, SoftRenderMode);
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

    // Renamed over the real file once it is whole on the disk: a failure anywhere leaves the old file
    // as it was. The settings stay in memory for the run either way.
    char path[HOSTFS_PATH_SIZE];
    if (!CfgPath(path)) return;
    std::string why;
    if (HostFs_ReplaceFile(path, bytes, sizeof bytes, "CFG", &why) == EHostWrite::Done) return;
    // A player whose settings are not kept is told so, not only the trace.
    char where[HOSTFS_PATH_SIZE];
    char cwd[HOSTFS_PATH_SIZE];
    if (path[0] == '/' || !getcwd(cwd, sizeof cwd) || !HostFs_JoinPath(where, sizeof where, cwd, path))
        std::snprintf(where, sizeof where, "%s", path);
    Plat_OutputF(EOutput::Error, "vantor: cannot save the settings to %s: %s (they last for this run only)\n", where,
                 why.c_str());
}
