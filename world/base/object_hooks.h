// What the object class tree asks of the layers above it, owned here so that the items and the
// messages need not know the effects, the world's ground, the baddy or the hero's webs: each owner
// fills its entries once at start-up (Effects_Install, Coll_Install, Baddy_Install, Hero_Install).
// An entry not filled does nothing: no shadow quad, no burst, no queued message.
#pragma once

#include <cstdint>
#include <span>

#include "core/math/vector.h"

class CBaddy;
class CMessage;
class CQuadBit;

struct SObjectHooks {
    // The effects. A new shadow quad: the shadow texture, semi-transparent, the depth bias, protected
    // by its item; null when there is no room.
    CQuadBit* (*mpNewShadow)(uint16_t depthBias);
    // Lays the shadow at the centre turned by the angles, half-size each way, and sets its grey.
    void (*mpPlaceShadow)(CQuadBit* pShadow, const CVector& centre, const CSVector& angles, int32_t halfSize,
                          int32_t grey);
    void (*mpDeleteShadow)(CQuadBit* pShadow);
    // One flying piece of a burst item: a face of its model with the model's world-space vertices.
    void (*mpNewBurstPiece)(std::span<const uint8_t> face, std::span<const CVector> worldVertices,
                            const CVector& velocity, int32_t floorHeight);

    // The world: the y (20.12) of the ground under a point, and the head of a baddy's message queue.
    int32_t (*mpGroundHeight)(const CVector& point);
    CMessage** (*mpMessageQueue)(CBaddy* pReceiver);

    // The hero's webs: deletes a trap web a superitem still holds when it goes.
    void (*mpDeleteTrapWeb)(void* pWeb);
};
extern SObjectHooks ObjectHooks;
