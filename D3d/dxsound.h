// The DirectSound layer under the sound banks: the primary buffer, 128 sample slots (0-63 the global
// bank, 64-127 the level bank) loaded from WAV files, and 32 voices, each a duplicate of a slot. Main
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/sound.h"

// The sound object of the display start-up (D3d/dxinit.h holds the pointer, DXDirectSound).
struct SDXSoundObject {
    std::unique_ptr<IPlatSound> mpDevice;
};

constexpr int32_t DXSOUND_SLOTS = 128;
constexpr int32_t DXSOUND_BANK_SLOTS = 64;
constexpr int32_t DXSOUND_LEVEL_SLOT_BASE = 64;
constexpr int32_t DXSOUND_VOICES = 32;
constexpr int32_t DXSOUND_LEVELS = 58;
constexpr int32_t DXSOUND_MAX_NAMES = 64;

struct SDXSoundVoice {
    std::unique_ptr<IPlatSoundBuffer> mpBuffer;  // null when free
    uint32_t mBaseFrequency = 0;                 // Hz, of the duplicate when it was made
};

extern std::unique_ptr<IPlatSoundBuffer> PrimaryBuffer;
extern std::unique_ptr<IPlatSoundBuffer> DXSoundSlots[DXSOUND_SLOTS];
extern SDXSoundVoice DXSoundVoices[DXSOUND_VOICES];
// Per level number, the sample names in slot order, ended by a null entry; "" is skipped without taking
// a slot, "missing" takes a slot that stays empty. Game content, filled by SoundNames_Load.
extern const char* BankSampleNames[DXSOUND_LEVELS][DXSOUND_MAX_NAMES + 1];

void DXSOUND_Init();
void DXSOUND_Shutdown();
void DXSOUND_LoadBank(const char* pBankName);
void DXSOUND_FreeBank(const char* pBankName, bool all);
// The level number of a bank name, lower-casing the name in place; -1 for a name it does not know.
int32_t DXSOUND_LevelCodeToNumber(char* pName);

// Hands the sound device to the movie and music streams; false, changing nothing, without one.
bool DXSOUND_SetBinkOutput();

void DXSOUND_CreateVoice(int32_t voice, int32_t sample, bool levelBank);
void DXSOUND_ReleaseVoice(int32_t voice);
void DXSOUND_PlayVoice(int32_t voice, bool looping);
void DXSOUND_StopVoice(int32_t voice);
void DXSOUND_SetVoiceVolume(int32_t voice, int32_t volumeByte);  // 0..255
void DXSOUND_SetVoicePan(int32_t voice, int32_t pan);            // 0..31, 15 near the centre
void DXSOUND_SetVoicePitch(int32_t voice, int32_t value);        // 0: the sample's own rate
// 1 while the voice plays looped; 0 for a free voice and for every one-shot.
int32_t DXSOUND_GetVoiceStatus(int32_t voice);

// The conversions of the voice calls.
int32_t DXSOUND_VolumeToHundredthsDb(int32_t volumeByte);
int32_t DXSOUND_PanToDevice(int32_t pan);
// Hz for a pitch value and a base frequency; 0 for value 0. Kept inside the device's range.
uint32_t DXSOUND_PitchToFrequency(int32_t value, uint32_t baseFrequency);

// A WAV file in memory: its PCM format and its data, padded with silence to a multiple of 4 bytes.
struct SDXWave {
    SPlatWaveFormat mFormat;
    uint32_t mDataBytes = 0;  // as the data chunk gives it
    std::vector<uint8_t> mData;
};
// Walks the RIFF chunks, each size checked against the bytes present. False (and the reason) for
// anything but a well-formed PCM wave of 8 or 16 bits, 1 or 2 channels, with a non-empty data chunk.
bool DXSOUND_ParseWav(std::span<const uint8_t> file, SDXWave& out, const char** ppReason);
