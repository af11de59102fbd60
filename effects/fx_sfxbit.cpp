// The sound bit: one positional sound where something burst, then 50 frames of life.
#include "core/sound/dcsfx.h"
#include "core/util/rand.h"
#include "effects/fx_internal.h"

namespace {
constexpr uint16_t BURST_SOUND = 1;
constexpr uint16_t LIFE = 50;  // frames
}  // namespace

FxPlayPositionalFn FxPlayPositional = DCSFX_PlayPositional;

CSfxBit::CSfxBit(const CVector& position) {
    mPos = position;
    mLifetime = LIFE;
    FxPlayPositional(BURST_SOUND, position, 0);
}

void CSfxBit::Update() {
    if (mAge == 5) Rand_Int(100);  // drawn and dropped: the random sequence keeps its place
    ++mAge;
    if (mAge > mLifetime) Die();
}
