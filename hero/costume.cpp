// The hero's costumes: selecting one, the suit textures it swaps on the hero's model, the entries the
// resource manager reports and the HUD portrait.
#include "hero/costume.h"

#include <cstdio>
#include <cstring>

#include "core/config/cfg.h"
#include "core/file/file.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "render/spool.h"

namespace {
// The index is the costume number. Costume_Reset copies the names into CostumeModelNames, from
// which SelectHardware builds the model file's name.
constexpr const char* DEFAULT_MODEL_NAMES[SUIT_ROWS] = {"Dummy",    "vantor",  "vt2417",     "vtXenbi",
                                                        "vtStar",   "vtUnlim", "vtSackhead", "vtCrim",
                                                        "vtDorsey", "vtQuick", "vtElle"};
// A null entry means the costume has no portrait, and Costume_LoadPortrait then leaves
// CostumePortrait null. Costumes 3 and 9 share one file.
constexpr const char* PORTRAITS[SUIT_ROWS] = {nullptr,    nullptr,    "cost17", "costblk", "coststar", nullptr,
                                              "costsack", "costcrim", nullptr,  "costblk", "costrowa"};

// Never gives row 0, the armour look; callers that want that row name it themselves.
int32_t CurrentRow() { return Costume_Clamp(ActiveCostume); }

// Moves the head between its shapes for the costume about to be worn; each change keeps the stored factor.
void SelectShape(int32_t costume) {
    if (costume == 6) {
        if (CostumeShapeMode != 1) Costume_SetModelVertices(CostumeShapeFactor, 1);
        return;
    }
    // Going from costume 6 to 10 passes through the saved shape: mode 0 here, then mode 2 below.
    // Going from 10 to 6 switches straight to mode 1 above.
    if (CostumeShapeMode == 1) Costume_SetModelVertices(CostumeShapeFactor, 0);
    if (costume == 10) {
        if (CostumeShapeMode != 2) Costume_SetModelVertices(CostumeShapeFactor, 2);
    } else if (CostumeShapeMode == 2) {
        Costume_SetModelVertices(CostumeShapeFactor, 0);
    }
}

// The hero's model stays loaded; only the texture words of its faces change. The old texture file
// goes first, then the new one loads, and the faces are swapped last.
void SelectSoftware(int32_t costume) {
    if (costume == ActiveCostume) return;
    SelectShape(costume);
    if (CostumeTextureRegion >= 0) {
        Spool_SetResident(CostumeTextureRegion, false);
        ClearRegion(CostumeTextureRegion, 1);
    }
    // Taken before ActiveCostume changes, because CurrentRow reads it and the swap below needs the
    // row the faces show now.
    const int32_t old = CurrentRow();
    // Must be set before Spool_PSX: Vantor_StoreTextureEntry files the reported words under the
    // active costume's row.
    ActiveCostume = costume;
    CostumeTextureRegion = -1;
    // Costume 1 has no texture file to load here; the swap uses the words row 1 already holds.
    if (costume != 1) {
        char name[16];
        Costume_TextureFileName(costume, name);
        // Loading reports the suit textures, which fills the costume's row of slots.
        CostumeTextureRegion = Spool_PSX(name, 0);
        if (CostumeTextureRegion >= 0) Spool_SetResident(CostumeTextureRegion, true);
    }
    // Clearing the old region did not touch SuitSlots, so the old row's words can still be matched
    // against the faces.
    SwapSuitTextures(old, costume);
}

void SelectHardware(int32_t costume) {
    char file[48];
    std::snprintf(file, sizeof file, "%s.psx", CostumeModelNames[costume]);
    // The fallback comes before the comparison, so asking for a costume without a file while
    // wearing costume 1 reloads nothing.
    if (!File_Exists(file)) costume = 1;
    if (costume == ActiveCostume) return;
    const int32_t hero = Spool_FindPSX("vantor");
    if (hero >= 0) {
        Spool_SetResident(hero, false);
        ClearRegion(hero, 1);
    }
    ActiveCostume = costume;
    const int32_t region = Spool_PSX(CostumeModelNames[costume], 0);
    if (region >= 0) {
        // Costume_SetModelVertices finds the model through HeroRegion, so it has to follow the
        // newly loaded one.
        HeroRegion = uint8_t(region);
        Spool_SetResident(region, true);
    }
}

// A checksum of 0 marks an unused column (the table fills 13 of 16), so it never counts as a
// match.
int32_t FindSlot(int32_t row, uint32_t checksum) {
    for (int32_t k = 0; k < SUIT_SLOTS; ++k)
        if (SuitChecksums[size_t(row)][size_t(k)] && SuitChecksums[size_t(row)][size_t(k)] == checksum) return k;
    return -1;
}
}  // namespace

// Slot k means the same suit texture in each row: SwapSuitTextures replaces slot k of one row by
// slot k of another.
SSuitSlot SuitSlots[SUIT_ROWS][SUIT_SLOTS];
SSuitEntryRecord SuitEntryRecords[COSTUME_ENTRY_RECORDS];
int32_t SuitEntryRecordCount = 0;

const uint8_t* CostumePortrait = nullptr;
const uint8_t* ArmourPortrait = nullptr;
int32_t CostumeShapeMode = 0;
int32_t CostumeShapeFactor = 4096;
uint8_t CostumeSuitSwapped = 0;
uint8_t CostumeArmourWorn = 0;

int32_t Costume_Clamp(int32_t costume) { return costume >= 1 && costume <= COSTUMES ? costume : 1; }

const char* Costume_PortraitName(int32_t costume) { return PORTRAITS[Costume_Clamp(costume)]; }

void Costume_TextureFileName(int32_t costume, char (&out)[16]) {
    // Costume 4 gives "vt_tex03". The remainder keeps the number to two digits, so the name fits
    // the buffer.
    std::snprintf(out, sizeof out, "vt_tex%02d", (Costume_Clamp(costume) - 1) % 100);
}

void Costume_Select(int32_t, int32_t costume) {
    if (costume < 1 || costume > COSTUMES) {
        if (!SoftRenderMode) Sys_Assert("Costume is out of range.");
        costume = 1;
    }
    if (SoftRenderMode)
        SelectSoftware(costume);
    else
        SelectHardware(costume);
}

// The hardware renderer keeps the entry itself, one record a checksum; the software renderer keeps
// only the entry's word, in the slot that SwapSuitTextures reads.
void Vantor_StoreTextureEntry(STextureEntry* pEntry, int32_t width, int32_t height) {
    if (!pEntry) return;
    const uint32_t checksum = pEntry->mChecksum;
    if (!SoftRenderMode) {
        for (int32_t i = 0; i < SuitEntryRecordCount; ++i) {
            if (SuitEntryRecords[i].mChecksum != checksum) continue;
            // A texture loaded again only renews the pointer; the size stays as first reported.
            SuitEntryRecords[i].mpEntry = pEntry;
            return;
        }
        if (SuitEntryRecordCount >= COSTUME_ENTRY_RECORDS) {
            Sys_Assert("Vantor_StoreTextureEntry(): too many suit textures");
            return;
        }
        SuitEntryRecords[SuitEntryRecordCount++] = {pEntry, width, height, checksum};
        return;
    }
    const uint32_t word = Spool_EntryWord(pEntry);
    // The worn costume's row is tried before the armour row. With costume 5 active, 0x5C050002
    // lands in row 5, slot 2, and 0x5C000002 in row 0, slot 2.
    for (const int32_t row : {CurrentRow(), 0}) {
        const int32_t k = FindSlot(row, checksum);
        if (k < 0) continue;
        SuitSlots[row][k] = {word, 1};
        return;
    }
    Sys_Assert("Vantor_StoreTextureEntry(): Checksum not found: %8.8X\r\n", checksum);
}

void SwapSuitTextures(int32_t source, int32_t target) {
    if (!SoftRenderMode) {
        Sys_Assert("SwapSuitTextures() called in hardware mode!");
        return;
    }
    // Unlike Costume_Clamp this lets row 0 through, since the armour swap needs it.
    source = source >= 0 && source < SUIT_ROWS ? source : 1;
    target = target >= 0 && target < SUIT_ROWS ? target : 1;
    const int32_t region = Spool_FindPSX("vantor");
    if (region < 0) return;
    SPSXRegion& r = PSXRegions[region];
    for (const SPsxFaceRef& face : r.mFaceTextures) {
        // The sum is made in 64 bits so that an offset near the top of 32 bits cannot wrap round
        // and pass the test.
        if (uint64_t(face.mAt) + 4 > r.mImageSize) continue;
        const uint32_t word = Get_U32(r.mpImage + face.mAt);
        for (int32_t k = 0; k < SUIT_SLOTS; ++k) {
            const SSuitSlot& from = SuitSlots[source][k];
            if (!from.mSet || from.mWord != word) continue;
            // A target slot that was never stored leaves the face with its old texture.
            if (SuitSlots[target][k].mSet) Put_U32(r.mpImage + face.mAt, SuitSlots[target][k].mWord);
            break;
        }
    }
}

// CostumeSuitSwapped tells which row the faces show, so a repeated call with the same value does
// nothing.
void Costume_ToggleSuitSwap(int32_t on) {
    if (!SoftRenderMode) return;
    if (on && !CostumeSuitSwapped) {
        SwapSuitTextures(CurrentRow(), 0);
        CostumeSuitSwapped = 1;
    } else if (!on && CostumeSuitSwapped) {
        SwapSuitTextures(0, CurrentRow());
        CostumeSuitSwapped = 0;
    }
}

void Costume_LoadPortrait(int32_t costume) {
    // Cleared first, so a costume without a portrait, or one whose file fails to load, does not
    // keep the previous picture.
    CostumePortrait = nullptr;
    ArmourPortrait = nullptr;
    const char* pName = Costume_PortraitName(costume);
    if (!pName) return;
    if (Spool_PSX(pName, 0) >= 0) CostumePortrait = Spool_FindPSXAnim(pName);
}

void Costume_LoadBodyParts(int32_t costume) { Costume_LoadPortrait(costume); }

void Costume_Reset() {
    for (int32_t i = 0; i < SUIT_ROWS; ++i)
        std::snprintf(CostumeModelNames[i], sizeof CostumeModelNames[i], "%s", DEFAULT_MODEL_NAMES[i]);
    for (auto& row : SuitSlots)
        for (SSuitSlot& s : row)
            s = {};
    for (SSuitEntryRecord& rec : SuitEntryRecords)
        rec = {};
    SuitEntryRecordCount = 0;
    ActiveCostume = 1;
    CostumeTextureRegion = -1;
    CostumeShapeMode = 0;
    CostumeShapeFactor = 4096;
    CostumeSuitSwapped = 0;
    CostumeArmourWorn = 0;
    CostumePortrait = nullptr;
    // Costume_SaveModelVertices refuses to save while a copy is held, so dropping it lets the next
    // model be saved.
    Costume_FreeModelVertices();
}
