// The turret module: a two-part gun emplacement that watches for the hero, sweeps a tracer beam across
// him, and breaks into a flying gun and a smoking wreck when blasted.
#pragma once

#include <cstdint>
#include <span>

#include "core/memory/mem.h"
#include "effects/bit.h"
#include "world/baddy.h"
#include "world/base/object_types.h"

struct SCodeModule;
struct SLineCheck;

// The code module "turret": its registration, which the module table names.
void Turret_Register(SCodeModule* pModule);

class CTurretTracer : public CNonRenderedBit {
public:
    CTurretTracer();
    ~CTurretTracer() override;
    CTurretTracer(const CTurretTracer&) = delete;
    CTurretTracer& operator=(const CTurretTracer&) = delete;
    void Update() override;
    int32_t Fire(const CVector& start, const CSVector& angles);  // 1 when the shot hit the hero

    static constexpr int32_t POINTS = 16;
    GouraudRibbon* mpCore = nullptr;
    GouraudRibbon* mpFlicker = nullptr;
    uint8_t mFresh = 0;
    int16_t mDamage = 25;
    uint32_t mLastHit = 0;  // GameTicks
    uint8_t mHasImpact = 0;
    CVector mLastImpact;

private:
    void DrawFlicker();
};

class CTurret : public CBaddy {
public:
    // Node object data: position (3 x int32 whole units, 4-aligned) and rotation (3 x int16).
    CTurret(std::span<const uint8_t> data, uint16_t node);
    ~CTurret() override;
    CTurret(const CTurret&) = delete;
    CTurret& operator=(const CTurret&) = delete;

    void Update() override;
    int32_t Hit(HITINFO* pHit) override;
    void OnSuspend() override;
    void PlanSweep();

    static constexpr uint32_t SCRIPTFLAG_TURN = 0x04;
    static constexpr uint32_t SCRIPTFLAG_08 = 0x08;
    static constexpr uint32_t SCRIPTFLAG_TRACK = 0x10;

    CVector mSweepStart;
    CVector mSweepStep;  // per tick
    uint8_t mFiring = 0;
    uint32_t mVoices = 0;
    CVector mAimPoint;
    CSVector mAim;  // pitch, yaw, roll of the gun against the body
    CSVector mAimVel;
    CSVector mAimAccel;
    SMemHandle mhTracer{nullptr, 0};
    CItem* mpTarget = nullptr;

private:
    void StepPattern();
    void Turn();
    void StopFiring();
    uint8_t mStarted = 0;
};

// The gun flying off a destroyed turret.
class CTurretPiece : public CItem {
public:
    CTurretPiece(const CVector& position, const CSVector& angles, int32_t launchX, int32_t launchZ);
    void Update() override;
    int32_t mLife = 120;  // ticks
};

// The base left behind, smoking for its first 300 ticks.
class CTurretWreck : public CItem {
public:
    CTurretWreck(const CVector& position, const CSVector& angles);
    void Update() override;
    int32_t mAge = 0;  // ticks
};

class CTurretSmoke : public CFlatBit {
public:
    CTurretSmoke(const CVector& position, const CVector& velocity);
    void Update() override;
};

void Turret_DeleteAll();
// Slot 0 of the module: a is the trigger's STrigCreateRecord, b the CItem* slot for the new turret.
intptr_t Turret_Create(intptr_t record, intptr_t out);
