// The options menu and the audio screen: three volume sliders, the mono or stereo switch and the reset to
// the initial levels. The live levels take effect at once; the configuration file is written on leaving.
#include <algorithm>

#include "core/config/cfg.h"
#include "core/input/pad.h"
#include "core/input/pcinput.h"
#include "core/save/savegame.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "frontend/front.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "frontend/shell/shell_internal.h"
#include "render/hud_draw.h"
#include "render/spool.h"
#include "render/text.h"

// The options menu runs one frame loop until the player picks an entry, and hands back that
// entry's code. The audio screen runs a similar loop in which each frame draws the current levels,
// polls the input, lets the menu move the selection and then applies at most one step to the
// selected row. Sliders keep no value of their own: drawing and dragging both work from the live
// level passed in, and a drag answers only with a direction. SliderDragging carries a drag from
// one frame to the next, so the loop must clear it when the button is up and on entering and
// leaving.
uint8_t SliderDragging = 0;

namespace {
// mpText is the menu label, mCode what Shell_Config returns for the row, and the two lines are the
// description shown while it is selected. mpLine2 may be null, mpLine1 is printed without a test.
struct SConfigEntry {
    const char* mpText;
    int32_t mCode;
    const char* mpLine1;
    const char* mpLine2;
};
// The order is the menu's order. Shell_Config's switch and CONFIG_JOYSTICK name these rows by
// number, so moving a row means changing them too.
constexpr SConfigEntry CONFIG_ENTRIES[] = {
    {"keyboard configuration", SHELL_KEYBOARD, "change keyboard configuration", nullptr},
    {"joystick configuration", SHELL_JOYSTICK, "change button configuration", "and controller settings"},
    {"music and sound", SHELL_AUDIO, "adjust volume settings", "for music and sound"},
    {"display options", SHELL_DISPLAY, "change display settings", nullptr},
    {"file system", SHELL_MEMORYCARD, "load or save a game", nullptr},
};
constexpr int32_t CONFIG_JOYSTICK = 1;

// The values double as menu row numbers, so AUDIO_ENTRIES must keep the same order. The three
// sliders come first: they index SLIDER_ROWS, and "entry <= AUDIO_MOVIE" is the test for a slider
// row.
enum EAudioEntry : int32_t { AUDIO_MUSIC, AUDIO_VOICE, AUDIO_MOVIE, AUDIO_MODE, AUDIO_RESET };
constexpr const char* AUDIO_ENTRIES[] = {"music and sfx level", "voice level", "movie level", "audio",
                                         "initial settings"};
constexpr int32_t SLIDER_X = 270;
constexpr int32_t SLIDER_ROWS[] = {81, 101, 121};  // y of the music, voice and movie sliders
// Together with SLIDER_X these bound the area where the mouse selects a row; for music that is x
// 270 to 480 and y 81 to 91.
constexpr int32_t SLIDER_ROW_RIGHT = 480, SLIDER_ROW_HEIGHT = 10;
constexpr int32_t MUSIC_FULL = 16383, LEVEL_FULL = 255;
// Both steps cross their range in sixteen presses: fifteen steps of 1024 give 15360 and the
// sixteenth is clamped to 16383; fifteen of 16 give 240 and the sixteenth stops at 255.
constexpr int32_t MUSIC_STEP = 1024, LEVEL_STEP = 16;
constexpr uint16_t SOUND_SAMPLE = 28;
constexpr uint32_t KEYS_LEFT_RIGHT = 0xc00c, KEYS_LEFT = 0x4004, KEYS_RIGHT = 0x8008;
constexpr int32_t HOLD_REPEAT_AFTER = 20;  // frames a held key waits before it repeats every second frame

// The drawn range is 0..256, but the voice and movie levels end at 255. Raising 255 to 256 lets
// the knob reach the end: 255 * 180 >> 8 is 179, while 256 gives the full 180.
int32_t ClampSliderValue(int32_t value) {
    value = std::clamp(value, 0, 256);
    return value == 255 ? 256 : value;
}
// Left edge of the knob, which travels 180 units from x + 9. At x = 270 a value of 128 gives 270 +
// 9 + 90 = 369.
int32_t KnobX(int32_t x, int32_t value) { return x + 9 + ((value * 180) >> 8); }

// A missing frame, texture or free quad leaves this piece out and the others are still drawn.
void SliderPiece(const uint8_t* pAnim, int32_t frame, float layer, int32_t x, int32_t y, int32_t w, int32_t h,
                 uint32_t colour, bool insetFarEdges) {
    STexAnimFrame f{};
    if (!Hud_GetAnimFrame(pAnim, frame, &f) || !f.mpTexture) return;
    STexQuadPrim* pQuad = Hud_NewTexturedQuadFor(&f);
    if (!pQuad) return;
    if (insetFarEdges) {
        Hud_DrawTexturePolyInset(layer, pQuad, f.mpTexture, x, y, w, h, colour);
        return;
    }
    Hud_DrawTexturePolyRect(layer, pQuad, &f, x, y, w, h, colour);
}

// The drawn value of a slider row: the music level is held in 0..16383, the others in 0..255.
int32_t SliderValue(int32_t row) {
    switch (row) {
        // Scales the music level to 0..256: 16383 gives 256, and the reset level 11087 gives 173.
        case AUDIO_MUSIC: return int32_t(SfxLevel) * 256 / MUSIC_FULL;
        case AUDIO_VOICE: return VoiceLevel;
        default: return MovieLevel;
    }
}

// A left click on the selected entry's text, left for the menu's own read: the input layer forgets the
// press so the menu does not also act on it.
bool ClickedSelectedText(const CMenu& menu) {
    // The index is tested first because mEntries is read with it below.
    if (menu.mSelected >= menu.mNumEntries || !PcMenu_KeyPressed(MENUKEY_MOUSE_LEFT, true, false)) return false;
    const char* pText = menu.mEntries[menu.mSelected].mpText;
    int32_t x = 0, y = 0;
    menu.GetEntryPosition(pText, &x, &y);
    // A click beside the text returns here with the press still in place, so the menu can act on
    // it.
    if (!PcMenu_MouseOverText(pText, x, y, menu.mJustify)) return false;
    PCINPUT_ClearMouseButton(0);
    return true;
}

// The sum is made and clamped in 32 bits and only then narrowed, so 16000 + 1024 becomes 16383 and
// 100 - 1024 becomes 0.
int16_t Step(int32_t level, int32_t delta, int32_t full) { return int16_t(std::clamp(level + delta, 0, full)); }
}  // namespace

// Returns the chosen entry's mCode, or 0 when the player goes back, the title is asked for or a
// quit is seen. defaultCode is one of the same codes and picks the row selected at the start.
int32_t Shell_Config(int32_t defaultCode) {
    Shell_Assert("Shell_Config");
    Shell_NoteScreen("Shell_Config");
    Front_UseNormalFont();
    CMenu* pMenu = new CMenu(254, 97, 0, 256, 256, 16);
    for (const SConfigEntry& e : CONFIG_ENTRIES)
        pMenu->AddEntry(e.mpText);
    // Without joystick buttons the joystick entry is not offered and the descriptions move up a line.
    const bool joystick = PCINPUT_GetJoyButtonCount() != 0;
    // Offset of the description lines: with a joystick they print at y 198 and 211, without one at
    // 180 and 193.
    int32_t a = 18;
    if (!joystick) {
        pMenu->DisableEntry(CONFIG_ENTRIES[CONFIG_JOYSTICK].mpText);
        a = 0;
    }
    int32_t select = 0;
    // Rows keep these numbers whether or not the joystick entry is disabled. A joystick default
    // without a joystick falls back to row 0, and so does an unknown code if the assert returns.
    switch (defaultCode) {
        case SHELL_MEMORYCARD: select = 4; break;
        case SHELL_KEYBOARD: select = 0; break;
        case SHELL_JOYSTICK: select = joystick ? CONFIG_JOYSTICK : 0; break;
        case SHELL_AUDIO: select = 2; break;
        case SHELL_DISPLAY: select = 3; break;
        default: Sys_Assert("Bad default sent to Shell_Config"); break;
    }
    pMenu->SetSelected(select);
    pMenu->CreateZoomBox(0);

    int32_t titleX = 0, result = 0;
    for (;;) {
        const uint32_t start = Shell_BeginFrame();
        Shell_DrawBackground();
        Shell_DrawScreenTitle(titleX, "options");
        pMenu->Draw();
        // The description waits until the menu is ready, and the range test guards the table
        // lookup, since mSelected need not name a row.
        if (pMenu->IsReady() && pMenu->mSelected < int32_t(std::size(CONFIG_ENTRIES))) {
            const SConfigEntry& e = CONFIG_ENTRIES[pMenu->mSelected];
            Front_UseMenuFont();
            Front_UseMenuFontColours();
            Text_SetAlign(0);
            HudBackEnd.mpPrint(256, a + 180, e.mpLine1);
            if (e.mpLine2) HudBackEnd.mpPrint(256, a + 193, e.mpLine2);
            // Puts the normal font and colours back, as the menu and title of the next frame are
            // drawn without choosing their own here.
            Front_UseNormalFont();
            Front_UseNormalFontColours();
        }
        PcMenu_DrawCursor();
        Shell_EndFrame();
        titleX = Front_EaseTo(titleX, 128);
        Pad_Poll();
        if (ReturnToTitle) break;
        CheckForPadUnplugged();
        Front_UseNormalFont();
        pMenu->Update();
        // Back is tested before accept, so when both arrive in one frame the screen is left with
        // result still 0.
        if (Shell_MenuBack()) {
            Shell_ClearPress(SHELL_PAD_KICK);
            Shell_PlaySound(SHELL_SOUND_BACK);
            break;
        }
        if (Shell_MenuAccepted(*pMenu) && pMenu->mSelected < int32_t(std::size(CONFIG_ENTRIES))) {
            // Both buttons are cleared so that the press which chose the entry is not read again
            // by the screen opened next.
            Shell_ClearPress(SHELL_PAD_START);
            Shell_ClearPress(SHELL_PAD_JUMP);
            Shell_PlaySound(SHELL_SOUND_ACCEPT);
            result = CONFIG_ENTRIES[pMenu->mSelected].mCode;
            break;
        }
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) break;
    }
    CMenu_Delete(pMenu);
    Shell_EndFrame();
    Shell_LeaveScreen();
    return result;
}

// Each change goes to the live level and to its copy in GameState together. The configuration file
// is written only when the player leaves with back; a return to the title or a quit skips that
// write.
void Shell_AudioOptions() {
    Shell_Assert("Shell_AudioOptions");
    Shell_NoteScreen("Shell_AudioOptions");
    Front_UseNormalFont();
    CMenu* pMenu = new CMenu(SLIDER_X, 90, 2, 256, 256, 20);
    for (const char* pText : AUDIO_ENTRIES)
        pMenu->AddEntry(pText);
    pMenu->mWrap = 0;
    pMenu->CreateZoomBox(0);
    // A drag left over from an earlier visit would move a knob the mouse is not on.
    SliderDragging = 0;
    int32_t titleX = 0, held = 0;
    bool voiceChanged = false;
    bool leftByKeys = false;
    for (;;) {
        const uint32_t start = Shell_BeginFrame();
        Shell_DrawBackground();
        Shell_DrawScreenTitle(titleX, "music and sound");
        // The row used for drawing. The menu and the mouse may move the selection later in the
        // frame, so the logic reads it again as entry.
        const int32_t selected = pMenu->mSelected;
        if (pMenu->IsReady()) {
            for (int32_t row = 0; row < 3; ++row)
                Shell_DrawSlider(SLIDER_X, SLIDER_ROWS[row], SliderValue(row), selected != row);
            Text_SetAlign(0);
            // The mono or stereo word is drawn apart from the menu, so its highlight has to follow
            // the selection by hand.
            if (selected == AUDIO_MODE) {
                Front_UseNormalFontColours();
            } else {
                Text_SetColour(69, 60, 107);
                Text_SetShadowColour(40, 35, 62);
            }
            Front_UseMenuFont();
            HudBackEnd.mpPrint(368, 149, MonoSound ? "mono" : "stereo");
            Front_UseNormalFont();
            Front_UseNormalFontColours();
        }
        pMenu->Draw();
        PcMenu_DrawCursor();
        Shell_EndFrame();
        titleX = Front_EaseTo(titleX, 150);

        Text_UpdateMessages();
        Pad_Poll();
        if (ReturnToTitle) break;
        CheckForPadUnplugged();
        bool confirm = false;
        // Read before pMenu->Update, so that the click is matched against the selection just drawn
        // and taken before the menu can see it.
        if (pMenu->mSelected < MAXMENUENTRIES)
            confirm = ClickedSelectedText(*pMenu) || PcMenu_KeyPressed(MENUKEYS_ACCEPT, true, true);
        if (confirm) Shell_ClearPress(SHELL_PAD_JUMP);
        if (Shell_MenuBack()) {
            leftByKeys = true;
            break;
        }
        Front_UseNormalFont();
        pMenu->Update();
        // A release seen on no slider row, or off screen, still ends the drag.
        if (!PCINPUT_GetMouseButton(0, false)) SliderDragging = 0;
        // During a drag the rows do not take the selection, so the knob stays held when the mouse
        // strays over another slider.
        if (!SliderDragging)
            for (int32_t row = 0; row < 3; ++row)
                if (PcMenu_MouseInRect(SLIDER_X, SLIDER_ROWS[row], SLIDER_ROW_RIGHT, SLIDER_ROWS[row] + SLIDER_ROW_HEIGHT))
                    pMenu->SetSelected(row);

        const int32_t entry = pMenu->mSelected;
        int32_t d = 0;
        // Gives -1, 0 or 1, one step towards the mouse. A key acting in the same frame overwrites
        // it.
        if (entry <= AUDIO_MOVIE) d = Shell_DragSlider(SLIDER_X, SLIDER_ROWS[entry], SliderValue(entry));
        if (PcMenu_KeyPressed(KEYS_LEFT_RIGHT, false, false)) {
            // held is the number of earlier frames with a key down: a step is made at 0, then at
            // 22, 24 and so on. With both directions down, left wins because it is tested last.
            if (held == 0 || (held > HOLD_REPEAT_AFTER && held % 2 == 0)) {
                if (PcMenu_KeyPressed(KEYS_RIGHT, false, false)) d = 1;
                if (PcMenu_KeyPressed(KEYS_LEFT, false, false)) d = -1;
            }
            ++held;
        } else {
            held = 0;
        }
        // voiceChanged still holds the previous frame's state here, which is how leaving the voice
        // row is noticed; it is cleared only after the switch.
        if (entry != AUDIO_VOICE && voiceChanged) Shell_StopSpeech();

        switch (entry) {
            case AUDIO_MUSIC:
                if (d != 0) {
                    SfxLevel = Step(SfxLevel, MUSIC_STEP * d, MUSIC_FULL);
                    GameState.MusicSfxLevel = SfxLevel;
                }
                if (confirm) Shell_PlaySound(SOUND_SAMPLE);
                break;
            case AUDIO_VOICE:
                if (d != 0) {
                    VoiceLevel = Step(VoiceLevel, LEVEL_STEP * d, LEVEL_FULL);
                    GameState.VoiceLevel = VoiceLevel;
                    Speech_SetVolume(VoiceLevel);
                    // From now on the row stays quiet unless confirmed, so that lines do not keep
                    // starting while the level is being set.
                    voiceChanged = true;
                }
                // The speech layer turns requests away while a line or its pause runs.
                if (confirm || !voiceChanged) {
                    // Until the level is changed a line is requested every frame the row is
                    // selected; afterwards only a confirm asks for one. One of two lines is picked
                    // at random.
                    if (Rand_Int(2) != 0)
                        Shell_PlaySpeech(58, 8);
                    else
                        Shell_PlaySpeech(64, 12);
                }
                break;
            case AUDIO_MOVIE:
                if (d != 0) {
                    MovieLevel = Step(MovieLevel, LEVEL_STEP * d, LEVEL_FULL);
                    GameState.MovieLevel = MovieLevel;
                }
                break;
            case AUDIO_MODE:
                // There are only two modes, so confirm, left and right all do the same thing:
                // switch to the other one.
                if (confirm || d != 0) {
                    Shell_PlaySound(SHELL_SOUND_ACCEPT);
                    DCSFX_SetSoundMode(MonoSound ? 0 : 1);
                    // Copied after the mode call, so that GameState takes what MonoSound holds
                    // then.
                    GameState.Mono = MonoSound;
                }
                break;
            case AUDIO_RESET:
                if (confirm) {
                    Shell_PlaySound(SHELL_SOUND_ACCEPT);
                    // Only the three levels are reset; the mono or stereo choice stays. The music
                    // knob lands at the drawn value 173.
                    SfxLevel = 11087;
                    MovieLevel = 177;
                    VoiceLevel = 201;
                    GameState.MusicSfxLevel = SfxLevel;
                    GameState.MovieLevel = MovieLevel;
                    GameState.VoiceLevel = VoiceLevel;
                }
                break;
            default: break;
        }
        if (entry != AUDIO_VOICE) voiceChanged = false;
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) break;
    }
    if (leftByKeys) {
        Shell_ClearPress(SHELL_PAD_START);
        Shell_ClearPress(SHELL_PAD_KICK);
        Shell_PlaySound(SHELL_SOUND_BACK);
        Text_ClearAll();
    }
    SliderDragging = 0;
    CMenu_Delete(pMenu);
    Shell_EndFrame();
    Shell_LeaveScreen();
    if (leftByKeys) Cfg_Write();
}

// The bar is a 10 wide cap, a middle stretched to 180 and another cap, from x + 5 to x + 205. The
// knob is 14 high against the bar's 10, so it stands out by 2 above and below.
void Shell_DrawSlider(int32_t x, int32_t y, int32_t value, int32_t dimmed) {
    value = ClampSliderValue(value);
    const uint8_t* pAnim = Spool_FindPSXAnim("slider");
    if (!pAnim) {
        Sys_Assert("No slider anim");
        return;
    }
    const uint32_t colour = dimmed ? 0xFF404040u : 0xFF808080u;
    constexpr float BAR_LAYER = 3.0f, KNOB_LAYER = 2.0f;  // the knob in front of the bar
    SliderPiece(pAnim, 3, KNOB_LAYER, KnobX(x, value), y - 2, 14, 14, colour, false);
    SliderPiece(pAnim, 0, BAR_LAYER, x + 5, y, 10, 10, colour, false);
    SliderPiece(pAnim, 1, BAR_LAYER, x + 15, y, 180, 10, colour, true);
    SliderPiece(pAnim, 2, BAR_LAYER, x + 195, y, 10, 10, colour, false);
}

// Tells the caller which way to move the level and changes nothing but SliderDragging. The caller
// applies the step, and the knob follows when the new level is next passed in.
int32_t Shell_DragSlider(int32_t x, int32_t y, int32_t value) {
    // The same clamp and formula as in the drawing, so the area that can be grabbed is the knob as
    // drawn.
    const int32_t k = KnobX(x, ClampSliderValue(value));
    if (PcMenu_MouseInRect(k, y - 2, k + 14, y + 12) && PCINPUT_GetMouseButton(0, true))
        SliderDragging = 1;
    else if (!SliderDragging)
        return 0;
    if (PCINPUT_MouseClicked(0)) {
        SliderDragging = 0;
        return 0;
    }
    // A step needs mouse movement: holding the button with the mouse still leaves the level alone,
    // even away from the knob.
    if (!PcMenu_MouseMoved()) return 0;
    int32_t hx = 0, hy = 0;
    PCINPUT_GetMouseHotSpot(&hx, &hy);
    // The hot spot must be in menu units before it is compared with k.
    PcMenu_ToMenuSpace(hx, hy);
    // No step while the mouse is within the knob's width. With the knob at 369, a mouse at 390 is
    // past 383 and gives 1.
    if (hx < k) return -1;
    if (hx > k + 14) return 1;
    return 0;
}
