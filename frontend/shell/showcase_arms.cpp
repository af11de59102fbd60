// The run-time arms of the tentacled scientist and his powered-up form: ribbons along two cubic curves
// through the hidden arm parts, each ending in a claw.
#include "core/util/utils.h"
#include "effects/fx.h"
#include "frontend/shell/showcase.h"
#include "render/m3dutils.h"
#include "render/spool.h"

namespace {
constexpr int32_t ARM_FACES = 18;
constexpr int32_t CURVE_POINTS = 10;
constexpr uint32_t ARM_TEXTURE = 0x9809FFF5u;
// The first part of each ribbon's first curve, for the powered-up form; the curves run through seven
// consecutive parts, and the tentacled scientist's are one further on.
constexpr int32_t ARM_FIRST_PART[4] = {17, 31, 24, 38};
constexpr int32_t ARM_PARTS = 7;
}  // namespace

void CShellCharacter::CalcArmCurve(const CVector pControl[4], int32_t n, SSimpleRibbonPoint* pOut) const {
    if (n < 1) return;
    pOut[0].mPos = pControl[0] << 12;
    if (n == 1) return;
    pOut[n - 1].mPos = pControl[3] << 12;
    for (int32_t k = 1; k <= n - 2; ++k) {
        const int32_t t = k * mArmCurveStep, u = 4096 - t;
        const int32_t c0 = (((u * u) >> 12) * u) >> 12;
        const int32_t c1 = ((((u * u) >> 12) * t) * 3) >> 12;
        const int32_t c2 = (((u * t * 3) >> 12) * t) >> 12;
        const int32_t c3 = (((t * t) >> 12) * t) >> 12;
        pOut[k].mPos = pControl[0] * c0 + pControl[1] * c1 + pControl[2] * c2 + pControl[3] * c3;
    }
}

void CShellCharacter::UpdateArms() {
    const int32_t shift = mType == 308 ? 1 : 0;
    // A model without the arm parts gets no arms.
    const int32_t lastPart = ARM_FIRST_PART[3] + shift + ARM_PARTS - 1;
    if (mRegion >= MAXPSXS || int32_t(PSXRegions[mRegion].mPartCount) <= lastPart) return;
    for (int32_t r = 0; r < 4; ++r) {
        if (mpArmRibbon[r]) continue;
        CSimpleTexturedRibbon* pRibbon = new CSimpleTexturedRibbon(ARM_FACES);
        if (!pRibbon) return;
        if (!pRibbon->mpPoints) {
            delete pRibbon;
            return;
        }
        mpArmRibbon[r] = pRibbon;
        const STextureEntry* pTexture = Spool_FindTexture(ARM_TEXTURE);
        for (int32_t f = 0; f < ARM_FACES; ++f)
            pRibbon->SetTexturei(f, pTexture);
        pRibbon->SetAdditiveBit();
        pRibbon->SetRGB(128, 128, 128);
        for (int32_t p = 0; p <= ARM_FACES; ++p)
            pRibbon->SetWidthi(p, 10);
    }
    for (int32_t r = 0; r < 4; ++r) {
        auto origin = [this](int32_t part) {
            const SHookRecord hook{CSVector{0, 0, 0}, uint16_t(part)};
            CVector v;
            M3dUtils_GetDynamicHookPosition(&v, this, &hook);
            return v >> 12;
        };
        const int32_t first = ARM_FIRST_PART[r] + shift;
        CVector control[4];
        for (int32_t i = 0; i < 4; ++i)
            control[i] = origin(first + i);
        CalcArmCurve(control, CURVE_POINTS, &mpArmRibbon[r]->mpPoints[0]);
        control[0] = control[3];
        for (int32_t i = 1; i < 4; ++i)
            control[i] = origin(first + 3 + i);
        CalcArmCurve(control, CURVE_POINTS, &mpArmRibbon[r]->mpPoints[CURVE_POINTS - 1]);
    }
    for (int32_t i = 3; i >= 0; --i) {
        if (!mpClaw[i]) {
            mpClaw[i] = new CItem;
            if (!mpClaw[i]) continue;
            if (mClawLoaded)
                mpClaw[i]->SetModel("claw");
            else
                mpClaw[i]->mFlags |= BODYFLAG_HIDDEN;  // no claw model: nothing to draw
            mpClaw[i]->mFlags &= uint16_t(~BODYFLAG_SUPER);
            mpClaw[i]->mpNext = i < 3 ? mpClaw[i + 1] : nullptr;
        }
        const SSimpleRibbonPoint* pPoints = mpArmRibbon[i]->mpPoints;
        mpClaw[i]->mPos = pPoints[ARM_FACES].mPos;
        CSVector angles{};
        Math_AnglesToPoint(angles, pPoints[ARM_FACES - 1].mPos, pPoints[ARM_FACES].mPos);
        mpClaw[i]->mAngles = CSVector{angles.x, angles.y, 0};
    }
}
