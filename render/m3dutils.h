// Model-part utilities of animated hierarchical models: hook positions, part angles, the tween of
// keyframed animations and the posed part transforms. Main thread only.
#pragma once

#include <cstdint>

#include "core/math/matrix.h"
#include "core/math/vector.h"

class CBody;
class CSuper;
struct SPSXRegion;

constexpr int TWEEN_BUFFER_PARTS = 30;
constexpr int PART_STACK_DEPTH = 6;

// A hook point on a part, in model units.
struct SHookRecord {
    CSVector mOffset;
    uint16_t mPart;
};

extern SShortMatrix TweenBuffer[TWEEN_BUFFER_PARTS];

// m's 3x3 = m x diag(the item's 4.12 scale triple).
void Math_ApplyItemScale(const CBody* pItem, SMatrix& m);

void M3dUtils_SetHookTable(CSuper* pSuper, const uint8_t* pTable);  // the table with its 4-byte header
void M3dUtils_InitHierarchy(CSuper* pSuper, const uint8_t* pPartList);
void M3dUtils_GetHookPosition(CVector* pOut, CSuper* pSuper, int32_t hook);
void M3dUtils_GetDynamicHookPosition(CVector* pOut, CSuper* pSuper, const SHookRecord* pHook);
void M3dUtils_GetPartAngles(CSuper* pSuper, int32_t part, CSVector* pOut, const CSVector* pBaseAngles);
// Both return false when nothing was tweened (not keyframed, or bad data, traced).
bool M3dUtils_TweenCurrentFrame(CSuper* pSuper);
bool M3dUtils_Tween(int32_t count, int32_t keyInterval, const uint8_t* pAnimTable, CSuper* pSuper, int32_t first,
                    int32_t partCount);
void M3dUtils_BuildPartMatrices(CSuper* pSuper);
bool M3dUtils_IsKeyframed(const SPSXRegion& region, uint32_t anim);
// Entries of what Decomp_GetAnimTransform hands out for this animation of the region.
uint32_t M3dUtils_AnimPartCount(const SPSXRegion& region, uint32_t anim);
// Entries of the transforms the renderer reads for the superitem: posed, or as animated.
uint32_t M3dUtils_TransformCount(const CSuper& super);
