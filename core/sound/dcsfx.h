// Sound banks and voices: the global and level banks, their effect tables, and the 32 voices that play
// effects by id, once or looped, at a level and pan of their own. Main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "core/config/cfg.h"  // SfxLevel, MovieLevel, VoiceLevel, MonoSound
#include "core/math/vector.h"

constexpr int32_t SFX_VOICES = 32;
// Stops, bank changes and the shutdown reach voices 0 to 23 only; 24 to 31 play on.
constexpr int32_t SFX_STOPPABLE_VOICES = 24;
constexpr int32_t SFX_ENTRIES = 64;
constexpr uint32_t SFX_MAX_ASSETS = 147;
constexpr uint32_t SFX_ASSET_ROOM = 148;
constexpr uint32_t SFX_KAT_RECORD_SIZE = 44;
constexpr uint32_t SFX_FILE_MAX = 2048;  // the largest .sfx file
constexpr uint32_t SFX_RECORD_SIZE = 16;
constexpr uint16_t SFX_ALIAS_END = 0xFFFF;
constexpr int16_t SFX_LEVEL_MAX = 0x3FFF;

constexpr uint32_t SFXFLAG_LEVELBANK = 0x40000000;
constexpr uint32_t SFXFLAG_LOOPING = 0x80000000;
constexpr uint16_t SFXID_LEVEL = 0x8000;  // with the alias in the low bits
constexpr uint16_t SFXID_FLAG = 0x4000;   // carried into the voice's flags, nothing audible

// One asset record of a .kat file, as far as it is read.
struct SKatAsset {
    uint32_t mOffset;
    uint32_t mSize;
    uint32_t mRate;  // Hz
    uint32_t mBitsPerSample;
};

struct SSfxEntry {
    uint32_t mFlags;        // bits 0-15 the group bit, 16-22 the sample, 30 level bank, 31 looping
    uint16_t mNote;         // 60 plays the sample at its own rate
    uint16_t mVolumeScale;  // 4.12, applied when a paused loop resumes
    uint32_t mRange;        // whole world units; near = range / 4, far = range x 2
};

struct SSoundBank {
    uint32_t mCount;
    uint32_t mLoaded;
    char mName[56];
    SKatAsset mAssets[SFX_ASSET_ROOM];
};

struct SVoice {
    int32_t mSample;
    uint16_t mNote;
    int16_t mLevel;  // mean channel level, -0x3FFF .. 0x3FFF
    uint16_t mVolumeScale;
    uint8_t mBusy;
    uint8_t mLooping;
    int32_t mPitch;
    uint32_t mFlags;
};

extern SSoundBank GlobalBank, LevelBank;
extern SSfxEntry GlobalSfx[SFX_ENTRIES], LevelSfx[SFX_ENTRIES];
extern uint16_t GlobalSfxAliases[SFX_ENTRIES], LevelSfxAliases[SFX_ENTRIES];
extern SVoice Voices[SFX_VOICES];
extern int32_t NextVoice;  // 1..31
extern int32_t VoiceCount;
extern uint8_t SoundPaused, ReverbOn, SfxInitialised;
extern uint32_t PositionalSfx[SFX_VOICES];  // volume scale << 16 | range, per voice
extern const uint8_t AttenuationTable[256];

// What the sound asks of the world, installed by the start-up (null: no level, no listener).
struct SSoundServices {
    int32_t (*mpLevelId)();  // the level the music plays for: Trig_GetLevelId
    // The two levels of a sound at a position as the listener hears it, packed one << 16 | the other
    // (each 0..4095): Utils_PositionalVolume. Not installed, positional sounds are silent.
    int32_t (*mpPositionalVolume)(const CVector& position, int32_t nearDist, int32_t farDist);
};
extern SSoundServices SoundServices;

void DCSFX_Init();
void DCSFX_Shutdown();
void DCSFX_LoadGlobalBank(const char* pName);
void DCSFX_LoadLevelBank(const char* pName);
void DCSFX_FreeLevelBank();
void DCSFX_LoadBankSamples(const char* pFile, SSoundBank* pBank);
// Converts at most max (and at most 64) records; false when the file is missing or refused.
bool DCSFX_LoadSfxIndex(const char* pFile, SSfxEntry* pEntries, uint16_t* pAliases, int32_t max, uint32_t bankBit);
void DCSFX_UnloadBank(SSoundBank* pBank);
// The readers under the two loads. The .kat reader fills count and records, false for a count above
// 147 or records beyond the file; the .sfx reader converts records up to the terminator, the limit or
// the file's end (the tables already cleared by the caller, the file at most 2048 bytes).
bool DCSFX_ParseKat(std::span<const uint8_t> file, SSoundBank& bank);
void DCSFX_ParseSfxIndex(std::span<const uint8_t> file, const char* pFile, SSfxEntry* pEntries, uint16_t* pAliases,
                         int32_t max, uint32_t bankBit);
void SFX_Off();

// The voice mask (1 << voice) of the effect started; 0 when nothing plays.
uint32_t DCSFX_Play(uint16_t id, int32_t volume, int32_t pan);
uint32_t DCSFX_PlayPositional(uint16_t id, const CVector& position, int32_t ignored);
void DCSFX_UpdatePositional(uint32_t mask, const CVector& position, int32_t speed);
uint32_t DCSFX_StartVoice(uint32_t flags, uint16_t note, int32_t a, int32_t b, int32_t ignored, uint16_t volumeScale);
void DCSFX_AdjustVol(uint32_t mask, int32_t a, int32_t b);
void DCSFX_SetVoiceLevel(uint32_t mask, int32_t level);
void DCSFX_Stop(uint32_t mask);
void DCSFX_StopAll();
void DCSFX_FreeVoice(int32_t voice);
void DCSFX_ClearVoice(int32_t voice);
void DCSFX_PauseAll();
void DCSFX_ResumeAll();
void DCSFX_ClearPause();
void DCSFX_ClearReverb();
void DCSFX_SetReverb(int32_t flag);
void DCSFX_SetSoundMode(uint8_t mono);

// The pans and levels of two channel levels: 15 for equal ones, else the share of the first in 0..31.
int32_t DCSFX_PanOf(int32_t a, int32_t b);
// The volume byte of a level through AttenuationTable.
int32_t DCSFX_VolumeOf(int32_t level);
// The pitch value of a note: 0 (the sample's own rate) for 60, 124, 188 and 252; any other note
// transposes by (note - 60) semitones, as 1200 x 2^((note - 60) / 12).
int32_t DCSFX_NoteToPitch(uint16_t note);
