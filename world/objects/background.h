// Backgrounds (numbered scenery models switched on and off by the trigger file), the explosive base
// class of thrown bombs, and the shock ring an explosion leaves behind.
#pragma once

#include <cstdint>

#include "core/math/vector.h"
#include "core/memory/mem.h"
#include "effects/bit.h"
#include "world/base/item.h"
#include "world/base/object_types.h"

extern uint16_t BackgroundCount;  // live backgrounds
extern int32_t ExplosiveCount;    // live explosives

class CBackground : public CItem {
public:
    CBackground(uint32_t checksum, const CSVector& angles);
    ~CBackground() override;
    void Update() override;

    static constexpr uint16_t TYPE = BACKGROUND;
    uint16_t mIndex = 0;  // creation order
};

// Hides (off) or shows (on) the first background of BackgroundList with the index.
void Background_SetOn(uint16_t index);
void Background_SetOff(uint16_t index);
// The trigger command's creation: the three words are the file's own and not used.
void Background_Create(uint32_t checksum, uint16_t a, uint16_t b, uint16_t c);

class CExplosive : public CItem {
public:
    CExplosive();
    ~CExplosive() override;
    CExplosive(const CExplosive&) = delete;
    CExplosive& operator=(const CExplosive&) = delete;
    virtual void Explode();  // slot 5

    void BlastItems(CItem* pFirst, int32_t radius, int32_t slideSpeed, int32_t slideFrames, int32_t kind);
    void BlastEnviroItems(int32_t radius);

    CItem** mppTargets = nullptr;  // &MechList: the blast is aimed at the hero
    uint16_t mStrength = 0;
    uint16_t mRadius = 0;  // whole units
    CBit* mpOwnedBit = nullptr;
    CVector mExplosiveVec;
    CBit* mpAttached = nullptr;
    int32_t mHasEnvObject = 0;
    CItem* mpEnvObject = nullptr;
    int32_t mEnvArg = 0;
    CVector mExplosiveVec2;
    uint8_t mEnvByHandle = 0;
    SMemHandle mEnvHandle{nullptr, 0};
};

class CShockRing : public CSmokeRing {
public:
    // Life in frames; growth per frame of the radius and the band width.
    CShockRing(const CVector& centre, const CVector& velocity, int16_t grow, int16_t widthGrow, int16_t life);
    void Update() override;

    static constexpr int32_t SECTORS = 12;
    static constexpr uint32_t TEXTURE = 0xB159E2AB;
    int16_t mGrow = 0;
    int16_t mWidthGrow = 0;
};
