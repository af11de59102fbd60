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
extern void* BitDisplayTable;  // the bit lists' display-list table, made by Bit_Init

// The effects' texture groups: each the first frame of a texture animation, null until bound; group
// 13 is "LoadIcon".
constexpr int32_t BIT_TEXTURE_GROUPS = 29;
constexpr int32_t BIT_GROUP_LOADICON = 13;
extern const uint8_t* BitTextureGroups[BIT_TEXTURE_GROUPS];
void Bit_LoadTextureGroups();

void Bit_Init();
void Bit_UpdateAll();
void Bit_Reap();
void Bit_Display();
void Bit_DeleteAll();
void Bit_DeleteDisplayTable();
// The two work areas start-up hands on (BIT_SCRATCH_SIZE bytes each): the effect draws and the model
// line check use them inside single calls. Null until set.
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

// A four-cornered polygon bit, linked into the quad-bit list by its constructor; deleted by its owner
// through the virtual destructor.
class CQuadBit {
public:
    CQuadBit();
    virtual ~CQuadBit();
    CQuadBit(const CQuadBit&) = delete;
    CQuadBit& operator=(const CQuadBit&) = delete;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);

    void SetTexture(int32_t group, int32_t frame);  // group 0 frame 0: the shadow texture
    void SetSemiTransparent();
    void SetFromAngles(const CVector& centre, const CSVector& angles, int32_t halfWidth, int32_t halfHeight);
    void SetGrey(int32_t level);  // 0..128

    uint8_t mProtected = 0;  // not deleted by the bit lists' cleanup; its owner deletes it
    uint16_t mShadow = 0;
    int32_t mGrey = 128;
    CVector mCentre;
    int32_t mHalfWidth = 0;
};

// One flying piece of a burst item: a face of its model with the model's world-space vertices.
class CBurstPiece : public CQuadBit {
public:
    CBurstPiece(const uint8_t* pFace, const CVector* pWorldVertices, const CVector& velocity, int32_t groundHeight);
    ~CBurstPiece() override;
};

// ---- What the baddies and their scripts make: sparks, explosions, smoke jets, glows, debris. ----
class CItem;

extern int32_t NumBits;  // live bits of every kind
void Bit_SetSparkAngles(const CSVector& angles);
void Bit_SetSparkSpread(const CVector& spread);
void Bit_SetSparkSize(int32_t size);
void Bit_SetSparkRGB(int32_t r, int32_t g, int32_t b);
void Bit_SetSparkFade(int32_t r, int32_t g, int32_t b);

// Effect bits link themselves into their lists, which own them.
class CEffectBit {
public:
    CEffectBit() = default;
    CEffectBit(const CEffectBit&) = delete;
    CEffectBit& operator=(const CEffectBit&) = delete;
    virtual ~CEffectBit() = default;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);
    void Die();  // dead: deleted at the end of the frame
    uint8_t mProtected = 0;
    uint8_t mDead = 0;
    int16_t mAge = 0;  // frames
    int16_t mLife = 0;
    CVector mPos;  // 20.12
    CVector mVel;
};
class CSpark : public CEffectBit {
public:
    CSpark(const CVector& position, int32_t speed, int32_t gravity, int32_t lifetime);
};
class CBitGroup : public CEffectBit {
public:
    CBitGroup(const CVector& position, int32_t count, int32_t flag, int32_t flagWord);
};
class CBigExplosionPart : public CEffectBit {
public:
    CBigExplosionPart(const CVector& position, const char* pTexture, const int32_t words[9]);
};
class CSmokeJet : public CEffectBit {
public:
    CSmokeJet(const CVector& position, const CSVector& angles, const int32_t params[7], uint32_t checksum);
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

// An undrawn bit with an update of its own; Die marks it for the bit lists to delete.
class CNonRenderedBit : public CEffectBit {
public:
    CNonRenderedBit();
    ~CNonRenderedBit() override;
    virtual void Update();
};

// A ribbon of points whose owner writes each point's position and colour word (0x00BBGGRR).
class GouraudRibbon : public CEffectBit {
public:
    struct SPoint {
        CVector mPos;
        uint32_t mColour;
    };
    GouraudRibbon(int32_t points, int32_t leaveTrail);
    ~GouraudRibbon() override;
    void SetWidth(int32_t width);
    SPoint* mpPoints = nullptr;  // null when the points could not be allocated
    int32_t mNumPoints = 0;
    int32_t mWidth = 0;
};

// An undrawn emitter of moving smoke sprites; each sprite gets mSpriteValue.
class CSmokeEmitter : public CEffectBit {
public:
    CSmokeEmitter(const CVector& position, int32_t duration, int32_t sprites, int32_t r, int32_t g, int32_t b,
                  int32_t s0, int32_t s1, int32_t s2, int32_t s3);
    uint16_t mSpriteValue = 100;
};

// ---- What the world's props make: rings, beams, lines, sprites, flashes, dust and blasts. ----
struct STextureEntry;

// A textured ring of sectors about the bit's position.
class CSmokeRing : public CEffectBit {
public:
    CSmokeRing(int32_t sectors, uint32_t textureChecksum);
    virtual void Update();
    void SetGeometry(const CVector& centre, int32_t radius, int32_t bandWidth);
    void SetRGB(int32_t r, int32_t g, int32_t b);

    int32_t mRadius = 0;
    int32_t mBandWidth = 0;
};
// An undrawn bit that plays one positional sound at the position.
class CSfxBit : public CEffectBit {
public:
    explicit CSfxBit(const CVector& position);
};
// The laser fence's wavy beam.
class CWavyBeam : public CEffectBit {
public:
    CWavyBeam(int32_t r, int32_t g, int32_t b, int32_t unused, int32_t segments, int32_t unused2, int32_t width,
              const int32_t waves[6]);
    void SetEnds(const CVector& start, const CVector& end);
};
// A flat polyline: its start point and, per segment, the end point and colour, written by the owner.
struct SPolyLineSegment {
    CVector mEnd;
    uint8_t mR = 0, mG = 0, mB = 0;
};
class CPolyLine : public CEffectBit {
public:
    explicit CPolyLine(int32_t segments);
    ~CPolyLine() override;
    void SetSemiTransparent();
    CVector mStart;
    int32_t mSegmentCount = 0;
    SPolyLineSegment* mpSegments = nullptr;  // null when the heap had no room
};
// A camera-facing textured sprite with an update of its own.
class CFlatBit : public CEffectBit {
public:
    CFlatBit();
    ~CFlatBit() override;
    virtual void Update();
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
