// What the items make of the effects, handed to the object class tree below: the ground shadow quad
// and the flying pieces of a burst model.
#include "effects/bit.h"
#include "world/base/object_hooks.h"

namespace {
CQuadBit* NewShadow(uint16_t depthBias) {
    auto* pShadow = new CQuadBit;
    if (!pShadow) return nullptr;
    pShadow->SetTexture(0, 0);
    pShadow->SetSemiTransparent();
    pShadow->mDepthBias = depthBias;
    pShadow->mProtected = 1;
    return pShadow;
}

void PlaceShadow(CQuadBit* pShadow, const CVector& centre, const CSVector& angles, int32_t halfSize, int32_t grey) {
    pShadow->SetFromAngles(centre, angles, halfSize, halfSize);
    pShadow->SetGrey(grey);
}

void DeleteShadow(CQuadBit* pShadow) { delete pShadow; }

void NewBurstPiece(std::span<const uint8_t> face, std::span<const CVector> worldVertices, const CVector& velocity,
                   int32_t floorHeight) {
    new CBurstPiece(face, worldVertices, velocity, floorHeight);
}
}  // namespace

void Effects_Install() {
    ObjectHooks.mpNewShadow = NewShadow;
    ObjectHooks.mpPlaceShadow = PlaceShadow;
    ObjectHooks.mpDeleteShadow = DeleteShadow;
    ObjectHooks.mpNewBurstPiece = NewBurstPiece;
}
