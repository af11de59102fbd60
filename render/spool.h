// The Spool resource manager: model files loaded into regions, the texture entries they list, the
// texture animations they carry and the registered pointers re-pointed after a display-mode change.
// Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

constexpr int MAXPSXS = 40;
constexpr int MAXTEXTUREENTRIES = 512;
constexpr int MAXITEMSPERCHECKSUM = 5;
constexpr int TEXNAME_ROWS = 256;
constexpr uint32_t SCRATCH_BUFFER_SIZE = 131072;

// A texture-list word of a loaded file (and the texture word of its faces and animation frames) holds
// the index of its entry in TextureEntries, or this for none: the file's 32-bit slots cannot hold a
// pointer.
constexpr uint32_t SPOOL_NO_ENTRY = 0xFFFFFFFFu;

// The model file's records: a texture record's flag of a texture in its own .pvr file, the palettes
// (a u32 id, then 16 or 256 colours of 16 bits) and the bounds of the texture-animation chunk.
constexpr uint32_t TEXREC_PVR_FILE = 0x80000000u;
constexpr uint32_t PALETTE16_SIZE = 36, PALETTE256_SIZE = 516;
constexpr uint32_t MAX_TEXANIMS = 200, MAX_TEXANIM_FRAMES = 1000;  // both exclusive

class CBody;
struct SPalette;
struct SPackedTexture;

// One texture the game draws, laid out like the texture words of a console textured quad with the PC
// texture handle in place of the palette word.
struct STextureEntry {
    uint8_t mX0, mY0;  // top-left corner
    uint16_t mHandle;  // PC texture handle, 0 until a texture is made
    uint8_t mX1, mY1;  // top-right
    uint16_t mPage;    // 0x20: a frame of a lower-case texture animation
    uint8_t mX2, mY2;  // bottom-left
    uint8_t mX3, mY3;  // bottom-right
    uint32_t mTextureWindow;
    uint16_t mUsage;  // loaded model files that list the checksum
    uint8_t mFlags;   // low four bits: a texture was made; 0x10 translucent
    uint32_t mChecksum;
    SPalette* mpPalette;
    SPackedTexture* pVRAMRect;
    STextureEntry* mpNext;
    STextureEntry* mpPrev;
    uint32_t mRegion;
};

// What the check of a model file found, kept with its region: the load patches the image in place, so
// the later steps take their offsets and indices from here rather than from bytes a patch may have hit.
struct SPsxFaceRef {
    uint32_t mAt;       // the face's texture word in the image
    uint32_t mTexture;  // its index into the texture list, below the list's count
};
struct SPsxRecordRef {
    uint32_t mAt;  // the record in the image; its data follows the 20-byte header
    uint32_t mFlags, mKind, mPalette, mIndex;
    uint16_t mWidth, mHeight;
    uint32_t mPvrFormat;  // kind 0x10000: the format word the data was checked for
    uint32_t mDataBytes;  // the pixel (or PowerVR) bytes the check found after the header
};
struct SPsxChunkRef {
    uint32_t mType, mAt, mLength;  // mAt: the data
};

// One loaded model file. Offsets are into mpImage and were checked against its size at load.
struct SPSXRegion {
    char mName[9] = {};  // empty: the region is free
    uint8_t mHasAnims = 0;
    uint8_t mUsable = 0;
    uint8_t mResident = 0;
    uint32_t mChecksums = 0;   // M u32 model checksums, in model order
    CBody* mpItems = nullptr;  // the file's placed items, null when none
    int32_t mItemCount = 0;
    uint32_t mModelTable = 0;  // M u32 model offsets
    uint32_t mModelCount = 0;
    std::vector<uint32_t> mModelSizes;  // bytes of each model, its faces included
    uint8_t* mpImage = nullptr;         // the whole file as read, owned (game heap)
    uint32_t mImageSize = 0;
    std::span<uint8_t> mAnims;  // chunk 42 or 44
    uint32_t mAnimType = 0;     // 42 or 44
    std::span<uint8_t> mHierarchy;
    const uint8_t* mpHookTable = nullptr;
    std::span<uint8_t> mVertexColours;
    std::span<uint8_t> mWibble;
    std::span<uint8_t> mPulse;
    std::span<uint8_t> mChnk;
    uint16_t mPartCount = 0;
    uint8_t mSimple = 0;  // no lit or integer-vertex model, and few stitch sources (the region build)
    uint8_t mLowRes = 0;
    uint32_t mChunkList = 0;
    uint32_t mTextureList = 0;  // T words: entry indices once loaded
    uint32_t mTextureCount = 0;
    uint32_t mPalettes16 = 0, mPalette16Count = 0;
    uint32_t mPalettes256 = 0, mPalette256Count = 0;
    // The colours of the 16-colour palettes, then of the 256-colour ones, in file order: the file keeps
    // them at any offset, the texture code reads them as 16-bit values.
    std::vector<uint16_t> mPaletteColours;
    uint32_t mTextureRecords = 0, mTextureRecordCount = 0;  // R u32 record offsets
    std::vector<uint32_t> mModelOffsets;
    std::vector<SPsxFaceRef> mFaceTextures;
    std::vector<SPsxRecordRef> mRecords;
    std::vector<SPsxChunkRef> mChunks;
    std::vector<uint32_t> mEntryWords;  // the texture list as the checksum pass resolved it
};

// Kinds of registered pointers into spooled data.
enum ESpoolAccess : uint32_t {
    SPOOLACCESS_MODEL = 0,    // a model index; key the model checksum
    SPOOLACCESS_ENVITEM = 1,  // an environment item (CBody*); key the model checksum
    SPOOLACCESS_ANIM = 2,     // a texture animation's first frame; key its 8-character name
    SPOOLACCESS_TEXTURE = 3,  // an STextureEntry*; key the texture checksum
    SPOOLACCESS_TEXNAME = 4,  // an STextureEntry*; key the texture name
};

extern SPSXRegion PSXRegions[MAXPSXS];
extern int32_t EnviroRegion;
extern CBody* EnviroList;
extern const uint8_t* EnviroModelChecksums;
extern int16_t EnviroItemIndex[256][MAXITEMSPERCHECKSUM];
extern int32_t GrenadeExplosionRegion, XenBurnRegion, FireDomeRegion, FireRingRegion;
extern uint8_t ScratchBuffer[SCRATCH_BUFFER_SIZE];
extern int32_t SpoolLoadingRegion;  // the region Spool_PSX is filling, -1 between loads

// Regions of the resident files, recorded by the start-up as it loads them.
extern uint8_t HeroRegion;
extern int32_t ArmourRegion;
extern uint8_t ItemsRegion;
extern int32_t RingRegion;
// The level's object model file, named by the trigger file's command: -1 when it is not loaded.
extern int8_t ObjFileRegion;

// The effects' texture groups: each the first frame of a texture animation (8 bytes a frame: x and y
// offsets, width, height, the texture's entry word; the u32 before it is the frame count), null while no
// loaded model file holds it. The spool binds them again whenever a region's animations come or go, and
// takes its default texture from the "LoadIcon" group.
constexpr int32_t BIT_TEXTURE_GROUPS = 29;
constexpr int32_t BIT_GROUP_SHADOW = 0;
constexpr int32_t BIT_GROUP_LOADICON = 13;
extern const uint8_t* BitTextureGroups[BIT_TEXTURE_GROUPS];
// The names the texture groups are bound by, in group order, each as stored with its trailing blanks.
extern const char* const BitTextureGroupNames[BIT_TEXTURE_GROUPS];
void Bit_LoadTextureGroups();
// The entry of a frame of a texture animation, null when it has none.
STextureEntry* Bit_FrameTexture(const uint8_t* pFrame);
// The frame count of an animation: the u32 before its first frame.
uint32_t Bit_AnimFrameCount(const uint8_t* pFirstFrame);

// The environment file's zone chunk, handed to whoever keeps the zone grid as the file loads, and the grid
// cleared as the file goes: the world connects these (Zone_Install); none, nothing is built or cleared.
struct SSpoolZoneCalls {
    void (*mpBuild)(int32_t zone, std::span<uint8_t> data);
    void (*mpClear)(int32_t zone);
};
extern SSpoolZoneCalls SpoolZoneCalls;

void Spool_Init();
int32_t Spool_PSX(const char* pName, int32_t makeEnvironment);  // region index, -1 on failure
int32_t Spool_FindPSX(const char* pName);                       // region index, -1 when not loaded
void Spool_UnloadPSX(const char* pName);
void ClearRegion(int32_t region, int32_t freeUnused);
void Spool_SetResident(int32_t region, bool resident);
void Spool_ClearNonResidentRegions();
void Spool_ClearEnviro();
int32_t Spool_IsNotEnviroRegion(int32_t region);            // -1 when not the environment, 0 when it is
int32_t Spool_GetModel(uint32_t checksum, int32_t region);  // -1 when the region has no such model
uint32_t Spool_GetModelChecksum(const CBody* pItem);
CBody* Spool_FindEnviroItem(uint32_t checksum);
void Spool_MaskFaceFlags(int32_t region, uint32_t orMask, uint32_t andMask);
void Spool_Poll();
void Spool_RestoreAll();
// A kind-0 variable is an int32_t (a model index, -1 for none); the other kinds are pointers. pKey
// points to a u32 checksum, or to 8 name characters for kinds 2 and 4.
int32_t Spool_AddAccess(void* pVariable, uint32_t kind, const void* pKey, int32_t region);
int32_t Spool_CreateAnimAccess(const char* pName, const uint8_t** ppVariable);
int32_t Spool_CreateTextureAccess(uint32_t checksum, STextureEntry** ppVariable);
void Spool_DeleteAccess(void* pVariable, int32_t region);

// A loaded model's bytes (the model table's offset resolved), null for a bad region or index.
uint8_t* Spool_GetModelData(int32_t region, uint32_t model, uint32_t* pSize = nullptr);
uint32_t Spool_GetModelChecksumAt(int32_t region, uint32_t model);

// Texture entries.
extern STextureEntry TextureEntries[MAXTEXTUREENTRIES];
extern STextureEntry* TextureHash[512];
STextureEntry* Spool_EntryFromWord(uint32_t word);  // null for SPOOL_NO_ENTRY or a bad index
uint32_t Spool_EntryWord(const STextureEntry* pEntry);
// What a missed lookup outside a load gives: frame 0 of the effects' "LoadIcon" group; null while that
// group is not bound.
STextureEntry* Spool_DefaultTexture();
STextureEntry* Spool_LookupTexture(uint32_t checksum);  // null when no entry has the checksum
STextureEntry* Spool_FindTexture(uint32_t checksum);    // the default entry then, traced
STextureEntry* Spool_FindTextureByName(const char* pName);
uint32_t Spool_GetTextureChecksum(const char* pName);
void Spool_LoadTexNames(int32_t region, const char* pName);  // rows of "pName.tex", owned by the region
void Spool_UnloadTexNames(int32_t region);
void Spool_FreeUnusedTextures();
uint16_t* Spool_FindPalette(uint32_t id, int32_t region);
void Spool_AddSequencer(int32_t region, std::span<uint8_t> chunk);
// The first frame of a texture animation (8 bytes a frame; the u32 before it is the frame count).
const uint8_t* Spool_FindPSXAnim(const char* pName);
uint32_t Spool_AnimFrameCount(const uint8_t* pFrames);

// The loader's steps, in the order Spool_PSX runs them. Spool_CheckPSX checks a whole file image and
// fills the offset fields of pLayout (nothing else); false with one trace naming the file and the fault.
bool Spool_CheckPSX(const char* pFileName, std::span<const uint8_t> image, SPSXRegion* pLayout);
void Spool_ProcessPSX(int32_t region);
// Spool_PSX after the name is settled: loads into that free region (the restore reloads in place).
int32_t Spool_LoadInto(const char* pName, int32_t makeEnvironment, int32_t region);
void Spool_InitTextures();                           // every entry free, the hash empty
void Spool_ResolveTextureChecksums(int32_t region);  // the texture-checksum pass
void Spool_MakeTextures(int32_t region);             // the texture-record pass
void Spool_ReleaseTextureUses(int32_t region);       // one use less of every entry the file lists
void Spool_KeepSharedSources(int32_t region);        // copies pixels that outlive the file's image
void Spool_RemoveSequencers(int32_t region);         // unlinks the region's texture-animation chunks
void Spool_FreeAccesses(int32_t region);             // frees the region's records, nulling each variable
void Spool_InitAnims();
// The region whose chunk holds a texture animation (and its first frame), -1 when none is loaded.
int32_t Spool_FindPSXAnimRegion(const char* pName, const uint8_t** ppFrames);
extern uint8_t SpoolAccessTracking;
// Textures that a bitmap replaces when the file's record is larger than 256 on a side.
bool Spool_IsReplacementTexture(uint32_t checksum);  // off only inside Spool_RestoreAll

struct STexNameRow {
    uint8_t mUsed;
    char mName[32];  // the lower-case part of a path after its last backslash
    uint32_t mChecksum;
    int32_t mRegion;  // whose list made the row
};
extern STexNameRow TexNameTable[TEXNAME_ROWS];
