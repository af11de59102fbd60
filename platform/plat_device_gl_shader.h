// The GL device's shader programs: one per combination of the states that change the fragment work,
// made on first use. Only the GL device's files include this.
#pragma once

#include <cstdint>

// Where a stage-0 operation takes its result from.
enum class EGlOp : uint32_t { Arg1, Arg2, Modulate };

// How a program's fragments leave it.
enum class EGlOutput : uint32_t {
    Plain,     // the colour, for the fixed blend stage
    Order,     // the colour and the fan's place in the scene, into the order target
    Factored,  // the colour times its source factor and one minus the destination factor (dual source)
    Premultiplied,  // the colour times its source factor, one minus a one-number destination factor as alpha
};

struct SGlProgramKey {
    bool mTextured = false;
    EGlOp mColourOp = EGlOp::Arg2, mAlphaOp = EGlOp::Arg2;
    bool mColourTex1 = false, mColourTex2 = false, mAlphaTex1 = false, mAlphaTex2 = false;  // argument: the texel
    uint32_t mAlphaFunc = 0;  // a PLATCMP_ value; 0 without the alpha test
    bool mFog = false, mFlat = false, mPerspective = true;
    EGlOutput mOutput = EGlOutput::Plain;
    bool mOrderTest = false;  // fragments of fans before the fan now in the pixel are dropped

    uint32_t Bits() const;
};

struct SGlProgram {
    uint32_t mProgram = 0;
    int32_t mAlphaRef = -1, mFogColour = -1;
};

// Compiles and links the key's program in the current context, its scale, texture and order units
// set; false (and nothing made) when the driver refuses.
bool PlatGl_MakeProgram(const SGlProgramKey& key, float scaleX, float scaleY, SGlProgram& out);
