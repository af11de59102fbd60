// The GL device's shader pair and its uniform locations. Only the GL device's files include this.
#pragma once

#include <cstdint>

struct SPlatGlProgram {
    uint32_t mProgram = 0;
    int32_t mScale = -1, mTexture = -1, mTextured = -1, mFlat = -1, mPerspective = -1, mColourOp = -1, mAlphaOp = -1,
            mAlphaTest = -1, mAlphaFunc = -1, mAlphaRef = -1, mFog = -1, mFogColour = -1;
};

// Compiles and links the pair in the current context; false (and nothing made) when the driver refuses.
bool PlatGl_MakeProgram(SPlatGlProgram& out);
