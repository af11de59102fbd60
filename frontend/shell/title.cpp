// The legal notice (once a run) and the title picture (each return to the title).
#include "core/input/pad.h"
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "core/util/rand.h"
#include "frontend/front.h"
#include "frontend/pcmenu.h"
#include "frontend/shell/shell_internal.h"
#include "render/image.h"
#include "render/pcrender.h"
#include "render/text.h"

uint8_t LegalShown = 0;

namespace {
void DrawPicture(SlicedImageBMP* pPicture) {
    if (!PCRender_InFrame()) PCRender_BeginFrame(1, -1);
    if (pPicture) pPicture->Draw(0, 0, 8, -1.0f);
}
void ClearPresses() {
    Pad_Flush(nullptr);
    Pad_Poll();
    Pad_Flush(nullptr);
}
}  // namespace

void Shell_LegalScreen() {
    if (LegalShown) return;
    Shell_NoteScreen("Shell_LegalScreen");
    LegalShown = 1;
    ClearPresses();
    SlicedImageBMP* pPicture = new SlicedImageBMP("LegalPC.bmp", 0, 0, 0, 0);
    const uint32_t end = TickCount.load() + 180;
    // No key ends it early, and its frames are not paced by ticks.
    while (TickCount.load() <= end && !Shell_QuitSeen()) {
        DrawPicture(pPicture);
        Shell_EndFrame();
        Pad_Poll();
        PcMenu_Pump();
    }
    delete pPicture;
    Text_ClearAll();
    Pad_Flush(nullptr);
}

void Shell_TitleScreen() {
    Shell_NoteScreen("Shell_TitleScreen");
    ClearPresses();
    SlicedImageBMP* pPicture = new SlicedImageBMP("title.bmp", 0, 0, 0, 0);
    Speech_PlayItem(67, 13, 0);
    while (!Shell_QuitSeen()) {
        DrawPicture(pPicture);
        Front_DrawControllerRemoved();
        Shell_EndFrame();
        Pad_Poll();
        PcMenu_Pump();
        // Latched: a Return held since before the picture counts once, as a press does.
        if (PcMenu_KeyPressed(MENUKEY_RETURN | MENUKEY_JOY_START, false, true)) break;
    }
    Shell_ClearPress(SHELL_PAD_START);
    delete pPicture;
    Speech_Stop();
    Text_ClearAll();
    Shell_SeedRandom();
    Rand_Shuffle(TargetPracticeOrder, TARGET_PRACTICE_LEVELS);
    Pad_Flush(nullptr);
}
