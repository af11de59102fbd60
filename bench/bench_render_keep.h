// What a rig changes of the renderer's set-up (the view, the console scale, fog, the depth buckets, the
// gamma ramp, the polygon sink), taken when the rig starts and put back when it goes, so that the
// benchmarks after it measure the game's own state and not the rig's.
#pragma once

#include <cstring>

#include "D3d/dxpoly.h"
#include "core/config/cfg.h"
#include "render/dcrender.h"
#include "render/pcrender.h"
#include "render/wibble.h"

// Copies a set of renderer globals by value when constructed and writes the same values back when
// destroyed, so its lifetime has to bracket whatever changes them. SLevelRig holds it as its first
// member, which takes the copy before the spool rig's device set-up clears SoftRenderMode and
// restores it after that rig is gone. A global added to the set needs a member, an initialiser and
// a line in the destructor.
class CBenchRenderKeep {
public:
    CBenchRenderKeep()
        : mViewPoint(ViewPoint),
          mRenderView(RenderView),
          mConsoleWidth(ConsoleScreenWidth),
          mConsoleHeight(ConsoleScreenHeight),
          mScaleX(ViewScaleX),
          mScaleY(ViewScaleY),
          mFogColour(FogColour),
          mFogStart(FogStart),
          mFogEnd(FogEnd),
          mFogFrames(FogFrames),
          mFogStartStep(FogStartStep),
          mFogEndStep(FogEndStep),
          mFogWhiteFade(FogWhiteFade),
          mFogRecipEnd(FogRecipEnd),
          mFogRecipStart(FogRecipStart),
          mFogFadeScale(FogFadeScale),
          mBaseBucket(BaseBucket),
          mDepthScale(DepthScale),
          mSubmit(PCRenderSubmit),
          mSoftRenderMode(SoftRenderMode) {
        // The byte count comes from the member, so mWibble has to keep the element type and
        // dimensions of the global table; a smaller member would save and restore only part of it.
        std::memcpy(mWibble, WibbleSineTable, sizeof mWibble);
        std::memcpy(mGamma, GammaRamp, sizeof mGamma);
    }
    ~CBenchRenderKeep() {
        ViewPoint = mViewPoint;
        RenderView = mRenderView;
        ConsoleScreenWidth = mConsoleWidth;
        ConsoleScreenHeight = mConsoleHeight;
        ViewScaleX = mScaleX;
        ViewScaleY = mScaleY;
        FogColour = mFogColour;
        FogStart = mFogStart;
        FogEnd = mFogEnd;
        FogFrames = mFogFrames;
        FogStartStep = mFogStartStep;
        FogEndStep = mFogEndStep;
        FogWhiteFade = mFogWhiteFade;
        FogRecipEnd = mFogRecipEnd;
        FogRecipStart = mFogRecipStart;
        FogFadeScale = mFogFadeScale;
        BaseBucket = mBaseBucket;
        DepthScale = mDepthScale;
        // Puts back the sink found at the start, which need not be the DXPOLY_SubmitPoly that
        // RenderFrame leaves set.
        PCRenderSubmit = mSubmit;
        SoftRenderMode = mSoftRenderMode;
        std::memcpy(WibbleSineTable, mWibble, sizeof mWibble);
        std::memcpy(GammaRamp, mGamma, sizeof mGamma);
    }
    // A copy would write the globals again when it died, undoing changes made after the first
    // restore.
    CBenchRenderKeep(const CBenchRenderKeep&) = delete;
    CBenchRenderKeep& operator=(const CBenchRenderKeep&) = delete;

private:
    SViewPoint mViewPoint;
    SRenderView mRenderView;
    int32_t mConsoleWidth, mConsoleHeight, mScaleX, mScaleY;
    uint32_t mFogColour;
    int32_t mFogStart, mFogEnd, mFogFrames, mFogStartStep, mFogEndStep;
    uint8_t mFogWhiteFade;
    float mFogRecipEnd, mFogRecipStart, mFogFadeScale;
    int32_t mBaseBucket;
    float mDepthScale;
    PCSubmitFn mSubmit;
    uint8_t mSoftRenderMode;
    int16_t mWibble[WIBBLE_ROWS][WIBBLE_STEPS];
    uint8_t mGamma[256];
};
