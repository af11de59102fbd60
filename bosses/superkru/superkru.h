// The powered-up tentacled scientist, the code module "superkru" (object type SUPERDOCKRU): an unhurtable
// chase along a path of script points, with the chase bar and core-temperature gauge its module draws.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "bosses/boss_arms.h"
#include "bosses/boss_commands.h"
#include "core/math/vector.h"
#include "effects/bit.h"
#include "effects/fx.h"
#include "world/baddy.h"

class CQuadBit;
class CSuperKru;

// The goo strands that hang from the boss: one a frame while the boss lives. Protected; the boss deletes it.
class CKruGooEmitter : public CNonRenderedBit {
public:
    explicit CKruGooEmitter(CSuperKru* pBoss);
    void Update() override;

    static constexpr int32_t GOO_SOURCES = 19;
    SMemHandle mhBoss{nullptr, 0};
    int32_t mCounter = 0;
    // With the textures the level has loaded when the emitter was made; each strand flips its source.
    std::array<SGooSource, GOO_SOURCES> mSources{};
};

class CSuperKru : public CBaddy, public CTentacleArms, public CBossCommands {
public:
    CSuperKru(std::span<const uint8_t> data, uint16_t node);
    ~CSuperKru() override;

    void Update() override;
    int32_t Hit(HITINFO* pHit) override;  // refuses every blow
    void Move() override;
    virtual void DrawArms();  // the claws after the world; the ribbons draw themselves

    void UpdateSpeed();
    void UpdateBehind();
    void UpdateShadow(bool hasFloor);

    // The chase.
    void RunState();
    void StateInit();
    void StateIntro();
    void StateChase();
    void StateFlinch();
    void ReadPathNode();
    bool PassedTarget() const;  // this frame's step took him past the path node
    void FlinchFromNode(const CVector& at);
    void HoldPosition();  // no path node left: it stops where it is
    void SetState(int32_t state, int32_t sub = 0);
    void Anim(int32_t anim);  // once from its first frame, the arm sounds cleared

    int32_t mHudTimer = 0;
    int32_t mHudFrame = 0;
    uint8_t mMode = 0;      // 1 on the ground, 0 in the air
    uint8_t mNextMode = 0;  // the mode of the path node it heads for
    int32_t mPunishNode = 0;   // 0: none
    int32_t mBehindTimer = 0;  // frames the hero has spent behind it
    CKruGooEmitter* mpGooEmitter = nullptr;
    int32_t mCurrentNode = -1;
    int32_t mChaseDistance = 1024;  // whole units
    int32_t mTargetSpeed = 0x10000;  // 20.12 per frame
    int32_t mSpeed = 0x10000;
    int32_t mCoreTemp = 0;  // 0..4096
    CQuadBit* mpShadow = nullptr;
    CVector mPathTarget;
    int16_t mHeight = 100;  // hover height above a ground node, whole units
    uint32_t mAiFlags = 0;
};

// The placed boss from its node's data (position, rotation, then the entrance's command list): linked
// into BaddyList. Null when the heap is full.
CBaddy* SuperKru_New(std::span<const uint8_t> data, uint16_t node);
// The module's unload: forgets the 15 textures SuperKru_DrawHud keeps.
void SuperKru_ClearHudCache();
