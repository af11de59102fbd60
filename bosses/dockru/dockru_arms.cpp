// The tentacled scientist's arms as weapons: the collision windows the fight opens on arm points, the
// swept test of those points against the hero with its distance-dependent radius, and the claws' draw.
#include <bit>

#include "bosses/dockru/dockru.h"
#include "bosses/dockru/dockru_internal.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "effects/fx.h"
#include "world/world_services.h"

// Turns points of the boss's four arm ribbons into weapons for as long as a window is open.
// SetArmCollision stores which points count and allocates one remembered position for each;
// TestArmCollision then sweeps those points from that position to their present one. The result
// stays in mArmHits, one bit per point, until the next test or window change, and the fight's
// states read it to land blows.
SArmCollSettings ArmCollSettings = {400, 700, 8092, 3092};

void CDocKru::DrawArms() { DrawArmTips(); }

int32_t DocKru_ArmHitScale(int32_t distance) {
    const SArmCollSettings& s = ArmCollSettings;
    if (s.MinDist >= s.MaxDist) {
        Sys_Assert("Bad ArmCollSettings.");
        return s.ScaleNear;
    }
    if (distance <= s.MinDist) return s.ScaleNear;
    if (distance >= s.MaxDist) return s.ScaleFar;
    // Linear between the limits: at distance 550 this is 8092 - 5000 * 150 / 300 = 5592, about
    // 1.37 times the hero's radius in 4.12.
    return s.ScaleNear + (s.ScaleFar - s.ScaleNear) * (distance - s.MinDist) / (s.MaxDist - s.MinDist);
}

void CDocKru::SetArmCollision(int32_t arm, int32_t count, uint32_t mask) {
    if (arm < 0 || arm >= BOSS_ARMS) {
        Sys_Assert("Bad arm");
        return;
    }
    (void)count;  // the points tested are the mask's: its set bits size the array
    // Also strips ARM_FIRST_FRAME, which shares the word and must only be set below once the array
    // exists.
    mask &= ARM_POINT_BITS;
    if (mpArmPrevPoints[arm]) Mem_DeleteObject(mpArmPrevPoints[arm]);
    mpArmPrevPoints[arm] = nullptr;
    mArmCollMask[arm] = mask;
    mArmHits[arm] = 0;
    const int32_t points = std::popcount(mask);
    if (points == 0) return;
    mpArmPrevPoints[arm] = static_cast<CVector*>(Mem_NewObject(sizeof(CVector) * size_t(points)));
    if (!mpArmPrevPoints[arm]) {
        Sys_Assert("No memory for arm %i collision", arm);
        mArmCollMask[arm] = 0;
        return;
    }
    for (int32_t i = 0; i < points; ++i)
        new (&mpArmPrevPoints[arm][i]) CVector();
    mArmCollMask[arm] |= ARM_FIRST_FRAME;
}

void CDocKru::TestArmCollision() {
    for (int32_t arm = 0; arm < BOSS_ARMS; ++arm) {
        mArmHits[arm] = 0;
        const uint32_t mask = mArmCollMask[arm];
        const CSimpleTexturedRibbon* pArm = mpArms[arm];
        if (!mask || !mpArmPrevPoints[arm]) continue;
        if (!pArm || !pArm->mpPoints || pArm->mNumFaces != ARM_FACES) continue;
        CVector* pPrev = mpArmPrevPoints[arm];
        int32_t k = 0;
        for (int32_t n = 0; n < ARM_POINTS; ++n) {
            if (!(mask & (1u << n))) continue;
            const CVector& now = pArm->mpPoints[n].mPos;
            // A new window has no earlier positions yet: its first test only records them, so no
            // sweep starts from an unfilled entry.
            if (!(mask & ARM_FIRST_FRAME)) {
                const int32_t scale = DocKru_ArmHitScale(Vec_Distance(mPos, pPrev[k]));
                CVector at;
                if (WorldServices.mpFindItemOnLine &&
                    WorldServices.mpFindItemOnLine(pPrev[k], now, &at, MechList, this, scale))
                    mArmHits[arm] |= 1u << n;
            }
            pPrev[k++] = now;
        }
        mArmCollMask[arm] &= ~ARM_FIRST_FRAME;
    }
}
