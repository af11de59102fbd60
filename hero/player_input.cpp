// The hero's input step: the stick of the frame from the pad, or from the cut-scene executor.
#include <algorithm>

#include "core/math/matrix.h"
#include "hero/player.h"
#include "hero/player_internal.h"

void CPlayer::UpdateCutScene() {
    mPrevStickX = mStickX;
    mPrevStickY = mStickY;
    mStickX = mStickY = 0;
    SPadButton* b = mpInput->mButtons;
    if (mIgnoreInputFrames) {
        if (mInCutScene) {
            RunCutScene();
        } else {
            mStickHoldRamp = 0;
            mCeilingInvert = mWallInvert = 0;
            b[BTN_TARGET].mHeld = 0;
            return;
        }
    } else if (mInCutScene) {
        RunCutScene();
    } else {
        if (mpInput->mPadType == PADTYPE_ANALOGUE) {
            mStickX = mpInput->mStickX;
            mStickY = mpInput->mStickY;
        }
        if (mStickX == 0 && mStickY == 0) {
            if (b[BTN_UP].mHeld)
                mStickX = -127;
            else if (b[BTN_DOWN].mHeld)
                mStickX = 127;
            if (b[BTN_RIGHT].mHeld)
                mStickY = 127;
            else if (b[BTN_LEFT].mHeld)
                mStickY = -127;
        }
    }
    const bool moved = mStickX != 0 || mStickY != 0;
    if (!moved) {
        if (mCeilingInvert) {
            mCeilingInvert = 0;
            b[BTN_LOOK].mPressed = 1;
            mCutSceneButtons[BTN_LOOK].mPressed = 1;
        } else if (mWallInvert) {
            mWallInvert = 0;
        }
    }
    if ((mOnCeiling && mCeilingInvert) || (mOnWall && mWallInvert)) mStickX = int8_t(-mStickX);
    if (moved) {
        mStickHoldRamp = std::min(mStickHoldRamp + 32, 256);
        mStickAngle = int16_t((mMotionAngleOffset - ratan2(-mStickX, mStickY) + 1024) & 0xfff);
    } else {
        mStickHoldRamp = 0;
        mStickAngle = mMotionAngleOffset;
    }
}
