// The ground shadow under an item: a grey quad that fades with the item's height above the ground.
#include "effects/bit.h"
#include "world/base/item.h"

namespace {
constexpr uint16_t SHADOW_WORD = 32;
constexpr int16_t SHADOW_YAW = int16_t(0xF000);
constexpr int32_t SHADOW_FULL_GREY = 128;
}  // namespace

void CItem::UpdateShadow() {
    if (!(mItemFlags & ITEMFLAG_SHADOW)) {
        delete mpShadow;
        mpShadow = nullptr;
        return;
    }
    if (!mpShadow) {
        mpShadow = new CQuadBit;
        if (!mpShadow) return;
        mpShadow->SetTexture(0, 0);
        mpShadow->SetSemiTransparent();
        mpShadow->mDepthBias = SHADOW_WORD;
        mpShadow->mProtected = 1;
    }
    mpShadow->SetFromAngles(mShadowPos, CSVector(0, SHADOW_YAW, 0), mShadowSize, mShadowSize);
    int32_t grey = 0;
    if (mShadowFadeHeight != 0)
        grey = ((mShadowFadeHeight - mHeightAboveGround) * SHADOW_FULL_GREY) / mShadowFadeHeight;
    mpShadow->SetGrey(grey < 0 ? 0 : grey);
}
