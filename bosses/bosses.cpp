// The bosses' installs at start-up: the script command of the tendril boss, the trigger commands of the
// black xenoform's wait state and of the illusionist's palette fades, run by the world's interpreters
// through the handlers installed here, and the draws the frame makes after the world's items, by object
// type.
#include "bosses/bosses.h"

#include "bosses/thrakul/thrakul.h"
#include "core/modules/module.h"
#include "core/system/sys.h"
#include "hero/hero.h"
#include "render/dcrender.h"
#include "world/base/object_types.h"
#include "world/camera.h"
#include "world/script.h"
#include "world/trig.h"

namespace {
constexpr uint16_t BOSS_COMMANDS[] = {220, 221, 303, 304};

// C_THRAKUL_TENDRIL: the first tendril boss of BaddyList spawns a tendril at the script's baddy.
void Tendril(CBaddy* pBaddy, std::span<const int32_t>) {
    if (CBaddy* p = Baddy_FindByType(THRAKUL)) static_cast<CThrakul*>(p)->SpawnTendril(pBaddy->mPos);
}

// The wait state needs the boss in BaddyList, the fades its module loaded; without them a command only
// consumes its words.
void BossCommand(uint16_t op, CTrigArgs& args) {
    switch (op) {
        case 220:
            Sys_Assert("VraskEnterWaitState");
            if (CItem* p = Trig_FindCharacter(VRASK)) Vrask_EnterWaitState(p);
            return;
        case 221: {
            const uint16_t mode = args.Word(), value = args.Word();
            Sys_Assert("VraskExitWaitState");
            CItem* p = Trig_FindCharacter(VRASK);
            if (p && !args.Stopped()) Vrask_ExitWaitState(p, mode, value);
            return;
        }
        case 303: {
            const uint16_t a = args.Word(), b = args.Word();
            const uint32_t values[3] = {uint32_t(b & 0xFF), uint32_t(b >> 8), uint32_t(a & 0xFF)};
            Sys_Assert("FadePalettesUp(%u,%u,%u)", values[0], values[1], values[2]);
            if (!args.Stopped()) Module_Call("phantaze", 1, intptr_t(values), 0);
            return;
        }
        case 304:
            Sys_Assert("FadePalettesDown");
            Module_Call("phantaze", 2, 0, 0);
            return;
        default: return;
    }
}

void DrawDocKruArms(CItem* pItem) { static_cast<CDocKru*>(pItem)->DrawArms(); }
void DrawSuperKruArms(CItem* pItem) { static_cast<CSuperKru*>(pItem)->DrawArms(); }

// The camera's see-through list first: kept while the camera looks at the boss, else released.
void DrawVespatorTail(CItem* pItem) {
    if (CCamera* pCam = static_cast<CCamera*>(CameraList)) {
        if (pCam->mMode == CAMMODE_BOSSSEE) {
            pCam->mSeeThrough = 1;
        } else {
            pCam->mSeeThrough = 0;
            CPlayer* pHero = Hero_Get();
            pCam->ReleaseHiddenItems(pHero ? pHero->GetCarried() : nullptr);
        }
    }
    static_cast<CVespator*>(pItem)->DrawTail();
}
}  // namespace

void Bosses_Install() {
    Script_SetCommandHandler(C_THRAKUL_TENDRIL, Tendril);
    for (uint16_t op : BOSS_COMMANDS)
        Trig_SetCommandHandler(op, BossCommand);
    DCRender_AddAfterWorldDraw(DOCKRU, DrawDocKruArms);
    DCRender_AddAfterWorldDraw(SUPERDOCKRU, DrawSuperKruArms);
    DCRender_AddAfterWorldDraw(VESPATOR, DrawVespatorTail);
}
