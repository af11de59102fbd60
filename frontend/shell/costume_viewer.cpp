// The costume viewer: the hero in each unlocked costume, turning on the black stage, and the chosen
// costume made the one worn in the game.
#include "core/input/pad.h"
#include "core/system/sys.h"
#include "effects/bit.h"
#include "frontend/front.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "frontend/shell/shell_internal.h"
#include "frontend/shell/viewers_internal.h"
#include "hero/player.h"
#include "render/dcrender.h"
#include "render/spool.h"
#include "render/text.h"

namespace {
constexpr int32_t SACKHEAD = 5;  // not listed while locked

}  // namespace

CMenu* Shell_NewCostumeMenu() {
    Text_SetScale(256);
    Text_SetFont("vt_fnt03.fnt");
    CMenu* pMenu = new CMenu(24, 75, 1, 192, 192, 10);
    pMenu->mRepeatDivisor = 1;
    pMenu->mWrap = 0;
    pMenu->SetMargin(5);
    for (int32_t n = 0; n < NUMCOSTUMES; ++n) {
        if ((GameState.Costumes >> n) & 1u) {
            pMenu->AddEntry(CostumeTable[n].Name);
            const int32_t e = pMenu->mNumEntries - 1;
            SMenuEntry& entry = pMenu->mEntries[e];
            entry.mSelShade[0] = entry.mSelShade[1] = entry.mSelShade[2] = 128;
            entry.mNormShade[0] = 69;
            entry.mNormShade[1] = 60;
            entry.mNormShade[2] = 107;
        } else if (n != SACKHEAD) {
            pMenu->AddEntry("? ? ? ?");
            pMenu->SetRedText(pMenu->mNumEntries - 1);
        }
    }
    pMenu->CreateZoomBox(1);
    pMenu->SetSelected(0);
    for (int32_t e = 0; e < pMenu->mNumEntries; ++e)
        if (Shell_FindCostumeRow(pMenu->mEntries[e].mpText) == GameState.CurrentCostume) pMenu->SetSelected(e);
    return pMenu;
}

namespace {

CShellCharacter* NewHero() {
    const uint16_t* const lists[5] = {Character[0].AnimLists[0], Character[0].AnimLists[1],
                                      Character[0].AnimLists[2], nullptr, nullptr};
    return Shell_NewViewerCharacter("vantor", 50, 4096, -32, 0, lists, 0, nullptr);
}
}  // namespace

void Shell_ViewerFollowHero(CShellCharacter& model) {
    int32_t region = Spool_FindPSX("vantor");
    if (region < 0 && HeroRegion < MAXPSXS && PSXRegions[HeroRegion].mName[0]) region = HeroRegion;
    if (region >= 0 && region < MAXPSXS) model.mRegion = uint8_t(region);
}

void Shell_CostumeViewer() {
    Shell_Assert("Shell_CostumeViewer");
    Shell_NoteScreen("Shell_CostumeViewer");
    if (GameState.CurrentCostume >= NUMCOSTUMES) {
        // A bad number from a save would index past the table: the viewer shows the first costume.
        Sys_Assert("Bad GameState.CurrentCostume");
        GameState.CurrentCostume = 0;
    }
    CMenu* pMenu = Shell_NewCostumeMenu();
    CShellCharacter* pModel = NewHero();
    int32_t yaw = 0, distance = 454;
    Shell_ViewerSetCamera(yaw, distance);
    int32_t titleX = 0, boxCountdown = 5, reskinCountdown = 0;
    CZoomBox* pBox = nullptr;
    SBioReveal reveal;
    bool backedOut = false;
    for (;;) {
        const uint32_t start = Shell_BeginFrame();
        Text_SetDepthMode(4095);
        if (pMenu->IsReady()) Shell_ViewerDrawKeyHelp();
        pMenu->Draw();
        if (reskinCountdown == 0) {
            Shell_ViewerSetCamera(yaw, distance);
            DCRender_SetupFrame(&ViewPoint, &RenderView, nullptr);
            if (pModel) {
                CBody* pNext = pModel->mpNext;
                pModel->mpNext = nullptr;  // drawn alone
                DCRender_DrawItemList(pModel);
                pModel->mpNext = pNext;
            }
            DCRender_DrawLetterbox();
            Bit_Display();
        }
        const uint8_t* pBio = CostumeTable[GameState.CurrentCostume].Bio;
        if (pBox) {
            if (pBox->mDone && pBio) {
                reveal.Step();
                Shell_DrawBio(Shell_Bios(), pBio, reveal, 325, false);
            }
            pBox->Update();
        }
        Shell_DrawScreenTitle(titleX, "costume viewer");
        Shell_DrawBackground();
        PcMenu_DrawCursor();
        Shell_EndFrame();
        titleX = Front_EaseTo(titleX, 128);
        if (boxCountdown > 0 && --boxCountdown == 0) pBox = new CZoomBox(318, 58, 172, 117, 0, 0, 30, 15, 0);
        if (reskinCountdown > 0 && --reskinCountdown == 0) {
            Costume_Select(0, GameState.CurrentCostume + 1);
            if (pModel) Shell_ViewerFollowHero(*pModel);
        }
        Text_UpdateMessages();
        if (reskinCountdown == 0) {
            Pad_Poll();
            if (ReturnToTitle) break;
            CheckForPadUnplugged();
        }
        if (Shell_MenuBack()) {
            backedOut = true;
            break;
        }
        Text_SetScale(256);
        Text_SetFont("vt_fnt03.fnt");
        pMenu->Update();
        if (Shell_MenuAccepted(*pMenu)) {
            Shell_ClearPress(SHELL_PAD_START);
            Shell_ClearPress(SHELL_PAD_JUMP);
            const int32_t row = Shell_FindCostumeRow(pMenu->mEntries[pMenu->mSelected].mpText);
            if (row >= 0 && ((GameState.Costumes >> row) & 1u)) {
                if (row != GameState.CurrentCostume) {
                    GameState.CurrentCostume = uint8_t(row);
                    Shell_PlaySound(SHELL_SOUND_ACCEPT);
                    reskinCountdown = 2;
                    reveal.Restart();
                }
            } else {
                Shell_PlaySound(SHELL_SOUND_REFUSED);
            }
        }
        if (pModel) pModel->Update();
        Bit_UpdateAll();
        Bit_Reap();
        Shell_ViewerTurnAndZoom(&yaw, &distance, 10, 300, 800);
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) break;
    }
    if (backedOut) {
        Shell_ClearPress(SHELL_PAD_KICK);
        Shell_PlaySound(SHELL_SOUND_BACK);
        Shell_EndFrame();
        Pad_Flush(nullptr);
    }
    CMenu_Delete(pMenu);
    delete pBox;
    delete pModel;
    Shell_ClearItemLists();
    Front_UseNormalFont();
    Shell_LeaveScreen();
}
