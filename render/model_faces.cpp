// Model conversion of faces: colours, triangles, texture handles and coordinates, and the output
// vertices, one for each distinct combination of source vertex, colour and texture coordinates.
#include <cstring>

#include "core/system/sys.h"
#include "core/util/reader.h"
#include "render/model.h"
#include "render/model_internal.h"
#include "render/pack.h"
#include "render/spool.h"

namespace {

constexpr uint32_t FACE_LENGTH_SHIFT = 18;
constexpr uint16_t FACEFLAG_DRAWN = 0x00C0;  // faces with neither bit are never drawn
constexpr uint32_t UV_ONE = 512;             // 16-bit coordinates: 512 = one texture size
constexpr uint32_t UV_MAX_TEXELS = 16383;
constexpr uint16_t OUT_SHARED = 0x8000;

// The texture's size in texels as its pack record gives it; defaults where the record is missing or
// bogus, so that no coordinate is ever divided by zero.
void TextureSize(const STextureEntry* pEntry, bool wideUV, uint32_t* pW, uint32_t* pH) {
    const uint32_t fallback = wideUV ? 16 : 1;
    *pW = *pH = fallback;
    if (!pEntry) {
        Sys_Assert("No Texture data");
        return;
    }
    const SPackedTexture* pRect = pEntry->pVRAMRect;
    if (!pRect) {
        Sys_Assert("Texture has no pVRAMRect info");
        return;
    }
    const SPack* pPack = pRect->mpPack;
    if (!pPack) {
        Sys_Assert("pVRAMRect info has no pack info");
        return;
    }
    if (pRect->mFlags & PACKFLAG_8BIT) {
        *pW = uint32_t(pPack->mWidth) * 2;
    } else if (pRect->mFlags & PACKFLAG_16BIT) {
        *pW = pPack->mWidth;
    } else if (pRect->mFlags & PACKFLAG_4BIT) {
        *pW = uint32_t(pPack->mWidth) * 4;
    } else {
        Sys_Assert("TexInfo bogus");
    }
    *pH = pPack->mHeight;
    if (*pW == 0) {
        Sys_Assert("Zero Tex Width");
        *pW = fallback;
    }
    if (*pH == 0) {
        Sys_Assert("Zero Tex Height");
        *pH = fallback;
    }
}

// Texels of a 16-bit coordinate, kept in the range the renderer's fixed point allows.
uint16_t WideToTexels(uint16_t value, uint32_t size, const char* pFault) {
    const uint64_t texels = (uint64_t(value) * size) >> 9;
    if (texels > UV_MAX_TEXELS) {
        Sys_Assert("%s", pFault);
        return UV_MAX_TEXELS;
    }
    return uint16_t(texels);
}

void ConvertTexture(SDCFace& out, uint8_t* pFace, bool wideUV, bool triangle) {
    const STextureEntry* pEntry = Spool_EntryFromWord(Get_U32(pFace + 16));
    out.mHandle = pEntry ? pEntry->mHandle : 1;
    uint32_t w, h;
    TextureSize(pEntry, wideUV, &w, &h);
    if (!wideUV) {
        if ((out.mFlags & FACEFLAG_WINDOW) && pEntry) Put_U32(pFace + 28, pEntry->mTextureWindow);
        for (int c = 0; c < 4; ++c) {
            out.mU[c] = float(pFace[20 + 2 * c]) / float(w);
            out.mV[c] = float(pFace[21 + 2 * c]) / float(h);
        }
        return;
    }
    uint8_t* pU = pFace + 20;
    uint8_t* pV = pFace + 28;
    for (int c = 0; c < 4; ++c) {
        out.mU[c] = float(Get_U16(pU + 2 * c)) / float(UV_ONE);
        out.mV[c] = float(Get_U16(pV + 2 * c)) / float(UV_ONE);
    }
    if (triangle) {
        Put_U16(pU + 6, Get_U16(pU + 4));
        Put_U16(pV + 6, Get_U16(pV + 4));
    }
    for (int c = 0; c < 4; ++c) {
        Put_U16(pU + 2 * c, WideToTexels(Get_U16(pU + 2 * c), w, "Bad uVal"));
        Put_U16(pV + 2 * c, WideToTexels(Get_U16(pV + 2 * c), h, "Bad vVal"));
    }
}

void ConvertFace(SDCFace& out, uint8_t* pFace, uint32_t vertexCount, bool wideUV) {
    const uint32_t word = Get_U32(pFace);
    const bool triangle = word & FACEFLAG_TRIANGLE;
    const bool cornerColours = word & FACEFLAG_CORNER_COLOURS;
    out.mFlags = uint16_t(word);
    out.mWord = 0;
    if (triangle) {
        pFace[7] = pFace[6];
        if (cornerColours) pFace[11] = pFace[10];
    }
    std::memcpy(out.mSource, pFace + 4, 4);
    out.mColour = Get_U32(pFace + 8);
    if (!cornerColours) {
        uint32_t colour = out.mColour & 0xFF000000u;
        for (int k = 0; k < 3; ++k)
            colour |= uint32_t(VertexColourTable[(out.mColour >> (8 * k)) & 0xFF]) << (8 * k);
        out.mColour = colour;
    }
    // A corner beyond the vertices would send the renderer outside its arrays: such a face is kept
    // but never drawn, its corners at vertex 0.
    bool bad = false;
    for (uint8_t& v : out.mSource)
        if (v >= vertexCount) {
            v = 0;
            bad = true;
        }
    if (bad) {
        Sys_Assert("Bad face");
        out.mFlags &= uint16_t(~FACEFLAG_DRAWN);
    }
    if ((word & FACEFLAG_TEXTURED) == FACEFLAG_TEXTURED) {
        ConvertTexture(out, pFace, wideUV, triangle);
    } else {
        out.mHandle = 1;
        for (int c = 0; c < 4; ++c)
            out.mU[c] = out.mV[c] = 0.0f;
    }
    if (triangle) {
        out.mU[3] = out.mU[2];
        out.mV[3] = out.mV[2];
    }
}

// Chains of the faces that used each source vertex, as entries of {u16 face, u16 next entry} in
// ScratchBuffer: entry v heads the chain of vertex v, the others follow. Copied byte-wise because the
// buffer is plain bytes.
class CFaceChains {
public:
    static constexpr uint16_t NONE = 0xFFFF;
    static constexpr uint32_t HEADS = 256;
    static constexpr uint32_t CAPACITY = SCRATCH_BUFFER_SIZE / 4;

    CFaceChains() {
        std::memset(ScratchBuffer, 0xFF, HEADS * 4);
        for (uint32_t v = 0; v < HEADS; ++v)
            mTails[v] = uint16_t(v);
    }
    uint16_t Face(uint32_t entry) const { return Get_U16(ScratchBuffer + 4 * entry); }
    uint16_t Next(uint32_t entry) const { return Get_U16(ScratchBuffer + 4 * entry + 2); }
    // False when the table is full: the face is then left out of the chain.
    bool Append(uint8_t v, uint16_t face) {
        const uint16_t tail = mTails[v];
        if (Face(tail) == face) return true;
        if (Face(tail) == NONE) {
            Put_U16(ScratchBuffer + 4 * tail, face);
            return true;
        }
        if (mUsed >= CAPACITY) return false;
        Put_U16(ScratchBuffer + 4 * mUsed, face);
        Put_U16(ScratchBuffer + 4 * mUsed + 2, NONE);
        Put_U16(ScratchBuffer + 4 * tail + 2, uint16_t(mUsed));
        mTails[v] = uint16_t(mUsed++);
        return true;
    }

private:
    uint16_t mTails[HEADS];
    uint32_t mUsed = HEADS;
};

bool CornersMatch(const SDCFace& f, int c, const SDCFace& g, int k) {
    if (f.mFlags & FACEFLAG_CORNER_COLOURS) {
        const uint32_t mine = (f.mColour >> (8 * c)) & 0xFF;
        const uint32_t theirs = (g.mColour >> (8 * k)) & 0xFF;
        // The whole word must equal the corner's byte too: such faces share only in that case.
        if (f.mColour != g.mColour || mine != theirs || f.mColour != mine) return false;
    } else if (f.mColour != g.mColour) {
        return false;
    }
    if (f.mFlags & 1) {
        if (!(g.mFlags & 1) || f.mHandle != g.mHandle) return false;
        if (!(f.mU[c] == g.mU[k]) || !(f.mV[c] == g.mV[k])) return false;
    }
    return true;
}

}  // namespace

uint32_t Model_CountWholeFaces(std::span<const uint8_t> faces, uint32_t count, bool wideUV, int32_t modelIndex) {
    CByteReader r(faces);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = r.pos();
        const uint32_t word = r.u32();
        const uint32_t words = word >> FACE_LENGTH_SHIFT;
        if (!r.ok() || words < PsxFace_MinWords(word, wideUV) || !r.at(at + 4 * size_t(words))) {
            Model_TraceFault(modelIndex, "face %u of %u is cut short or runs past the model's end", i, count);
            return i;
        }
    }
    return count;
}

void Model_ConvertFaces(DCModel* pOut, std::span<uint8_t> faces, bool wideUV) {
    size_t at = 0;
    for (uint32_t i = 0; i < pOut->mFaceCount; ++i) {
        uint8_t* pFace = faces.data() + at;
        ConvertFace(pOut->mpFaces[i], pFace, pOut->mVertexCount, wideUV);
        at += 4 * size_t(Get_U32(pFace) >> FACE_LENGTH_SHIFT);
    }
}

void Model_ShareVertices(DCModel* pOut, int32_t modelIndex) {
    bool used[CFaceChains::HEADS] = {};
    CFaceChains chains;
    uint32_t next = pOut->mVertexCount;
    bool chainsFull = false, outputFull = false;
    for (uint32_t i = 0; i < pOut->mFaceCount; ++i) {
        SDCFace& f = pOut->mpFaces[i];
        const int corners = (f.mFlags & FACEFLAG_TRIANGLE) ? 3 : 4;
        for (int c = 0; c < corners; ++c) {
            const uint8_t v = f.mSource[c];
            if (!used[v]) {
                used[v] = true;
                f.mOut[c] = v;
                continue;
            }
            int32_t shared = -1;
            for (uint32_t e = v; e != CFaceChains::NONE && chains.Face(e) != CFaceChains::NONE; e = chains.Next(e)) {
                const SDCFace& g = pOut->mpFaces[chains.Face(e)];
                bool matched = false;
                for (int k = 0; k < 4; ++k) {
                    if (g.mSource[k] != v) {
                        if (matched) break;
                        continue;
                    }
                    if (CornersMatch(f, c, g, k)) {
                        shared = g.mOut[k] | OUT_SHARED;
                        matched = true;
                    }
                }
            }
            if (shared >= 0) {
                f.mOut[c] = uint16_t(shared);
            } else if (next < OUT_SHARED) {
                f.mOut[c] = uint16_t(next++);
            } else {
                // Bit 15 marks a shared slot, so no slot number may reach it: the corner falls back
                // on its source vertex's own slot.
                if (!outputFull) Model_TraceFault(modelIndex, "more output vertices than 32767");
                outputFull = true;
                f.mOut[c] = v;
            }
        }
        if (corners == 3) f.mOut[3] = f.mOut[2];
        if (i >= CFaceChains::NONE) continue;  // a face number the chain entries cannot hold
        for (int c = 0; c < 4; ++c) {
            if (chains.Append(f.mSource[c], uint16_t(i)) || chainsFull) continue;
            Model_TraceFault(modelIndex, "too many faces for the vertex sharing table; later faces share less");
            chainsFull = true;
        }
    }
    pOut->mOutputVertexCount = next;
}
