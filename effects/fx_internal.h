// The self-drawn effects' shared details: the point projection of the list draws, the colour form of the
// back end, the shared vertex scratch and the back-end calls a test can record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/math/vector.h"
#include "core/memory/mem.h"
#include "effects/fx.h"

struct SPCPerspVertex;
struct SPCScreenVertex;

// A point of a list draw: the geometry engine's screen position and view depth, and the float path's
// reciprocal depth.
struct SFxProjected {
    int32_t mX, mY, mZ;
    float mRhw;
};

// The view's float matrix into CurrentFloatMatrix, so no draw depends on the list drawn before it.
void Fx_LoadViewMatrix();
// The camera rotation with a zero translation into the geometry engine.
void Fx_LoadCameraRotation();
// Projects a 20.12 world point relative to the camera; the reciprocal through CurrentFloatMatrix.
SFxProjected Fx_Project(const CVector& position);
// The reciprocal depth of a point (20.12 or whole units as scale says) through CurrentFloatMatrix.
float Fx_Reciprocal(float x, float y, float z);
// The colour word 0x00BBGGRR as 0xAARRGGBB.
uint32_t Fx_ToArgb(uint32_t colour, uint32_t alpha);
float Fx_ScaleX();  // display pixels per engine-screen pixel
float Fx_ScaleY();

// count records of T from the game heap, left as the heap gives them; null when it has no room.
template <typename T>
T* Fx_NewArray(int32_t count) {
    return static_cast<T*>(Mem_NewAligned(sizeof(T) * size_t(count), 0, 1, 0, 1));
}

// The length in bytes of the model face record at byte at, by its length field, when the record lies whole
// inside the model and holds at least its four words; else 0.
size_t Fx_FaceBytes(std::span<const uint8_t> model, size_t at);

// Room in the frame's primitive buffer: false, and nothing taken, when the bytes would pass its end.
bool Fx_TakePrimitive(uint32_t bytes);

// The vertex scratch shared by the textured ribbons' draws.
constexpr int32_t FX_SCRATCH_VERTICES = 1000;
extern SPCPerspVertex FxVertexScratch[FX_SCRATCH_VERTICES];

using FxTexTriangleFn = void (*)(const SPCPerspVertex& a, const SPCPerspVertex& b, const SPCPerspVertex& c);
using FxScreenQuadFn = void (*)(const SPCScreenVertex& a, const SPCScreenVertex& b, const SPCScreenVertex& c,
                                const SPCScreenVertex& d, float layer);
extern FxTexTriangleFn FxDrawTexTriangle;  // PCRender_DrawTexTriangle unless a test records it
extern FxScreenQuadFn FxDrawQuad;          // PCRender_DrawQuad unless a test records it
using FxPlayPositionalFn = uint32_t (*)(uint16_t id, const CVector& position, int32_t unused);
extern FxPlayPositionalFn FxPlayPositional;  // DCSFX_PlayPositional unless a test records it
