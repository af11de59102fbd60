// The sdl backend's sound output: SDL's audio device pulls the mix from its own thread. The callback
// holds the one sound lock only while it renders the block SDL asks for, and allocates nothing.
#include <SDL.h>

#include "platform/plat_sound_internal.h"

namespace {
// Main-thread only: opened and closed by the sound device.
SDL_AudioDeviceID AudioDevice = 0;

void SDLCALL AudioCallback(void* pUser, Uint8* pStream, int length) {
    auto* pMixer = static_cast<CPlatMixer*>(pUser);
    std::lock_guard<std::mutex> lock(PlatSnd_Lock());
    pMixer->RenderLocked(reinterpret_cast<int16_t*>(pStream), uint32_t(length) / 4);
}
}  // namespace

bool PlatSdl_OpenAudio(CPlatMixer* pMixer) {
    if (AudioDevice != 0) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = AudioCallback;
    want.userdata = pMixer;
    // SDL converts to whatever the device takes; only the rate may change, and the mixer follows it.
    AudioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (AudioDevice == 0 || have.freq <= 0) {
        if (AudioDevice != 0) SDL_CloseAudioDevice(AudioDevice);
        AudioDevice = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(PlatSnd_Lock());
        pMixer->mDeviceRate = uint32_t(have.freq);
    }
    SDL_PauseAudioDevice(AudioDevice, 0);
    return true;
}

void PlatSdl_CloseAudio() {
    if (AudioDevice == 0) return;
    SDL_CloseAudioDevice(AudioDevice);
    AudioDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
