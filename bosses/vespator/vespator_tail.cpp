// The tailed boss's tail: a tube of 23 rings built once into a free model region and bent every frame
// along two Bezier curves through the positions of the model's own hidden tail parts.
#include <cstring>

#include "bosses/vespator/vespator.h"
#include "bosses/vespator/vespator_internal.h"
#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "render/dcrender.h"
#include "render/spool.h"

namespace {
// Keeps a tail model in step with the curve through the owner's hidden parts. Build fills in what
// stays fixed, namely counts, faces, texture coordinates and colours. UpdatePoints then turns hook
// positions into curve points, and Draw rewrites vertices, normals and bounds from those points
// before drawing, so the points must be current when Draw runs. Release gives back the region and
// both buffers. All of them work through one mesh record that refers to fields of the owner.
constexpr uint32_t TAIL_NORMALS_AT = TAIL_HEADER + 8 * TAIL_VERTICES;
constexpr uint32_t TAIL_FACES_AT = TAIL_NORMALS_AT + 8 * TAIL_VERTICES;

CVector Cross12(const CVector& a, const CVector& b) {
    Gte_LoadCrossA(&a);
    Gte_LoadCrossB(&b);
    Gte_CrossProduct12();
    CVector out;
    Gte_StoreMac(out);
    return out;
}

// Each record is three 16-bit coordinates and a zero. Wider values wrap, 40000 reading back as
// -25536, so callers pass positions relative to the tail body and not world positions.
void PutVertex(uint8_t* pModel, int32_t i, const CVector& v) {
    uint8_t* p = pModel + TAIL_HEADER + 8 * i;
    Put_U16(p, uint16_t(v.x));
    Put_U16(p + 2, uint16_t(v.y));
    Put_U16(p + 4, uint16_t(v.z));
    Put_U16(p + 6, 0);
}

void PutNormal(uint8_t* pModel, int32_t i, const CVector& n) {
    uint8_t* p = pModel + TAIL_NORMALS_AT + 8 * i;
    Put_U16(p, uint16_t(n.x));
    Put_U16(p + 2, uint16_t(n.y));
    Put_U16(p + 4, uint16_t(n.z));
    Put_U16(p + 6, 0);
}

// Casting lo to 16 bits first keeps a negative bound from spreading its sign: Bound(-100, 50)
// gives 0xFF9C0032.
uint32_t Bound(int32_t lo, int32_t hi) { return uint32_t(uint16_t(lo)) << 16 | uint16_t(hi); }
}  // namespace

// Takes control points in whole units and gives n points with 12 fraction bits, because the
// weights are themselves scaled by 4096. Both ends are exact copies of the outer controls; n below
// 1 writes nothing.
void Vespator_CalcBezier(const CVector pControl[4], int32_t n, CVector* pOut) {
    if (n < 1) return;
    pOut[0] = pControl[0] << 12;
    if (n == 1) return;
    pOut[n - 1] = pControl[3] << 12;
    // The division truncates: for n = 12 the step is 372, and eleven steps reach only 4092. That
    // is why the last point is written directly above and not computed in the loop.
    const int32_t s = 4096 / (n - 1);
    for (int32_t k = 1; k <= n - 2; ++k) {
        const int32_t t = k * s, u = 4096 - k * s;
        // Shifting between the products keeps them within 32 bits, at the cost of rounding down.
        // For t = 372 the weights are 3077, 922, 92 and 2, which add up to 4093 and not 4096.
        const int32_t c0 = (((u * u) >> 12) * u) >> 12;
        const int32_t c1 = ((((u * u) >> 12) * t) * 3) >> 12;
        const int32_t c2 = (((u * t * 3) >> 12) * t) >> 12;
        const int32_t c3 = (((t * t) >> 12) * t) >> 12;
        pOut[k] = pControl[0] * c0 + pControl[1] * c1 + pControl[2] * c2 + pControl[3] * c3;
    }
}

// Narrows the tube towards the tip: the sine grows from ring 1 to ring 21, taking the radius from
// 15 down to 9.
int32_t Vespator_TailRadius(int32_t ring) { return 16 - (Math_Sin((42 * ring + 42) & 4095) >> 9); }

// Parts 17 to 20 shape points 0 to 11, and parts 20 to 23 shape points 11 to 22. The control array
// is scratch space, reused for the second curve.
void VespatorTail_UpdatePoints(const SVespatorTailMesh& tail, CSuper& owner, VespatorHookFn hook) {
    CVector* c = tail.mpControl;
    for (int32_t i = 0; i < 4; ++i)
        c[i] = hook(owner, 17 + i, CSVector()) >> 12;
    Vespator_CalcBezier(c, 12, &tail.mpPoints[0]);
    // Part 20 ends the first curve and starts the second, so both write the same value to point 11
    // and the tube has no gap there.
    c[0] = c[3];
    for (int32_t i = 1; i < 4; ++i)
        c[i] = hook(owner, 20 + i, CSVector()) >> 12;
    Vespator_CalcBezier(c, 12, &tail.mpPoints[11]);
}

// Returns false with the mesh untouched when a region, texture or memory is lacking. On success it
// overwrites the mesh's buffer pointers, so an earlier tail must be released first.
bool VespatorTail_Build(const SVespatorTailMesh& tail, const void* pLighting) {
    int32_t region = -1;
    for (int32_t i = 0; i < MAXPSXS; ++i)
        if (PSXRegions[i].mName[0] == 0) {
            region = i;
            break;
        }
    if (region < 0) {
        Sys_Assert("No free region");
        return false;
    }
    // Everything the model needs is found and allocated before the region is claimed, so a failure leaves
    // the region free and the next frame tries again.
    STextureEntry* pTexture = Spool_FindTextureByName("new_vspt_tail");
    if (!pTexture) {
        Sys_Assert("No texture");
        return false;
    }
    auto* pColours = static_cast<uint8_t*>(Mem_NewAligned(TAIL_COLOUR_WORDS * 4, 0, 0, 0, 0));
    // A failed first allocation skips the second, so the one test of pModel below covers both.
    auto* pModel = pColours ? static_cast<uint8_t*>(Mem_NewAligned(TAIL_MODEL_SIZE, 0, 0, 0, 0)) : nullptr;
    if (!pModel) {
        if (pColours) Mem_Delete(pColours);
        Sys_Assert("No memory for the tail");
        return false;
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
    // One copy of the texture spans the four sides of the tube and four bands of its length. A
    // texture 64 wide gives columns 16 apart.
    const uint32_t du = uint32_t(pTexture->mX3 - pTexture->mX0) / 4;
    const int32_t dv = (int32_t(pTexture->mY3) - int32_t(pTexture->mY0)) / 4;
    const uint32_t left = pTexture->mX0, top = pTexture->mY0;
    const uint32_t word = Spool_EntryWord(pTexture);
    for (int32_t j = 0; j < 22; ++j)
        for (int32_t k = 0; k < 4; ++k) {
            uint8_t* f = pModel + TAIL_FACES_AT + TAIL_FACE_SIZE * (4 * j + k);
            // The fourth face joins corner 3 back to corner 0, which closes the tube.
            const int32_t k1 = k == 3 ? 0 : k + 1;
            Put_U16(f, 0x887);
            Put_U16(f + 2, TAIL_FACE_SIZE);
            // Corners go in strip order, near and far ring in turn: band 0, side 3 gives 3, 7, 0,
            // 4. The highest index is 91, so a byte is enough.
            f[4] = uint8_t(4 * j + k);
            f[5] = uint8_t(4 * (j + 1) + k);
            f[6] = uint8_t(4 * j + k1);
            f[7] = uint8_t(4 * (j + 1) + k1);
            // Bytes 8 to 15 stay zero: the colour words and the spare word.
            Put_U32(f + 16, word);
            const int32_t row = j % 4;
            auto uv = [&](int32_t at, uint32_t u, int32_t v) { Put_U16(f + at, uint16_t((u & 0xFF) | (uint32_t(v) & 0xFF) << 8)); };
            uv(20, left + k * du, int32_t(top) + row * dv);
            uv(22, left + k * du, int32_t(top) + (row + 1) * dv);
            // Uses k + 1 and not the wrapped k1: the last side must run on to the texture's right
            // edge, not back to column 0.
            uv(24, left + (k + 1) * du, int32_t(top) + row * dv);
            uv(26, left + (k + 1) * du, int32_t(top) + (row + 1) * dv);
        }

    SPSXRegion& r = PSXRegions[region];
    r = SPSXRegion{};
    // A non-empty name is what marks the region as taken in the search above.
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
    tail.mpModel = pModel;
    tail.mpColours = pColours;
    tail.mModelCount = 1;
    tail.mBody.mRegion = uint8_t(region);
    tail.mBody.mModel = 0;
    tail.mBody.mFlags |= CBody::BODYFLAG_LIT | CBody::BODYFLAG_TINTED;
    // Vertices are stored along the world axes and only moved by the body's position, so the body
    // itself must stay unrotated.
    tail.mBody.mAngles = CSVector();
    tail.mBody.mpNext = nullptr;
    tail.mBody.mpLighting = pLighting;
    return true;
}

// Clears the region record before freeing the buffers it points to. A second call returns at once,
// since the first resets both the region and the pointers.
void VespatorTail_Release(const SVespatorTailMesh& tail) {
    if (tail.mBody.mRegion == VESPATOR_TAIL_NO_REGION || !tail.mpModel) return;
    SPSXRegion& r = PSXRegions[tail.mBody.mRegion];
    // The region record is ours only while it still holds our model.
    if (r.mpImage == tail.mpModel) r = SPSXRegion{};
    Mem_Delete(tail.mpModel);
    Mem_Delete(tail.mpColours);
    tail.mpModel = nullptr;
    tail.mpColours = nullptr;
    tail.mModelCount = 0;
    tail.mBody.mRegion = VESPATOR_TAIL_NO_REGION;
}

void VespatorTail_Draw(const SVespatorTailMesh& tail, CSuper& owner, VespatorHookFn hook) {
    if (tail.mBody.mRegion == VESPATOR_TAIL_NO_REGION || !tail.mpModel) return;
    uint8_t* m = tail.mpModel;
    const CVector* pPoints = tail.mpPoints;
    const CVector &a = pPoints[0], &b = pPoints[VESPATOR_TAIL_POINTS - 1];
    // The midpoint between the tail's ends keeps the 16-bit vertex offsets small. Halving the
    // difference avoids adding two large fixed-point positions.
    tail.mBody.mPos = CVector(a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2, a.z + (b.z - a.z) / 2);
    const CVector body = tail.mBody.mPos >> 12;

    // Fixes an end ring to a model part: corners are offsets in that part's space, and each normal
    // points from the ring's centre through its corner. The shift by 6 keeps squares within 32
    // bits: 240 units is 983040 in fixed point but 15360 after it.
    auto hookRing = [&](int32_t ring, int32_t part, const CSVector& centre, const CSVector corners[4], bool shortNormal,
                        CVector* pFirstNormal) {
        const CVector c = hook(owner, part, centre);
        for (int32_t k = 0; k < 4; ++k) {
            const CVector h = hook(owner, part, corners[k]);
            PutVertex(m, 4 * ring + k, (h >> 12) - body);
            CVector n;
            if (shortNormal) {
                CSVector s;
                Vec_NormaliseShort((h - c) >> 6, s);
                n = CVector(s.x, s.y, s.z);
            } else {
                Vec_Normalise((h - c) >> 6, n);
            }
            PutNormal(m, 4 * ring + k, n);
            if (k == 0 && pFirstNormal) *pFirstNormal = n;
        }
    };
    const CSVector rootCorners[4] = {{0, 368, 704}, {240, 368, 464}, {0, 368, 224}, {-239, 368, 464}};
    CVector n;
    hookRing(0, 2, CSVector(0, 368, 464), rootCorners, false, &n);
    // Carries the normal n from ring to ring, squaring it against each new direction d, so the
    // corners keep their places and the tube does not twist. It starts from corner 0 of the root
    // ring, which lines ring 1 up with ring 0. d and n must not be parallel, or their cross
    // product vanishes.
    for (int32_t v = 1; v <= 22; ++v) {
        CVector d;
        Vec_Normalise((pPoints[v < 22 ? v + 1 : 22] - pPoints[v < 22 ? v : 21]) >> 6, d);
        CVector s;
        Vec_Normalise(Cross12(d, n), s);
        n = Cross12(s, d);
        // Ring 22 is placed by the tip hook below, not by the curve.
        if (v == 22) break;
        const int32_t r = Vespator_TailRadius(v);
        for (int32_t k = 0; k < 4; ++k) {
            // A quarter turn for each corner gives the directions n, s, -n and -s.
            const int32_t angle = 1024 * k;
            const CVector o = (s * Math_Sin(angle) + n * Math_Cos(angle)) >> 12;
            PutNormal(m, 4 * v + k, o);
            PutVertex(m, 4 * v + k, ((pPoints[v] + o * r) >> 12) - body);
        }
    }
    const CSVector tipCorners[4] = {{120, -1, 0}, {0, -1, -120}, {-119, -1, 0}, {0, -1, 120}};
    hookRing(22, 0, CSVector(0, -1, 0), tipCorners, true, nullptr);

    // The bounds hold every vertex: a bent tail reaches well beyond the line between its ends.
    int32_t lo[3] = {32767, 32767, 32767}, hi[3] = {-32768, -32768, -32768};
    // Reads back the stored 16-bit values, so the bounds match exactly what is drawn.
    for (int32_t i = 0; i < TAIL_VERTICES; ++i)
        for (int32_t axis = 0; axis < 3; ++axis) {
            const int32_t c = Get_S16(m + TAIL_HEADER + 8 * i + 2 * axis);
            if (c < lo[axis]) lo[axis] = c;
            if (c > hi[axis]) hi[axis] = c;
        }
    for (int32_t axis = 0; axis < 3; ++axis)
        Put_U32(m + 12 + 4 * axis, Bound(lo[axis], hi[axis]));

    // Raised for this one call only; left set, it would carry over into later draws.
    RawModelDraw = 1;
    DCRender_DrawItemList(&tail.mBody);
    RawModelDraw = 0;
}

// ---- The boss's own tail ----

namespace {
// The cast holds because the wrappers below pass only the boss itself as owner.
CVector BossHook(CSuper& owner, int32_t part, const CSVector& offset) {
    return static_cast<CVespator&>(owner).HookPoint(part, offset);
}
}  // namespace

SVespatorTailMesh CVespator::TailMesh() {
    return {mTailBody, mpTailModel, mpTailColours, mTailModelCount, mTailControl, mTailPoints};
}
void CVespator::UpdateTailPoints() { VespatorTail_UpdatePoints(TailMesh(), *this, BossHook); }
// A failed build leaves mTailRegion as it was, so the boss does not count as having a tail.
void CVespator::BuildTailModel() {
    if (VespatorTail_Build(TailMesh(), mpLighting)) mTailRegion = mTailBody.mRegion;
}
void CVespator::ReleaseTailModel() {
    if (mTailRegion == TAIL_NO_REGION) return;
    VespatorTail_Release(TailMesh());
    mTailRegion = TAIL_NO_REGION;
}
void CVespator::DrawTail() { VespatorTail_Draw(TailMesh(), *this, BossHook); }
