// The tentacle arms: ribbon and claw upkeep, the two Bezier curves of each arm and the arm sounds.
#include "bosses/boss_arms.h"

#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/fx.h"
#include "render/dcrender.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "world/base/item.h"
#include "world/world_services.h"

// Bends each arm's ribbon along two cubic curves and hangs a claw at its end. UpdateArms makes the
// ribbons and claws still missing, reads the posed control parts through the world's hook call,
// has BuildArmCurve fill the ribbon points with the weights computed here, then places the claws
// from the finished points. DrawArmTips draws the chain that UpdateArms linked, so it must come
// after it. PlayArmSounds works apart from these, on its own mask of played entries.
void BossArms_Weights(int32_t t, int32_t (&w)[4]) {
    const int32_t g = 4096 - t;
    w[0] = (((g * g) >> 12) * g) >> 12;
    w[1] = (((g * g) >> 12) * t * 3) >> 12;
    w[2] = (((g * t * 3) >> 12) * t) >> 12;
    w[3] = (((t * t) >> 12) * t) >> 12;
}

CTentacleArms::~CTentacleArms() { DeleteArms(); }

void CTentacleArms::DeleteArms() {
    for (int32_t arm = 0; arm < BOSS_ARMS; ++arm) {
        delete mpArms[arm];
        mpArms[arm] = nullptr;
        delete mpArmTips[arm];
        mpArmTips[arm] = nullptr;
    }
}

void CTentacleArms::BuildArmCurve(const CSuper& boss, CSimpleTexturedRibbon& ribbon, const CVector (&control)[4],
                                  int32_t first) const {
    // With 18 faces a ribbon has 19 points, so first may be 0 to 9; from 10 on the curve would run
    // past the end and is refused.
    if (!ribbon.mpPoints || first < 0 || first + ARM_CURVE_POINTS > ribbon.mNumFaces + 1) return;
    SSimpleRibbonPoint* pPoints = ribbon.mpPoints + first;
    // The end points come straight from their controls, because nine steps of 455 reach only 4095,
    // not 4096.
    pPoints[0].mPos = boss.mPos + (control[0] << 12);
    pPoints[ARM_CURVE_POINTS - 1].mPos = boss.mPos + (control[3] << 12);
    for (int32_t k = 1; k < ARM_CURVE_POINTS - 1; ++k) {
        int32_t w[4];
        // For k = 1, t is 455 and the weights are 2876, 1078, 134 and 5. Truncation leaves their
        // sum at 4093, which shortens only the offset from the boss, since mPos is added whole.
        BossArms_Weights(k * mCurveStep, w);
        CVector p = boss.mPos;
        for (int32_t i = 0; i < 4; ++i) {
            p.x += w[i] * control[i].x;
            p.y += w[i] * control[i].y;
            p.z += w[i] * control[i].z;
        }
        pPoints[k].mPos = p;
    }
}

void CTentacleArms::UpdateArms(CSuper& boss, const int32_t (&firstParts)[BOSS_ARMS], const char* pTexture) {
    for (CSimpleTexturedRibbon*& pArm : mpArms) {
        if (pArm) continue;
        pArm = new CSimpleTexturedRibbon(ARM_FACES);
        if (!pArm) continue;
        pArm->mProtected = 1;
        // A level without the texture still shows its arms, untextured, rather than a stale entry.
        if (const STextureEntry* pTex = Spool_LookupTexture(Spool_GetTextureChecksum(pTexture)))
            pArm->SetTexture(pTex);
        pArm->SetAdditiveBit();
        pArm->SetRGB(128, 128, 128);
        pArm->SetWidth(10);
    }

    for (int32_t arm = 0; arm < BOSS_ARMS; ++arm) {
        CSimpleTexturedRibbon* pArm = mpArms[arm];
        if (!pArm || pArm->mNumFaces != ARM_FACES) continue;
        CVector control[ARM_CONTROL_PARTS];
        for (int32_t i = 0; i < ARM_CONTROL_PARTS; ++i) {
            const SHookRecord hook{CSVector(0, 0, 0), uint16_t(firstParts[arm] + i)};
            CVector world = boss.mPos;
            if (WorldServices.mpHookPosition) WorldServices.mpHookPosition(&world, &boss, &hook);
            control[i] = (world - boss.mPos) >> 12;
        }
        BuildArmCurve(boss, *pArm, {control[0], control[1], control[2], control[3]}, 0);
        // Both curves write point 9 from control[3], so the two halves meet without a gap.
        BuildArmCurve(boss, *pArm, {control[3], control[4], control[5], control[6]}, ARM_CURVE_POINTS - 1);
    }

    // The claws, made from the last arm down so that each links in front of the next arm's.
    bool missing = false;
    for (const CItem* pTip : mpArmTips)
        missing |= pTip == nullptr;
    const int32_t model = missing && ObjFileRegion >= 0 ? Spool_GetModel(ARM_CLAW_MODEL, ObjFileRegion) : -1;
    for (int32_t arm = BOSS_ARMS - 1; arm >= 0; --arm) {
        if (!mpArmTips[arm] && model >= 0) {
            CItem* pTip = new CItem;
            if (!pTip) continue;
            pTip->mRegion = uint8_t(ObjFileRegion);
            pTip->mModel = uint16_t(model);
            pTip->mFlags &= uint16_t(~CBody::BODYFLAG_SUPER);
            mpArmTips[arm] = pTip;
        }
        CItem* pTip = mpArmTips[arm];
        if (!pTip) continue;
        CItem* pNext = nullptr;
        // Skips claws that could not be made: with tip 2 missing, tip 1 links to tip 3. Going down
        // from the last arm means the later tips are already settled.
        for (int32_t next = arm + 1; next < BOSS_ARMS && !pNext; ++next)
            pNext = mpArmTips[next];
        pTip->mpNext = pNext;
        const CSimpleTexturedRibbon* pArm = mpArms[arm];
        // The link above is set first, so a claw without a usable ribbon keeps its old place but
        // does not break the chain.
        if (!pArm || !pArm->mpPoints || pArm->mNumFaces != ARM_FACES) continue;
        pTip->mPos = pArm->mpPoints[ARM_POINTS - 1].mPos;
        CSVector angles;
        Math_AnglesToPoint(angles, pArm->mpPoints[ARM_POINTS - 2].mPos, pTip->mPos);
        pTip->mAngles.x = angles.x;
        pTip->mAngles.y = angles.y;
    }
}

void CTentacleArms::DrawArmTips() {
    for (CItem* pTip : mpArmTips)
        if (pTip) {
            // Drawing the first claw present draws those linked behind it, so going on would draw
            // them twice.
            DCRender_DrawItemList(pTip);
            return;
        }
}

void CTentacleArms::PlayArmSounds(const CSuper& boss, std::span<const SArmSound> table) {
    for (const SArmSound& entry : table) {
        if (entry.mAnim != int32_t(boss.mAnim) || (mSoundsPlayed & entry.mBit)) continue;
        // With mFrame 10 the sound is due from frame 10, or from 11 with mAbove. Testing for a
        // reached frame, not an equal one, still catches it when the animation skips frames.
        if (entry.mAbove ? boss.mFrame <= entry.mFrame : boss.mFrame < entry.mFrame) continue;
        int32_t id = 0;
        switch (entry.mSound) {
            case ARMSOUND_A: id = 233 + Rand_Int(2); break;
            case ARMSOUND_B: id = 235 + Rand_Int(3); break;
            case ARMSOUND_C: id = 230 + Rand_Int(3); break;
        }
        if (WorldServices.mpPlayPositional) WorldServices.mpPlayPositional(uint16_t(id | 0x8000), boss.mPos, 0);
        mSoundsPlayed |= entry.mBit;
        // Another entry due now keeps its bit clear and gets its turn at the next call.
        return;
    }
}
