// The viewers' tables, the biographies attached from charbio.dat, the typed-out biography text and the
// camera that circles the shown model.
#include <cctype>

#include "core/math/matrix.h"

#include "effects/fx.h"
#include "frontend/pcmenu.h"
#include "frontend/shell/shell_internal.h"
#include "frontend/shell/showcase_lists.h"
#include "frontend/shell/viewers_internal.h"
#include "render/dcrender.h"
#include "render/hud_draw.h"
#include "render/text.h"
#include "render/wibble.h"

namespace {
// The hero's first list; the rows' other lists and their speech lines come from showcase.txt.
const uint16_t VANTOR_IDLE[] = {0, 1, 21, 21, 21, 11, ANIMLIST_END};

// Packs a speech track into the high half and a line into the low half: Line(76, 8) is 76 * 65536
// + 8 = 4980744. The line number has to stay below 65536 or it would spill into the track.
constexpr uint32_t Line(uint32_t track, uint32_t line) { return track << 16 | line; }

// The cast is needed because tolower is undefined for negative values other than EOF, which a
// plain char above 127 can be.
char Fold(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

// Stops at the first difference or at the end of the shorter text. The last comparison is then
// true only if both ended together, so "Pyr" does not match "Pyrel". Neither pointer may be null;
// the row searches test theirs first.
bool EqualFolded(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (Fold(*a) != Fold(*b)) return false;
    return *a == *b;
}
}  // namespace

// clang-format off
SCharacterInfo Character[NUMCHARACTERS] = {
    {"vantor", "vantor", 50, nullptr, 454, 300, 800, 10, -32, 0, {VANTOR_IDLE}, Line(76, 8), nullptr},
    {"Rowan Ellery", "ellery", 700, nullptr, 454, 300, 800, 10, -13, 0, {}, Line(76, 7), nullptr},
    {"Velvix", "velvix", 319, nullptr, 454, 285, 800, 10, -13, 3, {}, Line(76, 10), nullptr},
    {"Dr Hollis Kruvane", "kru_suit", 701, nullptr, 454, 295, 800, 10, 0, 0, {}, Line(77, 10), nullptr},
    {"Nils Haddon", "haddon", 702, nullptr, 454, 320, 800, 10, 0, 1, {}, Line(77, 1), nullptr},
    {"Henchman", "henchman", 312, nullptr, 454, 305, 800, 10, -8, 0, {}, Line(76, 11), nullptr},
    {"Bank Thug", "thug", 304, nullptr, 454, 305, 800, 10, -8, 7, {}, Line(76, 12), nullptr},
    {"T Orvil Grimsby", "ogviewer", 316, nullptr, 454, 305, 800, 10, -16, 10, {}, Line(76, 13), nullptr},
    {"Vespator", "vespator", 310, nullptr, 454, 350, 800, 10, 0, 0, {}, Line(76, 14), nullptr},
    {"Blindhawk", "blndhawk", 703, nullptr, 454, 300, 800, 10, 0, 0, {}, Line(77, 2), nullptr},
    {"Policeman", "police", 306, nullptr, 454, 340, 800, 10, -8, 0, {}, Line(76, 15), nullptr},
    {"SWAT Cop", "swat", 320, nullptr, 454, 340, 800, 10, 0, 0, {}, Line(77, 0), nullptr},
    {"Bront", "bront", 307, nullptr, 454, 350, 800, 10, 9, 0, {}, Line(77, 3), nullptr},
    {"Pyrel", "pyrel", 704, nullptr, 454, 300, 800, 10, 0, 0, {}, Line(77, 4), nullptr},
    {"Vrask", "vrask", 313, nullptr, 454, 454, 800, 10, 4, 0, {}, Line(77, 5), nullptr},
    {"Gekkarman", "gekman2", 317, nullptr, 454, 340, 800, 10, -20, 0, {}, Line(77, 6), nullptr},
    {"the gekkar", "gekkar", 708, nullptr, 454, 360, 800, 10, -5, 0, {}, Line(78, 4), nullptr},
    {"Elsa Marn", "emviewer", 303, nullptr, 454, 280, 800, 10, -8, 1, {}, Line(76, 9), nullptr},
    {"Xenoform", "xenbi_02", 324, nullptr, 454, 360, 800, 10, -20, 0, {}, Line(77, 7), nullptr},
    {"Phantaze", "phtzview", 311, nullptr, 4500, 4000, 5000, 140, 280, 0, {}, Line(77, 8), nullptr},
    {"Ironwake", "ironwake", 705, nullptr, 454, 360, 800, 10, 0, 0, {}, Line(77, 9), nullptr},
    {"Doc Kru", "dockru", 308, nullptr, 454, 450, 800, 10, 130, 0, {}, Line(77, 11), nullptr},
    {"Thrakul", "thrakul", 314, nullptr, 454, 454, 800, 10, 4, 0, {}, Line(77, 15), nullptr},
    {"monster-Kru", "superkru", 309, nullptr, 454, 450, 800, 10, 29, 0, {}, Line(77, 12), nullptr},
    {"bannerman", "bannerm", 707, nullptr, 454, 300, 800, 10, 5, 0, {}, Line(77, 13), nullptr},
    {"tidewend", "tidewend", 719, nullptr, 454, 300, 800, 10, 10, 0, {}, 0, nullptr},
    {"hargrove", "ogog", 720, nullptr, 454, 300, 800, 10, 0, 0, {}, 0, nullptr},
};
// clang-format on

SCostumeInfo CostumeTable[NUMCOSTUMES] = {
    {"vantor", nullptr},           {"Vantor 2417", nullptr},         {"xenoform vantor", nullptr},
    {"Starward", nullptr},         {"Vantor unlimited", nullptr},    {"Amazing sackhead", nullptr},
    {"Crimson Vantor", nullptr},   {"Cal Dorsey", nullptr},          {"Quick Change Vantor", nullptr},
    {"Rowan Ellery", nullptr},
};

// Runs parallel to CostumeTable: entry n is the key for row n's biography, so a row added or moved
// in one must be added or moved in the other. The keys are separate from the shown names because
// the two can differ, as the spelling in row 7 does.
const char* const CostumeBioKeys[NUMCOSTUMES] = {
    "vantor",         "Vantor 2417", "xenoform vantor", "Starward",            "Vantor unlimited",
    "Amazing sackhead", "Crimson Vantor", "Cal Dorsy",     "Quick Change Vantor", "Rowan Ellery",
};

// Gives a view of the loaded block without owning it, or an empty span when there is none. The
// view must not be used after pBios is freed.
std::span<const uint8_t> Shell_Bios() {
    if (!pBios) return {};
    return std::span<const uint8_t>(pBios, BiosSize);
}

// Characters are looked up by model name, costumes by their key. The attached pointers are later
// passed to Shell_DrawBio, which accepts one only if it lies inside the span it is given.
void Shell_AttachBios() {
    const std::span<const uint8_t> bios = Shell_Bios();
    for (SCharacterInfo& row : Character)
        row.Bio = Shell_FindBio(bios, row.Model);
    for (int32_t n = 0; n < NUMCOSTUMES; ++n)
        CostumeTable[n].Bio = Shell_FindBio(bios, CostumeBioKeys[n]);
    // No showcase character lives at shell entry, so the rows may be pointed afresh.
    Shell_LoadShowcaseLists();
}

// Uncovers one line every two steps. From phase 1, a step adds a line, sets phase 2 and turns the
// highlight on; the next lowers the phase to 1 and turns it off; the one after adds another line.
// A start at phase 3 delays the first line to the third step, and phase 0 adds none. mLines has no
// upper limit here; the drawing stops at the end of the text.
void SBioReveal::Step() {
    if (mPhase == 1) {
        ++mLines;
        mPhase = 2;
        mHighlight = 1;
        return;
    }
    if (mPhase != 0) --mPhase;
    if (mHighlight != 0) --mHighlight;
}

// Walks the items of one biography. A colour item is four bytes, its tag and three colour values,
// and holds for the lines after it. Other items are NUL-terminated lines, and an entry tag or end
// tag closes the biography. The bytes 2, 255, 0, 0, 'H', 'i', 0, 1 print "Hi" in red on the first
// row and stop at the 1.
void Shell_DrawBio(std::span<const uint8_t> bios, const uint8_t* pBio, const SBioReveal& reveal, int32_t x,
                   bool shadow) {
    constexpr uint8_t ENTRY = 0x01, COLOUR = 0x02, END = 0xFF;
    Text_SetAlign(1);
    uint8_t colour[3] = {69, 60, 107};
    Text_SetColour(colour[0], colour[1], colour[2]);
    if (shadow) Text_SetShadowColour(69, 60, 107);
    const size_t n = bios.size();
    // A pointer outside the span draws nothing; without this test the offset below would be
    // meaningless.
    if (!pBio || bios.empty() || pBio < bios.data() || pBio >= bios.data() + n) return;
    size_t at = size_t(pBio - bios.data());
    // Only printed lines advance k, so colour items use up none of the revealed lines.
    for (int32_t k = 0; k < reveal.mLines && at < n;) {
        const uint8_t b = bios[at];
        if (b == ENTRY || b == END) break;
        if (b == COLOUR) {
            if (n - at < 4) break;  // cut off inside the item
            colour[0] = bios[at + 1];
            colour[1] = bios[at + 2];
            colour[2] = bios[at + 3];
            at += 4;
            continue;
        }
        size_t nul = at;
        while (nul < n && bios[nul] != 0)
            ++nul;
        if (nul >= n) break;  // a line without its NUL is not printed
        // The newest line is white while the highlight lasts. The stored colour is left alone, so
        // the line takes its own colour on the next step.
        if (k == reveal.mLines - 1 && reveal.mHighlight != 0)
            Text_SetColour(255, 255, 255);
        else
            Text_SetColour(colour[0], colour[1], colour[2]);
        // Rows are 10 apart from 70, so the third line is at 90. An empty line also takes up a
        // row.
        HudBackEnd.mpPrint(x, 70 + 10 * k, reinterpret_cast<const char*>(&bios[at]));
        ++k;
        at = nul + 1;
    }
}

// Matches the shown name without regard to case and returns the first hit. Row 0 is a valid
// result, so callers must test for a negative value, not for zero.
int32_t Shell_FindCharacterRow(const char* pText) {
    if (!pText) return -1;
    for (int32_t n = 0; n < NUMCHARACTERS; ++n)
        if (EqualFolded(Character[n].DisplayName, pText)) return n;
    return -1;
}

// Searches the names shown, not CostumeBioKeys, so a key spelled differently from its name is not
// found.
int32_t Shell_FindCostumeRow(const char* pText) {
    if (!pText) return -1;
    for (int32_t n = 0; n < NUMCOSTUMES; ++n)
        if (EqualFolded(CostumeTable[n].Name, pText)) return n;
    return -1;
}

// Puts the camera on a level circle around the origin. Sine and cosine are fixed point with 12
// fraction bits, hence the shift: at yaw 0 and distance 454 the position is (0, 0, -454).
void Shell_ViewerSetCamera(int32_t yaw, int32_t distance) {
    ViewPoint.mPosition = CVector{-(distance * Math_Sin(yaw)) >> 12, 0, -(distance * Math_Cos(yaw)) >> 12};
    // Turning the view by the same yaw keeps it facing the origin from any point on the circle.
    Math_RotMatrixFromAngles(CSVector{0, int16_t(yaw), 0}, ViewPoint.mOrientation);
    ViewPoint.mOrientation.t = ViewPoint.mPosition;
}

// Reads the keys as held and updates the caller's yaw and distance in place. The limits are
// applied after both zoom keys, so one large step cannot leave the range. Left wins if both
// directions are held, and the mask wraps the yaw in either direction. The camera is set even when
// no key is down.
void Shell_ViewerTurnAndZoom(int32_t* pYaw, int32_t* pDistance, int32_t step, int32_t nearest, int32_t farthest) {
    if (PcMenu_KeyPressed(MENUKEY_PLUS, false, false)) *pDistance -= step;
    if (PcMenu_KeyPressed(MENUKEY_MINUS, false, false)) *pDistance += step;
    if (*pDistance < nearest) *pDistance = nearest;
    if (*pDistance > farthest) *pDistance = farthest;
    if (PcMenu_KeyPressed(MENUKEY_LEFT | MENUKEY_JOY_LEFT, false, false))
        *pYaw = (*pYaw - 64) & ANGLE_MASK;
    else if (PcMenu_KeyPressed(MENUKEY_RIGHT | MENUKEY_JOY_RIGHT, false, false))
        *pYaw = (*pYaw + 64) & ANGLE_MASK;
    Shell_ViewerSetCamera(*pYaw, *pDistance);
}

// ---- The shown character ----

void (*ShellViewerObserver)(const std::string& event) = nullptr;

namespace {
// Does nothing while no observer is set. The argument is still built by the caller, which is why
// the functions with longer events test the pointer themselves.
void Observe(const std::string& event) {
    if (ShellViewerObserver) ShellViewerObserver(event);
}
}  // namespace

// The caller owns the returned character. The lists array must have five elements, and
// pSpeechRecord, though untyped, must point at an SCharacterSpeech or be null. Type is cut to 16
// bits and scale to a signed 16-bit value on the way in.
CShellCharacter* Shell_NewViewerCharacter(const char* pModel, uint32_t type, int32_t scale, int32_t yOffset,
                                          int32_t startAnim, const uint16_t* const lists[5], int32_t greetingLine,
                                          const void* pSpeechRecord) {
    auto* pCharacter = new CShellCharacter(pModel, uint16_t(type), int16_t(scale), yOffset, startAnim, lists[0],
                                           lists[1], lists[2], lists[3], lists[4], uint32_t(greetingLine),
                                           static_cast<const SCharacterSpeech*>(pSpeechRecord));
    if (pCharacter) pCharacter->mViewerFlag = 1;
    if (ShellViewerObserver)
        Observe("Shell_NewViewerCharacter(" + std::to_string(type) + "," + std::to_string(scale) + "," +
                std::to_string(yOffset) + "," + std::to_string(startAnim) + "," + std::to_string(greetingLine) + "," +
                (pSpeechRecord ? "1" : "0") + ")");
    return pCharacter;
}

void Shell_ViewerDrawClaws(CShellCharacter* pCharacter) {
    Observe("Shell_ViewerDrawClaws");
    // The claws are chained from the first: one list draw shows the four.
    if (pCharacter && pCharacter->mpClaw[0]) DCRender_DrawItemList(pCharacter->mpClaw[0]);
}

void Shell_ViewerDrawTail(CShellCharacter* pCharacter) {
    Observe("Shell_ViewerDrawTail");
    if (pCharacter) pCharacter->DrawTail();
}

void Shell_ViewerModelWibble(CShellCharacter* pCharacter) {
    Observe("Shell_ViewerModelWibble");
    if (pCharacter) PreProcessWibblyTextures(pCharacter->mRegion);
}

// A negative mFireRegion means there is no such region, so it must not reach the calls below.
void Shell_ViewerRegionEffects(CShellCharacter* pCharacter) {
    Observe("Shell_ViewerRegionEffects");
    if (!pCharacter || pCharacter->mFireRegion < 0) return;
    PreProcessWibblyTextures(pCharacter->mFireRegion);
    DCRender_PreProcessColourPulses(pCharacter->mFireRegion);
}

// The biases are globals and stay in force until set again. The event truncates them to whole
// numbers, so 0.5 is reported as 0 although the full value is stored.
void Shell_SetDepthBiases(float item, float glow) {
    ItemDepthBias = item;
    GlowDepthBias = glow;
    if (ShellViewerObserver)
        Observe("Shell_SetDepthBiases(" + std::to_string(int32_t(item)) + "," + std::to_string(int32_t(glow)) + ")");
}

// Reads the pair that Shell_SetDepthBiases writes, so a caller can keep the old values and put
// them back. Neither pointer may be null.
void Shell_GetDepthBiases(float* pItem, float* pGlow) {
    *pItem = ItemDepthBias;
    *pGlow = GlowDepthBias;
}
