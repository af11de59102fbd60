// The red xenoform, the code module "thrakul" (object type THRAKUL): the boss whose arena rings the world
// origin and whose goo pool there is both its weakness and the fight's clock.
#pragma once

#include <cstdint>
#include <span>

#include "core/math/vector.h"
#include "world/baddy.h"

class CQuadBit;
class CThrakulElectrified;

// The placed boss from its node's data (position, rotation): linked into BaddyList and registered with
// the boss bar. Null when the heap is full.
CBaddy* Thrakul_New(std::span<const uint8_t> data, uint16_t node);
// The module's register: the electrified look's goo sources take the textures now loaded.
int32_t Thrakul_LoadBitTextures();

class CThrakul : public CBaddy {
public:
    CThrakul() = default;  // a bare boss: no model, in no list, on no bar
    CThrakul(std::span<const uint8_t> data, uint16_t node);
    ~CThrakul() override;

    void Update() override;
    int32_t Hit(HITINFO* pHit) override;
    void CreateSplat(const CVector& point, int32_t arg) override;
    int32_t Yank(CItem* pWeb, const CVector& direction, void* pPath) override;
    int32_t GoToPoint(const CVector& point) override;
    void Move() override;
    // Raised by the baddy script command C_THRAKUL_TENDRIL on the first boss of BaddyList.
    virtual void SpawnTendril(const CVector& position);

    void UpdatePool();
    void ClipSlide();
    void UpdateShadow();
    void SnapToFloor(CVector& point) const;

    // The states.
    void RunState();
    void StateIntro();
    void StateCircle();
    void StateClaws();
    void StateSwipe();
    void StateThrowGoo();
    void StateRunAround();
    void StateLeap();
    void StateTrapped();
    void StatePulled();
    void StateYanked();
    void StateHitReaction();
    void StateDead();
    void StateInPool();
    void StateHeld();
    void StateWait();

    // Helpers of the states.
    void ReadMessages();
    void Anim(int32_t anim);
    bool AnimDone() const { return mAnimDone != 0; }
    void SetState(int32_t state, int32_t sub = 0);
    int32_t BearingDifference() const;  // the hero's bearing about the centre minus the boss's, -2048..2048
    bool InPool() const;                // nearer the centre than the pool's radius
    void RingPoint(int32_t d);          // the next ring point on the side of d becomes the target
    void Strike(const CVector& direction);
    void StrikeTowardHero();
    bool TakeDone(uint32_t bit);
    void AttackSound();
    void Say(int32_t table, bool always);
    void BreakWeb(int32_t slot);
    void Throw(int32_t part);
    void EndLeap();
    bool SlideStep();  // one frame of a slide; true once it is over

    static constexpr int32_t HEALTH = 3000;
    static constexpr uint32_t HIDE_DEFAULT = 0x44000, HIDE_ATTACK = 0x22000;

    uint32_t mStepFlags = 0;
    int32_t mElectrifiedFrames = 0;
    CThrakulElectrified* mpElectrified = nullptr;
    int32_t mSlideFrames = 0;
    CVector mSlideVelocity;
    int32_t mHurtFrames = 0;
    CVector* mpYankPath = nullptr;  // eight points, Mem_New'd by the web
    SMemHandle mhGooPool{nullptr, 0};
    int32_t mPoolRadius = 0;
    int32_t mPoolTimer = 241;
    int32_t mLinkedNode = -1;  // -1: the node's links were not exactly one, no pool signals
    int32_t mPoolStage = 1;
    int32_t mFramesInPool = 0;
    int32_t mFootHeight = 0;
    CQuadBit* mpShadow = nullptr;
    uint8_t mPoolSignalSent = 0;
    CVector mLeapStart;
    uint32_t mReact = 0;      // the reaction flags
    CVector mTarget;          // the point the steering walks or turns to
    int32_t mYankFrames = 0;  // frames along the yank path
    uint8_t mOnBar = 0;
};
