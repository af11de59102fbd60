// The hero's trigger commands: his settings, his death, his cut-scenes and his fight music, run by
// the world's command interpreter through the handlers he installs.
#include "core/system/sys.h"
#include "hero/hero.h"
#include "hero/player_internal.h"
#include "world/trig.h"

namespace {
// Turns script command numbers into calls and field writes on the hero. Hero_InstallCommands
// registers one handler, HeroCommand, for each number listed here, and the number handed back in
// op picks the case. The list and the switch must agree: a case whose number is absent here is not
// registered by that loop, and a number without a case falls to default and does nothing.
constexpr uint16_t HERO_COMMANDS[] = {152, 163, 174, 175, 177, 180, 182, 183, 184,
                                      187, 196, 197, 199, 213, 215, 216, 222, 223};

void HeroCommand(uint16_t op, CTrigArgs& args) {
    CPlayer* pHero = Hero_Get();
    uint16_t w[5] = {};
    // Reads n words into w, then tells whether they may be used: there is a hero and the reader
    // has not stopped. Reading comes first, so the arguments are consumed with no hero too. n must
    // not exceed the five slots of w.
    auto words = [&](int n) {
        for (int i = 0; i < n; ++i)
            w[i] = args.Word();
        return pHero && !args.Stopped();
    };
    switch (op) {
        case 152:
            Sys_Assert("KillOrrin");
            if (pHero) pHero->Die(1);
            return;
        case 163:
            if (words(1)) pHero->SetIgnoreInput(w[0]);
            Sys_Assert("IgnoreOrrinInput(%u)", w[0]);
            return;
        case 177:
            // The word is read only to move past it.
            words(1);
            Sys_Assert("IgnoreOrrinInputFreeze (unimplemented)");
            return;
        case 187:
            Sys_Assert("SetCamAngleLock");
            if (words(1)) pHero->SetCamAngleLock(w[0]);
            return;
        case 180:
            Sys_Assert("SetVantorCamValue");
            // The setter takes no hero, yet it is skipped when there is none, because words then
            // returns false.
            if (words(5)) Player_SetCamValue(w[0], w[1], w[2], w[3], w[4]);
            return;
        case 183:
            Sys_Assert("SetVantorLookAroundCamValue");
            if (words(3)) Player_SetLookAroundCamValue(w[0], w[1], w[2]);
            return;
        case 182:
            Sys_Assert("SetVantorRGB");
            if (words(3)) pHero->mRGB = w[0];
            return;
        case 184:
            Sys_Assert("SetVantorShadowRGB");
            if (words(3)) pHero->mShadowRGB = w[0];
            return;
        case 196: {
            // Read before the message, so that it shows the script's values and not the zeros w
            // starts with.
            const bool hero = words(2);
            Sys_Assert("BuzzVantorSense(%i,%i)", w[0], w[1]);
            if (hero) {
                pHero->mSenseKind = w[0];
                pHero->mSenseFrames = w[1];
            }
            return;
        }
        case 197: {
            const bool hero = words(1);
            Sys_Assert("SetMotionAngleOffset(%i)", int16_t(w[0]));
            // The word is taken as signed: 65526 gives an offset of -10.
            if (hero) pHero->mMotionAngleOffset = int16_t(w[0]);
            return;
        }
        case 174:
            Sys_Assert("SetDropDamageOn");
            if (words(2)) {
                pHero->mDropDamageMin = w[0];
                pHero->mDropDamageMax = w[1];
            }
            return;
        case 175:
            Sys_Assert("SetDropDamageOff");
            // Only the lower bound is cleared; mDropDamageMax is left as it was.
            if (pHero) pHero->mDropDamageMin = 0;
            return;
        case 199: {
            Sys_Assert("CutSceneScript");
            // Taken before the hero is checked, as the words are; an empty list starts nothing.
            const std::span<const uint8_t> list = args.CutScene();
            if (pHero && !list.empty()) pHero->StartCutScene(list);
            return;
        }
        case 222: {
            const bool hero = words(1);
            Sys_Assert("CutSceneSkipAllow(%i)", w[0]);
            if (hero) pHero->mCutSceneSkipAllowed = w[0] != 0;
            return;
        }
        case 223: {
            const bool hero = words(1);
            Sys_Assert("SetVantorFootStepBank(%i)", w[0]);
            if (hero) pHero->mFootStepBank = w[0];
            return;
        }
        case 213:
            Sys_Assert("SetFightMusicTime");
            if (words(1)) pHero->mFightMusicTime = w[0];
            return;
        case 215:
        case 216:
            Sys_Assert(op == 215 ? "SetFightMusicFadeDown" : "SetFightMusicFadeUp");
            if (pHero) {
                // The two flags exclude each other: 215 sets fade-down and clears fade-up, 216 the
                // reverse.
                pHero->mFightMusicFadeDown = op == 215;
                pHero->mFightMusicFadeUp = op == 216;
            }
            return;
        default: return;
    }
}
}  // namespace

void Hero_InstallCommands() {
    for (uint16_t op : HERO_COMMANDS)
        Trig_SetCommandHandler(op, HeroCommand);
}
