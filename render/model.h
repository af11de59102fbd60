// Model conversion: a console model of a model file becomes the float model the renderer draws.
// Main thread only (inside a region load).
#pragma once

#include <bit>
#include <cstdint>
#include <span>

constexpr uint16_t VERTFLAG_STITCH_SOURCE = 0x0001;
constexpr uint16_t VERTFLAG_STITCHED = 0x0002;
constexpr uint16_t VERTFLAG_INTEGER = 0x0010;  // x and y hold integers (x >> 3, y >> 3)

constexpr uint32_t FACEFLAG_TEXTURED = 0x0003;  // both bits
constexpr uint32_t FACEFLAG_TRIANGLE = 0x0010;
constexpr uint32_t FACEFLAG_WINDOW = 0x0020;
constexpr uint32_t FACEFLAG_CORNER_COLOURS = 0x0800;

constexpr uint32_t MODELCONVERT_WIDE_UV = 0x01;          // 16-bit coordinates, 512 = one texture size
constexpr uint32_t MODELCONVERT_RELATIVE_STITCH = 0x08;  // stitch indices relative to the running count

// The model header and its arrays in a file (offsets from the model's start).
constexpr uint32_t PSXMODEL_HEADER_SIZE = 28;
constexpr uint32_t PSXFORMAT_WIDE_UV = 0x20006;  // the format word of files with 16-bit coordinates

// The least face length in 32-bit words the loader accepts: the fields a face of its kind carries
// (flags, corners, colour and the word after it; textured faces also the texture and coordinates).
inline uint32_t PsxFace_MinWords(uint32_t faceFlags, bool wideUV) {
    if ((faceFlags & FACEFLAG_TEXTURED) != FACEFLAG_TEXTURED) return 4;
    return wideUV ? 9 : 8;
}

struct SDCVertex {
    float mX, mY, mZ;  // integers for VERTFLAG_INTEGER vertices (DCVertex_Int), unset when stitched
    int32_t mFlags;    // the vertex flags sign-extended; a stitched vertex's index from bit 16
};
inline int32_t DCVertex_Int(float f) { return std::bit_cast<int32_t>(f); }

struct SDCFace {
    uint16_t mFlags;
    uint16_t mHandle;  // PC texture handle, 1 for untextured faces
    uint8_t mSource[4];
    uint32_t mColour;
    uint16_t mOut[4];  // output vertices; bit 15 when an earlier face made it
    float mU[4];
    float mV[4];
    uint32_t mWord;
};

struct SDCNormal {
    float mX, mY, mZ;
};

static_assert(sizeof(SDCVertex) == 16 && sizeof(SDCFace) == 56 && sizeof(SDCNormal) == 12);

struct DCModel {
    SDCVertex* mpVertices = nullptr;  // owns the one block: vertices, faces, normals
    SDCFace* mpFaces = nullptr;
    SDCNormal* mpNormals = nullptr;
    uint32_t mFlags = 0;
    uint32_t mOutputVertexCount = 0;
    uint32_t mFaceCount = 0;
    uint32_t mVertexCount = 0;
    int32_t mOffset1 = 0;  // from the offsets file
    int32_t mOffset2 = 0;
};

constexpr uint32_t DCMODEL_BYTE_UV = 0x400;
constexpr uint32_t DCMODEL_STITCHED = 0x01;
constexpr uint32_t DCMODEL_INTEGER_VERTICES = 0x04;
constexpr uint32_t DCMODEL_MANY_TEXTURES = 0x02;
constexpr uint32_t DCMODEL_PULSED = 0x80;
constexpr uint32_t DCMODEL_PC_FLAGGED_TEXTURE = 0x800;

struct SStitchNormal {
    int16_t x, y, z, pad;
};

extern uint8_t VertexColourTable[256];
extern SStitchNormal StitchNormals[256];
extern int32_t StitchCount;  // the running stitch count of a region's build

void Model_BuildColourTable(float gamma);
// Converts one model whose bytes (checked by the loader to hold its header, arrays and faces) are
// given; the model is partly rewritten in place. The colour list ends with a negative value.
void Model_Convert(DCModel* pOut, std::span<uint8_t> model, uint32_t flags, const int32_t* pColourList,
                   int32_t modelIndex);
void Model_Free(DCModel* pModel);
