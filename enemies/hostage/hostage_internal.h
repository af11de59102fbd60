// The hostage class, its anim sets, and the civilian's constant tables.
#pragma once

#include <cstdint>
#include <span>

#include "core/memory/mem.h"
#include "enemies/hostage/grimsby.h"
#include "enemies/hostage/hostage.h"
#include "world/baddy.h"

// Anim sets: start moving, moving, the two turns, idle; then the mode byte and two zero bytes.
struct SHostageAnimSet {
    uint8_t mAnims[5];
    uint8_t mMode;
    uint8_t mPad[2];
};
static_assert(sizeof(SHostageAnimSet) == 8);
inline constexpr SHostageAnimSet HOSTAGE_ANIMS_305 = {{4, 4, 3, 3, 4}, 0, {0, 0}};
inline constexpr SHostageAnimSet HOSTAGE_ANIMS_315 = {{4, 5, 4, 4, 3}, 0, {0, 0}};
inline constexpr SHostageAnimSet GRIMSBY_STANDING = {{2, 2, 2, 2, 2}, 1, {0, 0}};
inline constexpr SHostageAnimSet GRIMSBY_RUNNING = {{10, 10, 10, 10, 10}, 0, {0, 0}};

// The civilian's {state, bits}: bit 0x0002 (skip the standard motion) is never set.
inline constexpr uint16_t GRIMSBY_STATE_TABLE[] = {8, 0x0001, 6, 0x0001, 666, 0x0001};

// His lighting record: sixteen 16-bit values, owned by the class.
inline constexpr int16_t GrimsbyLighting[16] = {-2430, -2228, -2430, 2509, -2896, 1447, -648, -3711,
                                                -1607, 0,     3200,  1040, 2048,  2720, 1600, 1920};

// Messages between the hostages, the thugs and the tailed boss.
constexpr int32_t MSG_PANIC_REMINDER = 1;
constexpr int32_t MSG_THREATENED = 2;
constexpr int32_t MSG_KILLED = 3;
constexpr int32_t MSG_BREAK_WALL = 8;  // to the boss; from it: it has broken into his room
constexpr int32_t MSG_CORNERED = 9;
constexpr int32_t MSG_SHOOT_ME = 13;

enum EHostageState : int32_t {
    HS_SETTLE = 0,
    HS_IDLE = 1,
    HS_RUN = 2,
    HS_COWER = 3,
    HS_ALARMED = 4,
    HS_RESCUED = 5,
    HS_KILLED = 6,
};

// The hostage's node flags: it speaks when the hero comes near while it runs (kid mode and easy).
constexpr uint32_t HOSTAGE_MAY_SPEAK = 0x01, HOSTAGE_SPOKE = 0x02;
// The first baddy flag word's bits it names.
constexpr uint32_t HOSTAGE_DEAF = 0x1000, HOSTAGE_GONE = 0x5000;
constexpr uint32_t HOSTAGE_STOP_REQUEST = 0x08;  // the script's movement flag that ends the run

class CHostage : public CBaddy {
public:
    CHostage(std::span<const uint8_t> data, uint16_t node);
    ~CHostage() override;

    void Update() override;
    virtual void SetType(int32_t type);

    void HandleMessages();
    void AlertThug();
    void StateIdle();
    void StateRun();
    void StateCower();
    void StateKilled();
    void StateAlarmed();
    void StateRescued();
    void StateSettle();
    void UseAnimSet(const SHostageAnimSet& set);
    void Enter(int32_t state, int32_t sub = 0) {
        mHostageState = state;
        mSubState = sub;
    }

    static constexpr int32_t PLACEMENT = 12 + 6;

    int32_t mHostageState = HS_SETTLE;
    int32_t mFlashCount = 0;
    SMemHandle mhThreat{};

    // The baddy's own words it reads, which the base does not name.
    uint32_t mNodeFlags = 0;
    int32_t mWaitCounter = 0;
};
