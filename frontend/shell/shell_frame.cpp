// The frame loop that every shell screen repeats: opening and ending the frame, the pacing to two ticks
// a frame, leaving a screen, the title and background, and the front-end view of the menus' models.

#include "core/input/pad.h"
#include "core/math/matrix.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/system/winshell.h"
#include "core/util/rand.h"
#include "frontend/front.h"
#include "frontend/pcmenu.h"
#include "frontend/menu.h"
#include "render/hud_draw.h"
#include "frontend/shell/shell_internal.h"
#include "render/dcrender.h"
#include "render/pcrender.h"
#include "render/spool.h"
#include "render/text.h"
#include "world/trig.h"

// Keeps what the shell's screens share from frame to frame. A screen calls Shell_BeginFrame,
// draws, calls Shell_EndFrame and passes the tick it was given to Shell_FrameTail, which paces the
// loop; Shell_LeaveScreen closes the last frame. Sound, speech and screen names pass through
// wrappers that tell an observer first, when one is set. The drawing helpers put back the text
// depth, font and model link they change.
const uint8_t* MenuBackground = nullptr;
const SLightingRecord ShellNeutralLighting = {
    {{-2047, -2896, -2047}, {0, 0, 4096}, {0, 0, -4096}}, 0, {{2048, 2048, 2048}, {2048, 2048, 2048}, {2048, 2048, 2048}},
    0, {2048, 2048, 2048}};
void (*ShellScreenObserver)(const char* pName) = nullptr;

void (*ShellSoundObserver)(uint16_t id, int32_t volume) = nullptr;

void Shell_PlaySound(uint16_t id, int32_t volume) {
    if (ShellSoundObserver) ShellSoundObserver(id, volume);
    DCSFX_Play(id, volume, 0);
}

void (*ShellSpeechObserver)(int32_t line, int32_t variant) = nullptr;

void Shell_PlaySpeech(int32_t line, int32_t variant) {
    if (ShellSpeechObserver) ShellSpeechObserver(line, variant);
    Speech_PlayItem(line, variant, 0);
}

void Shell_StopSpeech() {
    if (ShellSpeechObserver) ShellSpeechObserver(-1, -1);
    Speech_Stop();
}

void Shell_ClearPress(int32_t button) { Pads[0].mButtons[button].mPressed = 0; }

void Shell_NoteScreen(const char* pName) {
    if (ShellScreenObserver) ShellScreenObserver(pName);
}

void Shell_Assert(const char* pName) {
    if (!ShellInitialised) Sys_Assert("Called %s() without shell initialised", pName);
}

// The flag is an atomic that is read afresh on each call and not cleared here, so nested menus can
// each see it and unwind in turn.
bool Shell_QuitSeen() { return WinQuitSeen.load(); }

uint32_t Shell_BeginFrame() {
    // The other draw buffer, its primitives from the start: without the switch the cursor only grows
    // and a screen open for a few seconds loses its 2-D pieces.
    Sys_BeginDrawBuffer();
    Main_SetPolyBufferLimit();
    // Taken before drawing starts, so Shell_FrameTail can tell whether the frame's own work
    // already used up a tick.
    const uint32_t start = TickCount.load();
    // A draw frame may already be open, and a second one must not be started inside it.
    if (!PCRender_InFrame()) PCRender_BeginFrame(1, -1);
    return start;
}

void Shell_EndFrame() {
    if (PCRender_InFrame()) PCRender_EndFrame(1);
}

void Shell_FrameTail(uint32_t startTick) {
    // A frame begun at tick 100 that is still at 100 here waits twice and ends at 102. One whose
    // work ran to 103 waits once, to 104.
    if (TickCount.load() == startTick) Utils_WaitTicks(1);
    TickCallbackOn = 0;
    Utils_WaitTicks(1);
    Sys_EndDrawBuffer();
    // Speech is stepped here unless the callback flag, cleared above, has been set again in the
    // meantime.
    if (!TickCallbackOn.load()) Speech_Update();
    TickCallbackOn = 1;
    PcMenu_Pump();
}

void Shell_LeaveScreen() {
    Utils_WaitTicks(1);
    Sys_EndDrawBuffer();
    Pad_Flush(nullptr);
}

// The text is centred on x, and the bar runs from barEdge to barExtra beyond the text's far side.
void Shell_DrawTitle(int32_t x, int32_t y, const char* pText, int32_t bigFont, int32_t barEdge, int32_t barExtra,
                     int32_t barY, int32_t barHeight) {
    Text_SetAlign(0);
    Text_SetColour(128, 128, 128);
    Text_SetShadowColour(69, 60, 107);
    if (bigFont) Front_UseBigFont();
    Text_SetDepthMode(4094);
    Text_Print(x, y, pText);
    // Measured while the title's font is still current; after the switch back the width would be
    // that of the normal font.
    const int32_t half = Text_GetWidth(pText) / 2;
    // With x 100, half 40, edge 0 and extra 150 the length is 290, so the bar ends at 290. With
    // the edge at 512, x 400 and extra 20 it is -172: a negative length runs left from the edge,
    // to 340.
    const int32_t length = barEdge < x ? half - barEdge + x + barExtra : x - half - barEdge - barExtra;
    Front_DrawTitleBar(barEdge, y + barY, length, barHeight);
    Text_SetDepthMode(0);
    if (bigFont) Front_UseNormalFont();
}

void Shell_DrawBackground() {
    // Tries again on each call while the animation is missing; until it is found, nothing is
    // drawn.
    if (!MenuBackground) Spool_CreateAnimAccess("menubg", &MenuBackground);
    STexAnimFrame frame;
    if (!MenuBackground || !Hud_GetAnimFrame(MenuBackground, 0, &frame)) return;
    PCRender_DrawTexturePoly(frame.mpTexture, 0, 0, 512, 240, -1.0f, 128);
}

// The diagonal of 4096 is one in the matrix's fixed point, which makes it the identity.
void Shell_ResetView() {
    ViewPoint.mPosition = CVector{};
    ViewPoint.mOrientation = SMatrix{};
    for (int32_t i = 0; i < 3; ++i)
        ViewPoint.mOrientation.m[i][i] = 4096;
    ViewPoint.mOrientation.t = CVector{};
}

void Shell_DrawModel(CBody* pModel) {
    if (!pModel) return;
    DCRender_SetupFrame(&ViewPoint, &RenderView, nullptr);
    CBody* pNext = pModel->mpNext;
    pModel->mpNext = nullptr;  // the menus' models belong to no list: draw this one alone
    DCRender_DrawItemList(pModel);
    // Restores the link that was cut for drawing, so the caller's model comes back unchanged.
    pModel->mpNext = pNext;
    DCRender_DrawLetterbox();
}

void Shell_ClearItemLists() {
    // The hook may be unset, in which case there is nothing to clear.
    if (TrigFlow.mpClearItemLists) TrigFlow.mpClearItemLists();
}

// The seed depends on how long the player spent in the menus, so levels do not start from the same
// random sequence each time.
void Shell_SeedRandom() {
    Rand_Seed(int32_t(TickCount.load()));
    for (int32_t i = 0; i < 10000; ++i)
        Rand_Int(10);
}

bool Shell_MenuAccepted(CMenu& menu) {
    // Rejects a selection outside the entry table before the click test looks at the selected
    // entry.
    if (menu.mSelected >= MAXMENUENTRIES) return false;
    return PcMenu_KeyPressed(MENUKEYS_ACCEPT, true, true) || PcMenu_ClickedSelected(menu);
}

bool Shell_MenuBack() { return PcMenu_KeyPressed(MENUKEYS_BACK, true, true); }
