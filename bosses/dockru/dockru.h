// The tentacled scientist, the code module "dockru" (object type DOCKRU): the class the frame draw
// reaches for his arms, and the constructor his module's creator calls.
#pragma once

#include <cstdint>
#include <span>

#include "bosses/boss_arms.h"
#include "bosses/boss_commands.h"
#include "core/math/vector.h"
#include "core/memory/mem.h"
#include "world/baddy.h"

class CSwitch;

constexpr int32_t DOCKRU_SWITCHES = 4;
constexpr int32_t DOCKRU_TRAIL = 30;

// The limits of the arms' hit radius: near and far distances (whole units) and the 4.12 multipliers of
// the hero's radius at them.
struct SArmCollSettings {
    int32_t MinDist;
    int32_t MaxDist;
    int32_t ScaleNear;
    int32_t ScaleFar;
};
extern SArmCollSettings ArmCollSettings;

class CDocKru : public CBaddy, public CTentacleArms, public CBossCommands {
public:
    CDocKru(std::span<const uint8_t> data, uint16_t node);
    ~CDocKru() override;

    void Update() override;
    int32_t Hit(HITINFO* pHit) override;
    virtual void DrawArms();  // the claws after the world; the ribbons draw themselves

    // Arm collision: a window on the points of mask (bits 0-18) of an arm; mask 0 closes it.
    void SetArmCollision(int32_t arm, int32_t count, uint32_t mask);
    void TestArmCollision();
    void PlaySpeechChance(int32_t line, int32_t variant, int32_t chance);
    void SetRegister(int32_t index, int32_t value);

    // The per-frame work before the state.
    void UpdateCeilingCamera();
    void UpdateCrawlShock();
    void UpdateSwitches();
    void UpdateFacing();
    void RunState();

    // The fight.
    void ChooseIdle();
    void SetPhaseByHealth();
    void StateInit();
    void StateIntro();
    void StateIdle();
    void StateSlam();
    void StateStrikes();  // Jabs and Lashes
    void StateStunned();
    void StateRecover();
    void StateHurt();
    void StateFlinch();
    void StateTaunt();
    void StateDying();
    void Anim(int32_t anim);  // once from its first frame, the arm sounds cleared
    void SetState(int32_t state, int32_t sub = 0);
    void ArmBlow(int32_t damage, bool combo);
    void BreakTrapWebs();
    void AttackUpkeep();
    void SetAllArms(uint32_t mask);
    bool AnimEnded() const { return mAnimDone != 0; }

    int32_t mLookDelay = 25;
    CVector mHeroTrail[DOCKRU_TRAIL];  // newest first
    uint8_t mCeilingCamera = 0;
    int32_t mVulnerableTimer = 0;
    int32_t mWoundedTimer = 0;
    int32_t mShockTimer = 0;
    int32_t mSwitchPhase = 1;  // 1 waiting, 2 armed
    uint32_t mSwitchTimer = 0;
    int32_t mActiveSwitch = 0;
    uint32_t mUsedSwitches = 0;
    // Held weakly: a level's commands may delete a switch while he fights.
    SMemHandle mhSwitches[DOCKRU_SWITCHES] = {};
    int32_t mSwitchCount = 0;  // of mhSwitches filled
    CSwitch* SwitchAt(int32_t slot) const;  // null when out of range or gone
    uint32_t mArmCollMask[BOSS_ARMS] = {};
    CVector* mpArmPrevPoints[BOSS_ARMS] = {};
    uint32_t mArmHits[BOSS_ARMS] = {};
    int32_t mPhase = 1;
    int32_t mSwitchesLeft = 4;
    int32_t mHurtTimer = 0;
    int32_t mTauntTimer = 0;
    int16_t mHeight = 100;  // hover height, whole units
    uint32_t mAiFlags = 0;
    uint8_t mOnBar = 0;
};

// The placed boss from its node's data (position, rotation, then the entrance's command list): linked
// into BaddyList and registered with the boss bar. Null when the heap is full.
CBaddy* Kru_New(std::span<const uint8_t> data, uint16_t node);
