// The banks of the sound-bank layer: the .kat asset records and the .sfx effect index of the global and
// the level bank, their load and unload with the DirectSound slots behind them.
#include <algorithm>
#include <cstring>
#include <string>

#include "D3d/dxsound.h"
#include "core/file/file.h"
#include "core/sound/dcsfx.h"
#include "core/sound/sound_names.h"
#include "core/system/sys.h"
#include "core/util/reader.h"

SSoundBank GlobalBank, LevelBank;
SSfxEntry GlobalSfx[SFX_ENTRIES], LevelSfx[SFX_ENTRIES];
uint16_t GlobalSfxAliases[SFX_ENTRIES], LevelSfxAliases[SFX_ENTRIES];

namespace {
std::string WithExtension(const char* pName, const char* pExtension) {
    std::string name = pName;
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('\\');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
    return name + pExtension;
}

void FreeStoppableVoices() {
    for (int32_t v = 0; v < SFX_STOPPABLE_VOICES; ++v)
        DCSFX_FreeVoice(v);
}

void MarkUnloaded(SSoundBank& bank) {
    bank.mLoaded = 0;
    bank.mCount = 0;
}

}  // namespace

bool DCSFX_ParseKat(std::span<const uint8_t> file, SSoundBank& bank) {
    CByteReader r(file);
    const uint32_t count = r.u32();
    if (!r.ok() || count > SFX_MAX_ASSETS || r.remaining() / SFX_KAT_RECORD_SIZE < count) return false;
    for (uint32_t i = 0; i < count; ++i) {
        CByteReader record(r.bytes(SFX_KAT_RECORD_SIZE));
        record.skip(4);
        SKatAsset& a = bank.mAssets[i];
        a.mOffset = record.u32();
        a.mSize = record.u32();
        a.mRate = record.u32();
        record.skip(4);
        a.mBitsPerSample = record.u32();
    }
    bank.mCount = count;
    return true;
}

void DCSFX_Init() {
    if (SfxInitialised) return;
    SfxInitialised = 1;
    for (SVoice& v : Voices)
        v = SVoice{};
    VoiceCount = 0;
    NextVoice = 1;
    // Which samples form each bank and which file each stream track plays: before any bank or line loads.
    SoundNames_Load();
    // Read whole and let go again: they configure nothing on the PC.
    for (const char* pName : {"thehall.fpb", "amulti.fob"}) {
        uint32_t size = 0;
        if (uint8_t* p = File_LoadWhole(pName, &size)) File_FreeWhole(p);
    }
}

void DCSFX_Shutdown() {
    if (!SfxInitialised) return;
    DCSFX_UnloadBank(&LevelBank);
    DCSFX_UnloadBank(&GlobalBank);
    DCSFX_UnloadBank(&LevelBank);
    SfxInitialised = 0;
}

void DCSFX_LoadGlobalBank(const char* pName) {
    if (!pName || !*pName) {
        Sys_Assert("bad sfx bank filename");
        return;
    }
    DCSFX_LoadBankSamples(WithExtension(pName, ".kat").c_str(), &GlobalBank);
    DCSFX_LoadSfxIndex(WithExtension(pName, ".sfx").c_str(), GlobalSfx, GlobalSfxAliases, SFX_ENTRIES, 0);
}

void DCSFX_LoadLevelBank(const char* pName) {
    if (!pName || !*pName) {
        Sys_Assert("bad level sfx bank filename");
        return;
    }
    DCSFX_UnloadBank(&LevelBank);
    DCSFX_LoadBankSamples(WithExtension(pName, ".kat").c_str(), &LevelBank);
    DCSFX_LoadSfxIndex(WithExtension(pName, ".sfx").c_str(), LevelSfx, LevelSfxAliases, SFX_ENTRIES, SFXFLAG_LEVELBANK);
}

void DCSFX_FreeLevelBank() { DCSFX_UnloadBank(&LevelBank); }

void DCSFX_LoadBankSamples(const char* pFile, SSoundBank* pBank) {
    if (pBank->mLoaded && std::strcmp(pBank->mName, pFile) == 0) return;
    FreeStoppableVoices();
    if (pBank->mLoaded) {
        DXSOUND_FreeBank(pBank->mName, false);
        if (pBank == &GlobalBank && LevelBank.mLoaded) DCSFX_UnloadBank(&LevelBank);
    }
    MarkUnloaded(*pBank);
    if (!File_Exists(pFile)) {
        Sys_Assert("could not find sound bank %s...", pFile);
        return;
    }
    Sys_Assert("loading sound bank %s...", pFile);
    uint32_t size = 0;
    uint8_t* pData = File_LoadWhole(pFile, &size);
    const bool ok = pData && DCSFX_ParseKat({pData, size}, *pBank);
    if (pData) File_FreeWhole(pData);
    if (!ok) {
        Sys_Assert("bad sound bank %s: asset count or records beyond the file", pFile);
        MarkUnloaded(*pBank);
        return;
    }
    std::memset(pBank->mName, 0, sizeof pBank->mName);
    std::strncpy(pBank->mName, pFile, sizeof pBank->mName - 1);
    pBank->mLoaded = 1;
    DXSOUND_LoadBank(pBank->mName);
}

bool DCSFX_LoadSfxIndex(const char* pFile, SSfxEntry* pEntries, uint16_t* pAliases, int32_t max, uint32_t bankBit) {
    // Nothing of an earlier index stays playable, whatever becomes of this one.
    std::memset(pEntries, 0, sizeof(SSfxEntry) * SFX_ENTRIES);
    std::fill_n(pAliases, SFX_ENTRIES, SFX_ALIAS_END);
    uint32_t size = 0;
    uint8_t* pData = File_LoadWhole(pFile, &size);
    if (!pData) {
        Sys_Assert("could not find sfx index %s", pFile);
        return false;
    }
    if (size > SFX_FILE_MAX) {
        File_FreeWhole(pData);
        Sys_Assert("Bad size for .SFX file");
        return false;
    }
    DCSFX_ParseSfxIndex({pData, size}, pFile, pEntries, pAliases, max, bankBit);
    File_FreeWhole(pData);
    return true;
}

void DCSFX_ParseSfxIndex(std::span<const uint8_t> file, const char* pFile, SSfxEntry* pEntries, uint16_t* pAliases,
                         int32_t max, uint32_t bankBit) {
    CByteReader r(file);
    const int32_t limit = std::min(max, SFX_ENTRIES);
    int32_t n = 0;
    // Ends at the terminator, at the limit, or at the end of the file when the terminator is missing.
    while (n < limit && r.remaining() >= SFX_RECORD_SIZE) {
        CByteReader record(r.bytes(SFX_RECORD_SIZE));
        if (CByteReader(record.data()).u32() == 0xFFFFFFFFu) break;
        const uint8_t kind = record.u8(), sample = record.u8(), group = record.u8(), note = record.u8();
        const uint16_t range = record.u16(), scale = record.u16(), alias = record.u16();
        uint32_t groupBit = 0;
        if (group < 16) {
            groupBit = 1u << group;
        } else {
            Sys_Assert("Bad group %u in %s", unsigned(group), pFile);
        }
        pEntries[n].mFlags = bankBit | (kind == 0xFE ? SFXFLAG_LOOPING : 0) | groupBit | uint32_t(sample & 0x7F) << 16;
        pEntries[n].mNote = note;
        pEntries[n].mVolumeScale = scale;
        pEntries[n].mRange = range;
        pAliases[n] = alias;
        ++n;
    }
}

void DCSFX_UnloadBank(SSoundBank* pBank) {
    FreeStoppableVoices();
    if (!pBank->mLoaded) return;
    DXSOUND_FreeBank(pBank->mName, false);
    if (pBank == &GlobalBank && LevelBank.mLoaded) DCSFX_UnloadBank(&LevelBank);
    Sys_Assert("unloading sound bank %s.", pBank->mName);
    MarkUnloaded(*pBank);
}

void SFX_Off() { Sys_Assert("Stubbed: SFX_Off( void )\n"); }
