// Effect bits and screen effects as the game main needs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/math/vector.h"
#include "render/spool.h"  // the effects' texture groups, which the spool binds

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
    *GPolyLineList, *QuadBitList, *GenPolyList, *ChunkBitList, *GlowList, *GlassList, *GLineList, *SpecialDisplayList;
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

// A camera-facing textured sprite at mPos, in FlatBitList; its size on screen follows the distance. Draw
// flags: 0x01 mirrored, 0x08 drawn even when larger than 512 pixels.
class CFlatBit : public CTexturedBit {
public:
    CFlatBit();
    ~CFlatBit() override;
    // The 8.8 frame position on by mFrameStep, round to frame 0 past the last.
    void StepAnim();
    static constexpr uint8_t FLAT_MIRRORED = 0x01, FLAT_ANY_SIZE = 0x08;
    static constexpr uint8_t BLEND_ADDITIVE = 32;
    uint16_t mAngle = 0;                  // 12-bit, on screen
    uint16_t mScaleX = 4096;              // 4.12
    uint16_t mScaleY = 4096;              // 4.12
    uint8_t mBlendCode = BLEND_ADDITIVE;  // any other value draws opaque
};
// Grows by mGrowRate a tick up to mTargetSize, then dies.
class CGrowingFlatBit : public CFlatBit {
public:
    CGrowingFlatBit(const CVector& position, int32_t r, int32_t g, int32_t b, int16_t startSize, int32_t targetSize,
                    int32_t growRate);
    void Update() override;
    int32_t mTargetSize = 0;
    int32_t mGrowRate = 0;  // its low 16 bits, signed
    uint32_t mLastTick = 0;
};
// Steps through a texture group: dies at mEndFrame with mDieAtEnd, else loops, or holds the last frame
// when mEndFrame is -2.
class CAnimFlatBit : public CFlatBit {
public:
    CAnimFlatBit(const CVector& position, int32_t group, int16_t size, int32_t semiTransparent, int32_t dieAtEnd,
                 int32_t endFrame);
    void Update() override;
    int32_t mDieAtEnd = 0;
    int32_t mEndFrame = 0;
};
// Moves by mVel, shrinks by mSizeStep and fades by mFadeStep each update, flickering through its frames.
class CMovingFlatBit : public CFlatBit {
public:
    CMovingFlatBit(const CVector& position, const CVector& velocity, int32_t group, int32_t size, int16_t sizeStep,
                   int16_t fadeStep);
    void Update() override;
};
// A damped particle under gravity with a random lifetime.
class CSprayFlatBit : public CFlatBit {
public:
    CSprayFlatBit(const CVector& position, int32_t r, int32_t g, int32_t b, int32_t group, int32_t size,
                  int32_t semiTransparent, int32_t spread, int32_t gravity, int32_t lifetimeRange);
    void Update() override;
};
void Bit_DrawFlatBits(CBit** ppList);

// A texture stretched between two world points, in Linked2EndedBitList; consecutive ones draw as one
// strip. Draw flags: 0x01 mirrored, 0x02 turned a quarter, 0x10 starts a chain, 0x20 closes it.
class CLinked2EndedBit : public CTexturedBit {
public:
    CLinked2EndedBit();
    ~CLinked2EndedBit() override;
    static constexpr uint8_t END_MIRRORED = 0x01, END_TURNED = 0x02, END_CHAIN_START = 0x10, END_CHAIN_CLOSE = 0x20;
    CVector mEnd0, mEnd1;
};
class CBitTrailSegment : public CLinked2EndedBit {
public:
    void Update() override;
};
// An undrawn controller of a ribbon of protected segments that follows the point its owner adds each frame.
class CBitTrail : public CNonRenderedBit {
public:
    // A spacing below 1, a negative count or a ring that would not fit is refused: a trail of no segments.
    CBitTrail(const CVector& start, int32_t segments, int32_t spacing, int32_t segmentGroup, int32_t firstGroup,
              int16_t size, int32_t semiTransparent);
    ~CBitTrail() override;
    void SetSize(int16_t size);
    void AddPoint(const CVector& point);
    int32_t mNumSegments = 0;
    int32_t mPointsPerSegment = 0;  // ring steps a segment spans
    int32_t mNumPoints = 0;         // ring size
    int32_t mHeadIndex = 0;         // the newest position
    CVector* mpPoints = nullptr;
    CBitTrailSegment** mpSegments = nullptr;
    int32_t mReleased = 0;  // set by the owner when it lets the trail go; it then fades and dies
};
// A trail bright at its newest end and dim at its oldest that fades out once released.
class CFadingBitTrail : public CBitTrail {
public:
    CFadingBitTrail(const CVector& start, int32_t segments, int32_t r, int32_t g, int32_t b);
    void Update() override;
};
void Bit_DrawLinked2EndedBits(CBit** ppList);
void Bit_DrawPixels(CBit** ppList);
void Bit_DrawPolyLines(CBit** ppList);
void Bit_DrawGPolyLines(CBit** ppList);
void Bit_DrawGLines(CBit** ppList);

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
    // A quad of the half-sizes (whole units) centred on the centre, turned by the angles; with a roll
    // turned further within its own plane.
    void SetFromAngles(const CVector& centre, const CSVector& angles, int32_t halfWidth, int32_t halfHeight);
    void SetFromAnglesAndRoll(const CVector& centre, const CSVector& angles, int32_t halfWidth, int32_t halfHeight,
                              int32_t roll);

    static constexpr uint32_t QUAD_TRANSLUCENT = 0x40, QUAD_ADDITIVE = 0x80;
    CVector mCorner[3];  // corners 1 to 3; corner 0 is mPos
    STextureEntry* mpTexture = nullptr;
    uint32_t mQuadFlags = 0;
    uint32_t mColour = 0x808080u;  // 0x00BBGGRR
};

// A quad laid on a surface that fades and dies by its update (the splats of shots and webs): armed by
// its first update, held 31 more, then faded by 3 a channel an update until black.
class CSplat : public CQuadBit {
public:
    void Update() override;
    static constexpr uint8_t SPLAT_NEW = 0, SPLAT_HOLDING = 1, SPLAT_FADING = 2;
    uint8_t mMode = SPLAT_NEW;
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
// Hands them to the object class tree (its shadow and burst hooks); once at start-up.
void Effects_Install();

// One flying piece of a burst item: a face of its model with the model's world-space vertices. A face too
// short for its texture words or with a corner past the vertices makes a piece that dies at once.
class CBurstPiece : public CQuadBit {
public:
    static constexpr uint8_t BIT_TYPE = 23;
    CBurstPiece(std::span<const uint8_t> face, std::span<const CVector> worldVertices, const CVector& velocity,
                int32_t floorHeight);
    ~CBurstPiece() override;
    void Update() override;
    CVector mBody[4];    // the undisturbed corners, 20.12
    int32_t mFloor = 0;  // 20.12 y
};

// ---- What the baddies and their scripts make: sparks, explosions, smoke jets, glows, debris. ----
class CItem;

// A coloured square of 1 to 15 virtual-screen pixels at one world point, in PixelList.
class CPixel : public CBit {
public:
    CPixel();
    ~CPixel() override;
    uint32_t mColour = 0;     // 0x00BBGGRR, primitive code on top: 0x68 a pixel, 0x60 a square; 0x02 semi-transparent
    uint32_t mPixelSize = 0;  // width low, height high; the draw uses the low 4 bits
};

// What each new spark copies: direction (pitch, yaw, roll), spread per angle, size, colour and fade.
struct SSparkSettings {
    int16_t mAngles[3];
    int16_t mSpread[3];
    uint32_t mSize;
    int32_t mSemiTransparent;
    uint8_t mRGB[3];
    uint8_t mFade[3];
};
extern SSparkSettings SparkSettings;
constexpr SSparkSettings SPARK_START_SETTINGS = {{0, 0, 0}, {0, 0, 0}, 1, 1, {128, 128, 128}, {4, 4, 4}};
void Bit_SetSparkAngles(const CSVector& angles);
void Bit_SetSparkSpread(const CVector& spread);  // each component as a signed 16-bit value
void Bit_SetSparkSize(int32_t size);             // below 16
void Bit_SetSparkRGB(int32_t r, int32_t g, int32_t b);
void Bit_SetSparkFade(int32_t r, int32_t g, int32_t b);

// A pixel thrown along the spark direction, damped, falling and fading, with a random lifetime in frames.
class CSpark : public CPixel {
public:
    CSpark(const CVector& position, int32_t speed, int32_t gravity, int32_t lifetimeRange);
    void Update() override;
    uint8_t mFadeRGB[3] = {0, 0, 0};
};
// A holder of up to 20 child bits, deleted with it; nothing reads its flag and kind.
class CBitGroup : public CNonRenderedBit {
public:
    static constexpr int32_t CHILDREN = 20;
    CBitGroup(const CVector& position, int32_t lifetime, int32_t flag, int32_t kind);
    ~CBitGroup() override;
    uint8_t mFlag = 0;
    uint8_t mKind = 0;
    CBit* mpChildren[CHILDREN] = {};
};
class CBigExplosionPart;  // in fx.h

// count moving sprites sent out evenly round the centre at speed whole units a frame.
void Bit_SpawnFlatBitRing(const CVector& centre, int32_t count, int32_t speed, int32_t group, int32_t size,
                          int32_t sizeStep, int32_t fadeStep, int32_t depthBias);
void Effects_GlowBurst(const CVector& position, const int32_t words[6]);
void Effects_RuinEnvItem(uint32_t checksum);
void Effects_Debris(const CVector& position, uint32_t value);
void Effects_Electrify(CItem* pItem);
void Effects_StopElectrify(CItem* pItem);

// ---- What the platforms and the turret make. ----
// Every face of the item's model breaks, the breakable unbroken ones only with check; with mark set faces are
// marked broken and the item is hidden when anything broke. 1 when any face was handled.
int32_t Fx_ShatterItem(CBody* pItem, int32_t check, int32_t mark);

// An undrawn emitter of rising smoke sprites, mPerFrame an update for mLifetime updates (0xFFFF: until
// deleted); each sprite takes the emitter's mDepthBias.
class CSmokeEmitter : public CNonRenderedBit {
public:
    CSmokeEmitter(const CVector& position, int32_t duration, int32_t perFrame, int32_t r, int32_t g, int32_t b,
                  int32_t riseMin, int32_t riseRange, int32_t sizeMin, int32_t sizeRange);
    void Update() override;
    int32_t mPerFrame = 0;
    uint8_t mSmokeRGB[3] = {0, 0, 0};
    int32_t mRiseMin = 0, mRiseRange = 0, mSizeMin = 0, mSizeRange = 0;
};

// ---- What the world's props make: rings, beams, lines, sprites, flashes, dust and blasts. ----
// A point of a line chain: its position (20.12) and the colour word of the segment ending there.
struct SPolyLinePoint {
    CVector mPos;
    uint32_t mColour;  // 0x00BBGGRR, primitive code on top (0x02 semi-transparent)
};
constexpr int32_t POLYLINE_MAX_POINTS = 99;
// A flat-coloured chain from mStart through its points, in PolyLineList; the owner writes the points.
class CPolyLine : public CBit {
public:
    explicit CPolyLine(int32_t points);  // 1 to 99; any other count makes a line of no points
    ~CPolyLine() override;
    void SetSemiTransparent();
    int32_t mNumPoints = 0;
    SPolyLinePoint* mpPoints = nullptr;  // null when refused or the heap had no room
    CVector mStart;
};
// A chain shaded from point to point, in GPolyLineList; mLineColour is the colour at mStart.
class CGPolyLine : public CBit {
public:
    explicit CGPolyLine(int32_t points);  // 1 to 99, as CPolyLine
    ~CGPolyLine() override;
    void SetSemiTransparent();
    void SetLine(const CVector& start, const CVector& end);
    int32_t mNumPoints = 0;
    SPolyLinePoint* mpPoints = nullptr;
    CVector mStart;
    uint32_t mLineColour = 0x50FFFFFFu;
};
// One shaded line between two points, in GLineList, kept mDepthBias whole units short of the near limit.
class CGLine : public CBit {
public:
    CGLine();
    ~CGLine() override;
    void SetStartRGB(int32_t r, int32_t g, int32_t b);
    void SetEndRGB(int32_t r, int32_t g, int32_t b);
    uint32_t mStartColour = 0x50808080u;
    uint32_t mEndColour = 0x55808080u;
    CVector mEnd0, mEnd1;
};
// A falling streak: its head moves by the velocity each tick and its tail is last update's head; it lives
// mLifetime ticks.
class CMovingGLine : public CGLine {
public:
    CMovingGLine(const CVector& position, const CVector& velocity, int32_t lifetime, int32_t gravity);
    void Update() override;
    uint32_t mLastTick = 0;
};
class CGlowFlash;
// Null while the heap is near full. Ragged: the ring radii are drawn once, unevenly.
CGlowFlash* Effects_GlowFlash(const CVector& position, int32_t radius, int32_t r, int32_t g, int32_t b, int32_t points,
                              int32_t ragged, int32_t fringeWidth);
void Effects_DustCloud(const CVector& centre, const CVector& axis1, const CVector& axis2, int32_t radius,
                       int32_t puffs);
void Effects_BigExplosion(const CVector& position);

#include "effects/fx.h"  // the self-drawn effects
