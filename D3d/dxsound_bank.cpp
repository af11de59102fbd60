// The sample banks of the DirectSound layer: level numbers from bank names, the WAV samples of a bank
// loaded into its slots, and their release.
#include <cctype>
#include <cstring>
#include <string>

#include "D3d/dxsound.h"
#include "D3d/dxsound_internal.h"
#include "core/file/file.h"
#include "core/system/sys.h"

namespace {
// First level number and area count of the groups whose area selects the number.
struct SGroup {
    char mGroup;
    int32_t mFirst;
    int32_t mAreas;  // 0: the area is not looked at
};
constexpr SGroup GROUPS[] = {
    {'1', 2, 4},  {'2', 6, 2},  {'3', 8, 5},  {'4', 13, 0}, {'5', 14, 7}, {'6', 21, 4}, {'7', 25, 5}, {'8', 30, 6},
    {'9', 36, 4}, {'b', 40, 4}, {'c', 44, 4}, {'d', 48, 3}, {'e', 51, 4}, {'f', 55, 0}, {'g', 56, 0}, {'h', 57, 0},
};

int32_t SlotBase(const char* pName) {
    char name[64] = {};
    if (pName) std::strncpy(name, pName, sizeof name - 1);
    return DXSOUND_LevelCodeToNumber(name) == 1 ? 0 : DXSOUND_LEVEL_SLOT_BASE;
}
}  // namespace

int32_t DXSOUND_LevelCodeToNumber(char* pName) {
    if (!pName) return -1;
    for (char* p = pName; *p; ++p)
        *p = char(std::tolower(uint8_t(*p)));
    const size_t length = std::strlen(pName);
    const char* pDot = std::strchr(pName, '.');
    const size_t stem = pDot ? size_t(pDot - pName) : length;
    if (stem == 6 && std::strncmp(pName, "vantor", 6) == 0) return 1;
    if (length < 2) return -1;
    const char group = pName[1];
    const char area = length >= 4 ? pName[3] : '\0';
    if (group == 'e' && area == 'u') return 0;  // "menu"
    for (const SGroup& g : GROUPS) {
        if (g.mGroup != group) continue;
        if (g.mAreas == 0) return g.mFirst;
        if (area >= '1' && area < '1' + g.mAreas) return g.mFirst + (area - '1');
        return -1;
    }
    return -1;
}

void DXSound_LoadSlot(int32_t slot, const char* pSampleName) {
    IPlatSound* pDevice = DXSound_Device();
    DXSoundSlots[slot].reset();
    const std::string file = std::string(pSampleName) + ".wav";
    const std::string path = "AUDIO\\" + file;
    uint32_t size = 0;
    uint8_t* pFile = std::strcmp(pSampleName, "missing") == 0 ? nullptr : File_LoadWhole(path.c_str(), &size);
    SDXWave wave;
    const char* pReason = "file missing";
    const bool parsed = pFile && DXSOUND_ParseWav({pFile, size}, wave, &pReason);
    if (pFile) File_FreeWhole(pFile);
    if (!parsed) {
        Sys_Assert("\t\tERROR Loading WAV file %s!!!\r\n", file.c_str());
        return;
    }

    SPlatSoundBufferDesc desc;
    desc.mFlags = PLATSB_STATIC | PLATSB_CTRLFREQUENCY | PLATSB_CTRLPAN | PLATSB_CTRLVOLUME;
    desc.mBytes = uint32_t(wave.mData.size());
    desc.mFormat = wave.mFormat;
    std::unique_ptr<IPlatSoundBuffer> buffer;
    if (DXSound_Failed(pDevice->CreateBuffer(desc, buffer), __LINE__)) return;
    SPlatSoundLock lock;
    PlatResult result = buffer->Lock(0, 0, PLATSB_LOCK_ENTIRE, lock);
    if (result == PLATERR_SND_BUFFERLOST) {
        if (DXSound_Failed(buffer->Restore(), __LINE__)) return;
        result = buffer->Lock(0, 0, PLATSB_LOCK_ENTIRE, lock);
    }
    if (DXSound_Failed(result, __LINE__)) return;
    std::memcpy(lock.mpFirst, wave.mData.data(), lock.mFirstBytes);
    if (lock.mpSecond) std::memcpy(lock.mpSecond, wave.mData.data() + lock.mFirstBytes, lock.mSecondBytes);
    if (DXSound_Failed(buffer->Unlock(lock), __LINE__)) return;
    DXSoundSlots[slot] = std::move(buffer);
}

void DXSOUND_LoadBank(const char* pBankName) {
    if (!DXSound_Device() || !pBankName) return;
    char name[64] = {};
    std::strncpy(name, pBankName, sizeof name - 1);
    const int32_t level = DXSOUND_LevelCodeToNumber(name);
    if (level < 0 || level >= DXSOUND_LEVELS) {
        Sys_Assert("\tCould not loads sound for %s\r\n", pBankName);
        return;
    }
    int32_t slot = level == 1 ? 0 : DXSOUND_LEVEL_SLOT_BASE;
    for (int32_t i = 0; i < DXSOUND_MAX_NAMES; ++i) {
        const char* pSample = BankSampleNames[level][i];
        if (!pSample) break;
        if (!*pSample) continue;
        DXSound_LoadSlot(slot++, pSample);
        if (!DXSound_Device()) return;  // a fatal failure released everything
    }
}

void DXSOUND_FreeBank(const char* pBankName, bool all) {
    const int32_t first = all ? 0 : SlotBase(pBankName);
    const int32_t count = all ? DXSOUND_SLOTS : DXSOUND_BANK_SLOTS;
    for (int32_t i = first; i < first + count; ++i)
        DXSoundSlots[i].reset();
}
