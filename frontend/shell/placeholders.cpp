// Placeholders for what the viewers ask of the posed character and of services not built yet.
#include "core/util/stublog.h"
#include "frontend/shell/shell_internal.h"
#include "frontend/shell/viewers_internal.h"

CShellCharacter* Shell_NewViewerCharacter(const char* pModel, uint32_t type, int32_t scale, int32_t yOffset,
                                          int32_t startAnim, const uint16_t* const lists[5], int32_t greetingLine,
                                          const void* pSpeechRecord) {
    Stub_RecordCall("Shell_NewViewerCharacter",
                    {int64_t(type), scale, yOffset, startAnim, greetingLine, pSpeechRecord ? 1 : 0});
    CShellCharacter* pCharacter =
        new CShellCharacter(pModel, uint16_t(type), scale, yOffset, startAnim, lists[0], lists[1], lists[2]);
    pCharacter->mViewer = 1;
    return pCharacter;
}

void Shell_ViewerDrawClaws(CShellCharacter*) { Stub_Record("Shell_ViewerDrawClaws"); }
void Shell_ViewerDrawTail(CShellCharacter*) { Stub_Record("Shell_ViewerDrawTail"); }
void Shell_ViewerModelWibble(CShellCharacter*) { Stub_Record("Shell_ViewerModelWibble"); }
void Shell_ViewerRegionEffects(CShellCharacter*) { Stub_Record("Shell_ViewerRegionEffects"); }

void Shell_SetDepthBiases(float item, float glow) {
    Stub_RecordCall("Shell_SetDepthBiases", {int64_t(item), int64_t(glow)});
}
void Shell_GetDepthBiases(float* pItem, float* pGlow) {
    Stub_Record("Shell_GetDepthBiases");
    *pItem = 55.0f;
    *pGlow = 100.0f;
}

void Shell_DrawButtonIcon(int32_t icon, int32_t x, int32_t y, float, uint32_t colour) {
    Stub_RecordCall("Shell_DrawButtonIcon", {icon, x, y, int64_t(colour)});
}
