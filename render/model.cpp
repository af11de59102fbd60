// Model conversion: the colour table, the header and arrays of a console model, its vertices, normals,
// model flags and offsets; the faces are converted in model_faces.cpp.
#include "render/model.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "render/model_internal.h"
#include "render/spool.h"

// Turns a console model's bytes into a float model held in one allocated block, and patches some
// of the source bytes on the way. Model_Convert checks the sizes, then runs the faces, vertices,
// vertex sharing, normals, flags and offsets in that order, as later steps read what earlier ones
// stored. The stitch normals and the stitch count outlive a single call, so a model can take
// normals recorded by one converted before it, which makes the order of conversion matter.
uint8_t VertexColourTable[256];
SStitchNormal StitchNormals[256];
int32_t StitchCount = 0;

namespace {

constexpr float MODEL_GAMMA = 1.0f;
float ColourTableGamma = -1.0f;  // the gamma VertexColourTable was last built for; negative before the first
constexpr float NORMAL_SCALE = 0.000244f;          // 4.12 normals, as the console engine scaled them
constexpr uint32_t PCTEXFLAG_CONVERT_MARK = 0x10;  // a creator bit of the PC texture, gives model flag 0x800

void ConvertVertices(DCModel* pOut, std::span<const uint8_t> model, uint32_t flags) {
    CByteReader r(model);
    r.at(PSXMODEL_HEADER_SIZE);
    // Face corners name their vertex in one byte, so vertices past index 255 could not be reached
    // by a face.
    Sys_Assert(pOut->mVertexCount < 256, "More vertices than planned for.");
    for (uint32_t i = 0; i < pOut->mVertexCount; ++i) {
        const int16_t x = r.s16(), y = r.s16(), z = r.s16();
        const int16_t vertexFlags = r.s16();
        SDCVertex& v = pOut->mpVertices[i];
        v.mFlags = vertexFlags;
        if (vertexFlags & VERTFLAG_STITCHED) {
            // A stitched vertex carries an index instead of a position: x = 40 gives 5, and an
            // absolute index of 5 raises a lower StitchCount to 6. Relative indices subtract the
            // count and leave it unchanged.
            int32_t s = x >> 3;
            if (flags & MODELCONVERT_RELATIVE_STITCH) {
                s -= StitchCount;
            } else if (s >= StitchCount) {
                StitchCount = s + 1;
            }
            if (s > 255) s = 255;
            v.mFlags = int32_t(uint32_t(v.mFlags) | uint32_t(s) << 16);  // a negative s sets every high bit
        } else if (vertexFlags & VERTFLAG_INTEGER) {
            // The integer's bits are stored in the float field, not its value: x = 80 stores the
            // bits of 10, to be read back with DCVertex_Int. Only z is an ordinary float.
            v.mX = std::bit_cast<float>(uint32_t(int32_t(x)) >> 3);
            v.mY = std::bit_cast<float>(uint32_t(int32_t(y)) >> 3);
            v.mZ = float(z);
        } else {
            v.mX = float(x);
            v.mY = float(y);
            v.mZ = float(z);
        }
    }
}

void ConvertNormals(DCModel* pOut, std::span<uint8_t> model, uint32_t normalCount) {
    // Normals follow the 8-byte vertices: with 10 vertices they start at 28 + 80 = 108.
    const size_t first = PSXMODEL_HEADER_SIZE + 8 * size_t(pOut->mVertexCount);
    CByteReader r(model);
    int32_t recorded = 0;
    for (uint32_t i = 0; i < normalCount; ++i) {
        const size_t at = first + 8 * size_t(i);
        r.at(at);
        int16_t n[3] = {r.s16(), r.s16(), r.s16()};
        const uint16_t normalFlags = r.u16();
        const bool hasVertex = i < pOut->mVertexCount;
        if (hasVertex) {
            const uint32_t vertexFlags = uint32_t(pOut->mpVertices[i].mFlags);
            Sys_Assert(((vertexFlags ^ normalFlags) & VERTFLAG_STITCHED) == 0, "Vertflags != NormalFlags case 1");
            Sys_Assert(((vertexFlags ^ normalFlags) & VERTFLAG_STITCH_SOURCE) == 0, "Vertflags != NormalFlags case 2");
        }
        if (normalFlags & VERTFLAG_STITCHED) {
            // A normal beyond the vertices has no stitch index to take.
            const uint32_t index = hasVertex ? uint32_t(pOut->mpVertices[i].mFlags) >> 16 : 256;
            // A negative stitch index reads as a value near 65535 after the unsigned shift, so
            // this test rejects it too.
            if (index < 256) {
                const SStitchNormal& s = StitchNormals[index];
                n[0] = s.x;
                n[1] = s.y;
                n[2] = s.z;
                // The borrowed normal is also written back to the model's bytes, so the source
                // data and the float copy agree.
                for (int k = 0; k < 3; ++k)
                    Put_U16(model.data() + at + 2 * size_t(k), uint16_t(n[k]));
            } else {
                Sys_Assert("Bad index for stitch normals.");
            }
        }
        // Runs after the stitch lookup, so a normal with both flags records the borrowed value.
        // Slots fill from 0 again for each model, replacing what an earlier model left there.
        if (normalFlags & VERTFLAG_STITCH_SOURCE) {
            if (recorded < 256) {
                StitchNormals[recorded++] = {n[0], n[1], n[2], 0};
            } else if (recorded++ == 256) {
                Sys_Assert("More normals than planned for.");
            }
        }
        float x = float(n[0]) * NORMAL_SCALE, y = float(n[1]) * NORMAL_SCALE, z = float(n[2]) * NORMAL_SCALE;
        const float lengthSquared = x * x + y * y + z * z;
        // One unit on a single axis already gives about 6e-8, so only an all-zero normal lands
        // here; it gets a unit vector along y instead of a division by zero.
        if (lengthSquared < 1e-9f) {
            x = 0.0f;
            y = 1.0f;
            z = 0.0f;
        } else {
            const float length = std::sqrt(lengthSquared);
            x /= length;
            y /= length;
            z /= length;
        }
        pOut->mpNormals[i] = {x, y, z};
    }
}

// A null list, or one that starts with its negative end mark, matches nothing.
bool InColourList(uint32_t colourIndex, const int32_t* pColourList) {
    for (const int32_t* p = pColourList; p && *p >= 0; ++p)
        if (uint32_t(*p) == colourIndex) return true;
    return false;
}

uint32_t ModelFlags(const DCModel& m, uint32_t flags, const int32_t* pColourList) {
    uint32_t out = (flags & MODELCONVERT_WIDE_UV) ? 0 : DCMODEL_BYTE_UV;
    for (uint32_t i = 0; i < m.mVertexCount; ++i) {
        if (m.mpVertices[i].mFlags & (VERTFLAG_STITCH_SOURCE | VERTFLAG_STITCHED)) out |= DCMODEL_STITCHED;
        if (m.mpVertices[i].mFlags & VERTFLAG_INTEGER) out |= DCMODEL_INTEGER_VERTICES;
    }
    // Handles are 16-bit and unsigned, so -1 can stand for no textured face seen yet.
    int32_t firstHandle = -1;
    for (uint32_t i = 0; i < m.mFaceCount; ++i) {
        const SDCFace& f = m.mpFaces[i];
        if (!(f.mFlags & 1)) continue;
        if (firstHandle < 0) firstHandle = f.mHandle;
        if (f.mHandle != firstHandle) {
            out |= DCMODEL_MANY_TEXTURES;
            break;
        }
    }
    for (uint32_t i = 0; i < m.mFaceCount && !(out & DCMODEL_PULSED); ++i) {
        const SDCFace& f = m.mpFaces[i];
        // Faces with corner colours keep their colour bytes as raw indices, which is what makes
        // them comparable with the list; other faces have already been mapped through
        // VertexColourTable.
        if (!(f.mFlags & FACEFLAG_CORNER_COLOURS)) continue;
        for (int k = 0; k < 3; ++k)
            if (InColourList((f.mColour >> (8 * k)) & 0xFF, pColourList)) out |= DCMODEL_PULSED;
    }
    for (uint32_t i = 0; i < m.mFaceCount; ++i) {
        if (PCTEX_GetFlags(m.mpFaces[i].mHandle) & PCTEXFLAG_CONVERT_MARK) {
            out |= DCMODEL_PC_FLAGGED_TEXTURE;
            break;
        }
    }
    return out;
}

void ApplyOffsets(DCModel* pOut, int32_t modelIndex) {
    pOut->mOffset1 = 0;
    pOut->mOffset2 = 0;
    if (!ModelOffsets) return;
    // There is no early exit, so the last matching entry wins; a model without one keeps zero
    // offsets.
    for (int32_t i = 0; i < ModelOffsetCount; ++i) {
        if (ModelOffsets[i].mModel != uint32_t(modelIndex)) continue;
        pOut->mOffset1 = ModelOffsets[i].mOffset1;
        pOut->mOffset2 = ModelOffsets[i].mOffset2;
    }
}

}  // namespace

void Model_TraceFault(int32_t modelIndex, const char* pFormat, ...) {
    const bool loading = SpoolLoadingRegion >= 0 && SpoolLoadingRegion < MAXPSXS;
    const char* pFile =
        loading && PSXRegions[SpoolLoadingRegion].mName[0] ? PSXRegions[SpoolLoadingRegion].mName : "(no file)";
    // Longer messages are cut to 255 characters.
    char message[256];
    va_list args;
    va_start(args, pFormat);
    std::vsnprintf(message, sizeof message, pFormat, args);
    va_end(args);
    Sys_Assert("%s.psx model %i: %s", pFile, modelIndex, message);
}

void Model_BuildColourTable(float gamma) {
    for (int32_t i = 0; i < 256; ++i) {
        // With gamma 2, entry 128 becomes 0.252 * 255 = 64.25, cut to 64. A negative gamma would
        // push levels above 1, hence the clamp before the narrowing cast.
        float level = std::pow(float(i) / 255.0f, gamma);
        if (level > 1.0f) level = 1.0f;
        VertexColourTable[i] = uint8_t(level * 255.0f);
    }
    ColourTableGamma = gamma;
}

void Model_Convert(DCModel* pOut, std::span<uint8_t> model, uint32_t flags, const int32_t* pColourList,
                   int32_t modelIndex) {
    // The reset below forgets the old pointers without freeing them, so a model that was already
    // converted must go through Model_Free first.
    if (!pOut) return;
    *pOut = {};
    // Start-up builds the table; only a table left at another gamma is rebuilt.
    if (ColourTableGamma != MODEL_GAMMA) Model_BuildColourTable(MODEL_GAMMA);
    const bool wideUV = flags & MODELCONVERT_WIDE_UV;
    CByteReader r(model);
    r.at(2);
    const uint32_t vertexCount = r.u16(), normalCount = r.u16(), faceCount = r.u16();
    const size_t arraysEnd = PSXMODEL_HEADER_SIZE + 8 * (size_t(vertexCount) + normalCount);
    // Has to pass before the subspan below, whose start must not lie beyond the data. A failed
    // model stays empty but still gets its offsets.
    if (!r.ok() || model.size() < arraysEnd) {
        Model_TraceFault(modelIndex, "its header and arrays run past its %zu bytes", model.size());
        ApplyOffsets(pOut, modelIndex);
        return;
    }
    const std::span<uint8_t> faces = model.subspan(arraysEnd);
    // Faces from the first malformed one onwards are dropped, and the rest of the model is still
    // converted.
    const uint32_t wholeFaces = Model_CountWholeFaces(faces, faceCount, wideUV, modelIndex);

    // 10 vertices, 6 faces and 10 normals take 160 + 336 + 120 = 616 bytes.
    const size_t bytes =
        sizeof(SDCVertex) * vertexCount + sizeof(SDCFace) * wholeFaces + sizeof(SDCNormal) * normalCount;
    if (bytes) {
        auto* pBlock = static_cast<uint8_t*>(Mem_NewAligned(bytes, 0, 0, 0, 0));  // what Mem_Free takes
        if (!pBlock) {
            Sys_Assert("Out of system memory.");
            ApplyOffsets(pOut, modelIndex);
            return;
        }
        // Stitched vertices never get a position written, so this is what leaves theirs at zero.
        std::memset(pBlock, 0, bytes);
        // Set even when there are no vertices, because Model_Free releases the block through this
        // pointer.
        pOut->mpVertices = reinterpret_cast<SDCVertex*>(pBlock);
        pOut->mpFaces = reinterpret_cast<SDCFace*>(pBlock + sizeof(SDCVertex) * vertexCount);
        pOut->mpNormals =
            reinterpret_cast<SDCNormal*>(pBlock + sizeof(SDCVertex) * vertexCount + sizeof(SDCFace) * wholeFaces);
    }
    // Set only once the block exists, so a failed allocation leaves zero counts beside the null
    // pointers. The steps below take their loop bounds from these.
    pOut->mFaceCount = wholeFaces;
    pOut->mVertexCount = vertexCount;

    Model_ConvertFaces(pOut, faces, wideUV);
    ConvertVertices(pOut, model, flags);
    Model_ShareVertices(pOut, modelIndex);
    // Needs the vertex flags from ConvertVertices, which hold the stitch indices.
    ConvertNormals(pOut, model, normalCount);
    pOut->mFlags = ModelFlags(*pOut, flags, pColourList);
    ApplyOffsets(pOut, modelIndex);
}

void Model_Free(DCModel* pModel) {
    if (!pModel) return;
    // Faces and normals lie in the same block and must not be freed on their own. The reset
    // afterwards makes a second call harmless.
    if (pModel->mpVertices) Mem_Free(pModel->mpVertices);
    *pModel = {};
}
