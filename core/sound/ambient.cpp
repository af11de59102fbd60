// The ambient sequencer's update: the level's chain of music pieces, stepped by the 60 Hz tick, and the
// fight music that starts, restarts and fades with the hero's fights.
#include "core/sound/ambient.h"

#include <algorithm>

#include "core/sound/dcsfx.h"
#include "core/system/pctimer.h"
#include "world/base/hero_record.h"
#include "world/base/item.h"

uint32_t AmbientLastTick = 0;
uint32_t AmbientElapsed = 0;
uint32_t AmbientPos = 0;
uint8_t AmbientNearEnd = 0;
int32_t AmbientVariant = 0;
uint32_t FightMusicSubTicks = 0;
uint32_t FightMusicStep = 0;
int32_t FightMusicVariant = 0;
uint8_t FightMusicDone = 1;

namespace {
constexpr uint16_t LEVEL_ALIAS_BITS = 0xC000;
constexpr int32_t FIGHT_CHAIN_LEVEL = 0x0506;
constexpr uint32_t FIGHT_CHAIN_PIECES = 3;
constexpr uint32_t FIGHT_CHAIN_ALIASES[2][FIGHT_CHAIN_PIECES] = {{4, 482, 483}, {5, 484, 485}};
constexpr uint32_t FIGHT_CHAIN_TICKS[2][FIGHT_CHAIN_PIECES] = {{208, 206, 65}, {178, 178, 116}};

void StepSequence(const SAmbientSequence& s, uint32_t dt) {
    // A position left beyond a shorter sequence (a level or variant change) counts as an ended step.
    const bool ended = AmbientElapsed == AMBIENT_STEP_ENDED || AmbientPos >= s.mCount;
    AmbientElapsed += dt;
    if (!ended && AmbientElapsed <= s.mpTicks[AmbientPos]) {
        if (s.mpTicks[AmbientPos] - AmbientElapsed <= AMBIENT_NEAR_END_TICKS) AmbientNearEnd = 1;
        return;
    }
    ++AmbientPos;
    if (AmbientPos >= s.mCount) AmbientPos = s.mRestart;
    DCSFX_Play(uint16_t(s.mpAliases[AmbientPos] | LEVEL_ALIAS_BITS), 0x2000, 0);
    AmbientElapsed = 0;
}

SHeroFightMusic* HeroFightMusic() { return HeroCalls.mpFightMusic ? HeroCalls.mpFightMusic() : nullptr; }

int32_t NextFightLevel(const SHeroFightMusic& hero) {
    if (hero.mFightersEngaged != 0) return std::min((hero.mFightersEngaged + 11) << 10, int32_t(SFX_LEVEL_MAX));
    const int32_t level = hero.mFightMusicLevel;
    if (level > 0x3000) return level - 0x400;
    if (level > 0x800) return level - 0x800;
    return 0;
}

void StepFightMusic(SHeroFightMusic& hero, int32_t levelId, uint32_t dt) {
    hero.mFightMusicTicks += int32_t(dt);
    FightMusicSubTicks += dt;
    if (!hero.mFightMusicOn || (hero.mFightersEngaged == 0 && hero.mFightMusicLevel == 0)) return;

    const bool chained = levelId == FIGHT_CHAIN_LEVEL && (FightMusicVariant == 0 || FightMusicVariant == 1);
    if (!chained) FightMusicDone = 1;
    if (chained && !FightMusicDone && FightMusicSubTicks > FIGHT_CHAIN_TICKS[FightMusicVariant][FightMusicStep]) {
        ++FightMusicStep;
        FightMusicSubTicks = 0;
        if (FightMusicStep >= FIGHT_CHAIN_PIECES) {
            hero.mFightMusicTicks = hero.mFightMusicTime + 1;
            FightMusicDone = 1;
        } else {
            hero.mFightMusicVoice =
                DCSFX_Play(uint16_t(FIGHT_CHAIN_ALIASES[FightMusicVariant][FightMusicStep] | LEVEL_ALIAS_BITS),
                           uint16_t(hero.mFightMusicLevel), 0);
        }
    }

    if (hero.mFightMusicTicks > hero.mFightMusicTime && FightMusicDone) {
        FightMusicSubTicks = 0;
        hero.mFightMusicLevel = NextFightLevel(hero);
        if (hero.mFightMusicLevel != 0) {
            const bool recent = hero.mRecentActionTicks != 0;
            hero.mFightMusicVoice = DCSFX_Play(recent ? 0xC005 : 0xC004, uint16_t(hero.mFightMusicLevel), 0);
            FightMusicDone = 0;
            FightMusicVariant = recent ? 1 : 0;
            FightMusicStep = 0;
            hero.mFightMusicTicks = 0;
        }
    }

    // The faded level goes to the voice as it stands, without the SfxLevel scaling of a play.
    if (hero.mFightMusicFadeUp) {
        DCSFX_SetVoiceLevel(hero.mFightMusicVoice, (hero.mFightMusicLevel * hero.mFightMusicFade) >> 12);
        if (hero.mFightMusicFade >= 0x1000) hero.mFightMusicFadeUp = 0;
    } else if (hero.mFightMusicFadeDown) {
        DCSFX_SetVoiceLevel(hero.mFightMusicVoice, (hero.mFightMusicLevel * hero.mFightMusicFade) >> 12);
    }
}
}  // namespace

void Ambient_Update() {
    AmbientNearEnd = 0;
    const uint32_t now = TickCount.load();
    if (GamePaused.load() || TrainingEndActive.load()) {
        AmbientLastTick = now;
        return;
    }
    if (AmbientLastTick == now) return;
    uint32_t dt = now - AmbientLastTick;
    if (now < AmbientLastTick) {
        // The tick count went back (a level start sets it to 0): the sequence starts over.
        dt = 1;
        AmbientElapsed = AMBIENT_STEP_ENDED;
        AmbientPos = 0;
    }

    // Without the world's level id there is no level to play the music of.
    if (SoundServices.mpLevelId) {
        const int32_t levelId = SoundServices.mpLevelId();
        if (const SAmbientSequence* pSequence = Ambient_FindSequence(levelId, AmbientVariant)) {
            StepSequence(*pSequence, dt);
        } else if (SHeroFightMusic* pFight = HeroFightMusic(); pFight && Ambient_IsFightMusicLevel(levelId)) {
            StepFightMusic(*pFight, levelId, dt);
        }
    }
    AmbientLastTick = now;
}
