// The ground shadow under an item: a grey quad that fades with the item's height above the ground.
#include "world/base/item.h"
#include "world/base/object_hooks.h"

namespace {
constexpr uint16_t SHADOW_WORD = 32;
constexpr int16_t SHADOW_YAW = int16_t(0xF000);
constexpr int32_t SHADOW_FULL_GREY = 128;
}  // namespace

void CItem::UpdateShadow() {
    if (!(mItemFlags & ITEMFLAG_SHADOW)) {
        DisableShadow();
        return;
    }
    // The quad is the effects' own; without them an item has no shadow.
    if (!ObjectHooks.mpNewShadow || !ObjectHooks.mpPlaceShadow) return;
    if (!mpShadow) {
        mpShadow = ObjectHooks.mpNewShadow(SHADOW_WORD);
        if (!mpShadow) return;
    }
    int32_t grey = 0;
    if (mShadowFadeHeight != 0)
        grey = ((mShadowFadeHeight - mHeightAboveGround) * SHADOW_FULL_GREY) / mShadowFadeHeight;
    ObjectHooks.mpPlaceShadow(mpShadow, mShadowPos, CSVector(0, SHADOW_YAW, 0), mShadowSize, grey < 0 ? 0 : grey);
}
