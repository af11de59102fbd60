// The name entry: up to eight letters, digits and blanks typed on the keyboard, for a save's name or a
// cheat word. A name holding a filtered word brings the hero in, who swaps it for a harmless word.
#include <cstring>

#include "D3d/dxinput.h"
#include "core/input/pad.h"
#include "core/input/pcinput.h"
#include "core/math/matrix.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "frontend/front.h"
#include "frontend/pcmenu.h"
#include "frontend/menu.h"
#include "frontend/shell/shell_internal.h"
#include "render/dcrender.h"
#include "render/spool.h"
#include "render/text.h"

// The project's own list of words refused as names.
const char* const NameFilterWords[] = {"BADWORD"};
// Worked out from the array, so a word added to the list is searched for without any other change.
const int32_t NumNameFilterWords = int32_t(sizeof NameFilterWords / sizeof NameFilterWords[0]);
// The count of 30 is repeated in the Rand_Int call that picks a word, so change both together. The
// longest words, such as "cinnamon", fill the eight places exactly.
const char* const NameReplacementWords[30] = {
    "flower", "happy",  "pretty",   "puppy",    "bunny",    "donut",   "lolly",   "love",    "nice",  "cake",
    "poppy",  "fluffy", "cloud",    "rainbow",  "icecream", "sugar",   "windmill", "iowa",   "toffee", "taffy",
    "candy",  "sodapop", "bubble",  "cinnamon", "dinosaur", "balloon", "lobster", "honey",   "potato", "spice"};

namespace {
// The eight characters of a name and the terminator. Shell_InputName copies this many bytes from
// and to its caller's buffer, which must be at least that large.
constexpr int32_t BUFFER_BYTES = NAME_CHARS + 1;

const SLightingRecord DropInLighting = {
    {{-2047, -2896, -2047}, {0, 0, 4096}, {0, 0, -4096}}, 0, {{1440, 1920, 1760}, {1440, 1920, 1760}, {1440, 1920, 1760}},
    0, {1600, 1600, 1600}};

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Returns a new object that the caller must delete. It starts below its resting place, at the same
// height that Shell_InputName later uses to decide that the hero has gone.
CShellDropIn* NewDropIn() {
    CShellDropIn* pDropIn = new CShellDropIn;
    if (!pDropIn) return nullptr;
    if (Spool_FindPSX("vantor") >= 0) {
        pDropIn->SetModel("vantor");
        pDropIn->mModel = 0;
        pDropIn->mFlags |= 0x480;
        pDropIn->mpLighting = &DropInLighting;
        pDropIn->RunAnim(0, 0, -1);
        pDropIn->mFrame = 18;
    } else {
        // Without the model the object is hidden but still moves, so its departure can trigger the
        // swap of the name.
        pDropIn->mFlags |= CBody::BODYFLAG_HIDDEN;
    }
    pDropIn->mPos = CVector{-440 * 4096, 260 * 4096, 500 * 4096};
    pDropIn->mAngles.y = -650;
    return pDropIn;
}
}  // namespace

// Returns the index of the first listed word found anywhere in the text, ignoring case, or -1. At
// most nine bytes are read, so the text may lack a terminator. "XBADWORD" matches at position 1,
// because 1 + 7 is still within its 8 characters.
int32_t Shell_FindFilterWord(const char* pText) {
    const size_t n = strnlen(pText, BUFFER_BYTES);
    for (int32_t w = 0; w < NumNameFilterWords; ++w) {
        const char* pWord = NameFilterWords[w];
        const size_t len = std::strlen(pWord);
        for (size_t at = 0; at + len <= n; ++at) {
            size_t k = 0;
            while (k < len && Upper(pText[at + k]) == Upper(pWord[k]))
                ++k;
            if (k == len) return w;
        }
    }
    return -1;
}

// Moves the hero by 20 units a call: up from 260 to 145, where the sixth step would reach 140 and
// is held at 145. After the 60th count he sinks again, and the sixth step down brings him to 265,
// past the 260 at which the name screen removes him.
void CShellDropIn::Update() {
    ++mFrames;
    if (mFrames <= 60) {
        mPos.y -= 20 * 4096;
        if (mPos.y < 145 * 4096) mPos.y = 145 * 4096;
    } else {
        mPos.y += 20 * 4096;
    }
    if (!(mFlags & BODYFLAG_HIDDEN)) {
        // Alternates between animations 0 and 100 each time one ends. The name screen waits for
        // 100 before it swaps the text.
        if (mAnimDone) RunAnim(mAnim == 0 ? 100 : 0, 0, -1);
        StepAnim();
        // The flag keeps this to one sound per visit, although frame 7 can come round again as the
        // animations repeat.
        if (mFrame == 7 && !mSoundPlayed) {
            Shell_PlaySound(uint16_t(14 + Rand_Int(4)));
            mSoundPlayed = 1;
        }
        DCRender_SetItemMatrix(this);
    }
}

// Edits the caller's buffer in place. Returns 1 with the name terminated after its last typed
// character, or 0 with the original bytes put back after a cancel or a quit.
int32_t Shell_InputName(char* pBuffer, int32_t slideIn, int32_t cheatMode, const char* pMessage) {
    Shell_Assert("Shell_InputName");
    Shell_NoteScreen("Shell_InputName");
    // With a message, the text shakes and the message shows for 90 frames. The amplitude starts at
    // 32 and loses 2 a frame, so the shake is over after 16 frames.
    int32_t shakeAmplitude = pMessage ? 32 : 0, shakeOffset = pMessage ? 32 : 0, countdown = pMessage ? 90 : 0;
    int32_t shakePhase = 0;
    Shell_SeedRandom();
    Utils_WaitTicks(1);
    Sys_EndDrawBuffer();

    char saved[BUFFER_BYTES], held[BUFFER_BYTES];
    std::memcpy(saved, pBuffer, BUFFER_BYTES);
    // A starting text without its terminator within the buffer counts as its first eight characters.
    int32_t length = int32_t(strnlen(pBuffer, NAME_CHARS));
    // Dots mark the places still free, both on screen and in the code. They cannot be typed, so
    // for typed text the first dot is the end of the name.
    for (int32_t i = length; i < NAME_CHARS; ++i)
        pBuffer[i] = '.';
    pBuffer[NAME_CHARS] = 0;
    std::memcpy(held, pBuffer, BUFFER_BYTES);
    Shell_ResetView();
    int32_t titleX = slideIn ? 0 : 128;
    CShellDropIn* pDropIn = nullptr;
    bool swapped = true;  // whether the held text has reached the buffer
    int32_t result = -1;

    while (result < 0) {
        const uint32_t start = Shell_BeginFrame();
        Text_SetColour(69, 60, 107);
        Text_SetDepthMode(4095);
        Text_SetAlign(0);
        Text_Print(256 + shakeOffset, 196, pBuffer);
        Shell_DrawBackground();
        Shell_DrawScreenTitle(titleX, cheatMode ? "enter cheat" : "Input name");
        Text_SetColour(128, 128, 128);
        Text_Print(256 + shakeOffset, 167, "Finish");
        if (pDropIn) Shell_DrawModel(pDropIn);
        if (countdown > 0) {
            Front_UseMenuFont();
            Text_SetColour(100, 100, 100);
            Text_SetShadowColour(100, 100, 100);
            Text_SetAlign(0);
            Text_Print(256, 55, pMessage);
            Front_UseNormalFont();
            Front_UseNormalFontColours();
        }
        PcMenu_DrawCursor();
        Shell_EndFrame();
        titleX = Front_EaseTo(titleX, 128);
        shakePhase += 690;
        shakeAmplitude = shakeAmplitude - 2 < 0 ? 0 : shakeAmplitude - 2;
        // The cosine is scaled by 4096, so the offset swings between plus and minus the current
        // amplitude and settles at 0 with it.
        shakeOffset = Math_Cos(shakePhase) * shakeAmplitude / 4096;
        if (countdown > 0) --countdown;
        Pad_Poll();
        if (pDropIn) Pad_Reset(nullptr);

        // Goes through all 256 key codes and decides by the key's name, so several keys pressed in
        // one frame are entered in code order, not in the order typed.
        for (uint32_t key = 0; key < 256; ++key) {
            if (!PCINPUT_GetKey(key, true)) continue;
            char name[DXINPUT_NAME_SIZE] = {};
            DXINPUT_GetKeyName(key, name);
            // One-character names are the candidates for letters and digits. Keys with longer
            // names get past this test and are compared with BACK and SPACE.
            const bool single = name[0] && !name[1];
            if (single && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
                if (length < NAME_CHARS) {
                    pBuffer[length++] = name[0];
                    Shell_PlaySound(SHELL_SOUND_ACCEPT);
                }
            } else if (std::strcmp(name, "BACK") == 0) {
                if (length > 0) {
                    pBuffer[--length] = '.';
                    Shell_PlaySound(SHELL_SOUND_MOVE, SHELL_MOVE_VOLUME);
                }
            } else if (std::strcmp(name, "SPACE") == 0) {
                if (length < NAME_CHARS) {
                    pBuffer[length++] = ' ';
                    Shell_PlaySound(SHELL_SOUND_MOVE, SHELL_MOVE_VOLUME);
                }
            }
        }

        if (PcMenu_KeyPressed(MENUKEYS_ACCEPT, true, true)) {
            std::memcpy(held, pBuffer, BUFFER_BYTES);
            // A refused name does not end the screen. The replacement is prepared in held, padded
            // with dots to the full width, and shown only when the hero reaches the right moment;
            // the player can then accept or edit it.
            if (Shell_FindFilterWord(pBuffer) >= 0) {
                const char* pWord = NameReplacementWords[Rand_Int(30)];
                const int32_t n = int32_t(strnlen(pWord, NAME_CHARS));
                std::memcpy(held, pWord, size_t(n));
                for (int32_t i = n; i < NAME_CHARS; ++i)
                    held[i] = '.';
                held[NAME_CHARS] = 0;
                length = n;
                // A visit still under way is dropped first, so there is never more than one hero,
                // and the new one starts from the beginning.
                delete pDropIn;
                pDropIn = NewDropIn();
                // An empty entry has a dot in its first place and is not accepted, so the loop
                // just goes on. A leading blank does count as a character.
                swapped = false;
            } else if (pBuffer[0] != '.') {
                // Finds no dot when all eight places are filled; the terminator set at the start
                // then ends the name.
                char* pDot = std::strchr(pBuffer, '.');
                if (pDot) *pDot = 0;
                result = 1;
                break;
            }
        }
        if (PcMenu_KeyPressed(MENUKEYS_BACK, true, true)) {
            std::memcpy(pBuffer, saved, BUFFER_BYTES);
            result = 0;
            break;
        }
        if (pDropIn) {
            pDropIn->Update();
            // Swapped once the hero's move reaches its sixth frame, whichever frame a slow frame lands on,
            // and at the latest when he leaves.
            if (!swapped && pDropIn->mAnim == 100 && pDropIn->mFrame >= 6) {
                std::memcpy(pBuffer, held, BUFFER_BYTES);
                swapped = true;
            }
            // The hero starts exactly at this height and is moved up before the first test, so the
            // strict comparison holds only on his way out.
            if (pDropIn->mPos.y > 260 * 4096) {
                if (!swapped) std::memcpy(pBuffer, held, BUFFER_BYTES);
                swapped = true;
                delete pDropIn;
                pDropIn = nullptr;
            }
        }
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) {
            std::memcpy(pBuffer, saved, BUFFER_BYTES);
            result = 0;
        }
    }
    delete pDropIn;
    Shell_LeaveScreen();
    return result;
}
