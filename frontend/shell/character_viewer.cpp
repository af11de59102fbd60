// The character viewer: the unlocked characters listed, the chosen one posed and turning on a black
// stage under a camera the player circles and zooms, and its biography typed out beside it.
#include "core/input/pad.h"
#include "core/system/sys.h"
#include "effects/bit.h"
#include "frontend/front.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "frontend/shell/shell_internal.h"
#include "frontend/shell/viewers_internal.h"
#include "render/dcrender.h"
#include "render/hud_draw.h"
#include "render/text.h"
#include "world/base/item.h"

namespace {
constexpr const char* VIEWER_FONT = "vt_fnt03.fnt";
constexpr const char* LOCKED = "? ? ? ?";
constexpr int32_t UNLISTED_ROW = 25, HIDDEN_ROW = 26;  // 25 listed only once unlocked, 26 never
constexpr int32_t HERO_TYPE = 50;
constexpr float PHANTAZE_DEPTH_BIAS = 3850.0f;

void UseViewerFont() {
    Text_SetScale(256);
    Text_SetFont(VIEWER_FONT);
}
}  // namespace

CMenu* Shell_NewCharacterMenu() {
    UseViewerFont();
    CMenu* pMenu = new CMenu(40, 72, 1, 192, 192, 9);
    pMenu->mRepeatDivisor = 1;
    pMenu->mWrap = 0;
    pMenu->mNumVisible = 12;
    for (int32_t n = 0; n < NUMCHARACTERS; ++n) {
        if ((GameState.Characters >> n) & 1u) {
            pMenu->AddEntry(Character[n].DisplayName);
            pMenu->SetSelectedColour(pMenu->mNumEntries - 1, 105, 105, 0);
        } else if (n != UNLISTED_ROW && n != HIDDEN_ROW) {
            pMenu->AddEntry(LOCKED);
            pMenu->SetRedText(pMenu->mNumEntries - 1);
        }
    }
    pMenu->CopyColoursToShades();
    pMenu->CreateZoomBox(2);
    return pMenu;
}

namespace {
CShellCharacter* NewRowCharacter(int32_t row) {
    const SCharacterInfo& c = Character[row];
    return Shell_NewViewerCharacter(c.Model, c.Type, 4096, c.YOffset, c.StartAnim, c.AnimLists,
                                    int32_t(c.GreetingLine), c.SpeechRecord);
}
}  // namespace

void Shell_ViewerDrawKeyHelp() {
    Text_SetAlign(1);
    Text_SetColour(100, 100, 100);
    Text_SetShadowColour(100, 100, 100);
    UseViewerFont();
    HudBackEnd.mpPrint(75, 194, "rotate");
    HudBackEnd.mpPrint(75, 211, "zoom in");
    HudBackEnd.mpPrint(75, 228, "zoom out");
    Shell_DrawButtonIcon(SHELL_ICON_LEFT, 17, 181, 1.0f, 0xFF808080u);
    Shell_DrawButtonIcon(SHELL_ICON_RIGHT, 45, 181, 1.0f, 0xFF808080u);
    Shell_DrawButtonIcon(SHELL_ICON_PLUS, 45, 198, 1.0f, 0xFF808080u);
    Shell_DrawButtonIcon(SHELL_ICON_MINUS, 45, 215, 1.0f, 0xFF808080u);
}

namespace {

// One frame of the effects' items, outside the level's list update: a dead item is seen once, then
// deleted the frame after.
void RunItemList(CItem* pList) {
    CItemWalk walk(pList);
    while (CItem* p = walk.Next()) {
        if (p->IsDead()) {
            if (p->mItemFlags & CItem::ITEMFLAG_DEAD_SEEN)
                delete p;
            else
                p->mItemFlags |= CItem::ITEMFLAG_DEAD_SEEN;
            continue;
        }
        p->RunFrame();
    }
}
}  // namespace

void Shell_CharacterViewer() {
    Shell_Assert("Shell_CharacterViewer");
    Shell_NoteScreen("Shell_CharacterViewer");
    GameState.Characters &= ~(1u << HIDDEN_ROW);
    CMenu* pMenu = Shell_NewCharacterMenu();
    int32_t shown = -1;
    for (int32_t n = 0; n < NUMCHARACTERS && shown < 0; ++n)
        if (Character[n].Type == HERO_TYPE) shown = n;
    CShellCharacter* pModel = nullptr;
    if (shown < 0) {
        Sys_Assert("No Vantor in Character[] array");
        shown = 0;
    } else {
        pModel = NewRowCharacter(shown);
    }
    float savedItemBias = 0, savedGlowBias = 0;
    Shell_GetDepthBiases(&savedItemBias, &savedGlowBias);
    int32_t yaw = 0, distance = Character[shown].CamDistance;
    Shell_ViewerSetCamera(yaw, distance);
    int32_t titleX = 0, boxCountdown = 5, rebuildCountdown = 0;
    CZoomBox* pBox = nullptr;
    SBioReveal reveal;
    bool backedOut = false;
    for (;;) {
        const uint32_t start = Shell_BeginFrame();
        Text_SetDepthMode(4095);
        if (pMenu->IsReady()) Shell_ViewerDrawKeyHelp();
        pMenu->Draw();
        if (rebuildCountdown == 0) {
            Shell_ViewerSetCamera(yaw, distance);
            DCRender_SetupFrame(&ViewPoint, &RenderView, nullptr);
            const uint32_t type = Character[shown].Type;
            if (pModel && type == 704) Shell_ViewerModelWibble(pModel);
            if (pModel) {
                CBody* pNext = pModel->mpNext;
                pModel->mpNext = nullptr;  // drawn alone
                DCRender_DrawItemList(pModel);
                pModel->mpNext = pNext;
            }
            switch (type) {
                case 308:
                case 309:
                    if (pModel) Shell_ViewerDrawClaws(pModel);
                    break;
                case 310:
                    if (pModel) Shell_ViewerDrawTail(pModel);
                    break;
                case 311: Shell_SetDepthBiases(PHANTAZE_DEPTH_BIAS, PHANTAZE_DEPTH_BIAS); break;
                case 313: break;
                case 324:
                    if (pModel) Shell_ViewerRegionEffects(pModel);
                    break;
                default: Shell_SetDepthBiases(savedItemBias, savedGlowBias); break;
            }
            DCRender_DrawItemList(BulletList);
            DCRender_DrawItemList(MiscList);
            DCRender_DrawLetterbox();
            Bit_Display();
        }
        if (pBox) {
            if (pBox->mDone && Character[shown].Bio) {
                reveal.Step();
                Shell_DrawBio(Shell_Bios(), Character[shown].Bio, reveal, 320, true);
            }
            pBox->Update();
        }
        Shell_DrawScreenTitle(titleX, "character viewer");
        Shell_DrawBackground();
        PcMenu_DrawCursor();
        Shell_EndFrame();
        titleX = Front_EaseTo(titleX, 160);
        if (boxCountdown > 0 && --boxCountdown == 0) pBox = new CZoomBox(315, 58, 177, 117, 0, 0, 30, 15, 0);
        if (rebuildCountdown > 0 && --rebuildCountdown == 0) {
            delete pModel;
            Shell_ClearItemLists();
            pModel = NewRowCharacter(shown);
            yaw = 0;
            distance = Character[shown].CamDistance;
            Shell_ViewerSetCamera(yaw, distance);
        }
        Text_UpdateMessages();
        Pad_Poll();
        if (ReturnToTitle) break;
        CheckForPadUnplugged();
        if (Shell_MenuBack()) {
            backedOut = true;
            break;
        }
        UseViewerFont();
        pMenu->Update();
        if (Shell_MenuAccepted(*pMenu)) {
            Shell_ClearPress(SHELL_PAD_START);
            Shell_ClearPress(SHELL_PAD_JUMP);
            const int32_t row = Shell_FindCharacterRow(pMenu->mEntries[pMenu->mSelected].mpText);
            if (row >= 0 && ((GameState.Characters >> row) & 1u) && Character[row].Model && Character[row].Model[0]) {
                if (Character[row].Type != Character[shown].Type) {
                    Shell_PlaySound(SHELL_SOUND_ACCEPT);
                    shown = row;
                    rebuildCountdown = 3;
                    reveal.Restart();
                }
            } else {
                Shell_PlaySound(SHELL_SOUND_REFUSED);
            }
        }
        if (pModel) pModel->Update();
        RunItemList(BulletList);
        RunItemList(MiscList);
        Bit_UpdateAll();
        Bit_Reap();
        Shell_ViewerTurnAndZoom(&yaw, &distance, Character[shown].CamZoomStep, Character[shown].CamMinDistance,
                                Character[shown].CamMaxDistance);
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) break;
    }
    if (backedOut) {
        Shell_ClearPress(SHELL_PAD_KICK);
        Shell_PlaySound(SHELL_SOUND_BACK);
    }
    Shell_SetDepthBiases(savedItemBias, savedGlowBias);
    if (backedOut) {
        Shell_EndFrame();
        for (int32_t i = 0; i < 2; ++i) {
            const uint32_t start = Shell_BeginFrame();
            Shell_DrawBackground();
            Shell_EndFrame();
            Shell_FrameTail(start);
        }
        Pad_Flush(nullptr);
    }
    CMenu_Delete(pMenu);
    delete pBox;
    delete pModel;
    Shell_ClearItemLists();
    Front_UseNormalFont();
    Shell_LeaveScreen();
}
