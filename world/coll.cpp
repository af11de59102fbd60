// Environment line checks: the line-check record's set-up, the bounding-box pre-filter, the face test in
// line space, and the hit point and normal.
#include "world/coll.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/math/gte.h"
#include "core/probe/utils_probe.h"
#include "core/system/sys.h"
#include "effects/bit.h"
#include "render/spool.h"
#include "world/base/item.h"
#include "world/trig.h"
#include "world/zone.h"

// Finds the nearest model face that a segment meets, among the bodies in the zone cells it crosses
// and, on request, the object list. Coll_InitLine has to run first: it builds the matrix that
// turns the segment onto +Z and takes the stamp that keeps a body listed in several cells from
// being tested twice. Each body then passes its flags, its box and its faces, and a hit closer
// than mBest replaces the one in the record. The face masks, vertex buffer, trigger index and
// model normal are globals shared between checks.
uint16_t CheckStamp = 0;
int32_t CollCheckingObjects = 0;
int32_t CollIncludeBit21Faces = 0;
int32_t CollCameraFacesOnly = 0;
int32_t CollBit17FacesOnly = 0;
int32_t CollIgnoreRadius = 0;
uint32_t CollFaceExcludeMask = 0;
uint32_t CollFaceRequireMask = 0xffffffffu;
int32_t TriggerZoneModelIndex = -1;
SCollVertex CollVertexBuffer[COLL_VERTEX_BUFFER];

namespace {
// The model normal of the nearest hit, for Coll_GetHitNormal.
CSVector HitModelNormal;

uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Counts leading zeros only for n >= 0, since the GTE counts leading ones of a negative value; 25
// gives 27.
int32_t LeadingZeros(int32_t n) {
    Gte_SetLzc(n);
    int32_t lzc = 0;
    Gte_CountLeadingBits(lzc);
    return lzc;
}

bool IsRotated(const CBody* p) { return p->mAngles.x != 0 || p->mAngles.y != 0 || p->mAngles.z != 0; }

// Zero is never handed out as a stamp, so a cleared item cannot match a running check. A stamp
// kept from before the 16-bit wrap could, and its item would be skipped.
void ClearStamps() {
    if (EnviroRegion >= 0 && EnviroRegion < MAXPSXS) {
        SPSXRegion& r = PSXRegions[EnviroRegion];
        for (int32_t i = 0; r.mpItems && i < r.mItemCount; ++i)
            r.mpItems[i].mCheckStamp = 0;
    }
    for (CItem* p = EnvironmentalObjectList; p; p = p->Next())
        p->mCheckStamp = 0;
}

// t = num / den with den > 0.
struct SFrac {
    int64_t num, den;
};
// Cross-multiplying keeps the comparison exact, but it holds only while both denominators are
// positive.
bool Less(const SFrac& a, const SFrac& b) { return a.num * b.den < b.num * a.den; }

// Whether the segment a-b meets the closed box lo-hi (whole units, exact).
bool SegmentMeetsBox(const int32_t a[3], const int32_t b[3], const int32_t lo[3], const int32_t hi[3]) {
    // The part of the segment inside the box is narrowed axis by axis, starting from 0..1. Going
    // from 0 to 10 against 4..6 leaves 4/10..6/10. An empty range is a miss, while a single shared
    // point still counts as a meeting.
    SFrac enter{0, 1}, exit{1, 1};
    for (int k = 0; k < 3; ++k) {
        const int64_t d = int64_t(b[k]) - a[k];
        if (d == 0) {
            if (a[k] < lo[k] || a[k] > hi[k]) return false;
            continue;
        }
        SFrac e0{int64_t(lo[k]) - a[k], d}, e1{int64_t(hi[k]) - a[k], d};
        // Going backwards, the segment enters through hi and leaves through lo; both terms are
        // negated to keep the denominator positive for Less.
        if (d < 0) {
            e0 = {a[k] - int64_t(hi[k]), -d};
            e1 = {a[k] - int64_t(lo[k]), -d};
        }
        if (Less(enter, e0)) enter = e0;
        if (Less(e1, exit)) exit = e1;
        if (Less(exit, enter)) return false;
    }
    return true;
}

// The model box of an item (whole units, relative to its own origin), scaled for a scaled item and
// widened by 2 units.
void ModelBox(const CBody* pItem, const uint8_t* pModel, bool scaled, int32_t lo[3], int32_t hi[3]) {
    // Indexed as an array below, so x, y and z must stay adjacent 16-bit members in this order.
    const int16_t* pScale = &pItem->mScale.x;
    for (int k = 0; k < 3; ++k) {
        const uint32_t w = ReadU32(pModel + 12 + 4 * k);
        int32_t mn = int16_t(w >> 16), mx = int16_t(w & 0xffff);
        // The scale is 4.12: a box of 10..30 at -2048 becomes -5..-15, is swapped to -15..-5 and
        // ends as -17..-3. The swap must precede the margin, which would otherwise narrow a
        // mirrored box.
        if (scaled) {
            mn = (mn * pScale[k]) >> 12;
            mx = (mx * pScale[k]) >> 12;
            if (mn > mx) std::swap(mn, mx);  // a negative scale mirrors the box
        }
        lo[k] = mn - 2;
        hi[k] = mx + 2;
    }
}

// The pre-filter: false when the segment cannot meet the item's model. The list variant turns the
// segment into a rotated item's frame and scales a scaled item's box; the zone cells' variant takes the
// box as stored, unrotated and unscaled, at the item's position.
bool MayHit(const CBody* pItem, const SLineCheck& c, bool fromList) {
    uint32_t size = 0;
    const uint8_t* pModel = Spool_GetModelData(pItem->mRegion, pItem->mModel, &size);
    if (!pModel || size < COLL_MODEL_HEADER) return false;
    const int32_t pos[3] = {pItem->mPos.x, pItem->mPos.y, pItem->mPos.z};
    const int32_t s[3] = {c.mStart.x, c.mStart.y, c.mStart.z}, e[3] = {c.mEnd.x, c.mEnd.y, c.mEnd.z};
    int32_t a[3], b[3];
    for (int k = 0; k < 3; ++k) {
        // Start and position are truncated separately here, while Coll_CheckModel truncates their
        // difference, so the two can disagree by one unit. The box's margin is wider than that.
        a[k] = (s[k] >> 12) - (pos[k] >> 12);
        b[k] = (e[k] >> 12) - (pos[k] >> 12);
    }
    int32_t lo[3], hi[3];
    ModelBox(pItem, pModel, fromList && (pItem->mFlags & CBody::BODYFLAG_SCALED) != 0, lo, hi);
    if (fromList && IsRotated(pItem)) {
        // A cheap rejection against a cube of the bounding radius, which holds the model however
        // it is turned, before any matrix is built.
        const int32_t r = int32_t(ReadU32(pModel + 8)) >> 12;
        for (int k = 0; k < 3; ++k)
            if (std::max(a[k], b[k]) < -r || std::min(a[k], b[k]) > r) return false;
        SMatrix rot{}, back{};
        Math_RotMatrixFromAngles(pItem->mAngles, rot);
        // The transpose of a rotation is its inverse, so the segment moves into the model's own
        // axes and the box can stay axis-aligned.
        Math_TransposeMatrix(rot, back);
        CVector ma, mb;
        Math_ApplyMatrixLong(back, CVector(a[0], a[1], a[2]), ma);
        Math_ApplyMatrixLong(back, CVector(b[0], b[1], b[2]), mb);
        a[0] = ma.x, a[1] = ma.y, a[2] = ma.z;
        b[0] = mb.x, b[1] = mb.y, b[2] = mb.z;
    }
    return SegmentMeetsBox(a, b, lo, hi);
}

void CheckOne(CBody* pItem, SLineCheck* pCheck, bool fromList) {
    // The stamp is written before the other tests, so a body rejected by flags or box is not
    // looked at again either. A second run on the same record without Coll_InitLine would skip all
    // bodies already stamped.
    if (pItem->mCheckStamp == pCheck->mStamp) return;
    pItem->mCheckStamp = pCheck->mStamp;
    if (pItem->mFlags & (CBody::BODYFLAG_HIDDEN | CBody::BODYFLAG_NO_COLLIDE)) return;
    if (MayHit(pItem, *pCheck, fromList)) Coll_CheckModel(pItem, pCheck);
}

bool FaceSkipped(uint32_t word) {
    if (word & CollFaceExcludeMask) return true;
    // The require mask is inverted: its zero bits are the ones the word must have set. With bit 20
    // clear in the mask, a word without bit 20 leaves a gap in the OR and the face is skipped; an
    // all-ones mask demands nothing.
    if ((word | CollFaceRequireMask) != 0xffffffffu) return true;
    return (word & COLL_NEVER_MASK) == COLL_NEVER;
}

// The face test over a model whose vertices are in line space.
void TestFaces(CBody* pItem, SLineCheck* pCheck, const uint8_t* pModel, uint32_t size, const SCollVertex* pV,
               uint32_t nv, uint32_t nn, uint32_t nf, const int16_t line[3][3]) {
    const uint32_t normalsAt = COLL_MODEL_HEADER + 8 * nv;
    uint32_t at = normalsAt + 8 * nn;
    for (uint32_t f = 0; f < nf; ++f) {
        // Coll_CheckModel has bounded the vertices and normals, and each length is bounded below,
        // so at never exceeds size and the unsigned subtraction cannot wrap. Sixteen bytes just
        // cover the collision word.
        if (size - at < 16) break;
        const uint8_t* pFace = pModel + at;
        const uint32_t kind = ReadU32(pFace);
        const uint32_t length = (kind >> 18) * 4;
        if (length < 16 || length > size - at) break;  // the loader checked the faces; stop on anything else
        at += length;
        const uint32_t word = ReadU32(pFace + COLL_FACE_WORD);
        if (FaceSkipped(word)) continue;
        const bool triangle = (kind & COLL_FACE_TRIANGLE) != 0;
        uint32_t vi[4] = {pFace[4], pFace[5], pFace[6], pFace[7]};
        if (triangle) vi[3] = vi[2];
        if (vi[0] >= nv || vi[1] >= nv || vi[2] >= nv || vi[3] >= nv) continue;
        const SCollVertex &v0 = pV[vi[0]], &v1 = pV[vi[1]], &v2 = pV[vi[2]], &v3 = pV[vi[3]];
        // The line is the Z axis here, so a face whose corners all share one outside bit cannot
        // meet it.
        if (v0.code & v1.code & v2.code & v3.code & 0x60f) continue;
        // 64-bit: the products of two line-space coordinates of a large face would wrap in 32 bits.
        const int64_t e0 = int64_t(v1.x) * v2.y - int64_t(v2.x) * v1.y;
        int64_t e1 = int64_t(v2.x) * v0.y - int64_t(v0.x) * v2.y;
        int64_t e2 = int64_t(v0.x) * v1.y - int64_t(v1.x) * v0.y;
        // The signs tell on which side of each edge the axis passes, and only one winding is
        // accepted. A negative e0 puts it beyond the edge v1-v2, where a quad continues with v3.
        // For v1 (1,-3), v2 (-3,1), v3 (1,1), e0 is -8 and the new e1 and e2 are both 4: a hit in
        // the second half.
        if (e0 < 0) {
            if (triangle) continue;
            e1 = -(int64_t(v2.x) * v3.y - int64_t(v3.x) * v2.y);
            e2 = -(int64_t(v3.x) * v1.y - int64_t(v1.x) * v3.y);
        }
        if (e1 < 0 || e2 < 0) continue;
        const uint32_t normalAt = normalsAt + (word & 0xffff);
        // Six bytes are read from the normal's offset, so they must end inside the normals block
        // as well as inside the model.
        if (normalAt > size - 6 || (word & 0xffff) + 6 > 8 * nn) continue;
        const CSVector mn(int16_t(ReadU16(pModel + normalAt)), int16_t(ReadU16(pModel + normalAt + 2)),
                          int16_t(ReadU16(pModel + normalAt + 4)));
        int32_t n[3];
        for (int r = 0; r < 3; ++r)
            n[r] = (line[r][0] * mn.x + line[r][1] * mn.y + line[r][2] * mn.z) >> 12;
        const int32_t d = n[0] * v0.x + n[1] * v0.y + n[2] * v0.z;
        // The plane is met at d / n[2], and this demands a distance from 0 to mLength + 2 without
        // dividing. It also rejects a positive n[2], so only faces turned towards the start count.
        // With n[2] = -4096 and v0 at (0,0,100), d is -409600: accepted for a length of 150,
        // rejected for 90.
        if (!((pCheck->mLength + 2) * n[2] <= d && d <= 0)) continue;
        // A zone face never becomes a hit, even when zones are not reported. mBest is not
        // consulted, so a zone behind a nearer surface is still noted; the last one in the model
        // wins.
        if (pFace[COLL_FACE_ZONE_BYTE] & COLL_FACE_ZONE) {
            if (pCheck->mReportZones) TriggerZoneModelIndex = pItem->mModel;
            continue;
        }
        int32_t s = n[2];
        // s is zero or negative here. Nearly edge-on faces get -5, which also rules out a division
        // by zero.
        if (std::abs(s) < 5) s = -5;
        const int32_t t = d / s;
        // Strictly nearer, so at equal distance the face tested first stays.
        if (t < pCheck->mBest) {
            pCheck->mBest = t;
            pCheck->mpHitItem = pItem;
            pCheck->mpHitFace = pFace;
            pCheck->mHitModel = pItem->mModel;
            HitModelNormal = mn;
        }
    }
    // f is the hit's share of the length in 4.12: 50 of 200 units gives 1024. It can slightly
    // exceed 4096 because the plane test allows two units past the end.
    if (pCheck->mBest != INT_MAX && pCheck->mLength > 0) {
        const int64_t f = (int64_t(pCheck->mBest) << 12) / pCheck->mLength;
        const CVector &s = pCheck->mStart, &e = pCheck->mEnd;
        pCheck->mHitPoint =
            CVector(s.x + int32_t(((int64_t(e.x) - s.x) * f) >> 12), s.y + int32_t(((int64_t(e.y) - s.y) * f) >> 12),
                    s.z + int32_t(((int64_t(e.z) - s.z) * f) >> 12));
    }
}
}  // namespace

void Coll_InitLine(SLineCheck* pCheck) {
    SLineCheck& c = *pCheck;
    c.mBest = c.mSecondBest = INT_MAX;
    c.mpHitItem = nullptr;
    c.mpHitFace = nullptr;
    c.mHitModel = -1;
    c.mReportZones = 0;
    c.mVerticalUp = 0;
    const int32_t g = Fixed_Wrap16((c.mEnd.x - c.mStart.x) >> 12);
    const int32_t h = Fixed_Wrap16((c.mEnd.z - c.mStart.z) >> 12);
    const int32_t m = Fixed_Wrap16((c.mEnd.y - c.mStart.y) >> 12);
    const int32_t l = g * g + h * h;
    SMatrix& ls = c.mLineSpace;
    ls = SMatrix{};
    if (l != 0) {
        // Shifting by an even count, 2k, before the root keeps precision, and the root then
        // carries a factor of 2^k. For g = 3, h = 4: l = 25, z = 27, k = 13, t = 40960, giving u =
        // 2457 and v = 3276, which are 0.6 and 0.8 in 4.12.
        const int32_t z = LeadingZeros(l);
        const int32_t k = (z - 1) >> 1;
        const int32_t t = Math_Sqrt(l << ((z - 1) & 0x1e));
        const int32_t u = (g << (k + 12)) / t, v = (h << (k + 12)) / t;
        SMatrix yaw{};
        yaw.m[0][0] = int16_t(v), yaw.m[0][2] = int16_t(-u);
        yaw.m[1][1] = 4096;
        yaw.m[2][0] = int16_t(u), yaw.m[2][2] = int16_t(v);
        const int32_t all = l + m * m;
        const int32_t z2 = LeadingZeros(all);
        const int32_t k2 = (z2 - 1) >> 1;
        const int32_t a = Math_Sqrt(all << ((z2 - 1) & 0x1e));
        c.mLength = a >> k2;
        // t and a carry different powers of two, so a is raised to t's before dividing. The shift
        // is not negative, because all >= l makes k2 <= k.
        const int32_t b = (t * 4096) / (a << (k - k2));
        const int32_t w = (m << (k2 + 12)) / a;
        ls.m[0][0] = 4096;
        ls.m[1][1] = int16_t(b), ls.m[1][2] = int16_t(-w);
        ls.m[2][1] = int16_t(w), ls.m[2][2] = int16_t(b);
        Math_MulMatrixInPlace(ls, yaw);
    } else {
        // Without horizontal extent there is no yaw to derive, so the matrix just swaps axes, with
        // the sign of m making the direction +Z. Equal end points also land here and give length
        // 0, which the item loops refuse.
        c.mLength = std::abs(m);
        const int16_t o = m >= 0 ? 4096 : -4096;
        c.mVerticalUp = m >= 0;
        ls.m[0][0] = 4096;
        ls.m[1][2] = int16_t(-o);
        ls.m[2][1] = o;
    }
    Gte_SetRotMatrix(&ls);
    c.mMin = CVector(std::min(c.mStart.x, c.mEnd.x), std::min(c.mStart.y, c.mEnd.y), std::min(c.mStart.z, c.mEnd.z));
    c.mMax = CVector(std::max(c.mStart.x, c.mEnd.x), std::max(c.mStart.y, c.mEnd.y), std::max(c.mStart.z, c.mEnd.z));
    if (++CheckStamp == 0) {
        CheckStamp = 1;
        ClearStamps();
    }
    c.mStamp = CheckStamp;
}

int32_t Coll_CheckLine(SLineCheck* pCheck, int32_t withObjects) {
    // The masks are rebuilt only here; a direct call of Coll_CheckItemList or Coll_CheckItemArray
    // filters with whatever the previous line check left.
    CollFaceExcludeMask = CollCheckingObjects ? COLL_OBJECTS : 0;
    if (!CollIncludeBit21Faces) CollFaceExcludeMask |= COLL_BIT21;
    CollFaceRequireMask = CollCameraFacesOnly ? ~COLL_CAMERA : 0xffffffffu;
    if (CollBit17FacesOnly) CollFaceRequireMask &= ~COLL_BIT17;
    // Objects go first, so they win a tie with the environment.
    if (withObjects) Coll_CheckItemList(EnvironmentalObjectList, pCheck);
    SZoneCell cells[ZONE_MAX_WALK];
    const int32_t n = Zone_CellsOnLine(pCheck->mStart, pCheck->mEnd, cells);
    for (int32_t i = 0; i < n; ++i)
        Coll_CheckItemArray(ZoneGrid.mpCells[cells[i].mX * ZONE_MAX_CELLS + cells[i].mZ], pCheck);
    return Coll_GetHitNormal(pCheck);
}

void Coll_CheckItemList(CItem* pList, SLineCheck* pCheck) {
    if (!pList || pCheck->mLength == 0) return;
    Gte_SetRotMatrix(&pCheck->mLineSpace);
    for (CItem* p = pList; p; p = p->Next())
        CheckOne(p, pCheck, true);
}

void Coll_CheckItemArray(CBody* const* ppItems, SLineCheck* pCheck) {
    if (!ppItems || pCheck->mLength == 0) return;
    Gte_SetRotMatrix(&pCheck->mLineSpace);
    for (; *ppItems; ++ppItems)
        CheckOne(*ppItems, pCheck, false);
}

void Coll_CheckModel(CBody* pItem, SLineCheck* pCheck) {
    SLineCheck& c = *pCheck;
    Gte_SetMatrix3(&c.mLineSpace);
    uint32_t size = 0;
    const uint8_t* pModel = Spool_GetModelData(pItem->mRegion, pItem->mModel, &size);
    if (!pModel || size < COLL_MODEL_HEADER) return;
    const uint32_t nv = ReadU16(pModel + 2), nn = ReadU16(pModel + 4), nf = ReadU16(pModel + 6);
    if (nv == 0) {
        Sys_Assert("Collision check on a model with\tno\tvertices");
        return;
    }
    if (COLL_MODEL_HEADER + 8 * (nv + nn) > size) return;
    SCollVertex* pV = CollVertexBuffer;
    // Vertex buffer and scratch area are both overwritten by each model, so neither may hold
    // anything needed across this call.
    if (nv > COLL_VERTEX_BUFFER) {
        pV = static_cast<SCollVertex*>(BitScratchAreas[0]);
        if (!pV || nv * sizeof(SCollVertex) > BIT_SCRATCH_SIZE) {
            Sys_Assert("Collision check on a model of %u vertices: no room for them", nv);
            return;
        }
    }

    SMatrix line = c.mLineSpace;
    CVector trans, offset;
    const CVector rel = (pItem->mPos - c.mStart) >> 12;
    // A turned or scaled item needs its matrix applied to the vertices but not to its position, so
    // the position is taken to line space separately as trans. Otherwise the position is simply
    // added to each vertex first.
    if (IsRotated(pItem) || (pItem->mFlags & CBody::BODYFLAG_SCALED)) {
        SMatrix own{};
        if (IsRotated(pItem))
            Math_AnglesToRotMatrix(pItem->mAngles, own);
        else
            Math_SetIdentityMatrix(own);
        if (pItem->mFlags & CBody::BODYFLAG_SCALED) Math_ApplyItemScale(pItem, own);
        // For this direction the line matrix maps (x, y, z) to (x, -z, y), so the product can be
        // written down directly.
        if (c.mVerticalUp) {
            trans = CVector(rel.x, -rel.z, rel.y);
        } else {
            Gte_LoadV0(&rel);
            Gte_Matrix3V0();
            Gte_StoreMac(trans);
        }
        // rel has to be turned before this point, while the GTE still holds the plain line space
        // and not the combined matrix.
        Math_MulMatrix3(own, line);
        Gte_SetMatrix3(&line);
    } else {
        offset = rel;
    }
    Gte_SetTransVector(&trans);

    uint16_t all = 0xffff;
    const uint8_t* pVert = pModel + COLL_MODEL_HEADER;
    for (uint32_t i = 0; i < nv; ++i, pVert += 8) {
        const int32_t x = int16_t(ReadU16(pVert)) + offset.x;
        const int32_t y = int16_t(ReadU16(pVert + 2)) + offset.y;
        const int32_t z = int16_t(ReadU16(pVert + 4)) + offset.z;
        SCollVertex& o = pV[i];
        o.x = int16_t(((line.m[0][0] * x + line.m[0][1] * y + line.m[0][2] * z) >> 12) + trans.x);
        o.y = int16_t(((line.m[1][0] * x + line.m[1][1] * y + line.m[1][2] * z) >> 12) + trans.y);
        o.z = int16_t(((line.m[2][0] * x + line.m[2][1] * y + line.m[2][2] * z) >> 12) + trans.z);
        // A coordinate of exactly 0 sets no side bit in x or y, so a vertex on the line never
        // helps to reject a face. A vertex at (5,0,-3) gets 0x401.
        uint16_t code = 0;
        if (o.z < 0) code |= 0x001;
        if (o.y < 0) code |= 0x002;
        if (o.x < 0) code |= 0x004;
        if (o.z > c.mLength) code |= 0x008;
        if (o.y >= 1) code |= 0x200;
        if (o.x >= 1) code |= 0x400;
        o.code = int16_t(code);
        all &= code;
    }
    if (all & 0x60f) return;

    TriggerZoneModelIndex = -1;
    TestFaces(pItem, pCheck, pModel, size, pV, nv, nn, nf, line.m);
    if (TriggerZoneModelIndex == -1) return;
    // The model index is resolved through EnviroRegion below, so it means nothing for a body of
    // another region.
    if (pItem->mRegion != EnviroRegion) {
        Sys_Assert("Found a trigger\tzone not\tin\tthe environment");
        return;
    }
    // Cleared before the zone fires and not restored, so a caller that wants the switch for a
    // later check has to set it again.
    CollBit17FacesOnly = 0;
    Trig_TriggerCommandPoint(Spool_GetModelChecksumAt(EnviroRegion, uint32_t(TriggerZoneModelIndex)));
}

// Needs a hit and a non-zero length. The share is taken in steps of 1/16384, finer than the 1/4096
// used during the face test, and applied to the magnitude so both directions round alike.
void Coll_GetHitPoint(SLineCheck* pCheck) {
    SLineCheck& c = *pCheck;
    const int32_t a = Math_MulDiv(c.mBest, 0x4000, c.mLength);
    auto axis = [a](int32_t s, int32_t e) {
        const int32_t d = e - s;
        const int32_t step = Math_MulDiv(std::abs(d), a, 0x4000);
        return d < 0 ? s - step : s + step;
    };
    c.mHitPoint = CVector(axis(c.mStart.x, c.mEnd.x), axis(c.mStart.y, c.mEnd.y), axis(c.mStart.z, c.mEnd.z));
}

// HitModelNormal belongs to the last accepted hit of whichever check ran, so call this before
// another check finds one. Without a hit mHitNormal is left untouched.
int32_t Coll_GetHitNormal(SLineCheck* pCheck) {
    if (!pCheck->mpHitItem) return 0;
    SMatrix rot{};
    Math_AnglesToRotMatrix(pCheck->mpHitItem->mAngles, rot);
    Gte_SetRotMatrix(&rot);
    Gte_LoadV0Short(&HitModelNormal);
    Gte_RotateV0();
    Gte_StoreMacShort(pCheck->mHitNormal);
    return 1;
}

// Tells the two kinds apart by whether the pointer lies in the current region's item array, so it
// must be asked before EnviroRegion changes. The downcast relies on other hits coming from item
// lists.
CItem* Coll_GetHitListItem(const SLineCheck& check) {
    CBody* p = check.mpHitItem;
    if (!p) return nullptr;
    if (EnviroRegion >= 0 && EnviroRegion < MAXPSXS) {
        const SPSXRegion& r = PSXRegions[EnviroRegion];
        if (r.mpItems && p >= r.mpItems && p < r.mpItems + r.mItemCount) return nullptr;
    }
    return static_cast<CItem*>(p);
}
