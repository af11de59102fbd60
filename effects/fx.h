// The effects that draw themselves from many points: camera-facing ribbons, debris chunks, glows, the
// boxes behind on-screen text, gouraud and textured ribbons with the smoke jet, and the rings.
#pragma once

#include <cstdint>

#include "core/math/vector.h"
#include "effects/bit.h"
#include "render/m3dutils.h"
#include "world/base/item.h"

struct STextureEntry;

// ---- The camera-facing textured ribbon. ----
struct SSimpleRibbonFace {
    uint8_t mFlags;  // 0x01 made, 0x40 translucent, 0x80 additive
    uint16_t mVertex, mPoint;
    uint8_t mUV[8];  // the texture's texel corners
    uint16_t mHandle;
    uint16_t mPage;
};
struct SSimpleRibbonPoint {
    CVector mPos;        // 20.12
    CVector mSide;       // 4.12, kept by the draw
    int32_t mHalfWidth;  // whole units
};

class CSimpleTexturedRibbon : public CSpecialDisplayBit {
public:
    static constexpr uint8_t FACE_MADE = 0x01, FACE_TRANSLUCENT = 0x40, FACE_ADDITIVE = 0x80;
    static constexpr int32_t MAX_DRAWN_FACES = 499;  // the vertex scratch holds 1000 vertices

    CSimpleTexturedRibbon();
    explicit CSimpleTexturedRibbon(int32_t faces);
    ~CSimpleTexturedRibbon() override;
    void Init(int32_t faces);
    void Draw() override;
    void SetAdditive();
    void SetAdditiveBit();
    void SetTexture(const STextureEntry* pTexture);
    void SetTexture(uint32_t checksum);
    void SetTexturei(int32_t face, const STextureEntry* pTexture);
    void SetTexturei(int32_t face, uint32_t checksum);
    void SetRGB(int32_t r, int32_t g, int32_t b);
    void SetWidth(int32_t halfWidth);
    void SetWidthi(int32_t point, int32_t halfWidth);
    // Frees the arrays: the ribbon is left empty (no faces, no points, no colours).
    void Release();

    uint16_t mNumFaces = 0;
    uint16_t mNumFacesToDisplay = 0;
    SSimpleRibbonFace* mpFaces = nullptr;
    SSimpleRibbonPoint* mpPoints = nullptr;  // mNumFaces + 1
    uint32_t* mpColours = nullptr;           // mNumFaces + 1, 0x00BBGGRR
};

// ---- A tetrahedron of debris in ChunkBitList. ----
class CChunkBit : public CBit {
public:
    CChunkBit(const int16_t* pCorner0, const int16_t* pCorner1, const int16_t* pCorner2);
    ~CChunkBit() override;
    void SetRGB(int32_t r, int32_t g, int32_t b);
    void SetTexture(int32_t handle, int32_t unused, int32_t u0, int32_t v0, int32_t u1, int32_t v1, int32_t u2,
                    int32_t v2);
    void ComputeWorldVertices();

    int16_t mVertex[3][3] = {};  // local whole units
    int16_t mApex[3] = {};
    CVector mWorldVertex[4];  // corners 0 to 2 and the apex, world whole units
    CSVector mAngles;         // 12-bit angles
    float mUV[6] = {};
    int32_t mTextureHandle = 0;
    uint32_t mVertexColour[4] = {};  // 0x00BBGGRR
};
void Bit_DrawChunkBits(CBit** ppList);

// ---- A soft additive halo in GlowList. ----
struct SGlowPoint {
    int32_t mLength;   // ring radius or fringe width, whole units
    uint32_t mColour;  // 0xCCBBGGRR, CC the primitive code
};

// The depth bias glows are drawn nearer by (the character viewer sets it for the illusionist).
extern float GlowDepthBias;

class CGlow : public CBit {
public:
    CGlow(int32_t halfRing, int32_t fringes);
    CGlow(const CVector& position, int32_t radius, int32_t fringeWidth, int32_t cr, int32_t cg, int32_t cb,
          int32_t rr, int32_t rg, int32_t rb);
    ~CGlow() override;
    void SetRadius(int32_t radius);
    void SetRingRGB(int32_t r, int32_t g, int32_t b);
    void SetFringeWidth(int32_t fringe, int32_t width);
    void SetFringeRGB(int32_t fringe, int32_t r, int32_t g, int32_t b);
    void SetCentreRGB(int32_t r, int32_t g, int32_t b);

    SGlowPoint* mpRing = nullptr;     // the ring points, then the fringe points; null for a refused glow
    SGlowPoint* mpFringes = nullptr;  // fringe f's point k at f x mNumGlowPoints + k
    int32_t mNumGlowPoints = 0;
    int32_t mNumFringes = 0;
    uint32_t mCentreColour = 0x32000000u;
    int16_t mAngleStep = 0;
    uint8_t mNoCentre = 0;
    int16_t mStartAngle = 0;
    uint32_t mSegmentMask = 0xFFFFFFFFu;

private:
    void Allocate(int32_t points, int32_t fringes);
};
void Bit_DrawGlows(CBit** ppList);

// ---- The flat rectangle behind on-screen text, in TextBoxList. Position and size in virtual-screen
// pixels in mPos and mVel, the colour in mDampShift, age and lifetime in ticks. ----
class CTextBox : public CBit {
public:
    CTextBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t lifetime, const uint8_t* pRGB);
    ~CTextBox() override;
    void Update() override;

    uint32_t mLastTick = 0;  // GameTicks at the last update
    int32_t mLastElapsed = 0;
    int32_t mAgeTicks = 0;  // the age in 32 bits, so lifetimes above 32767 ticks still end
};
void Bit_DrawTextBoxes(CBit** ppList);

// The frame counters the ribbons and beams time their waves by, handed in by the game main (null: 0).
extern const uint32_t* FxFrameCount;       // frames since start-up
extern const uint32_t* FxLevelFrameCount;  // frames since the level started

// ---- Gouraud and textured ribbons and the smoke jet. ----
struct SRibbonPoint {
    CVector mPos;  // 20.12
    uint8_t r, g, b;
    uint16_t mWidth;       // gouraud: the half-width; textured: the inner band, whole units
    uint16_t mOuterWidth;  // textured: the outer band, whole units
    int32_t mNewer, mOlder;  // packed screen positions of the trail (x low, y high, signed 16-bit each)
    void SetColour(uint32_t bgr) {
        r = uint8_t(bgr);
        g = uint8_t(bgr >> 8);
        b = uint8_t(bgr >> 16);
    }
};

// A strip through 2 to 32 points, coloured along its centre line and black at its edges, drawn additive.
class GouraudRibbon : public CSpecialDisplayBit {
public:
    static constexpr int32_t MIN_POINTS = 2, MAX_POINTS = 32, SCREEN_TABLE = 64;
    GouraudRibbon(int32_t points, int32_t leaveTrail);
    ~GouraudRibbon() override;
    void Draw() override;
    void SetRGB(int32_t r, int32_t g, int32_t b);
    void SetWidth(int32_t width);

    int32_t mLeaveTrail = 0;  // 0 no trail, else 1 + the draws so far
    int32_t mNumPoints = 0;   // 0 for a refused ribbon
    SRibbonPoint* mPoints = nullptr;
};

// A camera-facing strip of five vertex rows (black, dim, bright, dim, black), textured and additive.
class CTexturedRibbon : public CSpecialDisplayBit {
public:
    static constexpr int32_t MAX_POINTS = 200;  // five scratch vertices a point
    explicit CTexturedRibbon(int32_t points);
    ~CTexturedRibbon() override;
    void Draw() override;
    void SetTexture(const STextureEntry* pTexture);
    void SetPointRGB(int32_t i, int32_t r, int32_t g, int32_t b);
    void SetPointRGB2(int32_t i, int32_t r, int32_t g, int32_t b);

    const STextureEntry* mTexture = nullptr;
    uint8_t mHidden = 0;
    int32_t mUOffset = 0;  // low 6 bits count
    int32_t mVOffset = 0;
    int32_t mVStep = 8;
    int32_t mNumPoints = 0;  // 0 for a refused ribbon
    SRibbonPoint* mPoints = nullptr;
    uint32_t* mColours = nullptr;  // word 0 black, then the first row, then the second (0x00BBGGRR)
};

// Ten swaying, flickering points of textured ribbon that hurt what stands along them.
class CSmokeJet : public CTexturedRibbon {
public:
    static constexpr int32_t POINTS = 10;
    static constexpr uint32_t STILL_TEXTURE = 0x68b7b136;  // the texture whose u does not swing
    CSmokeJet(const CVector& origin, const CSVector& angles, int32_t length, uint16_t lifetime, uint16_t damage,
              int32_t r, int32_t g, int32_t b, uint8_t scrollSpeed);
    void Update() override;

    int32_t mWidthTimer[POINTS] = {};
    int32_t mTargetWidth[POINTS] = {};
    int32_t mBaseX[POINTS] = {};
    int32_t mPhase[POINTS] = {};
    int32_t mWaveSpeed[POINTS] = {};
    int32_t mAmplitude[POINTS] = {};
    uint8_t mScrollSpeed = 0;
    uint8_t mHurtsBaddies = 0;
    uint16_t mDamage = 0;
    int16_t mHitCooldown = 0;
};

// ---- The sound bit, the wavy beam and glass shards. ----
// An undrawn bit that plays sound effect 1 at its position when made and lives 50 frames.
class CSfxBit : public CNonRenderedBit {
public:
    explicit CSfxBit(const CVector& position);
    void Update() override;
};

// The laser fence's beam: a gouraud ribbon whose inner points ride two travelling sine waves, with a
// thinner, brighter ribbon as its core.
class CWavyBeam : public GouraudRibbon {
public:
    // waves: amplitude A, amplitude B, wave number A, wave speed A, wave number B, wave speed B.
    CWavyBeam(int32_t r, int32_t g, int32_t b, int32_t unused, int32_t segments, int32_t unused2, int32_t width,
              const int32_t waves[6]);
    ~CWavyBeam() override;
    void Update() override;
    void SetEnds(const CVector& start, const CVector& end);

    GouraudRibbon* mpCore = nullptr;  // protected, owned
    CVector mStartPoint;
    CVector mStep;
    CVector mAxisA, mAxisB;
    int32_t mAmplitudeA = 0, mWaveNumberA = 0, mWaveSpeedA = 0;
    int32_t mAmplitudeB = 0, mWaveNumberB = 0, mWaveSpeedB = 0;
    int32_t mPhase = 0;  // 12-bit
};

// A falling triangle of glass that bounces twice on its floor height, glints and fades; in GlassList.
class CGlassShard : public CBit {
public:
    CGlassShard(const CVector& centre, const CVector& velocity, int32_t floorY, int32_t r, int32_t g, int32_t b,
                int32_t dx, int32_t dy, int32_t dz);
    ~CGlassShard() override;
    void Update() override;

    CVector mCorner[3];  // 20.12
    int32_t mFloorY = 0;  // 20.12
    uint8_t mBaseRGB[3] = {};
    uint8_t mDrawRGB[3] = {};
    uint8_t mFadeStep = 4;
};
void Bit_DrawGlass(CBit** ppList);

// ---- The smoke ring. ----
// One band of a sector as the console's gouraud-textured quad: corner colours, screen positions and
// texel coordinates, the code byte, the texture's handle (in the palette word) and page word.
struct SSmokeRingQuad {
    uint8_t mCode;  // 0x02: semi-transparent
    uint8_t mRGB[4][3];
    int16_t mXY[4][2];
    uint8_t mUV[4][2];
    uint16_t mHandle;
    uint16_t mPage;
};
struct SSmokeRingSector {
    SSmokeRingQuad mOuterBand;  // corners 0, 1 on the outer edge, 2, 3 on the middle circle
    SSmokeRingQuad mInnerBand;  // corners 0, 1 on the middle circle, 2, 3 on the inner edge
    CVector mInner, mMiddle, mOuter;  // 20.12
};

// A flat ring of sectors about mPos, each two textured bands shaded from black edges to the colour at its
// middle circle. Its owner places it every frame.
class CSmokeRing : public CSpecialDisplayBit {
public:
    CSmokeRing(int32_t sectors, uint32_t textureChecksum);
    ~CSmokeRing() override;
    void Draw() override;
    void SetGeometry(const CVector& centre, int32_t radius, int32_t width);
    void SetRGB(int32_t r, int32_t g, int32_t b);
    void SetUV(int32_t uOffset, int32_t vOffset, int32_t repeats);

    const STextureEntry* mpTexture = nullptr;  // null: nothing is drawn
    int32_t mNumSectors = 0;                   // 0 for a refused ring
    SSmokeRingSector* mpSectors = nullptr;
    CSVector mOrientation;
    int32_t mRadius = 0;  // whole units
    int32_t mWidth = 0;   // each band, whole units
    int32_t mUOffset = 0, mVOffset = 0;
    uint32_t mSectorMask = 0xFFFFFFFFu;
};

// ---- The dome ring. ----
// The web dome's burst: an item of MiscList that pushes the vertices of the ring model out from its
// vertical axis by 100 units a frame and fades it; the model's vertices are put back when it goes. Only
// one lives at a time.
class CDomeRing : public CItem {
public:
    CDomeRing(const CVector& position, int32_t fire);
    ~CDomeRing() override;
    void Update() override;
    void OnSuspend() override {}

    int16_t* mpSavedVertices = nullptr;  // x, y, z a vertex
    int16_t* mpVertexSteps = nullptr;    // x, y (unused), z a vertex
    uint8_t* mpRingModel = nullptr;      // model 0 of the ring's file, console layout
    uint32_t mVertexCount = 0;
    int32_t mStepScale = 100;  // whole units a frame
    int32_t mFadeRate = 3;
    int32_t mFire = 0;
    SDomeRingView mView{};  // what the frame's draw reads while the ring lives
};
extern CDomeRing* CurrentDomeRing;

// ---- Shattering: faces of a loaded model broken into spinning fragments or sprays of glass. ----
class CBody;
// What Fx_ShatterFace sets for the face it is breaking and the calls it makes read.
extern CVector ShatterCentre;   // 20.12 with a zero fraction
extern CSVector ShatterNormal;  // the face's normal, model space, 4.12
extern uint8_t ShatterRGB[3];
extern uint16_t ShatterTexture[2];  // texture handle and page word; textured faces only

// A triangle of a broken face thrown off as a tumbling textured chunk.
class CShatterFragment : public CChunkBit {
public:
    CShatterFragment(const int16_t* pCorner0, const int16_t* pCorner1, const int16_t* pCorner2, const CVector& centre);
    void Launch(const CVector& centre);
    void Update() override;
    CSVector mSpin;  // 12-bit angles a frame
};

// Face flags and surface bits that shattering reads and writes.
constexpr uint32_t SHATTER_FACE_TEXTURED = 0x01, SHATTER_FACE_TRIANGLE = 0x10, SHATTER_FACE_GLASS = 0x40,
                   SHATTER_FACE_DRAWN = 0x180, SHATTER_FACE_INDEXED = 0x800;
constexpr uint32_t SHATTER_BROKEN = 0x10000, SHATTER_BREAKABLE = 0x80000;

// 0: not breakable or already broken (with check), or a face that does not fit its model; 2: glass
// shards made; else 1.
int32_t Fx_ShatterFace(CBody* pItem, uint8_t* pFace, int32_t depth, int32_t glow, int32_t check, int32_t mark,
                       int32_t spawn);
void Fx_ShatterColour(int32_t indexed, uint32_t colour, int32_t corners, const uint8_t* pTable);
void Fx_ShatterSubdivide(const CVector& a, const CVector& b, const CVector& c, int32_t uA, int32_t vA, int32_t uB,
                         int32_t vB, int32_t uC, int32_t vC, int32_t depth);
void Fx_ShatterGlass(int32_t count, const CVector& a, const CVector& b, const CVector& c, const int32_t normal[3],
                     int32_t red, int32_t green, int32_t blue);

// ---- Flashes, crate bursts, breaking crates and ruined environment models. ----
// A glow whose centre and ring fade each frame, with ring radii that can flicker; it lives its lifetime, or
// without one until its centre is black.
class CGlowFlash : public CGlow {
public:
    CGlowFlash(const CVector& position, int32_t halfRing, int32_t cr, int32_t cg, int32_t cb, int32_t centreFade,
               int32_t rr, int32_t rg, int32_t rb, int32_t ringFade, int32_t fringeWidth, int32_t spare,
               int32_t flicker, int32_t oddBase, int32_t oddRange, int32_t evenBase, int32_t evenRange, int32_t shrink,
               int32_t lifetime);
    void Update() override;
    void RandomiseRadii();
    // False for a flash that would never end (no lifetime and no centre fade): none is made.
    static bool Ends(int32_t centreFade, int32_t lifetime);

    int16_t mCentreFade = 0, mRingFade = 0, mSpare = 0;
    int16_t mOddBase = 0, mOddRange = 0, mEvenBase = 0, mEvenRange = 0;
    int16_t mShrink = 0;
    uint8_t mFlicker = 0;
};
void Effects_SpraySprites(const CVector& position, int32_t count, int32_t group, int32_t size, int32_t spread);
void Effects_CrateBurst(const CVector& position);
void Effects_CrateBurstSmall(const CVector& position);
void crate_destroy(CBody* pItem);
extern int32_t CrateDestroyDepth;  // nesting of crate_destroy, 0 outside it

// A thrown piece of a ruin: an environment body that flies, spins and vanishes.
struct SRuinPiece {
    CBody* mpItem;
    CVector mVel;  // 20.12 a frame
    int16_t mSpin[3];
    uint32_t mFramesLeft;
};
// The controller of a ruin's flying chunks, in ControlBaddyList; it dies when no piece is left.
class CRuinChunkItem : public CItem {
public:
    CRuinChunkItem(const CVector& position, int32_t capacity);
    ~CRuinChunkItem() override;
    void Update() override;
    void OnSuspend() override {}
    void AddPiece(CBody* pItem);

    uint16_t mCapacity = 0;
    uint16_t mCount = 0;
    SRuinPiece* mpPieces = nullptr;
};

// ---- Explosions and shock waves. ----
// An expanding ring of colour with no centre that fades a step a frame and dies black.
class CGlowWave : public CGlow {
public:
    CGlowWave(const CVector& position, int32_t r, int32_t g, int32_t b, int32_t growth, int32_t fadeRate,
              int32_t fringeWidth, int32_t halfRing);
    void Update() override;
    uint8_t mWaveRGB[3] = {};
    int32_t mFadeRate = 0;  // each channel a frame, at least 1
    int32_t mRadius = 0;
    int32_t mGrowth = 0;
};
// A wave whose band widens from the centre and fades out over the given frames.
class CGrenadeWave : public CGlowWave {
public:
    CGrenadeWave(const CVector& position, int32_t r, int32_t g, int32_t b, int32_t radius, int32_t frames);
    void Update() override;
    int32_t mWiden = 0;
};

// A model of "expgrnd" that waits, grows and fades out in BulletList.
class C3DExplosion : public CItem {
public:
    C3DExplosion(const CVector& position, const char* pModelName, int32_t model, int32_t delay, int32_t startScale,
                 int32_t scaleRate, int32_t aspect, int32_t growFrames, int32_t fadeRate, int32_t rise,
                 int32_t randomRise);
    void Update() override;
    void OnSuspend() override {}
    static constexpr uint8_t MODE_WAITING = 0, MODE_GROWING = 1, MODE_FADING = 2;
    uint8_t mMode = MODE_WAITING;
    int32_t mDelay = 0;
    int32_t mFramesGrown = 0;
    int32_t mScaleRate = 0;
    int32_t mAspect = 256;  // 256 = 1.0
    int32_t mGrowFrames = 0;
    int32_t mFadeRate = 1;
    int32_t mScaleX = 4096;

private:
    void Grow();
};
class CBigExplosionPart : public C3DExplosion {
public:
    using C3DExplosion::C3DExplosion;
    // words: model, delay, start scale, scale rate, aspect, grow frames, fade rate, rise, random rise.
    CBigExplosionPart(const CVector& position, const char* pModelName, const int32_t words[9]);
};
// Keeps the explosion textures animated while its first explosion model lives.
class CExplosionTracker : public CNonRenderedBit {
public:
    explicit CExplosionTracker(const CVector& position);
    ~CExplosionTracker() override;
    void Update() override;
    SMemHandle mExplosion{nullptr, 0};
};
// A random offset of up to n whole units on each axis, drawn x, y, z.
CVector Effects_RandomOffset(int32_t n);

// ---- Electrification, electric fences and fading lines. ----
class CSuper;
// Crawling arcs between the parts of a superitem's body; at most one a superitem.
class CElectrify : public CSimpleTexturedRibbon {
public:
    CElectrify(CSuper* pSuper, int32_t arcs);
    ~CElectrify() override;
    void Update() override;
    void PlaceArcs(int32_t first, int32_t step);
    CSuper* Super() { return static_cast<CSuper*>(Mem_GetHandlePtr(mSuper)); }

    SMemHandle mSuper{nullptr, 0};
    int32_t mPartCount = 0;  // 0: refused, nothing placed
    SHookRecord* mpHooks = nullptr;
    CVector* mpPartPositions = nullptr;
    int32_t mSpread = 100;
};
// The effect that electrifies the superitem, null when none.
CElectrify* Effects_FindElectrify(const CItem* pSuper);

// A jittering bolt between two points, its textures crawling along it.
class CElectro : public CSimpleTexturedRibbon {
public:
    static constexpr int32_t MAX_TEXTURES = 19;
    CElectro(int32_t faces, const CVector& start, const CVector& end, int32_t r, int32_t g, int32_t b, int32_t width,
             int32_t jitter, int32_t textureCount, const uint32_t* pChecksums);
    ~CElectro() override;
    void Update() override;
    int32_t mTextureCount = 0;
    const STextureEntry** mppTextures = nullptr;
    CVector* mpBase = nullptr;  // faces + 1 points of the straight bolt
    uint16_t mJitter = 0;       // whole units
    uint8_t mRGB[3] = {};
};
// One bolt of an electric fence: it hurts the hero on contact.
class CElectroline : public CElectro {
public:
    static constexpr uint8_t BIT_TYPE = 9;
    CElectroline(uint16_t creator, const CVector& start, const CVector& end, int32_t r, int32_t g, int32_t b,
                 int32_t width, int32_t jitter, int32_t damage, int32_t segments, int32_t textureCount,
                 const uint32_t* pChecksums);
    void Update() override;
    CVector mPush;
    uint16_t mDamage = 0;
    int16_t mCreator = -1;
};
// A gouraud line that slides along its own direction while its bright end fades.
class CFadingLine : public CGLine {
public:
    CFadingLine(const CVector& position, const CSVector& angles, int32_t r, int32_t g, int32_t b, int32_t fadeRate,
                int32_t length, int32_t speed);
    CFadingLine(const CVector& position, const CVector& direction, int32_t r, int32_t g, int32_t b, int32_t fadeRate,
                int32_t length, int32_t speed);
    void Update() override;
    uint8_t mFadeRate = 1;

private:
    void Place(const CVector& position, const CVector& direction, int32_t r, int32_t g, int32_t b, int32_t fadeRate,
               int32_t length, int32_t speed);
};

// ---- Dust puffs and debris. ----
// A grey puff that flies to its target, swells and spins, then rises and fades.
class CDustPuff : public CFlatBit {
public:
    CDustPuff(const CVector& start, const CVector& target, int32_t sign);
    void Update() override;
    CVector mTarget;
    int32_t mHold = 0;
    int32_t mFadeRate = 4;
    int32_t mTargetSize = 0;
    int16_t mSpin = 0;
    int32_t mRise = 0;  // whole units a frame
};
// A bouncing, spinning sprite that lives 60 frames or 5 bounces.
class CDebrisBit : public CFlatBit {
public:
    static constexpr uint32_t KIND_ROCK = 0x28001F00u, KIND_OPAQUE = 0x3288E271u;
    CDebrisBit(const CVector& position, int32_t groundHeight, uint32_t kind);
    void Update() override;
    int32_t mGround = 0;  // 20.12 y
    int32_t mBounces = 0;
    int16_t mSpin = 0;
};

// ---- The horned brute's stomp and wall impact, and goo strands. ----
struct SLineCheck;
void Effects_StompLines(const CVector& centre);
void Effects_BrontStomp(CSuper* pBront);
// A ground crack that stays 2000 frames and then fades out.
class CBrontStomp : public CQuadBit {
public:
    static constexpr uint8_t BIT_TYPE = 25;
    CBrontStomp(const CVector& position, int32_t yaw);
    void Update() override;
    int32_t mDelay = 2000;
};
// A crack on the wall a line check hit, fading from its 200th frame.
class CBrontWallImpact : public CQuadBit {
public:
    static constexpr uint8_t BIT_TYPE = 26;
    explicit CBrontWallImpact(const SLineCheck* pLineInfo);
    void Update() override;
};
// Where a goo strand may run: a model of the superitem's region and two of its vertices; the toggle swaps
// the ends each time the source is used.
struct SGooSource {
    uint8_t mModel;
    uint8_t mVertA, mVertB;
    uint8_t mSwap;
    uint32_t mTexture1, mTexture2;  // checksums
};
struct SGooParams {
    uint8_t mSpeedBase, mSpeedRange, mAmplitudeBase, mAmplitudeRange, mOffsetRange;
};
// A quad stretched between two vertices of a superitem's model that bulges out and falls back flat.
class CVraskWrap : public CQuadBit {
public:
    static constexpr uint8_t BIT_TYPE = 27;
    CVraskWrap(CSuper* pSuper, SGooSource* pSources, int32_t count, const SGooParams* pParams);
    void Update() override;
    CVector mPrevious[2];
    SHookRecord mHookA{}, mHookB{};
    int32_t mPhaseA = 0, mPhaseB = 0;
    int32_t mSpeedA = 0, mSpeedB = 0;
    int32_t mAmplitude = 0;
    uint8_t mHasPrevious = 0;
    CVector mOffset;
    SMemHandle mSuper{nullptr, 0};
};

// ---- Vertex wobble. ----
struct SWobbleVertex {
    int16_t mRest[3];
    int16_t mOffset[3];  // from the centroid
    uint8_t mIndex;
    uint16_t mLength;
    uint16_t mAmplitude, mSpeed, mPhase;
};
// Pulses chosen vertices of a loaded model in and out along their lines from the centroid, and puts them
// back when it goes (unless the model file went first).
class CVertexWobble : public CNonRenderedBit {
public:
    CVertexWobble(int32_t region, int32_t model, int32_t count, const uint8_t* pVertices, int32_t amplitudeBase,
                  int32_t amplitudeRange, int32_t speedBase, int32_t speedRange);
    ~CVertexWobble() override;
    void Update() override;
    SMemHandle mImage{nullptr, 0};
    const uint8_t* mpImage = nullptr;
    int32_t mRegion = -1, mModel = -1;
    int32_t mCount = 0;  // 0: refused
    SWobbleVertex* mpVertices = nullptr;
    int16_t mCentroid[3] = {};

private:
    uint8_t* ModelVertices();  // null once the file is gone
};
