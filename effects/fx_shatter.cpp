// Shattering: the faces of a loaded model cut into tumbling textured fragments, or, for untextured and
// see-through faces, sprays of glass shards that fall to the floor below the pane.
#include <cstdlib>

#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/reader.h"
#include "effects/bit.h"
#include "effects/fx_internal.h"
#include "render/model.h"
#include "render/spool.h"
#include "world/coll.h"
#include "world/base/item.h"

CVector ShatterCentre;
CSVector ShatterNormal;
uint8_t ShatterRGB[3] = {};
uint16_t ShatterTexture[2] = {};

namespace {
constexpr int32_t FRAGMENT_GRAVITY = 20500;  // 20.12 a frame
constexpr int32_t FACES_THAT_SPAWN = 6;
constexpr int32_t GLASS_FLOOR_DROP = 3000;  // whole units
constexpr int32_t NO_FLOOR = 0x7FFFFFFF;

// The parts of a model that a face refers to, found and checked once.
struct SShatterModel {
    uint8_t* mpBytes = nullptr;
    size_t mSize = 0;
    uint32_t mVertexCount = 0, mNormalCount = 0, mFaceCount = 0;
    size_t mFacesAt = 0;
};

bool FindModel(const CBody& item, SShatterModel& out) {
    const std::span<uint8_t> bytes = Item_GetModelBytes(item.mRegion, item.mModel);
    if (bytes.size() < PSXMODEL_HEADER_SIZE) return false;
    out.mpBytes = bytes.data();
    out.mSize = bytes.size();
    out.mVertexCount = Get_U16(out.mpBytes + 2);
    out.mNormalCount = Get_U16(out.mpBytes + 4);
    out.mFaceCount = Get_U16(out.mpBytes + 6);
    out.mFacesAt = PSXMODEL_HEADER_SIZE + 8 * size_t(out.mVertexCount + out.mNormalCount);
    return out.mFacesAt <= out.mSize;
}

// The record length in bytes of a face that lies whole among the model's faces, else 0.
size_t FaceBytes(const SShatterModel& m, const uint8_t* pFace) {
    if (pFace < m.mpBytes + m.mFacesAt || pFace > m.mpBytes + m.mSize) return 0;
    return Fx_FaceBytes({m.mpBytes, m.mSize}, size_t(pFace - m.mpBytes));
}

const char* FileOf(const CBody& item) { return item.mRegion < MAXPSXS ? PSXRegions[item.mRegion].mName : "?"; }

bool IsGlass(uint32_t flags) { return (flags & SHATTER_FACE_GLASS) || !(flags & SHATTER_FACE_TEXTURED); }

// Model vertex i in world whole units through the loaded rotation and translation, shifted to 20.12.
CVector WorldCorner(const SShatterModel& m, uint32_t i) {
    const uint8_t* v = m.mpBytes + PSXMODEL_HEADER_SIZE + 8 * size_t(i);
    const CVector local(Get_S16(v), Get_S16(v + 2), Get_S16(v + 4));
    Gte_LoadV0(&local);
    Gte_RotTransV0();
    CVector out;
    Gte_StoreMac(out);
    return out << 12;
}

int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

void Fx_ShatterColour(int32_t indexed, uint32_t colour, int32_t corners, const uint8_t* pTable) {
    if (!indexed) {
        for (int32_t c = 0; c < 3; ++c)
            ShatterRGB[c] = uint8_t(colour >> (8 * c));
        return;
    }
    int32_t sum[3] = {0, 0, 0};
    for (int32_t k = 0; k < corners; ++k) {
        const uint32_t entry = pTable ? Get_U32(pTable + 4 * ((colour >> (8 * k)) & 0xFF)) : 0;
        for (int32_t c = 0; c < 3; ++c)
            sum[c] += int32_t(entry >> (8 * c) & 0xFF);
    }
    for (int32_t c = 0; c < 3; ++c)
        ShatterRGB[c] = uint8_t(sum[c] / corners);
}

void Fx_ShatterSubdivide(const CVector& a, const CVector& b, const CVector& c, int32_t uA, int32_t vA, int32_t uB,
                         int32_t vB, int32_t uC, int32_t vC, int32_t depth) {
    if (MemNearFull) return;
    if (depth > 0) {
        const int32_t bc = ((c - b) >> 12).Length(), ac = ((c - a) >> 12).Length(), ab = ((b - a) >> 12).Length();
        // P and Q the ends of the longest edge (the earlier on a tie), O the corner across it.
        const CVector *p = &b, *q = &c, *o = &a;
        int32_t uP = uB, vP = vB, uQ = uC, vQ = vC, uO = uA, vO = vA;
        if (ac > bc && ac >= ab) {
            p = &a, q = &c, o = &b;
            uP = uA, vP = vA, uQ = uC, vQ = vC, uO = uB, vO = vB;
        } else if (ab > bc && ab > ac) {
            p = &a, q = &b, o = &c;
            uP = uA, vP = vA, uQ = uB, vQ = vB, uO = uC, vO = vC;
        }
        const int32_t r = Rand_Int(9);
        const CVector m = *p + (((*q - *p) * r) >> 3);
        const int32_t uM = uP + (((uQ - uP) * r) >> 3), vM = vP + (((vQ - vP) * r) >> 3);
        Fx_ShatterSubdivide(*o, *p, m, uO, vO, uP, vP, uM, vM, depth - 1);
        Fx_ShatterSubdivide(*o, *q, m, uO, vO, uQ, vQ, uM, vM, depth - 1);
        return;
    }
    const CVector wa = a >> 12, wb = b >> 12, wc = c >> 12;
    const CVector centre((wa.x + wb.x + wc.x) / 3, (wa.y + wb.y + wc.y) / 3, (wa.z + wb.z + wc.z) / 3);
    int16_t corners[3][3];
    const CVector* world[3] = {&wa, &wb, &wc};
    for (int32_t k = 0; k < 3; ++k) {
        CSVector local(int16_t(world[k]->x - centre.x), int16_t(world[k]->y - centre.y),
                       int16_t(world[k]->z - centre.z));
        const int32_t lift = Rand_Int(100);
        local = local + ((ShatterNormal * lift) >> 12);
        corners[k][0] = local.x;
        corners[k][1] = local.y;
        corners[k][2] = local.z;
    }
    CShatterFragment* pFragment = new CShatterFragment(corners[0], corners[1], corners[2], centre << 12);
    if (!pFragment) return;
    pFragment->SetRGB(ShatterRGB[0], ShatterRGB[1], ShatterRGB[2]);
    pFragment->SetTexture(ShatterTexture[0], ShatterTexture[1], uA, vA, uB, vB, uC, vC);
}

void Fx_ShatterGlass(int32_t count, const CVector& a, const CVector& b, const CVector& c, const int32_t normal[3],
                     int32_t r, int32_t g, int32_t bl) {
    const CVector m = (b + c) >> 1;
    SLineCheck check{};
    check.mStart = m + CVector(normal[0], normal[1], normal[2]) * 500;
    check.mEnd = check.mStart;
    check.mEnd.y += GLASS_FLOOR_DROP << 12;
    Coll_InitLine(&check);
    int32_t floor = NO_FLOOR;
    if (Coll_CheckLine(&check, 1)) {
        Coll_GetHitPoint(&check);
        floor = check.mHitPoint.y;
    }
    const CVector eAC = (c - a) >> 12, eAB = (b - a) >> 12;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t s = Rand_Int(4096);
        const int32_t t = Rand_Int(4096);
        const CVector p = a + ((((eAC * s) + (eAB * t)) >> 12) << 12);
        CVector out;
        Vec_Normalise((p - m) >> 12, out);
        const int32_t da = Rand_Int(40);
        const int32_t db = Rand_Int(40);
        const CVector velocity = CVector(normal[0], normal[1], normal[2]) * da + out * db;
        new CGlassShard(p, velocity, floor, r, g, bl, 100, 100, 100);
    }
}

size_t Fx_FaceBytes(std::span<const uint8_t> model, size_t at) {
    if (at > model.size() || model.size() - at < 16) return 0;
    const size_t bytes = size_t(Get_U32(model.data() + at) >> 18) * 4;
    return bytes >= 16 && bytes <= model.size() - at ? bytes : 0;
}

int32_t Fx_ShatterFace(CBody* pItem, uint8_t* pFace, int32_t depth, int32_t glow, int32_t check, int32_t mark,
                       int32_t spawn) {
    if (!pItem) {
        Sys_Assert("NULL pItem");
        return 0;
    }
    if (!pFace) {
        Sys_Assert("NULL pFace");
        return 0;
    }
    SShatterModel m;
    if (!FindModel(*pItem, m) || FaceBytes(m, pFace) == 0) {
        // A face that is not wholly inside the item's model is never read or written.
        Sys_Assert("%s: shatter face outside its model", FileOf(*pItem));
        return 0;
    }
    uint32_t flags = Get_U32(pFace);
    uint32_t surface = Get_U32(pFace + 12);
    const bool triangle = (flags & SHATTER_FACE_TRIANGLE) != 0;
    const uint8_t* corner = pFace + 4;
    const int32_t corners = triangle ? 3 : 4;
    for (int32_t k = 0; k < corners; ++k)
        if (corner[k] >= m.mVertexCount) {
            Sys_Assert("%s: shatter face corner outside its model", FileOf(*pItem));
            return 0;
        }
    const uint32_t normalAt = surface & 0xFFFF;
    if (normalAt % 8 != 0 || normalAt / 8 >= m.mNormalCount) {
        Sys_Assert("%s: shatter face normal outside its model", FileOf(*pItem));
        return 0;
    }
    if (check) {
        if (!(surface & SHATTER_BREAKABLE) || (surface & SHATTER_BROKEN)) return 0;
        if (mark) {
            Put_U32(pFace + 12, surface | SHATTER_BROKEN);
            flags &= ~SHATTER_FACE_DRAWN;
            if (!spawn && IsGlass(flags)) flags &= ~SHATTER_FACE_GLASS;
            Put_U32(pFace, flags);
            if (!spawn) return 1;
        } else if (!spawn) {
            return 1;
        }
    } else if (!spawn) {
        return 1;
    }

    const uint8_t* pNormal = m.mpBytes + PSXMODEL_HEADER_SIZE + 8 * size_t(m.mVertexCount) + normalAt;
    ShatterNormal = CSVector(Get_S16(pNormal), Get_S16(pNormal + 2), Get_S16(pNormal + 4));

    // A face whose texture is not loaded has nothing to cut its fragments from: it goes the glass way.
    const STextureEntry* pTexture = nullptr;
    if (flags & SHATTER_FACE_TEXTURED) {
        if (FaceBytes(m, pFace) >= 20) pTexture = Spool_EntryFromWord(Get_U32(pFace + 16));
        if (pTexture) {
            ShatterTexture[0] = pTexture->mHandle;
            ShatterTexture[1] = pTexture->mPage;
        }
    }
    const bool glass = IsGlass(flags) || !pTexture;

    SMatrix rotation;
    Math_AnglesToRotMatrix(pItem->mAngles, rotation);
    Gte_SetRotMatrix(&rotation);
    Gte_SetTransVector(&pItem->mPos);
    const CVector a = WorldCorner(m, corner[0]), b = WorldCorner(m, corner[1]), c = WorldCorner(m, corner[2]);
    const uint32_t colour = Get_U32(pFace + 8);
    const std::span<uint8_t> table = PSXRegions[pItem->mRegion].mVertexColours;
    const uint8_t* pTable = table.size() >= 256 * 4 ? table.data() : nullptr;
    const int32_t normal[3] = {ShatterNormal.x, ShatterNormal.y, ShatterNormal.z};
    const auto uv = [&](int32_t k, int32_t axis) -> int32_t {
        static constexpr int32_t AT[4] = {0, 4, 8, 10};
        return pTexture ? (&pTexture->mX0)[AT[k] + axis] : 0;
    };
    int32_t result = 1;
    const CVector wa = a >> 12, wb = b >> 12, wc = c >> 12;
    if (triangle) {
        Fx_ShatterColour(flags & SHATTER_FACE_INDEXED, colour, 3, pTable);
        ShatterCentre = CVector((wa.x + wb.x + wc.x) / 3, (wa.y + wb.y + wc.y) / 3, (wa.z + wb.z + wc.z) / 3) << 12;
        if (glass) {
            if (!MemNearFull) {
                Fx_ShatterGlass(15, a, b, c, normal, ShatterRGB[0], ShatterRGB[1], ShatterRGB[2]);
                result = 2;
            }
            if (mark) flags &= ~SHATTER_FACE_GLASS;
        } else if (!MemNearFull) {
            Fx_ShatterSubdivide(a, b, c, uv(0, 0), uv(0, 1), uv(1, 0), uv(1, 1), uv(2, 0), uv(2, 1), depth);
        }
    } else {
        const CVector d = WorldCorner(m, corner[3]);
        const CVector wd = d >> 12;
        Fx_ShatterColour(flags & SHATTER_FACE_INDEXED, colour, 4, pTable);
        ShatterCentre = CVector(FloorDiv(wa.x + wb.x + wc.x + wd.x, 4), FloorDiv(wa.y + wb.y + wc.y + wd.y, 4),
                                FloorDiv(wa.z + wb.z + wc.z + wd.z, 4))
                        << 12;
        if (glass) {
            if (!MemNearFull) {
                Fx_ShatterGlass(30, a, b, c, normal, ShatterRGB[0], ShatterRGB[1], ShatterRGB[2]);
                result = 2;
            }
            if (mark) flags &= ~SHATTER_FACE_GLASS;
        } else if (!MemNearFull) {
            Fx_ShatterSubdivide(a, b, c, uv(0, 0), uv(0, 1), uv(1, 0), uv(1, 1), uv(2, 0), uv(2, 1), depth);
            Fx_ShatterSubdivide(b, c, d, uv(1, 0), uv(1, 1), uv(2, 0), uv(2, 1), uv(3, 0), uv(3, 1), depth);
        }
    }
    Put_U32(pFace, flags);
    if (glow && !MemNearFull)
        Effects_GlowFlash(ShatterCentre, 100, ShatterRGB[0], ShatterRGB[1], ShatterRGB[2], 4, 1, 100);
    return result;
}

int32_t Fx_ShatterItem(CBody* pItem, int32_t check, int32_t mark) {
    if (!pItem) return 0;
    SShatterModel m;
    if (!FindModel(*pItem, m)) return 0;
    int32_t result = 0, spawned = 0;
    size_t at = m.mFacesAt;
    for (uint32_t f = 0; f < m.mFaceCount; ++f) {
        uint8_t* pFace = m.mpBytes + at;
        const size_t bytes = FaceBytes(m, pFace);
        if (bytes == 0) {
            Sys_Assert("%s: shatter face outside its model", FileOf(*pItem));
            break;
        }
        const int32_t spawn = spawned < FACES_THAT_SPAWN ? 1 : 0;
        const int32_t depth = Rand_Int(5) == 0 ? 1 : 0;
        const int32_t r = Fx_ShatterFace(pItem, pFace, depth, 0, check, mark, spawn);
        if (r != 0) result = 1;
        if (r == 1) ++spawned;
        at += bytes;
    }
    if (mark && result) pItem->mFlags |= CBody::BODYFLAG_HIDDEN;
    return result;
}

CShatterFragment::CShatterFragment(const int16_t* pCorner0, const int16_t* pCorner1, const int16_t* pCorner2,
                                   const CVector& centre)
    : CChunkBit(pCorner0, pCorner1, pCorner2) {
    mSpin = CSVector(0, 0, 0);
    if (Rand_Int(2))
        mSpin.x = int16_t(Rand_Int(160) + 80);
    else
        mSpin.y = int16_t(Rand_Int(160) + 80);
    mLifetime = uint16_t(Rand_Int(30) + 45);
    Launch(centre);
    ComputeWorldVertices();
}

void CShatterFragment::Launch(const CVector& centre) {
    SetPosition(centre);
    const CVector d = centre - ShatterCentre;
    const int32_t length = (d >> 12).Length();
    if (length != 0) {
        const int64_t speed = Rand_Int(48);
        mVel = CVector(int32_t(speed * d.x / length), int32_t(speed * d.y / length), int32_t(speed * d.z / length));
    } else {
        Die();
    }
    const int32_t k = Rand_Int(45);
    mVel += CVector(ShatterNormal.x, ShatterNormal.y, ShatterNormal.z) * k;
    mVel.y -= Rand_Int(175) << 12;
    if (Rand_Int(20) == 0) mVel = mVel << 1;
    if (mVel.y > 0) mVel.y = 0;
}

void CShatterFragment::Update() {
    mPos += mVel;
    mVel.y += FRAGMENT_GRAVITY;
    mAngles = CSVector(int16_t(mAngles.x + mSpin.x), int16_t(mAngles.y + mSpin.y), int16_t(mAngles.z + mSpin.z));
    ComputeWorldVertices();
    if (mLifetime != 0)
        --mLifetime;
    else
        Die();
}
