// Undrawn bits and the textured base of the sprites: colour, texture animation, frame and fading.
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "effects/bit.h"
#include "effects/bit_internal.h"
#include "render/spool.h"

CNonRenderedBit::CNonRenderedBit() { AddToList(&NonRenderedBitList); }

CNonRenderedBit::~CNonRenderedBit() { RemoveFromList(&NonRenderedBitList); }

CTexturedBit::CTexturedBit() = default;

CTexturedBit::~CTexturedBit() {
    if (mDeleteAnimOnDestruction && mpPSXAnim) Mem_Delete(const_cast<uint8_t*>(mpPSXAnim));
}

void CTexturedBit::SetGrey(int32_t level) { SetRGB(level, level, level); }

void CTexturedBit::SetRGB(int32_t r, int32_t g, int32_t b) {
    mColour = (mColour & 0xFF000000u) | uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
}

void CTexturedBit::SetAnim(int32_t group) {
    if (group < 0 || group >= BIT_TEXTURE_GROUPS) {
        Sys_Assert("Bad lookup value sent to SetAnim");
        return;
    }
    if (mDeleteAnimOnDestruction) {
        Sys_Assert("mDeleteAnimOnDestruction set?");
        return;
    }
    const uint8_t* pFrames = BitTextureGroups[group];
    if (!pFrames || !Bit_AnimFrameCount(pFrames)) {
        // A group whose file is not loaded: the bit stays untextured.
        Sys_Assert("Texture group %d is not loaded", int(group));
        return;
    }
    mpPSXAnim = mpCurrentFrame = pFrames;
    mNumFrames = uint8_t(Bit_AnimFrameCount(pFrames));
    mFrame = 0;
    mFrameFraction = 0;
}

void CTexturedBit::SetTexture(uint32_t checksum) {
    if (mpPSXAnim) {
        Sys_Assert("mpPSXAnim already set?");
        return;
    }
    STextureEntry* pEntry = Spool_FindTexture(checksum);
    if (!pEntry) {
        Sys_Assert("Bad checksum sent to SetTexture");
        return;
    }
    SetTexture(pEntry);
}

void CTexturedBit::SetTexture(STextureEntry* pEntry) {
    if (mpPSXAnim) {
        Sys_Assert("mpPSXAnim already set?");
        return;
    }
    if (!pEntry) {
        Sys_Assert("No Texture for SetTexture");
        return;
    }
    uint8_t* pFrame = static_cast<uint8_t*>(Mem_NewAligned(BIT_FRAME_SIZE, 0, 1, 0, 1));
    if (!pFrame) return;
    const uint8_t width = uint8_t(pEntry->mX1 - pEntry->mX0);
    const uint8_t height = uint8_t(pEntry->mY2 - pEntry->mY0);
    pFrame[0] = uint8_t(-(width / 2));
    pFrame[1] = uint8_t(-(height / 2));
    pFrame[2] = width;
    pFrame[3] = height;
    Put_U32(pFrame + 4, Spool_EntryWord(pEntry));
    mDeleteAnimOnDestruction = 1;
    mpPSXAnim = mpCurrentFrame = pFrame;
    mNumFrames = 1;
}

void CTexturedBit::SetFrame(int8_t frame) {
    if (frame < 0 || frame >= mNumFrames) {
        Sys_Assert("Bad frame sent to SetFrame");
        return;
    }
    if (!mpPSXAnim) {
        Sys_Assert("SetFrame called before SetAnim");
        return;
    }
    mFrame = frame;
    mFrameFraction = 0;
    mpCurrentFrame = mpPSXAnim + BIT_FRAME_SIZE * uint32_t(frame);
}

int32_t CTexturedBit::FadeOut(int32_t dieWhenBlack) {
    if (mColour & 0x00FFFFFFu) {
        Bit_FadeColour(mColour, mFadeStep);
        return 0;
    }
    if (dieWhenBlack) Die();
    return 1;
}
