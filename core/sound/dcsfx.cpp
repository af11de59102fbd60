// The voices of the sound-bank layer: effects started by id on 32 voices, their levels, pans and pitch,
// positional play, stops, and the pause of every sound.
#include "core/sound/dcsfx.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "D3d/dxsound.h"
#include "core/sound/ambient.h"
#include "core/sound/speech.h"
#include "core/system/sys.h"
#include "world/base/hero_record.h"

SVoice Voices[SFX_VOICES];
int32_t NextVoice = 1;
int32_t VoiceCount = 0;
uint8_t SoundPaused = 0, ReverbOn = 0, SfxInitialised = 0;
uint32_t PositionalSfx[SFX_VOICES];
SSoundServices SoundServices;

const uint8_t AttenuationTable[256] = {
    255, 251, 247, 243, 239, 235, 231, 227, 223, 219, 215, 209, 203, 197, 193, 187, 183, 179, 177, 173, 169, 165,
    163, 159, 157, 153, 151, 149, 147, 145, 143, 141, 139, 137, 135, 133, 131, 129, 127, 125, 123, 122, 121, 119,
    117, 116, 115, 113, 111, 110, 109, 108, 107, 105, 103, 102, 101, 100, 99,  98,  97,  96,  95,  94,  93,  92,
    91,  90,  89,  88,  87,  86,  85,  84,  83,  82,  81,  80,  79,  78,  77,  77,  76,  76,  75,  74,  73,  72,
    71,  71,  70,  70,  69,  68,  67,  66,  65,  65,  64,  64,  63,  62,  61,  61,  60,  60,  59,  59,  58,  58,
    57,  56,  55,  55,  54,  54,  53,  53,  52,  52,  51,  51,  50,  50,  49,  49,  48,  48,  47,  47,  46,  46,
    45,  45,  44,  44,  43,  43,  42,  42,  41,  41,  40,  40,  39,  39,  38,  38,  37,  37,  36,  36,  35,  35,
    35,  34,  34,  34,  33,  33,  32,  32,  31,  31,  30,  30,  29,  29,  29,  28,  28,  28,  27,  27,  27,  26,
    26,  26,  25,  25,  24,  24,  23,  23,  23,  22,  22,  22,  21,  21,  21,  20,  20,  20,  19,  19,  19,  18,
    18,  18,  17,  17,  17,  16,  16,  16,  15,  15,  15,  14,  14,  14,  13,  13,  13,  13,  12,  12,  12,  12,
    11,  11,  11,  10,  10,  10,  9,   9,   9,   8,   8,   8,   7,   7,   7,   7,   6,   6,   6,   6,   5,   5,
    5,   5,   4,   4,   4,   4,   3,   3,   2,   2,   1,   1,   0,   0,
};

namespace {
int32_t ClampLevel(int32_t level) { return std::clamp<int32_t>(level, -SFX_LEVEL_MAX, SFX_LEVEL_MAX); }

bool VoiceInMask(uint32_t mask, int32_t voice) { return (mask >> voice) & 1u; }

// The entry an id names; null for id 0, an alias not in the level list, or a global id above 64.
const SSfxEntry* FindEntry(uint16_t id) {
    if (id == 0) return nullptr;
    const SSfxEntry* pEntry = nullptr;
    if (id & SFXID_LEVEL) {
        const uint16_t alias = id & 0x3FFF;
        for (int32_t i = 0; i < SFX_ENTRIES && LevelSfxAliases[i] != SFX_ALIAS_END; ++i)
            if (LevelSfxAliases[i] == alias) {
                pEntry = &LevelSfx[i];
                break;
            }
    } else if (id <= SFX_ENTRIES) {
        pEntry = &GlobalSfx[id - 1];
    } else {
        Sys_Assert("Bad sfx id %u", unsigned(id));
    }
    // An entry the index did not fill has no flags (a read record always carries its group bit).
    return pEntry && pEntry->mFlags != 0 ? pEntry : nullptr;
}

uint32_t StartFlags(const SSfxEntry& entry, uint16_t id) {
    return entry.mFlags | ((id & SFXID_FLAG) ? 0x20000000u : 0u);
}

// The two levels of a positional sound from the packed pair of the listener's volumes.
void PositionalLevels(const CVector& position, uint32_t range, int32_t& a, int32_t& b) {
    auto* const pVolume = SoundServices.mpPositionalVolume;
    const uint32_t p = pVolume ? uint32_t(pVolume(position, int32_t(range >> 2), int32_t(range * 2))) : 0;
    a = int32_t(((p & 0xFFF) * 4 * int32_t(SfxLevel)) >> 14);
    b = int32_t((((p >> 16) & 0xFFF) * 4 * int32_t(SfxLevel)) >> 14);
    if (MonoSound) a = b = (a + b) / 2;
}
}  // namespace

int32_t DCSFX_PanOf(int32_t a, int32_t b) {
    a = ClampLevel(a);
    b = ClampLevel(b);
    if (a == b) return 15;
    // By magnitude: levels of opposite signs would give a pan outside 0..31, and a sum of 0 no pan.
    const int32_t ma = std::abs(a), mb = std::abs(b);
    if (ma + mb == 0) return 15;
    return (ma * 31) / (ma + mb);
}

int32_t DCSFX_VolumeOf(int32_t level) { return 255 - AttenuationTable[std::min(std::abs(level) >> 5, 255)]; }

int32_t DCSFX_NoteToPitch(uint16_t note) {
    if (note == 60 || note == 124 || note == 188 || note == 252) return 0;
    const double value = 1200.0 * std::exp2((int32_t(note) - 60) / 12.0);
    return int32_t(std::clamp(std::lround(value), 1L, 1200L * 256));
}

uint32_t DCSFX_StartVoice(uint32_t flags, uint16_t note, int32_t a, int32_t b, int32_t, uint16_t volumeScale) {
    const SSoundBank& bank = (flags & SFXFLAG_LEVELBANK) ? LevelBank : GlobalBank;
    if (!bank.mLoaded) return 0;
    const int32_t sample = int32_t((flags >> 16) & 0x7F);
    if (uint32_t(sample) >= bank.mCount || sample >= DXSOUND_BANK_SLOTS) {
        Sys_Assert("Bad sample %d in sound bank %s", sample, bank.mName);
        return 0;
    }
    const uint32_t bits = bank.mAssets[sample].mBitsPerSample;
    if (bits != 4 && bits != 8 && bits != 16) {
        Sys_Assert("invalid wave format.");
        return 0;
    }
    const int32_t mean = ClampLevel((a + b) >> 1);
    const int32_t pan = DCSFX_PanOf(a, b);

    // One-shot voices are recycled in rotation even while they sound; looping ones never.
    for (int32_t k = 0; k < SFX_VOICES - 1; ++k) {
        const int32_t v = 1 + (NextVoice - 1 + k) % (SFX_VOICES - 1);
        if (DXSOUND_GetVoiceStatus(v) != 0) continue;
        if (Voices[v].mBusy) DCSFX_FreeVoice(v);
        NextVoice = v == SFX_VOICES - 1 ? 1 : v + 1;
        break;
    }
    int32_t voice = 0;
    for (int32_t v = 1; v < SFX_VOICES && voice == 0; ++v)
        if (!Voices[v].mBusy && !Voices[v].mLooping) voice = v;
    if (voice == 0) {
        Sys_Assert("SFX out of voices.");
        return 0;
    }

    SVoice& v = Voices[voice];
    const bool looping = (flags & SFXFLAG_LOOPING) != 0;
    v.mSample = sample;
    v.mBusy = 1;
    v.mLooping = looping ? 1 : 0;
    ++VoiceCount;
    v.mVolumeScale = volumeScale;
    v.mFlags = flags;
    v.mLevel = int16_t(mean);
    v.mNote = note;
    v.mPitch = DCSFX_NoteToPitch(note);
    DXSOUND_CreateVoice(voice, sample, (flags & SFXFLAG_LEVELBANK) != 0);
    DXSOUND_SetVoiceVolume(voice, DCSFX_VolumeOf(mean));
    DXSOUND_SetVoicePan(voice, pan);
    DXSOUND_SetVoicePitch(voice, v.mPitch);
    DXSOUND_PlayVoice(voice, looping);
    return 1u << voice;
}

uint32_t DCSFX_Play(uint16_t id, int32_t volume, int32_t) {
    const SSfxEntry* pEntry = FindEntry(id);
    if (!pEntry) return 0;
    const int32_t level = (int32_t(SfxLevel) * int16_t(volume)) >> 14;
    return DCSFX_StartVoice(StartFlags(*pEntry, id), pEntry->mNote, level, level, 0, pEntry->mVolumeScale);
}

uint32_t DCSFX_PlayPositional(uint16_t id, const CVector& position, int32_t) {
    const SSfxEntry* pEntry = FindEntry(id);
    if (!pEntry) return 0;
    const uint32_t range = pEntry->mRange & 0xFFFF;
    int32_t a = 0, b = 0;
    PositionalLevels(position, range, a, b);
    const uint32_t mask = DCSFX_StartVoice(StartFlags(*pEntry, id), pEntry->mNote, a, b, 0, pEntry->mVolumeScale);
    if (mask) PositionalSfx[__builtin_ctz(mask)] = uint32_t(pEntry->mVolumeScale) << 16 | range;
    return mask;
}

// No caller passes a speed; the pitch is left alone whatever it is.
void DCSFX_UpdatePositional(uint32_t mask, const CVector& position, int32_t) {
    for (int32_t v = 0; v < SFX_VOICES; ++v) {
        if (!VoiceInMask(mask, v)) continue;
        int32_t a = 0, b = 0;
        PositionalLevels(position, PositionalSfx[v] & 0xFFFF, a, b);
        DCSFX_AdjustVol(1u << v, a, b);
    }
}

void DCSFX_AdjustVol(uint32_t mask, int32_t a, int32_t b) {
    a = ClampLevel(a);
    b = ClampLevel(b);
    for (int32_t v = 0; v < SFX_VOICES; ++v) {
        if (!VoiceInMask(mask, v) || !Voices[v].mBusy) continue;
        DXSOUND_SetVoicePan(v, DCSFX_PanOf(a, b));
        Voices[v].mLevel = int16_t((a + b) >> 1);
        DXSOUND_SetVoiceVolume(v, DCSFX_VolumeOf(Voices[v].mLevel));
    }
}

void DCSFX_SetVoiceLevel(uint32_t mask, int32_t level) {
    if (mask == 0) return;  // no voice: the lowest bit of an empty mask would be voice 32
    const int32_t voice = __builtin_ctz(mask);
    Voices[voice].mLevel = int16_t(level);
    DCSFX_AdjustVol(1u << voice, uint16_t(level), uint16_t(level));
}

void DCSFX_ClearVoice(int32_t voice) {
    SVoice& v = Voices[voice];
    if (v.mBusy && VoiceCount > 0) --VoiceCount;
    v.mBusy = 0;
    v.mLooping = 0;
    v.mFlags = 0;
}

void DCSFX_FreeVoice(int32_t voice) {
    if (voice < 0 || voice >= SFX_VOICES || !Voices[voice].mBusy) return;
    DXSOUND_StopVoice(voice);
    DXSOUND_ReleaseVoice(voice);
    DCSFX_ClearVoice(voice);
}

void DCSFX_Stop(uint32_t mask) {
    for (int32_t v = 0; v < SFX_VOICES; ++v) {
        if (!VoiceInMask(mask, v)) continue;
        if (!Voices[v].mBusy) break;
        DCSFX_FreeVoice(v);
    }
}

void DCSFX_StopAll() {
    for (int32_t v = 0; v < SFX_STOPPABLE_VOICES; ++v)
        DCSFX_FreeVoice(v);
}

void DCSFX_PauseAll() {
    if (SoundPaused) return;
    SoundPaused = 1;
    for (int32_t v = 0; v < SFX_VOICES; ++v)
        if (Voices[v].mBusy) DXSOUND_SetVoiceVolume(v, 0);
    Speech_Pause(1);
}

void DCSFX_ResumeAll() {
    if (!SoundPaused) return;
    SoundPaused = 0;
    for (int32_t v = 0; v < SFX_VOICES; ++v) {
        const SVoice& voice = Voices[v];
        if (!voice.mBusy || !voice.mLooping) continue;
        // The stored level already carries SfxLevel, and stays as it was: a loop comes back as loud
        // after every pause.
        const int32_t level = ClampLevel((int32_t(voice.mLevel) * voice.mVolumeScale) >> 12);
        DXSOUND_SetVoiceVolume(v, DCSFX_VolumeOf(level));
        DXSOUND_SetVoicePan(v, 15);
        DXSOUND_SetVoicePitch(v, voice.mPitch);
        DXSOUND_PlayVoice(v, true);
    }
    AmbientElapsed = AMBIENT_STEP_ENDED;
    if (SHeroFightMusic* pFight = HeroCalls.mpFightMusic ? HeroCalls.mpFightMusic() : nullptr)
        pFight->mFightMusicTicks = AMBIENT_STEP_ENDED;
    Speech_Pause(0);
}

void DCSFX_ClearPause() { SoundPaused = 0; }
void DCSFX_ClearReverb() { ReverbOn = 0; }
void DCSFX_SetReverb(int32_t flag) { ReverbOn = flag != 0 ? 1 : 0; }
void DCSFX_SetSoundMode(uint8_t mono) {
    if (mono != MonoSound) MonoSound = mono;
}
