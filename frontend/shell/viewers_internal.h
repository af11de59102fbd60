// The character and costume viewers: their tables, the biographies attached from charbio.dat, the
// typed-out biography text, and what the viewers ask of the posed character they show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <span>

#include "frontend/front.h"

class CMenu;
class CShellCharacter;

// One row of the character viewer's table.
struct SCharacterInfo {
    const char* DisplayName;  // listed, and the key a chosen entry finds its row by
    const char* Model;        // model file, and the key of its biography
    uint32_t Type;
    const uint8_t* Bio;  // first item of its biography in pBios, or null
    int32_t CamDistance, CamMinDistance, CamMaxDistance, CamZoomStep;
    int32_t YOffset;
    int32_t StartAnim;
    const uint16_t* AnimLists[5];
    uint32_t GreetingLine;  // speech track << 16 | line; 0 = none
    const void* SpeechRecord;
};

struct SCostumeInfo {
    const char* Name;
    const uint8_t* Bio;
};

constexpr int32_t NUMCHARACTERS = 27;
extern SCharacterInfo Character[NUMCHARACTERS];
extern SCostumeInfo CostumeTable[NUMCOSTUMES];
extern const char* const CostumeBioKeys[NUMCOSTUMES];  // the charbio.dat names, not always the listed ones
constexpr uint16_t ANIMLIST_END = 0xFFFF;

// Points every row's Bio into the loaded charbio.dat (pBios, BiosSize), null where it has no entry or
// no file was loaded; and the rows' animation lists and speech records at showcase.txt's
// (Shell_LoadShowcaseLists).
void Shell_AttachBios();

// The biography's reveal: one more line every second frame, the newest one white for a frame.
struct SBioReveal {
    int32_t mLines = 0;
    int32_t mPhase = 2;
    int32_t mHighlight = 2;
    void Restart() { *this = SBioReveal{}; }
    void Step();
};
// Draws the revealed lines of the biography starting at pBio, a line every 10 from (x, 70), in the
// biography colour (and its shadow when asked). The walk never leaves bios: a pBio outside it, or an
// item cut off by its end, ends the text.
void Shell_DrawBio(std::span<const uint8_t> bios, const uint8_t* pBio, const SBioReveal& reveal, int32_t x,
                   bool shadow);
// pBios as a span (empty when no file is loaded).
std::span<const uint8_t> Shell_Bios();

// The row whose DisplayName (or costume Name) is the text, A-Z folded; -1 when none.
int32_t Shell_FindCharacterRow(const char* pText);
int32_t Shell_FindCostumeRow(const char* pText);

// The viewers' menus as they open: the unlocked rows by name, the locked ones as red "? ? ? ?".
CMenu* Shell_NewCharacterMenu();
CMenu* Shell_NewCostumeMenu();  // the current costume selected
// After a costume change the hero's model may sit in another region (the costume's own file): the shown
// hero is pointed at "vantor" again, else at the region the costume's model was loaded into; with
// neither loaded it stays as it was.
void Shell_ViewerFollowHero(CShellCharacter& model);
// The help for the turning and zoom keys, with their button icons.
void Shell_ViewerDrawKeyHelp();
// The camera circling the model at the distance, facing it: yaw 0 looks along +z.
void Shell_ViewerSetCamera(int32_t yaw, int32_t distance);
// The held zoom keys move the distance by step within [nearest, farthest]; left and right turn the yaw by
// 64; the camera follows.
void Shell_ViewerTurnAndZoom(int32_t* pYaw, int32_t* pDistance, int32_t step, int32_t nearest, int32_t farthest);

// ---- What the viewers ask of the posed character. ----
// Builds it with the given values and sets its viewer flag.
// Told of each character the viewers build, each drawing extra they run and each button icon they draw,
// for the tests; null in the game.
extern void (*ShellViewerObserver)(const std::string& event);
CShellCharacter* Shell_NewViewerCharacter(const char* pModel, uint32_t type, int32_t scale, int32_t yOffset,
                                          int32_t startAnim, const uint16_t* const lists[5],
                                          int32_t greetingLine, const void* pSpeechRecord);
void Shell_ViewerDrawClaws(CShellCharacter* pCharacter);       // types 308 and 309: the four arm items
void Shell_ViewerDrawTail(CShellCharacter* pCharacter);        // type 310
void Shell_ViewerModelWibble(CShellCharacter* pCharacter);     // type 704: the model region's texture wibble
void Shell_ViewerRegionEffects(CShellCharacter* pCharacter);   // type 324: its extra region's wibble and pulses
// The model and glow depth biases of the renderer and the effects.
void Shell_SetDepthBiases(float item, float glow);
void Shell_GetDepthBiases(float* pItem, float* pGlow);
// The front end's button icons, drawn as scaled sprites: an icon is its index in IconTextures, nothing
// drawn for one that is not loaded.
enum : int32_t {
    SHELL_ICON_LEFT = 0,
    SHELL_ICON_RIGHT = 1,
    SHELL_ICON_ESC = 2,
    SHELL_ICON_PLUS = 3,
    SHELL_ICON_MINUS = 4,
};
void Shell_DrawButtonIcon(int32_t icon, int32_t x, int32_t y, float scale, uint32_t colour);
