// The tentacle arms the two tentacled bosses carry: four textured ribbons bent along two cubic Bezier
// curves through hidden control parts of the boss's model, each with a claw item at its end, and the
// sounds the arms make per animation. The plain and the armoured doctor share them, so they live beside
// the boss frame rather than in either boss's folder.
#pragma once

#include <cstdint>
#include <span>

#include "core/math/vector.h"

class CItem;
class CSuper;
class CSimpleTexturedRibbon;

constexpr int32_t BOSS_ARMS = 4;
constexpr int32_t ARM_FACES = 18;
constexpr int32_t ARM_POINTS = ARM_FACES + 1;
constexpr int32_t ARM_CURVE_POINTS = 10;
constexpr int32_t ARM_CONTROL_PARTS = 7;  // two curves sharing their middle control point
constexpr int32_t ARM_CURVE_STEP = 455;   // a ninth of 4096
constexpr uint32_t ARM_CLAW_MODEL = 0xcab96557;

// Which sound of an arm entry plays: A = 233-234, B = 235-237, C = 230-232, of the level's bank.
enum EArmSound : uint8_t { ARMSOUND_A, ARMSOUND_B, ARMSOUND_C };
// One sound of an animation: plays once per run, when its bit is clear and the frame is at least (or,
// with mAbove, above) mFrame.
struct SArmSound {
    int16_t mAnim;
    uint32_t mBit;
    int16_t mFrame;
    bool mAbove;
    EArmSound mSound;
};

class CTentacleArms {
public:
    CTentacleArms() = default;
    ~CTentacleArms();  // deletes the ribbons and the claws
    CTentacleArms(const CTentacleArms&) = delete;
    CTentacleArms& operator=(const CTentacleArms&) = delete;

    // Rebuilds the arms from the boss's posed model: ribbons (with the texture; untextured when it is
    // missing) and claws (none when the level's object file lacks the claw model) are made on first use.
    // firstParts gives each arm's first control part.
    void UpdateArms(CSuper& boss, const int32_t (&firstParts)[BOSS_ARMS], const char* pTexture);
    // One curve of ARM_CURVE_POINTS points from four control points (whole units, relative to the boss)
    // into the ribbon's points from first on.
    void BuildArmCurve(const CSuper& boss, CSimpleTexturedRibbon& ribbon, const CVector (&control)[4], int32_t first) const;
    // The claws' chain, drawn with the model renderer.
    void DrawArmTips();
    // The first due entry of the current animation plays at the boss; at most one a frame.
    void PlayArmSounds(const CSuper& boss, std::span<const SArmSound> table);
    void DeleteArms();

    CSimpleTexturedRibbon* mpArms[BOSS_ARMS] = {};
    CItem* mpArmTips[BOSS_ARMS] = {};  // a private chain, tip 0 to tip 3, in no item list
    int32_t mCurveStep = ARM_CURVE_STEP;
    uint32_t mSoundsPlayed = 0;  // entries played in the current animation; cleared when one starts
};

// The four 4.12 Bezier weights at t (4096 - t = g), as the arms compute them in 32-bit integers.
void BossArms_Weights(int32_t t, int32_t (&w)[4]);
