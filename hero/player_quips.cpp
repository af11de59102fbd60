// The hero's fight quips: a line early in a fight he is winning, or late in one that is costing him,
// picked so that the last five general quips are not heard again at once.
#include <algorithm>
#include <iterator>

#include "core/sound/speech.h"
#include "core/util/rand.h"
#include "hero/player_internal.h"
#include "world/baddy.h"
#include "world/base/object_types.h"

int32_t DefeatCount = 0;

namespace {
struct SQuip {
    int32_t mLine, mVariant;
};
constexpr SQuip EARLY[] = {{60, 0}, {60, 1}, {60, 2},  {60, 3},  {60, 4},  {60, 5},  {60, 6},  {60, 7},
                           {60, 8}, {60, 9}, {60, 10}, {60, 11}, {60, 12}, {60, 13}, {60, 14}, {60, 15}};
constexpr SQuip LATE[] = {{62, 0}, {62, 1}, {62, 2}, {62, 3}, {62, 4}, {62, 5}, {62, 6}, {62, 7}, {62, 8}, {62, 9}};
constexpr SQuip POLICE_QUIPS[] = {{20, 11}, {20, 12}};
constexpr SQuip XENO_EARLY[] = {{46, 8}, {46, 9}, {46, 10}, {46, 11}};
constexpr SQuip XENO_LATE[] = {{46, 13}, {46, 14}};

constexpr int32_t EARLY_TICKS = 240, EARLY_LOSS = 10;  // below both
constexpr int32_t LATE_TICKS = 1200, LATE_LOSS = 50;   // above both
constexpr int32_t QUIP_PRIORITY = 20;
constexpr uint32_t BADDY_TALKING = 0x20;
constexpr int32_t HISTORY = 5;

int32_t Heard[HISTORY] = {-1, -1, -1, -1, -1};  // keys (line x 16 + variant), newest first

int32_t Key(const SQuip& q) { return q.mLine * 16 + q.mVariant; }
bool HeardLately(int32_t key) { return std::find(std::begin(Heard), std::end(Heard), key) != std::end(Heard); }

// A pair of the table: a draw of twice its length made even.
template <size_t N>
const SQuip& Pick(const SQuip (&table)[N]) {
    return table[size_t(Rand_Int(int32_t(2 * N)) & ~1) / 2];
}

bool AnyoneTalking() {
    for (CItem* p = BaddyList; p; p = p->Next()) {
        if (p->IsDead() || !(p->mItemFlags & CItem::ITEMFLAG_BADDY)) continue;
        if (static_cast<CBaddy*>(p)->mBaddyFlags & BADDY_TALKING) return true;
    }
    return false;
}
}  // namespace

void Player_ResetDefeatCount() { DefeatCount = 0; }

void CPlayer::PlayFightQuip(uint16_t type) {
    ++DefeatCount;
    if (!mFightStarted || Rand_Int(2) != 0 || AnyoneTalking()) return;
    const int32_t t = int32_t(Player_Now() - mFightStartTick);
    const int32_t lost = mFightStartHealth - mHealth;
    const bool early = t < EARLY_TICKS && lost < EARLY_LOSS;
    const bool late = t > LATE_TICKS && lost > LATE_LOSS;
    if (!early && !late) return;
    SQuip quip{};
    if (type == POLICE || type == SWAT) {
        quip = Pick(POLICE_QUIPS);
    } else if (type == XENOFORM) {
        quip = early ? Pick(XENO_EARLY) : Pick(XENO_LATE);
    } else {
        // Sixteen or ten pairs against five heard: a fresh one is always left.
        do
            quip = early ? Pick(EARLY) : Pick(LATE);
        while (HeardLately(Key(quip)));
    }
    Speech_PlayItem(quip.mLine, quip.mVariant, QUIP_PRIORITY);
    std::copy_backward(std::begin(Heard), std::end(Heard) - 1, std::end(Heard));
    Heard[0] = Key(quip);
}
