// The dome ring: the ring model pushed out from its vertical axis a step a frame and faded to nothing,
// its console vertices put back when it goes.
#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "effects/fx.h"
#include "render/model.h"
#include "render/spool.h"
#include "render/wibble.h"

SDomeRingView* ActiveDomeRing = nullptr;
CDomeRing* CurrentDomeRing = nullptr;

namespace {
constexpr uint16_t FIRE_BODY_FLAGS = CBody::BODYFLAG_SCALED;
constexpr uint16_t PLAIN_BODY_FLAGS = CBody::BODYFLAG_SCALED | CBody::BODYFLAG_TINTED;
constexpr uint32_t START_GREY = 0x808080u;
constexpr int32_t RAISE = 90;        // whole units
constexpr uint32_t VERTEX_BYTES = 8;  // x, y, z, flags (16-bit each)

uint8_t* VertexAt(uint8_t* pModel, uint32_t i) { return pModel + PSXMODEL_HEADER_SIZE + VERTEX_BYTES * i; }
}  // namespace

CDomeRing::CDomeRing(const CVector& position, int32_t fire) {
    if (CurrentDomeRing) delete CurrentDomeRing;  // puts the model's vertices back before they are copied
    CurrentDomeRing = this;
    mView.mFire = mFire = fire;
    ActiveDomeRing = &mView;
    SetModel(fire ? "firering" : "ring");
    AddToList(&MiscList);
    mFlags |= fire ? FIRE_BODY_FLAGS : PLAIN_BODY_FLAGS;
    mColour = START_GREY;
    mPos = position;
    mPos.y -= RAISE << 12;
    const std::span<uint8_t> model = Item_GetModelBytes(mRegion, 0);
    if (model.size() < PSXMODEL_HEADER_SIZE) return;
    const uint32_t count = Get_U16(model.data() + 2);
    if (PSXMODEL_HEADER_SIZE + size_t(VERTEX_BYTES) * count > model.size()) {
        Sys_Assert("Ring model's vertices run past its end");
        return;
    }
    const size_t bytes = 6 * size_t(count ? count : 1);
    mpSavedVertices = static_cast<int16_t*>(Mem_NewAligned(bytes, 0, 1, 0, 1));
    mpVertexSteps = static_cast<int16_t*>(Mem_NewAligned(bytes, 0, 1, 0, 1));
    if (!mpSavedVertices || !mpVertexSteps) return;
    mpRingModel = model.data();
    mVertexCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = VertexAt(mpRingModel, i);
        const int32_t x = Get_S16(p), z = Get_S16(p + 4);
        mpSavedVertices[3 * i] = int16_t(x);
        mpSavedVertices[3 * i + 1] = Get_S16(p + 2);
        mpSavedVertices[3 * i + 2] = int16_t(z);
        const int32_t e = Math_Sqrt(x * x + z * z);
        mpVertexSteps[3 * i + 1] = 0;
        if (e == 0) {
            // A vertex on the axis has no way out: it stays where it is.
            Sys_Assert("Divide by zero in CDomeRing!");
            mpVertexSteps[3 * i] = mpVertexSteps[3 * i + 2] = 0;
            continue;
        }
        mpVertexSteps[3 * i] = int16_t(x * mStepScale / e);
        mpVertexSteps[3 * i + 2] = int16_t(z * mStepScale / e);
    }
}

CDomeRing::~CDomeRing() {
    RemoveFromList(&MiscList);
    mppOwnerList = nullptr;
    if (mpRingModel)
        for (uint32_t i = 0; i < mVertexCount; ++i) {
            uint8_t* p = VertexAt(mpRingModel, i);
            for (int32_t k = 0; k < 3; ++k)
                Put_U16(p + 2 * k, uint16_t(mpSavedVertices[3 * i + uint32_t(k)]));
        }
    if (mpSavedVertices) Mem_Delete(mpSavedVertices);
    if (mpVertexSteps) Mem_Delete(mpVertexSteps);
    if (CurrentDomeRing != this) Sys_Assert("Eh?");
    CurrentDomeRing = nullptr;
    ActiveDomeRing = nullptr;
}

void CDomeRing::Update() {
    const DCModel* pRender = Wibble_GetDCModel(mRegion, 0);
    for (uint32_t i = 0; mpRingModel && i < mVertexCount; ++i) {
        uint8_t* p = VertexAt(mpRingModel, i);
        const int16_t x = int16_t(Get_S16(p) + mpVertexSteps[3 * i]);
        const int16_t z = int16_t(Get_S16(p + 4) + mpVertexSteps[3 * i + 2]);
        Put_U16(p, uint16_t(x));
        Put_U16(p + 4, uint16_t(z));
        if (pRender && pRender->mpVertices && i < pRender->mVertexCount) {
            pRender->mpVertices[i].mX = float(x);
            pRender->mpVertices[i].mZ = float(z);
        }
    }
    int32_t c = int32_t(mColour & 0xFF) - mFadeRate;
    if (c <= 0) {
        Kill();
        c = 0;
    }
    mColour = uint32_t(c) | uint32_t(c) << 8 | uint32_t(c) << 16;
}
