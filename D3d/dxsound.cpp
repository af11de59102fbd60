// The DirectSound layer's buffers: the primary, the slot table and the voices with their volume, pan
// and pitch conversions.
#include "D3d/dxsound.h"

#include <algorithm>

#include "D3d/dxerror.h"
#include "D3d/dxinit.h"
#include "D3d/dxsound_internal.h"
#include "core/system/sys.h"
#include "platform/bink.h"

std::unique_ptr<IPlatSoundBuffer> PrimaryBuffer;
std::unique_ptr<IPlatSoundBuffer> DXSoundSlots[DXSOUND_SLOTS];
SDXSoundVoice DXSoundVoices[DXSOUND_VOICES];

IPlatSound* DXSound_Device() { return DXDirectSound ? DXDirectSound->mpDevice.get() : nullptr; }

bool DXSound_Failed(PlatResult result, int32_t line) {
    if (result == PLAT_OK) return false;
    DXINIT_ReportDSError(result, DXERROR_FILE_DXSOUND, line);
    if (!Plat_Failed(result)) return false;
    DXINIT_FatalExit(result);
    return true;
}

namespace {
// The voice's buffer; null for a free voice or an index out of range.
IPlatSoundBuffer* VoiceBuffer(int32_t voice) {
    if (voice < 0 || voice >= DXSOUND_VOICES) {
        Sys_Assert("Bad voice number %d", voice);
        return nullptr;
    }
    return DXSoundVoices[voice].mpBuffer.get();
}
}  // namespace

void DXSOUND_Init() {
    PrimaryBuffer.reset();
    for (auto& slot : DXSoundSlots)
        slot.reset();
    for (SDXSoundVoice& v : DXSoundVoices)
        v = SDXSoundVoice{};
    IPlatSound* pDevice = DXSound_Device();
    if (!pDevice) return;
    SPlatSoundBufferDesc desc;
    desc.mFlags = PLATSB_PRIMARY | PLATSB_CTRLVOLUME;
    if (DXSound_Failed(pDevice->CreateBuffer(desc, PrimaryBuffer), __LINE__)) return;
    if (DXSound_Failed(PrimaryBuffer->SetVolume(0), __LINE__)) return;
    DXSound_Failed(PrimaryBuffer->Play(PLATSB_PLAY_LOOPING), __LINE__);
}

void DXSOUND_Shutdown() {
    // Taken out first: the fatal path of a failed stop comes back here.
    std::unique_ptr<IPlatSoundBuffer> primary = std::move(PrimaryBuffer);
    if (primary && DXSound_Failed(primary->Stop(), __LINE__)) return;
    primary.reset();
    for (SDXSoundVoice& v : DXSoundVoices)
        v = SDXSoundVoice{};
    DXSOUND_FreeBank(nullptr, true);
}

bool DXSOUND_SetBinkOutput() {
    if (!DXDirectSound) return false;
    Plat_BinkSetSoundOutput(DXDirectSound->mpDevice.get());
    return true;
}

void DXSOUND_CreateVoice(int32_t voice, int32_t sample, bool levelBank) {
    if (voice < 0 || voice >= DXSOUND_VOICES) {
        Sys_Assert("Bad voice number %d", voice);
        return;
    }
    SDXSoundVoice& v = DXSoundVoices[voice];
    v = SDXSoundVoice{};
    IPlatSound* pDevice = DXSound_Device();
    const int32_t slot = sample + (levelBank ? DXSOUND_LEVEL_SLOT_BASE : 0);
    if (!pDevice || sample < 0 || sample >= DXSOUND_BANK_SLOTS || !DXSoundSlots[slot]) return;
    std::unique_ptr<IPlatSoundBuffer> duplicate;
    if (DXSound_Failed(pDevice->DuplicateBuffer(DXSoundSlots[slot].get(), duplicate), __LINE__)) return;
    uint32_t frequency = 0;
    if (DXSound_Failed(duplicate->GetFrequency(frequency), __LINE__)) return;
    v.mpBuffer = std::move(duplicate);
    v.mBaseFrequency = frequency;
}

void DXSOUND_ReleaseVoice(int32_t voice) {
    if (VoiceBuffer(voice)) DXSoundVoices[voice] = SDXSoundVoice{};
}

void DXSOUND_PlayVoice(int32_t voice, bool looping) {
    if (IPlatSoundBuffer* p = VoiceBuffer(voice)) DXSound_Failed(p->Play(looping ? PLATSB_PLAY_LOOPING : 0), __LINE__);
}

void DXSOUND_StopVoice(int32_t voice) {
    if (IPlatSoundBuffer* p = VoiceBuffer(voice)) DXSound_Failed(p->Stop(), __LINE__);
}

int32_t DXSOUND_VolumeToHundredthsDb(int32_t volumeByte) { return (std::clamp(volumeByte, 0, 255) - 255) * 39; }

int32_t DXSOUND_PanToDevice(int32_t pan) { return std::clamp(pan, 0, 31) * 645 - 10000; }

uint32_t DXSOUND_PitchToFrequency(int32_t value, uint32_t baseFrequency) {
    if (value == 0) return PLATSB_FREQUENCY_ORIGINAL;
    const float hz = float(value) / 1200.0f * float(baseFrequency);
    // Below the device's minimum the call would fail and end the game: the rate is held at the limits.
    if (!(hz >= float(PLATSB_FREQUENCY_MIN))) return PLATSB_FREQUENCY_MIN;
    if (hz >= float(PLATSB_FREQUENCY_MAX)) return PLATSB_FREQUENCY_MAX;
    return uint32_t(hz);
}

void DXSOUND_SetVoiceVolume(int32_t voice, int32_t volumeByte) {
    if (IPlatSoundBuffer* p = VoiceBuffer(voice))
        DXSound_Failed(p->SetVolume(DXSOUND_VolumeToHundredthsDb(volumeByte)), __LINE__);
}

void DXSOUND_SetVoicePan(int32_t voice, int32_t pan) {
    if (IPlatSoundBuffer* p = VoiceBuffer(voice)) DXSound_Failed(p->SetPan(DXSOUND_PanToDevice(pan)), __LINE__);
}

void DXSOUND_SetVoicePitch(int32_t voice, int32_t value) {
    if (IPlatSoundBuffer* p = VoiceBuffer(voice))
        DXSound_Failed(p->SetFrequency(DXSOUND_PitchToFrequency(value, DXSoundVoices[voice].mBaseFrequency)), __LINE__);
}

int32_t DXSOUND_GetVoiceStatus(int32_t voice) {
    IPlatSoundBuffer* p = VoiceBuffer(voice);
    uint32_t status = 0;
    if (!p || p->GetStatus(status) != PLAT_OK) return 0;
    return (status & PLATSB_STATUS_LOOPING) ? 1 : 0;
}
