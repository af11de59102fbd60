// The sparks of the hero's blows: two flashes and a burst of red streaks at the point struck.
#include "core/memory/mem.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "hero/player_internal.h"

namespace {
struct SFlash {
    int32_t r, g, b;
    int16_t size;
    int32_t target, rate;
};
struct SHitLook {
    SFlash flash[2];
    int32_t streaks;
};
constexpr SHitLook LOOKS[3] = {
    {{{108, 18, 18, 384, 1536, 144}, {144, 72, 72, 192, 768, 72}}, 6},
    {{{108, 18, 18, 384, 1792, 144}, {144, 72, 72, 192, 896, 72}}, 12},
    {{{108, 25, 25, 512, 1792, 128}, {162, 101, 101, 256, 896, 64}}, 12},
};
constexpr int32_t FLASH_GROUP = 8;
constexpr uint32_t SEMI_TRANSPARENT = 0x02000000u;
}  // namespace

void CPlayer::SpawnHitEffect(const CVector& point, int32_t kind) {
    if (MemNearFull) return;
    if (mFireWeb && mBoostedStrikes && (mAnim == 100 || mAnim == 102 || mAnim == 104 || mAnim == 106))
        Effects_Debris(point, 0x28001f00);
    // Other kinds make no flash and no streaks.
    if (kind < 0 || kind > 2) return;
    const SHitLook& look = LOOKS[kind];
    for (const SFlash& f : look.flash) {
        auto* p = new CGrowingFlatBit(point, f.r, f.g, f.b, f.size, f.target, f.rate);
        if (p) p->SetAnim(FLASH_GROUP);
    }
    for (int32_t i = 0; i < look.streaks; ++i) {
        CVector v;
        v.x = (8 + Rand_Int(3)) * (Rand_Int(4096) - 2048);
        v.y = (8 + Rand_Int(3)) * (Rand_Int(4096) - 2048);
        v.z = (8 + Rand_Int(3)) * (Rand_Int(4096) - 2048);
        const int32_t life = 12 + Rand_Int(7);
        auto* p = new CMovingGLine(point, v, life, 0);
        if (!p) continue;
        p->SetStartRGB(160, 0, 0);
        p->SetEndRGB(32, 0, 0);
        p->mStartColour |= SEMI_TRANSPARENT;
        p->mEndColour |= SEMI_TRANSPARENT;
    }
}
