// The illusionist's lines: free lines while idle, the line on a blow that hurt, the two-part exchanges of
// the grab and the answers that follow some lines.
#include "bosses/phantaze/phantaze_internal.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "hero/hero.h"
#include "world/world_services.h"

namespace {
// Lines reach the speech service through Say, which starts the cooldown on success. Blows and
// grabs speak at higher priorities than the free lines and answers that UpdateSpeech handles each
// frame. A pending answer lives in mResponseTimer and mResponseKind; callers clear the timer once
// a new line starts, so that an old answer does not follow it.
constexpr int32_t FREE_LINES = 13, ONCE_LINE = 12;
constexpr int32_t COOLDOWN = 480;

struct SFreeLine {
    SPhantazeLine mLine;
    int32_t mRandomItems;  // items drawn from mItem on
};
constexpr SFreeLine FreeLines[FREE_LINES] = {
    {{65, 0}, 1},  {{65, 5}, 1}, {{65, 6}, 1}, {{65, 7}, 1}, {{65, 10}, 1}, {{65, 11}, 4}, {{65, 15}, 1},
    {{35, 3}, 1},  {{35, 4}, 1}, {{35, 5}, 1}, {{35, 6}, 1}, {{35, 7}, 1},  {{57, 0}, 1},
};

struct SGrabExchange {
    SPhantazeLine mFirst, mSecond;
    int32_t mAnswerDelay;  // 0: none
};
constexpr SGrabExchange GrabExchanges[3] = {
    {{65, 2}, {57, 6}, 150},
    {{65, 3}, {58, 9}, 0},
    {{65, 4}, {58, 10}, 110},
};

bool HeroCanBeHit() {
    const CPlayer* pHero = Hero_Get();
    return pHero && pHero->CanBeHit();
}
}  // namespace

// A refused line changes nothing and returns false, so callers touch their own timers after a
// success alone.
bool CPhantaze::Say(int32_t track, int32_t item, int32_t priority, bool heroNotes) {
    if (!WorldServices.mpSpeech || !WorldServices.mpSpeech(track, item, priority)) return false;
    mSpeechCooldown = COOLDOWN;
    if (heroNotes)
        if (CPlayer* pHero = Hero_Get()) pHero->NoteSpeech(uint32_t(track), uint32_t(item));
    return true;
}

void CPhantaze::ImpactLine() {
    if (Say(57, Rand_Int(2) ? 5 : 4, 120, false)) mResponseTimer = 0;
}

void CPhantaze::GrabLine() {
    if (mGrabLinePending == 0) {
        // The exchange is drawn for its first half only, so that the second half answers it.
        int32_t k = Rand_Int(3);
        // A repeated draw moves to the next exchange, so 2 after 2 becomes 0.
        if (k == mLastGrabLine) k = (k + 1) % 3;
        mLastGrabLine = k;
        if (Say(GrabExchanges[k].mFirst.mTrack, GrabExchanges[k].mFirst.mItem, 200, false)) mResponseTimer = 0;
        // Set even if the first half was refused; the next call then goes on to the second half.
        mGrabLinePending = 1;
        return;
    }
    const SGrabExchange& e = GrabExchanges[mLastGrabLine % 3];
    if (Say(e.mSecond.mTrack, e.mSecond.mItem, 200, false)) {
        mResponseTimer = 0;
        if (e.mAnswerDelay) {
            mResponseKind = 1;
            mResponseTimer = e.mAnswerDelay;
        }
    }
    mGrabLinePending = 0;
}

void CPhantaze::UpdateSpeech() {
    if (mResponseTimer) {
        // While an answer is pending no free line is tried, and the gap timer below stands still.
        if (CountDown(&mResponseTimer)) return;
        switch (mResponseKind) {
            case 0:
                if (HeroCanBeHit()) Say(35, Rand_Int(2) ? 10 : 8, 100, true);
                break;
            case 1:
                // The answer is dropped if the grab ended during the delay.
                if (mState == PHANTAZE_GRAB) {
                    if (Rand_Int(2))
                        Say(35, 9, 100, true);
                    else
                        Say(65, 2, 100, true);
                }
                break;
            default: Sys_Assert("Unknown xa response"); break;
        }
        return;
    }
    CountDown(&mSpeechGapTimer);
    if (mSpeechCooldown || mSpeechGapTimer || !(Caps() & PHANTAZECAP_SPEAK) || !HeroCanBeHit()) return;
    int32_t c = Rand_Int(FREE_LINES);
    int32_t tries = 0;
    // Lines already marked as played are passed over, wrapping from 12 to 0; after 13 steps none
    // is left.
    while (tries < FREE_LINES && (mLinesPlayed & (1u << c))) {
        c = (c + 1) % FREE_LINES;
        ++tries;
    }
    if (tries == FREE_LINES) return;
    if (c == 0 && mZone != 0) return;
    // These lines need a spot destroyed a moment ago, as Hit sets this timer to 60. A line that
    // doesn't fit ends the try, and a later frame draws afresh.
    if (c >= 1 && c <= 3 && mSpotLostTimer == 0) return;
    const SFreeLine& line = FreeLines[c];
    // For the entry {65, 11} with four items this gives 11 to 14.
    const int32_t item = line.mLine.mItem + (line.mRandomItems > 1 ? Rand_Int(line.mRandomItems) : 0);
    if (c != ONCE_LINE) {
        if (Say(line.mLine.mTrack, item, 100, true)) mResponseTimer = 0;
        return;
    }
    if (!Say(line.mLine.mTrack, item, 100, false)) return;
    mLinesPlayed |= 1u << ONCE_LINE;
    mResponseKind = 0;
    mResponseTimer = 110;
    // Gives 900 to 1049. The other free lines leave this timer alone and are spaced by the
    // cooldown.
    mSpeechGapTimer = ((Rand_Int(600) - 1200) >> 2) + 1200;
}
