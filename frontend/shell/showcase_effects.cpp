// The front end's copies of the bosses' effects: goo controllers and the breathing glow.
#include <utility>

#include "core/math/matrix.h"
#include "core/util/rand.h"
#include "frontend/shell/showcase.h"
#include "render/dcrender.h"

// Spawns goo strands on a character from tables of part numbers, and animates a glow with a
// wavering rim and a square patch cut into four quads. A goo controller follows its character
// through a handle, copies one of three shared tables at construction and passes that copy to a
// new wrap from Update. The glow and the patch advance their phases once per Update, so their
// speed follows the update rate. Angles count 4096 to a turn, and a sine of 4096 stands for one.
const SGooParams ShellGooParams = {60, 140, 70, 100, 70};

namespace {
struct SStrand {
    uint8_t part, a, b;
};
// Row order matters: FillTable gives the first two rows the head texture whatever textures the
// caller passes. A table with too few rows would still compile and end in zeroed strands.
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
    // The counter goes back to 0 after a spawn, so the next update raises it to 1 and spawns
    // again. Only a negative value would hold the wraps back.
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
// Built on the first call and shared from then on; a controller copies its table and does not
// write here.
const STables& Tables() {
    static const STables tables;
    return tables;
}
}  // namespace

CShellVraskElectrified::CShellVraskElectrified(CSuper* pCharacter)
    : CShellGooController(pCharacter, Tables().vrask, true) {}
CShellThrakulElectrified::CShellThrakulElectrified(CSuper* pCharacter)
    : CShellGooController(pCharacter, Tables().thrakul, true) {}
// Passes false, unlike the other two, so Update does not rebuild this character's matrix.
CShellSuperKruElectrified::CShellSuperKruElectrified(CSuper* pCharacter)
    : CShellGooController(pCharacter, Tables().superKru, false) {}

CShellGlow::CShellGlow(const CVector& position, int32_t radius, int32_t fringeWidth, int32_t wobble, int32_t cr,
                       int32_t cg, int32_t cb, int32_t rr, int32_t rg, int32_t rb)
    : CGlow(position, radius, fringeWidth, cr, cg, cb, rr, rg, rb) {
    for (int32_t k = 0; k < 8; ++k) {
        // Steps of 200 to 249 carry a rim point through a full wave in about 17 to 21 updates.
        // Unequal steps and random starting phases keep the points from moving together.
        mPointSpeed[k] = 200 + Rand_Int(50);
        mPointPhase[k] = Rand_Int(4096);
    }
    // The wobble argument is in 256ths of the radius: radius 150 with wobble 90 gives a swing of
    // 52 either way.
    mWobble = radius * wobble / 256;
    mBaseRadius = radius;
}

void CShellGlow::Update() {
    for (int32_t k = 0; k < 8; ++k) {
        mPointPhase[k] += mPointSpeed[k];
        // Phases are kept for eight points, but the ring may have fewer or not exist, hence both
        // tests. The length is worked out afresh from mBaseRadius, so rounding does not build up.
        if (k < mNumGlowPoints && mpRing) mpRing[k].mLength = mBaseRadius + Math_Sin(mPointPhase[k]) * mWobble / 4096;
    }
}

void CShellSpinningGlow::Update() {
    CShellGlow::Update();
    // The 16-bit wrap does not show, because 65536 is exactly sixteen turns.
    mStartAngle = int16_t(mStartAngle + mSpin);
}

// The object draws one quarter of the patch itself and owns the three other quads, which the
// destructor deletes. A quad that could not be allocated is skipped here and in Layout.
CShellEffectQuads::CShellEffectQuads(const CVector& position, const CSVector& angles, int32_t scale)
    : mBase(position), mAngles(angles), mScale(scale) {
    mpQuadB = new CQuadBit;
    mpQuadC = new CQuadBit;
    mpQuadD = new CQuadBit;
    for (int32_t i = 0; i < 4; ++i) {
        CQuadBit* pQuad = Quad(i);
        if (!pQuad) continue;
        if (i > 0) {
            pQuad->mProtected = 1;
            pQuad->mType = 39;
        }
        pQuad->SetTexture("Effects", i);
        pQuad->SetOpaque();
    }
    const int32_t d = mAngles.y;
    const CVector forward(-Math_Sin(d) * 80, 0, -Math_Cos(d) * 80);
    const CVector right(Math_Cos(d) * 80, 0, -Math_Sin(d) * 80);
    // The starting square reaches 80 units from the centre along both axes, without mScale. Update
    // uses the same corner numbering: 1 and 3 lie on the forward side, 0 and 2 behind.
    mCorner[0] = mBase - forward - right;
    mCorner[1] = mBase + forward - right;
    mCorner[2] = mBase - forward + right;
    mCorner[3] = mBase + forward + right;
    for (int32_t k = 0; k < 4; ++k)
        mCornerPhase[k] = Rand_Int(4096);
    for (int32_t k = 0; k < 4; ++k)
        mCornerSpeed[k] = 30 + Rand_Int(120);
    Layout();
}

CShellEffectQuads::~CShellEffectQuads() {
    delete mpQuadB;
    delete mpQuadC;
    delete mpQuadD;
}

// Splits the patch at its edge midpoints and centre. Neighbouring quarters are given the same
// shared points, so no gap opens between them however the corners move.
void CShellEffectQuads::Layout() {
    const CVector* c = mCorner;
    const CVector m01 = (c[0] + c[1]) >> 1, m13 = (c[1] + c[3]) >> 1, m23 = (c[2] + c[3]) >> 1,
                  m02 = (c[0] + c[2]) >> 1, m = (m13 + m02) >> 1;
    SetCorners(c[0], m01, m02, m);
    if (mpQuadB) mpQuadB->SetCorners(m01, c[1], m, m13);
    if (mpQuadC) mpQuadC->SetCorners(m02, m, c[2], m23);
    if (mpQuadD) mpQuadD->SetCorners(m, m13, m23, c[3]);
}

void CShellEffectQuads::Update() {
    // A drawn count of 5 to 9 is run down to zero before the next draw, so a shift stays in use
    // for 6 to 10 updates.
    for (auto [pCount, pShift] :
         {std::pair{&mSmoothCountA, &mSmoothShiftA}, std::pair{&mSmoothCountB, &mSmoothShiftB}}) {
        if (*pCount > 0) {
            --*pCount;
        } else {
            *pCount = 5 + Rand_Int(5);
            *pShift = 1 + Rand_Int(5);
        }
    }
    int32_t length[4];
    for (int32_t k = 0; k < 4; ++k) {
        mCornerPhase[k] += mCornerSpeed[k];
        // The sine moves the reach between 60 and 100, then mScale applies in 256ths: 256 leaves
        // it as it is and 128 gives 30 to 50.
        length[k] = ((((Math_Sin(mCornerPhase[k]) * 20) >> 12) + 80) * mScale) >> 8;
    }
    const int32_t d = mAngles.y;
    const CVector f(Math_Sin(-d), 0, -Math_Cos(d)), r(Math_Cos(d), 0, Math_Sin(-d));
    const CVector target0 = mBase - (f + r) * length[0];
    const CVector target1 = mBase + (f - r) * length[1];
    const CVector target2 = mBase - (f - r) * length[2];
    const CVector target3 = mBase + (f + r) * length[3];
    auto ease = [](CVector& corner, const CVector& target, int32_t shift) {
        // Closes a fraction of the remaining gap: shift 1 covers half of it, shift 5 a 32nd.
        // Height is not eased, so the patch stays level.
        corner.x += (target.x - corner.x) >> shift;
        corner.z += (target.z - corner.z) >> shift;
        corner.y = target.y;
    };
    ease(mCorner[0], target0, mSmoothShiftA);
    ease(mCorner[2], target2, mSmoothShiftB);
    // The forward corners go straight to their targets while the two behind lag, so the patch
    // stretches when mBase or mAngles changes.
    mCorner[1] = target1;
    mCorner[3] = target3;
    Layout();
}
