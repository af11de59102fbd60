// The controller-removed screen: while pad 0 reports no controller, a controller model drops in on a
// web strand and bounces under a blinking message.
#include "core/input/pad.h"
#include "core/math/matrix.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "effects/bit.h"
#include "frontend/front.h"
#include "frontend/menu.h"
#include "frontend/shell/shell_internal.h"
#include "hero/player.h"
#include "render/dcrender.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "render/text.h"

namespace {
const SHookRecord HOOK_ANCHOR = {{0, -1600, -600}, 0};
const SHookRecord HOOK_LEFT = {{-1000, -1600, -600}, 0};
const SHookRecord HOOK_RIGHT = {{1100, -1600, -600}, 0};

CVector Hook(CShellPad* pPad, const SHookRecord& hook) {
    CVector out = pPad->mPos;
    if (!(pPad->mFlags & CBody::BODYFLAG_HIDDEN)) M3dUtils_GetDynamicHookPosition(&out, pPad, &hook);
    return out;
}

CQuadBit* NewWebPatch(int32_t frame) {
    CQuadBit* pQuad = new CQuadBit;
    if (!pQuad) return nullptr;
    pQuad->SetTexture("cweb", frame);
    pQuad->SetAdditive();
    pQuad->mProtected = 1;
    return pQuad;
}
}  // namespace

CShellPad::CShellPad() {
    mPos = CVector{0, -380 * 4096, 768 * 4096};
    mAngles.z = 80;
    if (Spool_FindPSX("control") >= 0) {
        SetModel("control");
        mModel = 0;
        mFlags |= 0x482;
        mpLighting = &ShellNeutralLighting;
        RunAnim(0, 0, -1);
    } else {
        mFlags |= BODYFLAG_HIDDEN;
    }
    mState = 0;
    DCRender_SetItemMatrix(this);
    mHookPos = Hook(this, HOOK_ANCHOR);
    mWebQuadA = NewWebPatch(0);
    mWebQuadB = NewWebPatch(1);
    mWebLine = new CWebLine(mHookPos, mHookPos + CVector{0, 805 * 4096, 0});
    if (mWebLine) mWebLine->mProtected = 1;
    DrawWebs();
}

CShellPad::~CShellPad() {
    delete mWebQuadA;
    delete mWebQuadB;
    delete mWebLine;
}

void CShellPad::Update() {
    if (mState == 0) {
        mPos.y += mVel.y;
        mVel.y += 80000;
        if (mPos.y > -300) {
            mPos.y = -300;
            mBounceAmplitude = 163840;
            mState = 1;
            if (mWebLine) mWebLine->mTwang = 1;
        }
    } else {
        mBouncePhase += 300;
        mPos.y = ((Math_Sin(mBouncePhase) * mBounceAmplitude + 30) >> 12) - 150000;
        mBounceAmplitude = (mBounceAmplitude * 3100) >> 12;
        if (mBounceAmplitude < 13000) mState = 2;
    }
    mSwayPhase += 20;
    mAngles.y = int16_t((Math_Sin(mSwayPhase) * 75) >> 12);
    DrawWebs();
}

void CShellPad::DrawWebs() {
    DCRender_SetItemMatrix(this);
    if (!mWebQuadA || !mWebQuadB) return;
    mWebQuadA->SetRGB(64, 64, 64);
    mWebQuadB->SetRGB(64, 64, 64);
    const CVector a3 = Hook(this, HOOK_LEFT), a4 = Hook(this, HOOK_ANCHOR);
    const CVector a2 = mHookPos + CVector{((a4.x - mHookPos.x) * 220) >> 8, ((a4.y - mHookPos.y) * 220) >> 8,
                                          ((a4.z - mHookPos.z) * 220) >> 8};
    const CVector a1 = a2 + (a3 - a4);
    mWebQuadA->SetCorners(a1, a2, a3, a4);
    const CVector b4 = Hook(this, HOOK_RIGHT);
    mWebQuadB->SetCorners(a2, a2 + (b4 - a4), a4, b4);
    if (mWebLine) mWebLine->SetEnds(mHookPos, a2);
}

void CheckForPadUnplugged() {
    if (Pads[0].mPadType != 0) return;
    Shell_Assert("CheckForPadUnplugged");
    Shell_NoteScreen("CheckForPadUnplugged");
    Utils_WaitTicks(1);
    Sys_EndDrawBuffer();
    CShellPad* pPad = new CShellPad;
    Shell_ResetView();
    Front_UseNormalFont();
    Front_UseNormalFontColours();
    for (int32_t frame = 0;; ++frame) {
        const uint32_t start = Shell_BeginFrame();
        Shell_DrawModel(pPad);
        if ((frame / 12) % 2 == 0) {
            Text_SetAlign(0);
            Text_Print(256, 184, "A controller has been removed");
            Text_Print(256, 199, "or a VMU is being detected.");
        }
        Shell_DrawBackground();
        Bit_Display();
        Shell_EndFrame();
        Pad_Poll();
        if (Pads[0].mPadType != 0 || Shell_QuitSeen()) break;
        if (pPad) pPad->Update();
        Bit_UpdateAll();
        Bit_Reap();
        Shell_FrameTail(start);
    }
    delete pPad;
    Shell_LeaveScreen();
    PadIdlePolls = 0;
}
