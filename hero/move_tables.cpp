// The hero's per-animation tables (render class, follow-on animation, sound cues), placed once per run,
// and the animation start and sound cues the state machine uses.
#include <algorithm>
#include <cstring>

#include "core/sound/dcsfx.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "hero/move.h"
#include "hero/player.h"
#include "hero/player_internal.h"

uint16_t AnimClassTable[MAX_ANIMS];
uint16_t AnimFollowTable[MAX_ANIMS][2];
int32_t* AnimSoundTable[MAX_ANIMS];

namespace {
bool TablesReady = false;

// The stored follow-on pairs, in no particular order; placed by animation number at start-up.
constexpr uint16_t STORED_FOLLOW[][2] = {{270, 271}, {123, 123}, {191, 192}};

// The sound-cue lists: frame numbers at which the animation's sounds play, -1 ending each.
int32_t Cues21[] = {1, 11, -1};
int32_t Cues50[] = {6, -1};
int32_t Cues51[] = {6, -1};
int32_t Cues52[] = {7, 15, -1};
int32_t Cues59[] = {4, -1};
int32_t Cues60[] = {6, 15, -1};
int32_t Cues63[] = {7, 19, 26, -1};
int32_t Cues192[] = {2, 14, -1};
int32_t Cues198[] = {1, 21, -1};

void ClearCueMarks(int32_t* pList) {
    for (; pList && *pList != -1; ++pList)
        *pList &= 0xffff;
}
}  // namespace

void Move_SortTable(uint16_t (*pTable)[2], int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // Each swap puts one pair home, so a slot settles within count swaps.
        for (int32_t guard = 0; guard <= count; ++guard) {
            const uint16_t n = pTable[i][0];
            if (n == i || (n == 0 && pTable[i][1] == 0)) break;
            if (n >= count) {
                Sys_Assert("Animation %u outside the table", n);
                pTable[i][0] = pTable[i][1] = 0;
                break;
            }
            if (pTable[n][0] == n) {
                // A second pair for the animation: the one in place stays, this one stays put too.
                Sys_Assert("Animation %u placed twice", n);
                break;
            }
            std::swap(pTable[i][0], pTable[n][0]);
            std::swap(pTable[i][1], pTable[n][1]);
        }
    }
}

void Move_SortClassTable(uint16_t* pTable, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t guard = 0; guard <= count; ++guard) {
            const int32_t n = pTable[i] & 0xfff;
            if (n == i || n == 0) break;
            if (n >= count) {
                Sys_Assert("Animation %d outside the table", n);
                pTable[i] = 0;
                break;
            }
            if ((pTable[n] & 0xfff) == n) {
                Sys_Assert("Animation %d placed twice", n);
                break;
            }
            std::swap(pTable[i], pTable[n]);
        }
    }
}

void Move_InitTables() {
    if (TablesReady) return;
    TablesReady = true;
    std::memset(AnimFollowTable, 0, sizeof(AnimFollowTable));
    for (size_t i = 0; i < std::size(STORED_FOLLOW); ++i) {
        AnimFollowTable[i][0] = STORED_FOLLOW[i][0];
        AnimFollowTable[i][1] = STORED_FOLLOW[i][1];
    }
    Move_SortTable(AnimFollowTable, MAX_ANIMS);
    // No animation of the hero's model is known to draw the other hand parts: all classes 0.
    std::memset(AnimClassTable, 0, sizeof(AnimClassTable));
    Move_SortClassTable(AnimClassTable, MAX_ANIMS);
    std::fill(std::begin(AnimSoundTable), std::end(AnimSoundTable), nullptr);
    AnimSoundTable[21] = Cues21;
    AnimSoundTable[50] = Cues50;
    AnimSoundTable[51] = Cues51;
    AnimSoundTable[52] = Cues52;
    AnimSoundTable[59] = Cues59;
    AnimSoundTable[60] = Cues60;
    AnimSoundTable[63] = Cues63;
    AnimSoundTable[192] = Cues192;
    AnimSoundTable[198] = Cues198;
    for (int32_t* p : AnimSoundTable)
        ClearCueMarks(p);
    Move_BuildBuiltIn();
}

bool Move_TablesReady() { return TablesReady; }
void Move_ResetTables() { TablesReady = false; }

void CPlayer::ResetAnimSounds(int32_t anim) {
    mpSoundCues = anim >= 0 && anim < MAX_ANIMS ? AnimSoundTable[anim] : nullptr;
    ClearCueMarks(mpSoundCues);
}

void CPlayer::SetMove(int32_t anim, int32_t first, int32_t last) {
    ResetAnimSounds(anim);
    RunAnim(anim, first, last);
}

void CPlayer::PlayAnimSounds() {
    if (!mpSoundCues || *mpSoundCues == -1) return;
    if (mFrame < (*mpSoundCues & 0xffff)) return;
    int32_t id = -1;
    switch (mAnim) {
        case 21: case 192: case 198: {
            // A footstep other than the last one.
            for (int32_t tries = 0; tries < 16; ++tries) {
                id = mFootStepBank ? (0x8000 | (80 + Rand_Int(4))) : 1 + Rand_Int(4);
                if (id != mLastFootstep) break;
            }
            mLastFootstep = id;
            break;
        }
        case 50: case 51: case 52: case 60: case 63: id = 5 + Rand_Int(2); break;
        case 59: id = 9; break;
        default: break;
    }
    if (id >= 0) DCSFX_Play(uint16_t(id), 8192, 0);
    *mpSoundCues |= int32_t(0xffff0000u);
    ++mpSoundCues;
}
