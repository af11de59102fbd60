// The one face through which the world's objects (baddies, level objects, the hero's webs) reach the
// rest of the game: floor probes, sight and line checks, segment tests against models, posed hook
// positions, sounds, speech, trigger-node data, frame counts and what pickups give the hero. Each starts
// as the real service, but the segment test and the supplies, which the hero installs (Hero_Install)
// over a default that meets nothing and gives nothing; tests put one fake world in
// (tests/fixtures/fake_world.h) and take it out again.
#pragma once

#include <cstdint>
#include <span>

#include "core/math/vector.h"

class CItem;
class CPlayer;
class CSuper;
struct SHookRecord;
struct SLineCheck;

// What a segment test against a model found: the point and the body part struck.
// mPoint is the entry point in the part's frame in model units (a sixteenth of a unit), as a hook
// record's offset; mPart is SEGMENT_NO_PART when nothing was met.
constexpr uint8_t SEGMENT_NO_PART = 0xFF;
struct SSegmentHit {
    CVector mPoint;
    uint8_t mPart = 0;
};

struct SWorldServices {
    bool (*mpFloorHeight)(const CVector& point, int32_t up, int32_t down, int32_t* pHeight, CItem** ppItem);
    int32_t (*mpLineOfSight)(const CVector& a, const CVector& b, CVector* pHitPoint, int32_t skipObjects);
    int32_t (*mpCheckLine)(SLineCheck* pCheck, int32_t withObjects);  // 1 on a hit
    CItem* (*mpFindItemOnLine)(const CVector& a, const CVector& b, CVector* pHitPoint, CItem* pList,
                               const CItem* pIgnore, int32_t radiusScale);
    CItem* (*mpLineCheckItems)(const CVector& a, const CVector& b, CItem* pList, const CItem* pIgnore);
    int32_t (*mpTestSegmentModel)(CItem* pItem, const CVector& a, const CVector& b, SSegmentHit* pHit, int32_t flags);
    void (*mpPartPosition)(CVector* pOut, CSuper* pSuper, int32_t part);
    void (*mpHookPosition)(CVector* pOut, CSuper* pSuper, const SHookRecord* pHook);
    uint32_t (*mpPlay)(uint16_t id, int32_t volume, int32_t pan);
    uint32_t (*mpPlayPositional)(uint16_t id, const CVector& position, int32_t ignored);
    int32_t (*mpSpeech)(int32_t line, int32_t variant, int32_t priority);
    // The bytes of trigger node n, from its kind word to the next node; empty for a bad index.
    std::span<const uint8_t> (*mpNodeData)(int32_t node);
    const uint32_t* mpFrameCount;       // frames since start-up; the game main connects it
    const uint32_t* mpLevelFrameCount;  // frames since the level started
    // The hero's supplies from pickups; each is true when he took it.
    bool (*mpAddWebFluid)(CPlayer* pHero, int32_t amount);
    bool (*mpAddHealth)(CPlayer* pHero, int32_t amount);
    bool (*mpGiveFireWebCartridge)(CPlayer* pHero);
    bool (*mpSetArmour)(CPlayer* pHero, int32_t on);
};
extern SWorldServices WorldServices;
