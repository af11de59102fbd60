// An item's model: choosing it by file name, reading its placement from node data, the bytes of a
// loaded model, and bursting a rigid model into flying faces.
#include <cstring>

#include "core/math/matrix.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/reader.h"
#include "render/spool.h"
#include "world/base/item.h"
#include "world/base/object_hooks.h"

namespace {
constexpr uint32_t MODEL_HEADER = 28;
constexpr uint32_t MODEL_RADIUS_OFFSET = 8;
constexpr uint32_t MODEL_BOUNDS_OFFSET = 12;
constexpr int32_t ANIMATED_RADIUS = 409600;  // 100 units, 20.12
// Two 16-bit halves, 100 in the low one and -100 in the high one: 0xFF9C0064.
constexpr uint32_t ANIMATED_BOUNDS = (uint32_t(uint16_t(-100)) << 16) | 100;
constexpr uint32_t BURST_FORMAT = 0x20004;

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
}  // namespace

// The span points into the region's image, so writing through it changes the model for every item
// that uses it.
std::span<uint8_t> Item_GetModelBytes(int32_t region, uint32_t model) {
    if (region < 0 || region >= MAXPSXS) return {};
    const SPSXRegion& r = PSXRegions[region];
    if (!r.mpImage || !r.mModelTable || model >= r.mModelCount) return {};
    CByteReader reader(r.mpImage, r.mImageSize);
    reader.at(r.mModelTable + 4 * size_t(model));
    const uint32_t offset = reader.u32();
    if (!reader.ok() || offset >= r.mImageSize) return {};
    size_t size = r.mImageSize - offset;
    // A recorded size can only shorten the span; without one it runs to the end of the image.
    if (model < r.mModelSizes.size() && r.mModelSizes[model] < size) size = r.mModelSizes[model];
    // Callers rely on this: a span that is not empty holds a whole header, so header fields need
    // no further check.
    if (size < MODEL_HEADER) return {};
    return {r.mpImage + offset, size};
}

void CItem::SetModel(const char* pName) {
    const int32_t region = Spool_FindPSX(pName);
    // A file that is not loaded leaves the model as it was: -1 does not fit the region byte.
    if (region < 0 || region >= MAXPSXS) {
        Sys_Assert("Model file %s is not loaded", pName ? pName : "(null)");
        return;
    }
    mRegion = uint8_t(region);
    mModel = 0;
    if (!PSXRegions[region].mHasAnims) return;
    // Animated models move beyond their rest pose: a fixed sphere and box keep them from being culled.
    std::span<uint8_t> bytes = Item_GetModelBytes(region, 0);
    if (bytes.empty()) return;
    // This edits the shared image, not the item. The last bounds word ends at byte 24, inside the
    // 28-byte header.
    PutU32(bytes.data() + MODEL_RADIUS_OFFSET, uint32_t(ANIMATED_RADIUS));
    for (uint32_t axis = 0; axis < 3; ++axis)
        PutU32(bytes.data() + MODEL_BOUNDS_OFFSET + 4 * axis, ANIMATED_BOUNDS);
}

// Needs 12 readable bytes. Whole units become 20.12, so 2 is stored as 8192; values outside
// -524288..524287 do not fit.
const uint8_t* CItem::ReadPosition(const uint8_t* pData) {
    if (reinterpret_cast<uintptr_t>(pData) & 3) Sys_Assert("Bad alignment");
    CByteReader reader(pData, 12);
    const int32_t x = reader.s32(), y = reader.s32(), z = reader.s32();
    mPos = CVector(x << 12, y << 12, z << 12);
    return pData + 12;
}

// Needs 6 readable bytes. From a 4-byte aligned start the returned pointer is not 4-byte aligned,
// which ReadPosition asserts on.
const uint8_t* CItem::ReadRotation(const uint8_t* pData) {
    CByteReader reader(pData, 6);
    mAngles.x = reader.s16();
    mAngles.y = reader.s16();
    mAngles.z = reader.s16();
    return pData + 6;
}

// Sends one piece to the effects for each usable face, flying away from the item's position. The
// item itself is neither hidden nor killed; that is left to the caller.
void CItem::Burst(int32_t baseSpeed, int32_t randomSpeed) {
    if (mFlags & BODYFLAG_SUPER) {
        Sys_Assert("Cannot burst a superitem");
        return;
    }
    // The pieces are the effects' and their floor the world's: without them nothing bursts.
    if (!ObjectHooks.mpNewBurstPiece || !ObjectHooks.mpGroundHeight) return;
    if (mRegion >= MAXPSXS || !PSXRegions[mRegion].mpImage) return;
    CByteReader file(PSXRegions[mRegion].mpImage, PSXRegions[mRegion].mImageSize);
    if (file.u32() != BURST_FORMAT) {
        Sys_Assert("CItem::Burst only works for PSX version 0x20004");
        return;
    }
    std::span<uint8_t> bytes = Item_GetModelBytes(mRegion, mModel);
    if (bytes.empty()) return;
    CByteReader model(bytes);
    model.at(2);
    const uint32_t numVerts = model.u16(), numNormals = model.u16(), numFaces = model.u16();
    // Vertices and normals take 8 bytes each: 10 vertices and 12 normals put the faces at 28 + 8 *
    // 22 = 204.
    const size_t facesAt = MODEL_HEADER + 8 * size_t(numVerts + numNormals);
    // With the faces starting inside the span, the vertex loop below cannot read past it.
    if (numVerts == 0 || facesAt > bytes.size()) return;

    // Asked once at the item's position, so all pieces share one floor height.
    const int32_t ground = ObjectHooks.mpGroundHeight(mPos);
    SMatrix rot{};
    Math_RotMatrixFromAngles(mAngles, rot);
    auto* pWorld = static_cast<CVector*>(Mem_NewAligned(numVerts * sizeof(CVector), 0, 0, 0, 0));
    if (!pWorld) return;
    model.at(MODEL_HEADER);
    for (uint32_t i = 0; i < numVerts; ++i) {
        const int32_t v[3] = {model.s16(), model.s16(), model.s16()};
        // Skips the fourth 16-bit value of the 8-byte vertex.
        model.u16();
        int32_t w[3];
        for (int r = 0; r < 3; ++r)
            w[r] = rot.m[r][0] * v[0] + rot.m[r][1] * v[1] + rot.m[r][2] * v[2];
        // 4.12 rotation times whole units: 20.12.
        pWorld[i] = mPos + CVector(w[0], w[1], w[2]);
    }
    model.at(facesAt);
    for (uint32_t f = 0; f < numFaces; ++f) {
        const size_t faceAt = model.pos();
        const uint32_t flags = model.u32();
        const uint8_t first = model.u8();
        const size_t words = flags >> 18;
        // The top 14 bits of the flags give the face's length in 32-bit words. A zero length would
        // read the same face forever, and after a bad one the next face cannot be found, so the
        // walk stops. The reader moves on here, before the tests that skip a face.
        if (!model.ok() || words == 0 || !model.at(faceAt + 4 * words)) break;
        // The first vertex indexes pWorld, so it must be within the count.
        if ((flags & 0x10) || first >= numVerts) continue;
        const CVector v = pWorld[first] - mPos;
        const int32_t length = v.Length();
        // A vertex at the item's position gives no direction and would divide by zero.
        if (length == 0) continue;
        // Drawn anew for each face, and 64-bit so that the products below do not overflow. An
        // offset of (3, 0, 4) with length 5 and speed 100 gives (60, 0, 80).
        const int64_t speed = baseSpeed + (randomSpeed > 0 ? Rand_Int(randomSpeed) : 0);
        const CVector velocity(int32_t(v.x * speed / length), int32_t(v.y * speed / length),
                               int32_t(v.z * speed / length));
        ObjectHooks.mpNewBurstPiece(bytes.subspan(faceAt, 4 * words), std::span<const CVector>(pWorld, numVerts),
                                    velocity, ground);
    }
    // The pieces were handed a view of this buffer, so the hook must copy any vertices it keeps.
    Mem_Free(pWorld);
}
