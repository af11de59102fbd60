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
void Screen_UpdateFade();
void Screen_DrawFade();
void Screen_ResetFade();
void Screen_StartBoxWipe(int32_t a, int32_t b);
void Screen_DrawBoxWipe();
void Screen_GreyOutFrame();
void Screen_DrawTargetMarker();
void Screen_DrawWorldMarker();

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
