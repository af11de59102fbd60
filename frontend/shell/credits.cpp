// The credits: credits.txt read into coloured lines and rolled up the screen over the posing hero.
#include <algorithm>
#include <cstring>

#include "core/file/file.h"
#include "core/input/pad.h"
#include "core/memory/mem.h"
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "effects/bit.h"
#include "frontend/front.h"
#include "frontend/pcmenu.h"
#include "frontend/menu.h"
#include "frontend/shell/shell_internal.h"
#include "render/text.h"

namespace {
constexpr int32_t LINE_CHARS = 39;
constexpr int32_t LINE_HEIGHT = 15;
// Scroll positions count 4096 to a pixel, so this step moves the text up one pixel each frame.
constexpr int32_t SCROLL_STEP = 4096;
constexpr uint16_t END = 0xFFFF;
constexpr uint16_t CREDITS_1[] = {0, 1, 21, 21, 21, 11, END};
constexpr uint16_t CREDITS_2[] = {294, 33, 34, 34, 34, 35, 34, 36, 293, END};
constexpr uint16_t CREDITS_3[] = {0, 290, 291, 292, END};

bool LineEnd(uint8_t c) { return c == '\r' || c == '\n'; }

// Skips blanks, tabs and commas, never past the line's end or the data's.
size_t SkipSeparators(std::span<const uint8_t> text, size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == ','))
        ++at;
    return at;
}

// Reads digits from *pAt and leaves *pAt on the first character that is not one. The mask keeps
// the value modulo 256 at each step, so a long run of digits cannot overflow: "300" goes 3, 30,
// then 300 & 255 = 44. Without a digit the result is 0 and *pAt stays put.
uint8_t ReadNumber(std::span<const uint8_t> text, size_t* pAt) {
    uint32_t value = 0;
    while (*pAt < text.size() && text[*pAt] >= '0' && text[*pAt] <= '9')
        value = (value * 10 + uint32_t(text[(*pAt)++] - '0')) & 0xFF;
    return uint8_t(value);
}
}  // namespace

// Fills at most CREDIT_LINES entries of pLines and returns how many. A line starting with "(" sets
// the colour for itself and the lines after it, so "(255,0,0)Name" makes Name and what follows red
// until the next definition. Blank lines also become entries, since the screen uses them as gaps.
// A "#" ends the credits only as the first character of a line.
int32_t Shell_ParseCredits(std::span<const uint8_t> text, SCreditLine* pLines) {
    uint8_t r = 128, g = 128, b = 128;
    size_t at = 0;
    int32_t count = 0;
    while (at < text.size() && count < CREDIT_LINES) {
        if (text[at] == '#') break;
        if (text[at] == '(') {
            ++at;
            at = SkipSeparators(text, at);
            // A definition cut short by the line's end gives 0 for the missing parts, because
            // neither helper passes a line end: "(10" reads as 10, 0, 0.
            r = ReadNumber(text, &at);
            at = SkipSeparators(text, at);
            g = ReadNumber(text, &at);
            at = SkipSeparators(text, at);
            b = ReadNumber(text, &at);
            at = SkipSeparators(text, at);
            if (at < text.size() && text[at] != ')') Sys_Assert("Missing ) in rgb definition in credits text");
            // Whatever stands in the place of the ")" is skipped, but never the line's end.
            if (at < text.size() && !LineEnd(text[at])) ++at;
        }
        SCreditLine& line = pLines[count++];
        line.r = r;
        line.g = g;
        line.b = b;
        int32_t n = 0;
        while (at < text.size() && !LineEnd(text[at])) {
            // Characters past the 39th are dropped but still consumed, so the rest of a long line
            // does not turn into a line of its own. The text therefore needs room for 40 bytes
            // with its terminator.
            if (n < LINE_CHARS) line.text[n++] = char(text[at]);
            ++at;
        }
        line.text[n] = 0;
        // A line ends at CR LF, CR or LF.
        if (at < text.size() && text[at] == '\r') ++at;
        if (at < text.size() && text[at] == '\n') ++at;
    }
    return count;
}

// Runs the whole screen until a key, the last line or a quit ends it. Each frame draws first and
// then reads input, scrolls and updates the hero, so the first frame is drawn with no hero yet.
void Shell_Credits() {
    Shell_NoteScreen("Shell_Credits");
    ClearColour = int32_t(0xFF000000u);
    Sys_SetClearColour();
    SCreditLine* pLines = static_cast<SCreditLine*>(Mem_NewAligned(sizeof(SCreditLine) * CREDIT_LINES, 0, 1, 0, 1));
    // The count stays 0 when the file or a buffer cannot be had. The loop then still runs, but
    // ends when the first line height has scrolled by, after 15 frames.
    int32_t count = 0;
    const uint32_t size = File_Open("credits.txt");
    if (size && pLines) {
        uint8_t* pText = static_cast<uint8_t*>(Mem_NewAligned(size, 0, 1, 0, 1));
        if (pText) {
            File_Read(pText);
            count = Shell_ParseCredits(std::span<const uint8_t>(pText, size), pLines);
            Mem_Delete(pText);
        }
    }
    Shell_ResetView();
    int32_t scroll = 0, first = 0;
    CShellCharacter* pHero = nullptr;
    for (;;) {
        IdleTicks = 0;
        const uint32_t start = Shell_BeginFrame();
        Shell_DrawModel(pHero);
        Bit_Display();
        Front_UseNormalFont();
        Front_UseNormalFontColours();
        Text_SetAlign(1);
        int32_t y = scroll / 4096;
        // Only the lines on screen are drawn. The top line, first, sits between 0 and -14, and the
        // loop stops at 260, which makes 18 or 19 lines.
        for (int32_t i = first; i < count && y < 260; ++i, y += LINE_HEIGHT) {
            const SCreditLine& line = pLines[i];
            // The loop header still advances y here, so an empty line keeps its 15 pixels of
            // space.
            if (!line.text[0]) continue;
            Text_SetColour(line.r, line.g, line.b);
            // The shadow is the line's colour at 150/256 of its strength: 128 becomes 75.
            Text_SetShadowColour(line.r * 150 / 256, line.g * 150 / 256, line.b * 150 / 256);
            Text_Print(40, y, line.text);
        }
        Shell_EndFrame();
        Pad_Poll();
        // While pad 0 reports type 0 the hero is gone, and the null pointer makes the code below
        // build a new one afterwards. The quit test keeps this wait from holding up a shutdown.
        while (Pads[0].mPadType == 0 && !Shell_QuitSeen()) {
            delete pHero;
            pHero = nullptr;
            CheckForPadUnplugged();
        }
        if (PcMenu_KeyPressed(MENUKEY_RETURN | MENUKEY_ESCAPE | MENUKEY_MOUSE_LEFT | MENUKEY_MOUSE_RIGHT |
                                  MENUKEY_JOY_JUMP | MENUKEY_JOY_KICK | MENUKEY_JOY_START,
                              true, true)) {
            for (int32_t button : {SHELL_PAD_JUMP, SHELL_PAD_WEB, SHELL_PAD_KICK, SHELL_PAD_PUNCH, SHELL_PAD_START})
                Shell_ClearPress(button);
            break;
        }
        scroll -= SCROLL_STEP;
        // After 15 steps the second line has reached the place of the first. Dropping the first
        // line and setting the scroll back to 0 therefore shows no jump.
        if (scroll <= -LINE_HEIGHT * SCROLL_STEP) {
            scroll = 0;
            if (++first >= count) break;
        }
        // Runs in the first pass and again after a pad wait has deleted the hero. The speech item
        // starts along with him.
        if (!pHero) {
            pHero = new CShellCharacter("vantor", 50, 4096, -32, 0, CREDITS_1, CREDITS_2, CREDITS_3, nullptr, nullptr, 0,
                                         nullptr);
            if (pHero) {
                pHero->mPos = CVector{50 * 4096, 0, 350 * 4096};
                pHero->mAngles.y = 3584;
                pHero->mViewerFlag = 1;
            }
            Speech_PlayItem(67, 14, 0);
        }
        if (pHero) pHero->Update();
        Bit_UpdateAll();
        Bit_Reap();
        // Status 4 starts the same item again, with the gap zeroed first, so the speech repeats
        // for as long as the screen is up.
        if (Speech_GetStatus() == 4) {
            Speech_Stop();
            SpeechGap = 0;
            Speech_PlayItem(67, 14, 0);
        }
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) break;
    }
    delete pHero;
    if (pLines) Mem_Delete(pLines);
    Shell_ClearItemLists();
    PadIdlePolls = 0;
    Speech_Stop();
    Text_ClearAll();
    Shell_LeaveScreen();
}
