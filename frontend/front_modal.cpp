// The frame of the front end's modal screens inside the level flow (save question, game over, covers).
#include <atomic>

#include "core/input/pad.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/system/winshell.h"
#include "frontend/front_internal.h"
#include "render/pcrender.h"

bool Front_ModalFrame(void (*pDraw)(void*), void* pContext) {
    Sys_BeginDrawBuffer();
    Main_SetPolyBufferLimit();
    PCRender_BeginFrame(1, -1);
    if (pDraw) pDraw(pContext);
    Sys_EndDrawBuffer();
    PCRender_EndFrame(1);
    Pad_Poll();
    TickCallbackOn = 0;  // the speech service runs here while the screen waits
    Utils_WaitTicks(1);
    Speech_Update();
    TickCallbackOn = 1;
    if (Win_PumpMessages() == -1) WinQuitSeen = true;
    return !WinQuitSeen.load();
}

void Front_ConsumePress(int32_t button) { Pads[0].mButtons[button].mPressed = 0; }

void (*FrontSoundObserver)(uint16_t id) = nullptr;

void Front_PlaySound(uint16_t id) {
    if (FrontSoundObserver) FrontSoundObserver(id);
    DCSFX_Play(id, FRONT_SOUND_VOLUME, 0);
}
