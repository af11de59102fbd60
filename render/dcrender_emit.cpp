// The face emitters: a converted model (float vertices, normals, shared output vertices) or a model
// file's own data becomes screen-space triangles for the PC draw back end, lit, tinted and faded.
#include <algorithm>
#include <cmath>

#include "core/config/cfg.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "render/dcrender.h"
#include "render/model.h"
#include "render/pcrender.h"
#include "render/spool.h"
#include "render/wibble.h"

namespace {
// Turns one model at a time into triangles: vertices are projected into emitter slots in the
// scratch buffer, faces are given colours, texture and blend index, and index lists over the slots
// go to PCRender_DrawClippedPoly. The converted emitter collects its faces first and draws
// neighbours with equal state together; the raw one draws face by face, with neither lighting nor
// stitches. Both leave the product of the model matrix and ViewProjFloatMatrix in
// CurrentFloatMatrix, so the frame set-up has to come first. Stitch tables carry projected
// vertices and their colours from one converted model to later ones, which makes the order of the
// parts matter until DCRender_ResetStitches empties them.
constexpr uint8_t MODEL_NOTHING_DRAWN = 0x20;
constexpr uint32_t DCMODEL_DEPTH_FACTOR = 0x0800;
constexpr uint16_t OUT_SHARED = 0x8000, OUT_SLOT = 0x7FFF;
constexpr uint32_t FACE_TEXTURED = 0x0001, FACE_SEMI = 0x0040, FACE_VISIBLE = 0x0080;
constexpr uint8_t SWITCH_SECOND_TEXTURE = 0x01, SWITCH_SKIP = 0x02;
constexpr float EDGE_DEPTH_SCALE = 133.33333f, EDGE_ASPECT = 2.556f;
constexpr int32_t MAX_RUN_FACES = 1024;

// A vertex already on the screen. Later parts copy it instead of projecting their own, so the
// parts meet without a gap.
struct SStitchPosition {
    float x, y, mDepth, mPad;
};
SStitchPosition StitchPositions[MAX_STITCH];
float StitchColours[MAX_STITCH][3];
// An entry's number is simply the order in which its source vertex was met. A stitched vertex
// names it with 8 bits, so only entries 0 to 255 can be reached.
int32_t StitchPositionCount = 0, StitchColourCount = 0;

// Indexed by vertex, which is why a converted model may not have more than 256.
float VertexColours[256][3];
uint16_t RunIndices[6 * MAX_RUN_FACES];

// A face waiting to be drawn. The handle, blend index and depth class decide which neighbours
// share a draw; the corners are slot numbers.
struct SFaceOut {
    int32_t mHandle, mIndex, mClass;
    uint16_t mCorners[4];
};
SFaceOut FacesOut[4096];

// The slots are borrowed memory with leftover contents, so each one must be written before it is
// read, and nothing in them may be expected to last until the next model.
SEmitterSlot* Slots() { return reinterpret_cast<SEmitterSlot*>(ScratchBuffer); }

// 0x00BBGGRR and an alpha as 0xAARRGGBB.
uint32_t ToArgb(uint32_t bgr, uint32_t alpha) {
    // For example, 0x00112233 with alpha 0x80 gives 0x80332211.
    return alpha << 24 | (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
}

uint32_t TableColour(uint32_t index) {
    // Without a table, or with an index past its end, the colour is black.
    if (!DCRenderColourTable || index >= DCRenderColourCount) return 0;
    const uint8_t* p = DCRenderColourTable + 4 * index;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

uint32_t Tinted(uint32_t argb) {
    // The shift divides by 256, so even a tint of 255 turns 255 into 254. Tinting a slot twice
    // would darken it twice.
    const uint32_t r = ((argb >> 16 & 0xFF) * ItemTint[0]) >> 8, g = ((argb >> 8 & 0xFF) * ItemTint[1]) >> 8,
                   b = ((argb & 0xFF) * ItemTint[2]) >> 8;
    return (argb & 0xFF000000u) | r << 16 | g << 8 | b;
}

uint32_t Faded(uint32_t argb, int32_t fade) {
    // After the shift by 8 the alpha sits in bits 16 to 23, so a fade of 0..255 cannot overflow 32
    // bits. Alpha 255 with fade 128 gives 127.
    const uint32_t a = (((argb >> 8) * uint32_t(fade)) >> 24) & 0xFF;
    return (argb & 0x00FFFFFFu) | a << 24;
}

// The fade of a depth value inside the white fog, -1 outside it.
int32_t FogFade(float depth) {
    // Depth here is a reciprocal, so larger means nearer. From FogRecipStart up there is no fog;
    // at FogRecipEnd or below the fade is 0, fully transparent; between the two it rises with
    // nearness.
    if (!(depth > 0.0f && depth < FogRecipStart)) return -1;
    if (depth <= FogRecipEnd) return 0;
    return int32_t((depth - FogRecipEnd) * FogFadeScale);
}

// Needs CurrentFloatMatrix set. The factor f touches only the depth, so a biased model keeps its
// place on the screen: w = 1000 with f = 1.025 stores 0.001025 instead of 0.001.
void Project(SEmitterSlot& s, float x, float y, float z, float f) {
    float out[4];
    Math_TransformByCurrentFloatMatrix(out, x, y, z, 1.0f);
    // A w of nearly 0 takes a huge negative reciprocal instead of a division by zero, which gives
    // the point a negative depth like one behind the viewer.
    const float r = std::fabs(out[3]) > 1e-8f ? 1.0f / out[3] : -1e12f;
    s.x = out[0] * r;
    s.y = out[1] * r;
    s.mDepth = r * f;
    s.mSpecular = 0;
}

void Semi(uint32_t flags, bool rawItemAlpha, int32_t* pIndex, uint32_t* pAlpha) {
    *pIndex = 0;
    *pAlpha = 0xFF;
    if (flags & FACE_SEMI) {
        *pIndex = (flags & FACE_VISIBLE) ? 2 : 1;
        *pAlpha = (flags & FACE_VISIBLE) ? 0x80 : 0xFF;
    }
    // A semi bit in the low half of the mask is ORed into every face, so it overrides the choice
    // made from the face's own flags.
    if (FaceModeMask & FACE_SEMI) {
        *pIndex = 2;
        *pAlpha = rawItemAlpha ? 0x80 : 0xFF;
    }
}

void AppendTriangles(uint16_t* p, const uint16_t c[4]) {
    if (DCRenderMirrored) {
        // A mirrored model turns its winding round too, so its faces still face the viewer.
        const uint16_t v[6] = {c[0], c[2], c[1], c[2], c[3], c[1]};
        std::copy(v, v + 6, p);
    } else {
        // Corners run in strip order, so 1 and 2 form the shared edge. If corner 3 repeats corner
        // 2, the second triangle has no area.
        const uint16_t v[6] = {c[0], c[1], c[2], c[2], c[1], c[3]};
        std::copy(v, v + 6, p);
    }
}

// Only neighbours are joined and the faces are never reordered: handles 5, 5, 7, 5 make three
// draws. A run longer than MAX_RUN_FACES, the room in RunIndices, goes on in another draw. Faded
// faces take blend index 1 whatever their own.
void SubmitRuns(const SFaceOut* pFaces, int32_t count, bool faded, int32_t offset) {
    int32_t i = 0;
    while (i < count) {
        const SFaceOut& first = pFaces[i];
        int32_t n = 0;
        while (i < count && n < MAX_RUN_FACES && pFaces[i].mHandle == first.mHandle &&
               pFaces[i].mIndex == first.mIndex && pFaces[i].mClass == first.mClass) {
            AppendTriangles(&RunIndices[6 * n], pFaces[i].mCorners);
            ++n;
            ++i;
        }
        PCRender_SetTexture(first.mHandle, faded ? 1 : first.mIndex);
        PCDepthLayer = first.mClass + offset;
        PCRender_DrawClippedPoly(Slots(), 0, RunIndices, 6 * n);
    }
    // The layer is a global of the draw back end, so it is put back for whoever draws next.
    PCDepthLayer = 0;
}
}  // namespace

void DCRender_ResetStitches() {
    StitchPositionCount = 0;
    StitchColourCount = 0;
}

void DCRender_DrawConvertedModel(const uint8_t* pModel, const DCModel* pDC, const SFloatMatrix& matrix, int32_t) {
    // The count at offset 6 is the model file's number of faces.
    if (!pModel || !pDC || (pModel[0] & MODEL_NOTHING_DRAWN) || Get_U16(pModel + 6) == 0) return;
    const uint32_t nv = pDC->mVertexCount, nf = pDC->mFaceCount;
    if (std::max(nv, pDC->mOutputVertexCount) > uint32_t(EMITTER_SLOTS) || nv > 256) {
        Sys_Assert("DCRender_DrawConvertedModel: %u output vertices, the emitter has %i slots", pDC->mOutputVertexCount,
                   EMITTER_SLOTS);
        return;
    }
    DCRender_MulFloatMatrix(CurrentFloatMatrix, matrix, ViewProjFloatMatrix);
    // The last match wins: the body parts' bias replaces the superitem's, which replaces the
    // model's own factor.
    float f = 1.0f;
    if (!SoftRenderMode && (pDC->mFlags & DCMODEL_DEPTH_FACTOR)) f = 1.025f;
    if (DCRenderSuperPass) f = SuperDepthBias;
    if (BodyPartsPass) f = HeroPartsDepthBias;

    SEmitterSlot* slots = Slots();
    bool edgeSeen = false;
    for (uint32_t i = 0; i < nv; ++i) {
        const SDCVertex& v = pDC->mpVertices[i];
        SEmitterSlot& s = slots[i];
        if (v.mFlags & VERTFLAG_STITCHED) {
            const int32_t k = (v.mFlags >> 16) & 0xFF;
            if (k < StitchPositionCount) {
                s.x = StitchPositions[k].x;
                s.y = StitchPositions[k].y;
                s.mDepth = StitchPositions[k].mDepth;
            } else {
                Sys_Assert("DCRender_DrawConvertedModel: stitch %i of %i", k, StitchPositionCount);
                s.x = s.y = s.mDepth = 0.0f;
            }
            continue;
        }
        if (v.mFlags & VERTFLAG_INTEGER) {
            edgeSeen = true;
            const uint32_t a = uint32_t(DCVertex_Int(v.mX)), b = uint32_t(DCVertex_Int(v.mY));
            // Only slots below i hold results of this model. As the indices are unsigned, a
            // negative one fails this test too.
            if (a >= i || b >= i) {
                Sys_Assert("DCRender_DrawConvertedModel: edge vertex %u names vertices %u and %u", i, a, b);
                s.x = s.y = s.mDepth = 0.0f;
                continue;
            }
            const SEmitterSlot& A = slots[a];
            const SEmitterSlot& B = slots[b];
            // (dy, dx) is at right angles to the screen edge from A to B, since y is negated in
            // dy. The vertex moves off A that way by mZ, shrinking with distance. With A at (100,
            // 100), B at (200, 100), depth 0.01 and mZ 3, k is 1.333 and the vertex lands at (100,
            // 104). If A and B coincide it stays on A.
            float dx = B.x - A.x, dy = A.y - B.y;
            const float length = std::sqrt(dx * dx + dy * dy);
            if (length != 0.0f) {
                dx /= length;
                dy /= length;
            }
            if (A.mDepth == 0.0f) Sys_Assert("invw is zero");
            const float k = A.mDepth * EDGE_DEPTH_SCALE;
            s.x = A.x + k * dy * v.mZ * EDGE_ASPECT;
            s.y = A.y + k * dx * v.mZ;
            s.mDepth = A.mDepth * f;
            continue;
        }
        if (edgeSeen) Sys_Assert("AF Verts followed by non AF verts");
        Project(s, v.mX, v.mY, v.mZ, f);
        // Stored after projection, with the bias in the depth, so a stitched vertex takes over the
        // depth as well.
        if ((v.mFlags & VERTFLAG_STITCH_SOURCE) && StitchPositionCount < MAX_STITCH)
            StitchPositions[StitchPositionCount++] = {s.x, s.y, s.mDepth, 0.0f};
    }

    // One vertex inside the fog is enough to switch the whole model to blended drawing.
    const bool fogFade = FogWhiteFade && !SoftRenderMode &&
                         std::any_of(slots, slots + nv, [](const SEmitterSlot& s) { return FogFade(s.mDepth) >= 0; });
    const bool faded = DCRenderFaded || fogFade;

    // Lighting needs a normal for each vertex and each face. Clearing the global rather than a
    // local keeps lighting off for later models too, until it is set again.
    if (DCRenderLit && Get_U16(pModel + 4) < nv + Get_U16(pModel + 6)) DCRenderLit = 0;
    const bool lit = DCRenderLit;
    if (lit) {
        float ambient[3], colours[3][3];
        for (int32_t c = 0; c < 3; ++c) {
            // The tint goes into the lights, which is why lit slots are left out of the tinting
            // pass further down.
            const float t = DCRenderTinted ? float(ItemTint[c]) / 255.0f : 1.0f;
            ambient[c] = AmbientColour[c] * t;
            for (int32_t l = 0; l < 3; ++l)
                colours[l][c] = LightColours[l][c] * t;
        }
        for (uint32_t i = 0; i < nv; ++i) {
            const SDCVertex& v = pDC->mpVertices[i];
            float* out = VertexColours[i];
            if (v.mFlags & VERTFLAG_STITCHED) {
                const int32_t k = (v.mFlags >> 16) & 0xFF;
                for (int32_t c = 0; c < 3; ++c)
                    out[c] = k < StitchColourCount ? StitchColours[k][c] : 0.0f;
                continue;
            }
            const SDCNormal& n = pDC->mpNormals[i];
            for (int32_t c = 0; c < 3; ++c)
                out[c] = ambient[c];
            for (int32_t l = 2; l >= 0; --l) {
                const float d =
                    LightDirections[l][0] * n.mX + LightDirections[l][1] * n.mY + LightDirections[l][2] * n.mZ;
                // A light behind the surface adds nothing; it must not take light away.
                if (d > 0.0f)
                    for (int32_t c = 0; c < 3; ++c)
                        out[c] += d * colours[l][c];
            }
            // Colours are added in the same order as the positions, so that one number serves both
            // tables. That holds only while the models with sources are lit.
            if ((v.mFlags & VERTFLAG_STITCH_SOURCE) && StitchColourCount < MAX_STITCH)
                std::copy(out, out + 3, StitchColours[StitchColourCount++]);
        }
    }

    int32_t faces = 0;
    const uint32_t andMask = FaceModeMask >> 16, orMask = FaceModeMask & 0xFFFF;
    for (uint32_t j = 0; j < nf && faces < int32_t(std::size(FacesOut)); ++j) {
        const SDCFace& face = pDC->mpFaces[j];
        // With a mask of 0xFF7F0040, a face with flags 0x0081 ends up with 0x0041: the visible bit
        // is cleared and the semi bit set.
        const uint32_t flags = (andMask & face.mFlags) | orMask;
        const uint8_t switches = uint8_t(face.mWord);
        if (!(flags & (FACE_SEMI | FACE_VISIBLE)) || (switches & SWITCH_SKIP)) continue;
        // Filled in place but counted only at the end of the loop, so a bad face is overwritten by
        // the next one.
        SFaceOut& out = FacesOut[faces];
        uint32_t alpha = 0xFF;
        Semi(flags, false, &out.mIndex, &alpha);
        bool bad = false;
        for (int32_t k = 0; k < 4; ++k) {
            const uint32_t slot = face.mOut[k] & OUT_SLOT;
            if (slot >= uint32_t(EMITTER_SLOTS) || face.mSource[k] >= nv) {
                bad = true;
                break;
            }
            out.mCorners[k] = uint16_t(slot);
            SEmitterSlot& s = slots[slot];
            // A slot below nv is a vertex's own and a shared one counts as already placed; others
            // get a copy of the position, so one vertex can carry several texture coordinates.
            if (!(face.mOut[k] & OUT_SHARED) && slot >= nv) {
                const SEmitterSlot& src = slots[face.mSource[k]];
                s.x = src.x;
                s.y = src.y;
                s.mDepth = src.mDepth;
            }
            if (flags & FACE_TEXTURED) {
                s.u = face.mU[k];
                s.v = face.mV[k];
            } else {
                // The scratch buffer holds whatever its last user left, which need not be numbers: a
                // corner that is not a number is dropped by the devices, so an untextured face gets 0.
                s.u = s.v = 0.0f;
            }
            uint32_t bgr = face.mColour;
            // Light replaces the face's colour altogether. Otherwise mColour is either one colour
            // or four table indices, corner 0 in the low byte.
            if (lit) {
                const float* c = VertexColours[face.mSource[k]];
                // Lights can add up to more than 1.0, so the value is clamped before it is packed
                // into a byte.
                auto channel = [](float v) { return uint32_t(std::clamp(int32_t(v * 255.0f), 0, 255)); };
                bgr = channel(c[0]) | channel(c[1]) << 8 | channel(c[2]) << 16;
            } else if (flags & FACEFLAG_CORNER_COLOURS) {
                bgr = TableColour((face.mColour >> (8 * k)) & 0xFF);
            }
            s.mColour = ToArgb(bgr, alpha);
            s.mSpecular = 0;
        }
        if (bad) {
            Sys_Assert("DCRender_DrawConvertedModel: face %u names a slot beyond the emitter's", j);
            continue;
        }
        out.mHandle = (flags & FACE_TEXTURED)
                          ? ((switches & SWITCH_SECOND_TEXTURE) ? int32_t(face.mWord >> 16) : int32_t(face.mHandle))
                          : 1;
        out.mClass = 0;
        if (SoftRenderMode) {
            // Having both bits set, or neither, leaves the face in class 0.
            if ((flags & 0x6000) == 0x2000) out.mClass = DCRenderPushback[0];
            if ((flags & 0x6000) == 0x4000) out.mClass = DCRenderPushback[1];
        }
        ++faces;
    }
    const uint32_t used = std::max(nv, pDC->mOutputVertexCount);
    // Done once per slot after all faces, because faces can share slots.
    if (DCRenderTinted && !lit)
        for (uint32_t i = 0; i < used; ++i)
            slots[i].mColour = Tinted(slots[i].mColour);
    // Leaves only here, so that a hidden part has still stored the stitches other parts need.
    if (DCRenderHidden) return;
    if (DCRenderFaded) {
        for (uint32_t i = 0; i < used; ++i)
            slots[i].mColour = Faded(slots[i].mColour, DCRenderFade);
    } else if (fogFade) {
        // Vertices outside the fog keep their alpha, so a face can fade across its surface.
        for (uint32_t i = 0; i < used; ++i)
            if (const int32_t a = FogFade(slots[i].mDepth); a >= 0) slots[i].mColour = Faded(slots[i].mColour, a);
    }
    SubmitRuns(FacesOut, faces, faded, SoftRenderMode ? pDC->mOffset2 : pDC->mOffset1);
}

void DCRender_DrawRawModel(uint8_t* pModel, uint32_t modelSize, const SFloatMatrix& matrix, int32_t,
                           const DCModel* pDC) {
    if (!pModel || modelSize < PSXMODEL_HEADER_SIZE || (pModel[0] & MODEL_NOTHING_DRAWN)) return;
    const uint32_t nv = Get_U16(pModel + 2), nn = Get_U16(pModel + 4), nf = Get_U16(pModel + 6);
    // The header is followed by nv vertices and nn normals of 8 bytes each, then the faces.
    // Checking this offset against the size covers the vertex reads below.
    size_t faceAt = PSXMODEL_HEADER_SIZE + 8 * (size_t(nv) + nn);
    // Four slots past the vertices are needed for the corners of the current face.
    if (nf == 0 || nv + 4 > uint32_t(EMITTER_SLOTS) || faceAt > modelSize) return;
    DCRender_MulFloatMatrix(CurrentFloatMatrix, matrix, ViewProjFloatMatrix);
    const float f = (pDC || SoftRenderMode) ? 1.0f : SuperDepthBias;
    SEmitterSlot* slots = Slots();
    for (uint32_t i = 0; i < nv; ++i) {
        const uint8_t* v = pModel + PSXMODEL_HEADER_SIZE + 8 * i;
        Project(slots[i], float(Get_S16(v)), float(Get_S16(v + 2)), float(Get_S16(v + 4)), f);
    }
    const bool byteUV = !pDC || (pDC->mFlags & DCMODEL_BYTE_UV);
    const bool fogOn = FogWhiteFade && !SoftRenderMode;
    const uint32_t andMask = FaceModeMask >> 16, orMask = FaceModeMask & 0xFFFF;
    for (uint32_t j = 0; j < nf && faceAt + 4 <= modelSize; ++j) {
        uint8_t* f0 = pModel + faceAt;
        const uint32_t w0 = Get_U32(f0);
        // The top 14 bits count 4-byte words: 0x001C0081 gives 7, so 28 bytes.
        const size_t length = size_t(w0 >> 18) * 4;
        // Without a usable length the next face cannot be found, and a length of 0 would never
        // move on, so the walk ends.
        if (length < 16 || faceAt + length > modelSize) break;
        faceAt += length;
        // Written into the model's own data: corner 3 becomes a copy of corner 2, with its colour
        // index and texture coordinates, so the triangle draws as a quad with an empty second
        // half. Repeating it on the next draw changes nothing.
        if ((w0 & FACEFLAG_TRIANGLE) && !pDC) {
            f0[7] = f0[6];
            if (w0 & FACEFLAG_CORNER_COLOURS) f0[11] = f0[10];
            if (length >= 28) {
                if (byteUV) {
                    f0[26] = f0[24];
                    f0[27] = f0[25];
                } else if (length >= 36) {
                    f0[26] = f0[24];
                    f0[27] = f0[25];
                    f0[34] = f0[32];
                    f0[35] = f0[33];
                }
            }
        }
        const uint32_t flags = (andMask & w0) | orMask;
        if (!(flags & (FACE_SEMI | FACE_VISIBLE))) continue;
        int32_t index = 0;
        uint32_t alpha = 0xFF;
        Semi(flags, true, &index, &alpha);
        int32_t handle = 1;
        float u[4] = {}, vv[4] = {};
        // Tests the face's own word, not the masked flags, so FaceModeMask cannot change whether
        // it is textured.
        if ((w0 & FACEFLAG_TEXTURED) == FACEFLAG_TEXTURED && length >= 28) {
            const STextureEntry* pEntry = Spool_EntryFromWord(Get_U32(f0 + 16));
            if (!pEntry) {
                Sys_Assert("Texture pointer is zero.");
            } else {
                handle = pEntry->mHandle;
                const float u0 = pEntry->mX0, v0 = pEntry->mY0, du = float(pEntry->mX3) - u0,
                            dv = float(pEntry->mY3) - v0;
                if (du == 0.0f || dv == 0.0f) Sys_Assert("Texture range is zero.");
                for (int32_t k = 0; k < 4; ++k) {
                    float tu = 0.0f, tv = 0.0f;
                    if (byteUV) {
                        tu = f0[20 + 2 * k];
                        tv = f0[21 + 2 * k];
                    } else if (length >= 36) {
                        tu = Get_U16(f0 + 20 + 2 * k);
                        tv = Get_U16(f0 + 28 + 2 * k);
                    }
                    // Coordinates are mapped from the entry's range to 0..1: with X0 64 and X3
                    // 128, 96 becomes 0.5. An empty range gives 0 instead of a division by zero.
                    u[k] = du != 0.0f && dv != 0.0f ? (tu - u0) / du : 0.0f;
                    vv[k] = du != 0.0f && dv != 0.0f ? (tv - v0) / dv : 0.0f;
                }
            }
        }
        uint16_t corners[4];
        bool fogged = false, bad = false;
        for (int32_t k = 0; k < 4; ++k) {
            const uint32_t vi = f0[4 + k];
            if (vi >= nv) {
                bad = true;
                break;
            }
            // Each face reuses the same four slots, so it has to be drawn before the next one is
            // built. The projected vertices below nv stay untouched for other faces.
            corners[k] = uint16_t(nv + k);
            SEmitterSlot& s = slots[nv + k];
            s = slots[vi];
            s.u = u[k];
            s.v = vv[k];
            const uint32_t colourWord = Get_U32(f0 + 8);
            const uint32_t bgr =
                (w0 & FACEFLAG_CORNER_COLOURS) ? TableColour((colourWord >> (8 * k)) & 0xFF) : colourWord & 0xFFFFFF;
            s.mColour = ToArgb(bgr, alpha);
            if (DCRenderTinted) s.mColour = Tinted(s.mColour);
            if (fogOn)
                if (const int32_t a = FogFade(s.mDepth); a >= 0) {
                    s.mColour = Faded(s.mColour, a);
                    fogged = true;
                }
        }
        if (bad) {
            Sys_Assert("DCRender_DrawRawModel: face %u names a vertex beyond the model's %u", j, nv);
            continue;
        }
        // One fogged corner is enough for the whole face to use blend index 1, or its alpha would
        // have no matching mode.
        PCRender_SetTexture(handle, fogged ? 1 : index);
        AppendTriangles(RunIndices, corners);
        PCRender_DrawClippedPoly(slots, 0, RunIndices, 6);
    }
}
