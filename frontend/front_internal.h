// The front end's own helpers: pad 0's button numbers, the volume of its sounds and the frame of its
// modal screens that run inside the level flow.
#pragma once

#include <cstdint>

constexpr int32_t PADBTN_KICK = 2, PADBTN_JUMP = 3, PADBTN_START = 14;
constexpr int32_t FRONT_SOUND_VOLUME = 0x2000;
constexpr uint16_t SND_ACCEPT = 31, SND_BACK = 35, SND_PAUSE = 30, SND_GAME_OVER = 21;

// One frame of a modal screen: draws, presents, polls the pads and waits for the next tick, running the
// speech service itself meanwhile. False once the window has been closed, so no modal loop outlives it.
bool Front_ModalFrame(void (*pDraw)(void*), void* pContext);
// Every sound the front end plays goes through here; tests watch them with the observer.
void Front_PlaySound(uint16_t id);
extern void (*FrontSoundObserver)(uint16_t id);
// Clears a pad 0 button's press so that only a new press is seen.
void Front_ConsumePress(int32_t button);
