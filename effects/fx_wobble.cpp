// Vertex wobble: chosen vertices of a loaded model pulsed along their lines from their centroid, put back
// at rest when the wobble goes.
#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/reader.h"
#include "effects/fx.h"
#include "render/model.h"
#include "render/spool.h"

namespace {
constexpr size_t VERTEX_BYTES = 8;
}  // namespace

CVertexWobble::CVertexWobble(int32_t region, int32_t model, int32_t count, const uint8_t* pVertices,
                             int32_t amplitudeBase, int32_t amplitudeRange, int32_t speedBase, int32_t speedRange) {
    // A wobble that fails a check has no vertices and touches nothing.
    if (region < 0 || region >= MAXPSXS) {
        Sys_Assert("Bad Region sent to CVertexWobble");
        return;
    }
    const SPSXRegion& r = PSXRegions[region];
    if (!r.mUsable || !r.mpImage) {
        Sys_Assert("PSX not usable in call to CVertexWobble");
        return;
    }
    uint32_t size = 0;
    uint8_t* pModel = model >= 0 ? Spool_GetModelData(region, uint32_t(model), &size) : nullptr;
    if (!pModel || size < PSXMODEL_HEADER_SIZE) {
        Sys_Assert("Bad model sent to CVertexWobble");
        return;
    }
    if (count <= 0) {
        Sys_Assert("Zero NumVertices sent to CVertexWobble");
        return;
    }
    if (!pVertices) {
        Sys_Assert("NULL pVertices sent to CVertexWobble");
        return;
    }
    const uint32_t modelVertices = Get_U16(pModel + 2);
    if (PSXMODEL_HEADER_SIZE + VERTEX_BYTES * modelVertices > size) {
        Sys_Assert("Bad model sent to CVertexWobble");
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        if (pVertices[i] >= modelVertices) {
            Sys_Assert("Vertex index out of range");
            return;
        }
    mpVertices = static_cast<SWobbleVertex*>(Mem_NewAligned(sizeof(SWobbleVertex) * size_t(count), 0, 1, 0, 1));
    if (!mpVertices) return;
    mImage = Mem_MakeHandle(r.mpImage);
    mpImage = r.mpImage;
    mRegion = region;
    mModel = model;
    int32_t sum[3] = {0, 0, 0};
    for (int32_t i = 0; i < count; ++i) {
        SWobbleVertex& w = mpVertices[i];
        w = SWobbleVertex{};
        w.mIndex = pVertices[i];
        const uint8_t* p = pModel + PSXMODEL_HEADER_SIZE + VERTEX_BYTES * w.mIndex;
        for (int32_t k = 0; k < 3; ++k) {
            w.mRest[k] = Get_S16(p + 2 * k);
            sum[k] += w.mRest[k];
        }
        w.mAmplitude = uint16_t(Rand_Int(amplitudeRange) + amplitudeBase);
        w.mSpeed = uint16_t(Rand_Int(speedRange) + speedBase);
        w.mPhase = uint16_t(Rand_Int(speedBase + speedRange));
    }
    for (int32_t k = 0; k < 3; ++k)
        mCentroid[k] = int16_t(sum[k] / count);
    for (int32_t i = 0; i < count; ++i) {
        SWobbleVertex& w = mpVertices[i];
        int32_t squares = 0;
        for (int32_t k = 0; k < 3; ++k) {
            w.mOffset[k] = int16_t(w.mRest[k] - mCentroid[k]);
            squares += w.mOffset[k] * w.mOffset[k];
        }
        w.mLength = uint16_t(Math_Sqrt(squares));
    }
    mCount = count;
}

uint8_t* CVertexWobble::ModelVertices() {
    if (mCount == 0 || PSXRegions[mRegion].mpImage != mpImage) return nullptr;
    // Images too large for a handle are known by their address alone.
    if (mImage.mpPtr && !Mem_GetHandlePtr(mImage)) return nullptr;
    uint32_t size = 0;
    uint8_t* p = Spool_GetModelData(mRegion, uint32_t(mModel), &size);
    return p ? p + PSXMODEL_HEADER_SIZE : nullptr;
}

CVertexWobble::~CVertexWobble() {
    if (uint8_t* pVerts = ModelVertices())
        for (int32_t i = 0; i < mCount; ++i)
            for (int32_t k = 0; k < 3; ++k)
                Put_U16(pVerts + VERTEX_BYTES * mpVertices[i].mIndex + 2 * k, uint16_t(mpVertices[i].mRest[k]));
    if (mpVertices) Mem_Delete(mpVertices);
}

void CVertexWobble::Update() {
    if (mCount == 0) return;
    uint8_t* pVerts = ModelVertices();
    if (!pVerts) {
        // Nothing may be written into a file that is gone: the wobble ends with it.
        Sys_Assert("PSX got deleted whilst a CVertexWobble still exists!");
        mCount = 0;
        Die();
        return;
    }
    for (int32_t i = 0; i < mCount; ++i) {
        SWobbleVertex& w = mpVertices[i];
        w.mPhase = uint16_t(w.mPhase + w.mSpeed);
        // A vertex on the centroid has no line to move along: it stays at rest.
        if (w.mLength == 0) continue;
        const int32_t e = Math_Sin(w.mPhase) * w.mAmplitude / 4096 + w.mLength + w.mAmplitude;
        for (int32_t k = 0; k < 3; ++k)
            Put_U16(pVerts + VERTEX_BYTES * w.mIndex + 2 * k, uint16_t(mCentroid[k] + w.mOffset[k] * e / w.mLength));
    }
}
