// Effect bits and screen effects as the game main needs them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/math/vector.h"

extern int32_t ExplosionTrackerCount;
struct SDomeRingView {
    int32_t mFire;
};
extern SDomeRingView* ActiveDomeRing;

struct STextureEntry;

// ---- The bit base class and the fourteen bit lists. ----

// A display-list effect: made with new, it links itself at the head of its kind's list, lives by its own
// update and is deleted by the reap at the end of the frame in which it died. An owner that keeps a
// pointer to a bit sets mProtected and deletes it itself. Every bit comes zero-filled from the game heap;
// new gives null, and the bit is not made, when the heap has no room. Main thread only.
class CBit {
public:
    CBit();
    virtual ~CBit();
    CBit(const CBit&) = delete;
    CBit& operator=(const CBit&) = delete;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);

    virtual void Update() {}
    void Die();  // refused for a protected bit: its owner still holds it
    void SetPosition(const CVector& position);
    // Every unlink goes through RemoveFromList, so a destructor that deletes further bits of a list being
    // reaped keeps the walk on live bits.
    void AddToList(CBit** ppList);
    void RemoveFromList(CBit** ppList);

    CBit* mpPrev = nullptr;
    CBit* mpNext = nullptr;
    int16_t mAge = 0;        // frames
    uint16_t mLifetime = 0;  // frames or ticks, as each class compares it
    CVector mPos;            // 20.12
    CVector mVel;            // per frame, 20.12
    CVector mAcc;            // per frame, 20.12
    uint8_t mDampShift[3] = {1, 1, 1};
    uint8_t mDead = 0;
    uint16_t mDepthBias = 0;  // whole units taken from the view depth by the gouraud-line draw
    uint8_t mProtected = 0;
    uint8_t mType = 0;  // 9: an electroline
};

extern CBit *NonRenderedBitList, *TextBoxList, *FlatBitList, *Linked2EndedBitList, *PixelList, *PolyLineList,
    *GPolyLineList, *QuadBitList, *GenPolyList, *ChunkBitList, *GlowList, *GlassList, *GLineList,
    *SpecialDisplayList;
extern int32_t NumBits;  // bits alive: constructors add one, destructors take one

// The display table: up to 32 lists, each drawn by its function in slot order.
using BitDrawFn = void (*)(CBit** ppList);
constexpr uint32_t BIT_DISPLAY_SLOTS = 32;
constexpr uint32_t BIT_DISPLAY_FULL = 666;  // the next-free index of a full table
struct SBitDisplaySlot {
    CBit** mppList;  // null: the slot is free
    BitDrawFn mpDraw;
};
struct CBitDisplayTable {
    uint32_t mNextFree;
    SBitDisplaySlot mSlots[BIT_DISPLAY_SLOTS];
};
extern CBitDisplayTable* BitDisplayTable;  // made by Bit_Init, freed by Bit_DeleteDisplayTable
void Bit_RegisterList(CBitDisplayTable* pTable, CBit** ppList, BitDrawFn pDraw);

// The effects' texture groups: each the first frame of a texture animation (8 bytes a frame: x and y
// offsets, width, height, the texture's entry word; the u32 before it is the frame count), null while no
// loaded model file holds it.
constexpr int32_t BIT_TEXTURE_GROUPS = 29;
constexpr int32_t BIT_GROUP_SHADOW = 0;
constexpr int32_t BIT_GROUP_LOADICON = 13;
extern const uint8_t* BitTextureGroups[BIT_TEXTURE_GROUPS];
void Bit_LoadTextureGroups();

void Bit_Init();
void Bit_UpdateAll();
void Bit_Reap();
void Bit_Display();
void Bit_DeleteAll();
void Bit_DeleteDisplayTable();
void Bit_DrawSpecialBits(CBit** ppList);
void Bit_DrawQuadBits(CBit** ppList);
// Takes the amount from each of red, green and blue (0x00BBGGRR), none below 0; the top byte stays.
void Bit_FadeColour(uint32_t& colour, int32_t amount);

// A bit that draws itself, linked into SpecialDisplayList.
class CSpecialDisplayBit : public CBit {
public:
    CSpecialDisplayBit();
    ~CSpecialDisplayBit() override;
    virtual void Draw() {}
};

// An undrawn controller, emitter or timer in NonRenderedBitList.
class CNonRenderedBit : public CBit {
public:
    CNonRenderedBit();
    ~CNonRenderedBit() override;
};

// The base of the sprite bits: a colour word, a texture animation with its current frame, a frame step
// and a world size. Its subclasses link themselves.
class CTexturedBit : public CBit {
public:
    CTexturedBit();
    ~CTexturedBit() override;
    void SetFrameStep(int16_t step) { mFrameStep = step; }
    void SetSize(int16_t size) { mSize = size; }
    void SetSemiTransparent() { mColour |= 0x02000000u; }
    void SetGrey(int32_t level);
    void SetRGB(int32_t r, int32_t g, int32_t b);
    void SetAnim(int32_t group);
    void SetTexture(uint32_t checksum);
    void SetTexture(STextureEntry* pEntry);
    void SetFrame(int8_t frame);
    int32_t FadeOut(int32_t dieWhenBlack);  // 1 when already black

    int16_t mFadeStep = 0;
    int16_t mSizeStep = 0;
    uint32_t mColour = 0x2C808080u;  // primitive code 0x2C, grey 128
    uint8_t mDeleteAnimOnDestruction = 0;
    const uint8_t* mpPSXAnim = nullptr;  // first frame
    const uint8_t* mpCurrentFrame = nullptr;
    uint8_t mDrawFlags = 0;
    uint8_t mNumFrames = 0;
    int8_t mFrame = 0;
    uint8_t mFrameFraction = 0;  // with mFrame an 8.8 frame position
    int16_t mFrameStep = 128;    // 8.8 frames an update
    int16_t mSize = 400;
};

// A free four-cornered polygon in world space, drawn from both sides; in QuadBitList.
class CQuadBit : public CBit {
public:
    CQuadBit();
    ~CQuadBit() override;

    void SetTexture(int32_t group, int32_t frame);  // group 0 frame 0: the texture "Shadow2"
    void SetTexture(const char* pAnimName, int32_t frame);
    void SetTexturePointer(STextureEntry* pEntry) { mpTexture = pEntry; }
    void SetTextureByChecksum(uint32_t checksum);
    void SetTextureByName(const char* pName);
    void SetCorners(const CVector& c0, const CVector& c1, const CVector& c2, const CVector& c3);
    void SetAdditive() { mQuadFlags |= QUAD_TRANSLUCENT | QUAD_ADDITIVE; }
    void SetSemiTransparent() { mQuadFlags = (mQuadFlags | QUAD_TRANSLUCENT) & ~QUAD_ADDITIVE; }
    void SetOpaque() { mQuadFlags &= ~QUAD_TRANSLUCENT; }
    void SetRGB(int32_t r, int32_t g, int32_t b);
    void SetGrey(int32_t level);
    // Half-sizes in whole units; the normal in 4.12.
    void SetFromNormal(const CVector& centre, const CSVector& normal, int32_t halfA, int32_t halfB);
    void SetFromNormalAndRoll(const CVector& centre, const CSVector& normal, int32_t halfA, int32_t halfB,
                              int32_t roll);
    void SetFromAngles(const CVector& centre, const CSVector& angles, int32_t halfWidth, int32_t halfHeight);

    static constexpr uint32_t QUAD_TRANSLUCENT = 0x40, QUAD_ADDITIVE = 0x80;
    CVector mCorner[3];  // corners 1 to 3; corner 0 is mPos
    STextureEntry* mpTexture = nullptr;
    uint32_t mQuadFlags = 0;
    uint32_t mColour = 0x808080u;  // 0x00BBGGRR
};

// The start-up's two work areas (BIT_SCRATCH_SIZE bytes each): the effect draws and the model line check
// use them inside single calls. Null until set.
constexpr size_t BIT_SCRATCH_SIZE = 4096;
extern void* BitScratchAreas[2];
void Bit_SetScratchAreas(void* pFirst, void* pSecond);
void Fx_ShatterNewFrame();

// ---- What the trigger system uses. ----
void Effects_CreateElectroline(uint16_t node);
void Effects_KillElectrolines(uint16_t node);  // every electroline effect made for the node dies
class CBody;
void Effects_DestroyEnvItem(CBody* pItem, int32_t a, int32_t b);
void TextBox_Create(int32_t x, int32_t y, int32_t width, int32_t height, int32_t frames, int32_t r, int32_t g,
                    int32_t b);
void Bit_ClearTextBoxes();

// ---- What the items use: the ground shadow quad and the pieces of a burst model. ----

// One flying piece of a burst item: a face of its model with the model's world-space vertices.
class CBurstPiece : public CQuadBit {
public:
    CBurstPiece(const uint8_t* pFace, const CVector* pWorldVertices, const CVector& velocity, int32_t groundHeight);
    ~CBurstPiece() override;
};

// ---- What the baddies and their scripts make: sparks, explosions, smoke jets, glows, debris. ----
class CItem;

void Bit_SetSparkAngles(const CSVector& angles);
void Bit_SetSparkSpread(const CVector& spread);
void Bit_SetSparkSize(int32_t size);
void Bit_SetSparkRGB(int32_t r, int32_t g, int32_t b);
void Bit_SetSparkFade(int32_t r, int32_t g, int32_t b);

class CSpark : public CBit {
public:
    CSpark(const CVector& position, int32_t speed, int32_t gravity, int32_t lifetime);
};
class CBitGroup : public CBit {
public:
    CBitGroup(const CVector& position, int32_t count, int32_t flag, int32_t flagWord);
};
class CBigExplosionPart : public CBit {
public:
    CBigExplosionPart(const CVector& position, const char* pTexture, const int32_t words[9]);
};
void Bit_SpawnFlatBitRing(const CVector& point, int32_t count, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                          int32_t f);
void Effects_GlowBurst(const CVector& position, const int32_t words[6]);
void Effects_RuinEnvItem(uint32_t checksum);
void Effects_Debris(const CVector& position, uint32_t value);
void Effects_Electrify(CItem* pItem);
void Effects_StopElectrify(CItem* pItem);

// ---- What the platforms and the turret make. ----
// Every face of the item's model flies apart; with hide set the item is hidden when anything shattered.
void Fx_ShatterItem(CItem* pItem, int32_t mode, int32_t hide);


// An undrawn emitter of moving smoke sprites; each sprite gets mSpriteValue.
class CSmokeEmitter : public CBit {
public:
    CSmokeEmitter(const CVector& position, int32_t duration, int32_t sprites, int32_t r, int32_t g, int32_t b,
                  int32_t s0, int32_t s1, int32_t s2, int32_t s3);
    uint16_t mSpriteValue = 100;
};

// ---- What the world's props make: rings, beams, lines, sprites, flashes, dust and blasts. ----
// A flat polyline: its start point and, per segment, the end point and colour, written by the owner.
struct SPolyLineSegment {
    CVector mEnd;
    uint8_t mR = 0, mG = 0, mB = 0;
};
class CPolyLine : public CBit {
public:
    explicit CPolyLine(int32_t segments);
    ~CPolyLine() override;
    void SetSemiTransparent();
    CVector mStart;
    int32_t mSegmentCount = 0;
    SPolyLineSegment* mpSegments = nullptr;  // null when the heap had no room
};
// A camera-facing textured sprite with an update of its own.
class CFlatBit : public CBit {
public:
    CFlatBit();
    ~CFlatBit() override;
    void Update() override;
    void SetTexture(STextureEntry* pTexture);
    void SetAnim(int32_t group);  // a texture group's animation
    void StepAnim();
    void SetSemiTransparent();
    void SetRGB(int32_t r, int32_t g, int32_t b);
    void SetPosition(const CVector& position);
    uint16_t mAngle = 0;
    int32_t mGrey = 128;
    int32_t mScale = 4096;
    int32_t mSize = 0;
};
void Effects_GlowFlash(const CVector& position, int32_t radius, int32_t r, int32_t g, int32_t b, int32_t points,
                       int32_t flicker, int32_t life);
void Effects_DustCloud(const CVector& centre, const CVector& axis1, const CVector& axis2, int32_t radius,
                       int32_t puffs);
void Effects_BigExplosion(const CVector& position);

#include "effects/fx.h"  // the self-drawn effects
