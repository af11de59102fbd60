// The tailed boss's tail in the showcase: the boss's own tube of 23 rings, built once into a free model
// region, bent every update along two curves through the character's hidden tail parts.
#include <cstring>

#include "bosses/vespator/vespator.h"
#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "core/util/utils.h"
#include "frontend/shell/showcase.h"
#include "render/dcrender.h"
#include "render/m3dutils.h"
#include "render/spool.h"

namespace {
constexpr int32_t TAIL_VERTICES = 92, TAIL_FACES = 88, TAIL_FACE_SIZE = 28, TAIL_HEADER = 28;
constexpr uint32_t TAIL_MODEL_SIZE = 3972;
constexpr uint32_t TAIL_COLOUR_WORDS = 256;
constexpr uint32_t TAIL_NORMALS_AT = TAIL_HEADER + 8 * TAIL_VERTICES;
constexpr uint32_t TAIL_FACES_AT = TAIL_NORMALS_AT + 8 * TAIL_VERTICES;
static_assert(TAIL_FACES_AT + TAIL_FACES * TAIL_FACE_SIZE <= TAIL_MODEL_SIZE);
constexpr int32_t TAIL_LAST_PART = 23;

CVector Cross12(const CVector& a, const CVector& b) {
    Gte_LoadCrossA(&a);
    Gte_LoadCrossB(&b);
    Gte_CrossProduct12();
    CVector out;
    Gte_StoreMac(out);
    return out;
}
void PutTriple(uint8_t* p, const CVector& v) {
    Put_U16(p, uint16_t(v.x));
    Put_U16(p + 2, uint16_t(v.y));
    Put_U16(p + 4, uint16_t(v.z));
    Put_U16(p + 6, 0);
}
uint32_t Bound(int32_t lo, int32_t hi) { return uint32_t(uint16_t(lo)) << 16 | uint16_t(hi); }
CVector HookPoint(CSuper* pSuper, int32_t part, const CSVector& offset = CSVector()) {
    const SHookRecord hook{offset, uint16_t(part)};
    CVector v;
    M3dUtils_GetDynamicHookPosition(&v, pSuper, &hook);
    return v;
}
// The tube's radius at a ring, in whole units: thickest near the middle.
int32_t TailRadius(int32_t ring) { return 16 - (Math_Sin((42 * ring + 42) & 4095) >> 9); }
bool HasTailParts(const CSuper* pSuper) {
    return pSuper->mRegion < MAXPSXS && int32_t(PSXRegions[pSuper->mRegion].mPartCount) > TAIL_LAST_PART;
}
}  // namespace

void CShellCharacter::BuildTailModel() {
    int32_t region = -1;
    for (int32_t i = 0; i < MAXPSXS; ++i)
        if (PSXRegions[i].mName[0] == 0) {
            region = i;
            break;
        }
    if (region < 0) {
        Sys_Assert("No free region");
        return;
    }
    // The texture and the memory are found before the region is claimed: a failure leaves it free and the
    // next update tries again.
    STextureEntry* pTexture = Spool_FindTextureByName("new_vspt_tail");
    if (!pTexture) {
        Sys_Assert("No texture");
        return;
    }
    auto* pColours = static_cast<uint8_t*>(Mem_NewAligned(TAIL_COLOUR_WORDS * 4, 0, 0, 0, 0));
    auto* pModel = pColours ? static_cast<uint8_t*>(Mem_NewAligned(TAIL_MODEL_SIZE, 0, 0, 0, 0)) : nullptr;
    if (!pModel) {
        if (pColours) Mem_Delete(pColours);
        Sys_Assert("No memory for the tail");
        return;
    }
    for (uint32_t i = 0; i < TAIL_COLOUR_WORDS; ++i)
        Put_U32(pColours + 4 * i, 0x808080);
    std::memset(pModel, 0, TAIL_MODEL_SIZE);
    Put_U16(pModel, 8);
    Put_U16(pModel + 2, TAIL_VERTICES);
    Put_U16(pModel + 4, TAIL_VERTICES);
    Put_U16(pModel + 6, TAIL_FACES);
    Put_U32(pModel + 8, 0x200000);
    Put_U16(pModel + 24, 0x7fff);
    Put_U16(pModel + 26, 0xffff);
    const uint32_t du = uint32_t(pTexture->mX3 - pTexture->mX0) / 4;
    const int32_t dv = (int32_t(pTexture->mY3) - int32_t(pTexture->mY0)) / 4;
    const uint32_t left = pTexture->mX0, top = pTexture->mY0;
    const uint32_t word = Spool_EntryWord(pTexture);
    for (int32_t j = 0; j < 22; ++j)
        for (int32_t k = 0; k < 4; ++k) {
            uint8_t* f = pModel + TAIL_FACES_AT + TAIL_FACE_SIZE * (4 * j + k);
            const int32_t k1 = k == 3 ? 0 : k + 1;
            Put_U16(f, 0x887);
            Put_U16(f + 2, TAIL_FACE_SIZE);
            f[4] = uint8_t(4 * j + k);
            f[5] = uint8_t(4 * (j + 1) + k);
            f[6] = uint8_t(4 * j + k1);
            f[7] = uint8_t(4 * (j + 1) + k1);
            Put_U32(f + 16, word);
            const int32_t row = j % 4;
            auto uv = [&](int32_t at, uint32_t u, int32_t v) {
                Put_U16(f + at, uint16_t((u & 0xFF) | (uint32_t(v) & 0xFF) << 8));
            };
            uv(20, left + k * du, int32_t(top) + row * dv);
            uv(22, left + k * du, int32_t(top) + (row + 1) * dv);
            uv(24, left + (k + 1) * du, int32_t(top) + row * dv);
            uv(26, left + (k + 1) * du, int32_t(top) + (row + 1) * dv);
        }

    SPSXRegion& r = PSXRegions[region];
    r = SPSXRegion{};
    std::strcpy(r.mName, "S");
    r.mUsable = 1;
    r.mResident = 1;
    r.mpImage = pModel;
    r.mImageSize = TAIL_MODEL_SIZE;
    r.mModelCount = 1;
    r.mModelOffsets = {0};
    r.mModelSizes = {TAIL_MODEL_SIZE};
    r.mVertexColours = std::span<uint8_t>(pColours, TAIL_COLOUR_WORDS * 4);
    r.mPartCount = 1;
    mpTailModel = pModel;
    mpTailColours = pColours;
    mTailModelCount = 1;
    mTailBody.mRegion = uint8_t(region);
    mTailBody.mModel = 0;
    mTailBody.mFlags |= CBody::BODYFLAG_LIT | CBody::BODYFLAG_TINTED;
    mTailBody.mAngles = CSVector();
    mTailBody.mpNext = nullptr;
    mTailBody.mpLighting = mpLighting;  // the type's own record
}

void CShellCharacter::ReleaseTail() {
    if (mTailBody.mRegion == TAIL_NONE || !mpTailModel) return;
    SPSXRegion& r = PSXRegions[mTailBody.mRegion];
    // The region record is ours only while it still holds our model.
    if (r.mpImage == mpTailModel) r = SPSXRegion{};
    Mem_Delete(mpTailModel);
    Mem_Delete(mpTailColours);
    mpTailModel = nullptr;
    mpTailColours = nullptr;
    mTailModelCount = 0;
    mTailBody.mRegion = TAIL_NONE;
}

void CShellCharacter::UpdateTailPoints() {
    if (!HasTailParts(this)) return;
    for (int32_t i = 0; i < 4; ++i)
        mTailControl[i] = HookPoint(this, 17 + i) >> 12;
    Vespator_CalcBezier(mTailControl, 12, &mTailPoints[0]);
    mTailControl[0] = mTailControl[3];
    for (int32_t i = 1; i < 4; ++i)
        mTailControl[i] = HookPoint(this, 20 + i) >> 12;
    Vespator_CalcBezier(mTailControl, 12, &mTailPoints[11]);
}

void CShellCharacter::DrawTail() {
    if (mTailBody.mRegion == TAIL_NONE || !mpTailModel || !HasTailParts(this)) return;
    uint8_t* m = mpTailModel;
    const CVector &a = mTailPoints[0], &b = mTailPoints[VESPATOR_TAIL_POINTS - 1];
    mTailBody.mPos = CVector(a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2, a.z + (b.z - a.z) / 2);
    const CVector body = mTailBody.mPos >> 12;

    auto hookRing = [&](int32_t ring, int32_t part, const CSVector& centre, const CSVector corners[4], bool shortNormal,
                        CVector* pFirstNormal) {
        const CVector c = HookPoint(this, part, centre);
        for (int32_t k = 0; k < 4; ++k) {
            const CVector h = HookPoint(this, part, corners[k]);
            PutTriple(m + TAIL_HEADER + 8 * (4 * ring + k), (h >> 12) - body);
            CVector n;
            if (shortNormal) {
                CSVector s;
                Vec_NormaliseShort((h - c) >> 6, s);
                n = CVector(s.x, s.y, s.z);
            } else {
                Vec_Normalise((h - c) >> 6, n);
            }
            PutTriple(m + TAIL_NORMALS_AT + 8 * (4 * ring + k), n);
            if (k == 0 && pFirstNormal) *pFirstNormal = n;
        }
    };
    const CSVector rootCorners[4] = {{0, 368, 704}, {240, 368, 464}, {0, 368, 224}, {-239, 368, 464}};
    CVector n;
    hookRing(0, 2, CSVector(0, 368, 464), rootCorners, false, &n);
    for (int32_t v = 1; v <= 22; ++v) {
        CVector d;
        Vec_Normalise((mTailPoints[v < 22 ? v + 1 : 22] - mTailPoints[v < 22 ? v : 21]) >> 6, d);
        CVector s;
        Vec_Normalise(Cross12(d, n), s);
        n = Cross12(s, d);
        if (v == 22) break;
        const int32_t r = TailRadius(v);
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t angle = 1024 * k;
            const CVector o = (s * Math_Sin(angle) + n * Math_Cos(angle)) >> 12;
            PutTriple(m + TAIL_NORMALS_AT + 8 * (4 * v + k), o);
            PutTriple(m + TAIL_HEADER + 8 * (4 * v + k), ((mTailPoints[v] + o * r) >> 12) - body);
        }
    }
    const CSVector tipCorners[4] = {{120, -1, 0}, {0, -1, -120}, {-119, -1, 0}, {0, -1, 120}};
    hookRing(22, 0, CSVector(0, -1, 0), tipCorners, true, nullptr);

    int32_t lo[3] = {32767, 32767, 32767}, hi[3] = {-32768, -32768, -32768};
    for (int32_t i = 0; i < TAIL_VERTICES; ++i)
        for (int32_t axis = 0; axis < 3; ++axis) {
            const int32_t c = Get_S16(m + TAIL_HEADER + 8 * i + 2 * axis);
            if (c < lo[axis]) lo[axis] = c;
            if (c > hi[axis]) hi[axis] = c;
        }
    for (int32_t axis = 0; axis < 3; ++axis)
        Put_U32(m + 12 + 4 * axis, Bound(lo[axis], hi[axis]));

    RawModelDraw = 1;
    DCRender_DrawItemList(&mTailBody);
    RawModelDraw = 0;
}
