// What the two halves of model conversion share: the converted vertices and normals here, the faces
// and their output vertices in model_faces.cpp.
#pragma once

#include <cstdint>
#include <span>

#include "render/model.h"

// The model's name in traces: the file being loaded and the model's position in it.
void Model_TraceFault(int32_t modelIndex, const char* pFormat, ...) __attribute__((format(printf, 2, 3)));

// How many of the count faces at the start of the bytes are whole (their length covers the fields of
// their kind and lies inside the bytes); the walk stops at the first that is not.
uint32_t Model_CountWholeFaces(std::span<const uint8_t> faces, uint32_t count, bool wideUV, int32_t modelIndex);

// Fills pOut->mFaceCount faces from the file faces, rewriting the file faces where conversion does.
void Model_ConvertFaces(DCModel* pOut, std::span<uint8_t> faces, bool wideUV);

// Gives every face corner its output vertex and sets the output vertex count; uses ScratchBuffer.
void Model_ShareVertices(DCModel* pOut, int32_t modelIndex);
