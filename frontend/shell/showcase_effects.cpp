// The front end's copies of the bosses' effects: goo controllers and the breathing glow.
#include "core/math/matrix.h"
#include "core/util/rand.h"
#include "frontend/shell/showcase.h"
#include "render/dcrender.h"

const SGooParams ShellGooParams = {60, 140, 70, 100, 70};

namespace {
struct SStrand {
    uint8_t part, a, b;
};
constexpr SStrand VRASK_STRANDS[SHOWCASE_GOO_STRANDS] = {
    {16, 14, 15}, {16, 29, 30}, {11, 9, 5},   {9, 12, 11},  {10, 29, 28}, {10, 28, 26}, {10, 25, 22},
    {7, 17, 4},   {7, 34, 4},   {13, 29, 28}, {13, 25, 22}, {12, 13, 11}, {14, 19, 15}, {2, 20, 21},
    {2, 20, 8},   {1, 7, 4},    {5, 19, 18},  {5, 18, 5},   {4, 7, 4}};
constexpr SStrand THRAKUL_STRANDS[SHOWCASE_GOO_STRANDS] = {
    {10, 14, 15}, {10, 29, 30}, {13, 0, 10},  {11, 5, 11},  {12, 22, 25}, {12, 25, 28}, {12, 28, 19},
    {8, 17, 4},   {8, 34, 4},   {16, 29, 28}, {16, 25, 22}, {15, 13, 11}, {17, 19, 15}, {5, 20, 21},
    {5, 20, 8},   {4, 7, 4},    {2, 19, 18},  {2, 18, 5},   {1, 7, 4}};
constexpr SStrand SUPERKRU_STRANDS[SHOWCASE_GOO_STRANDS] = {
    {9, 14, 15}, {9, 29, 30}, {13, 9, 5},   {11, 12, 11}, {12, 29, 28}, {12, 28, 26}, {12, 25, 22},
    {7, 17, 4},  {7, 34, 4},  {15, 29, 28}, {15, 25, 22}, {14, 13, 11}, {16, 19, 15}, {5, 20, 21},
    {5, 20, 8},  {4, 7, 4},   {2, 19, 18},  {2, 18, 5},   {1, 7, 4}};
constexpr uint32_t TEX_HEAD = 0xe6499db4u;

void FillTable(SGooSource* pOut, const SStrand* pStrands, uint32_t texA, uint32_t texB) {
    for (int32_t i = 0; i < SHOWCASE_GOO_STRANDS; ++i) {
        pOut[i] = SGooSource{pStrands[i].part,        pStrands[i].a,          pStrands[i].b, 0,
                             i < 2 ? TEX_HEAD : texA, i < 2 ? TEX_HEAD : texB};
    }
}
}  // namespace

CShellGooController::CShellGooController(CSuper* pCharacter, const SGooSource* pTable, bool refreshMatrix)
    : mRefreshMatrix(refreshMatrix) {
    mhCharacter = Mem_MakeHandle(pCharacter);
    for (int32_t i = 0; i < SHOWCASE_GOO_STRANDS; ++i)
        mTable[i] = pTable[i];
}

void CShellGooController::Update() {
    CSuper* pCharacter = static_cast<CSuper*>(Mem_GetHandlePtr(mhCharacter));
    if (!pCharacter) {
        Die();
        return;
    }
    // The showcase runs its effects before it would build the matrix again.
    if (mRefreshMatrix) DCRender_SetItemMatrix(pCharacter);
    if (++mSpawnCounter > 0) {
        new CVraskWrap(pCharacter, mTable, SHOWCASE_GOO_STRANDS, &ShellGooParams);
        mSpawnCounter = 0;
    }
}

namespace {
struct STables {
    SGooSource vrask[SHOWCASE_GOO_STRANDS], thrakul[SHOWCASE_GOO_STRANDS], superKru[SHOWCASE_GOO_STRANDS];
    STables() {
        FillTable(vrask, VRASK_STRANDS, 0x2c16b682u, 0x23663934u);
        FillTable(thrakul, THRAKUL_STRANDS, 0x25281530u, 0x520deef7u);
        FillTable(superKru, SUPERKRU_STRANDS, 0x25281530u, 0x520deef7u);
    }
};
const STables& Tables() {
    static const STables tables;
    return tables;
}
}  // namespace

CShellVraskElectrified::CShellVraskElectrified(CSuper* pCharacter)
    : CShellGooController(pCharacter, Tables().vrask, true) {}
CShellThrakulElectrified::CShellThrakulElectrified(CSuper* pCharacter)
    : CShellGooController(pCharacter, Tables().thrakul, true) {}
CShellSuperKruElectrified::CShellSuperKruElectrified(CSuper* pCharacter)
    : CShellGooController(pCharacter, Tables().superKru, false) {}

CShellGlow::CShellGlow(const CVector& position, int32_t radius, int32_t fringeWidth, int32_t wobble, int32_t cr,
                       int32_t cg, int32_t cb, int32_t rr, int32_t rg, int32_t rb)
    : CGlow(position, radius, fringeWidth, cr, cg, cb, rr, rg, rb) {
    for (int32_t k = 0; k < 8; ++k) {
        mPointSpeed[k] = 200 + Rand_Int(50);
        mPointPhase[k] = Rand_Int(4096);
    }
    mWobble = radius * wobble / 256;
    mBaseRadius = radius;
}

void CShellGlow::Update() {
    for (int32_t k = 0; k < 8; ++k) {
        mPointPhase[k] += mPointSpeed[k];
        if (k < mNumGlowPoints && mpRing) mpRing[k].mLength = mBaseRadius + Math_Sin(mPointPhase[k]) * mWobble / 4096;
    }
}

void CShellSpinningGlow::Update() {
    CShellGlow::Update();
    mStartAngle = int16_t(mStartAngle + mSpin);
}
