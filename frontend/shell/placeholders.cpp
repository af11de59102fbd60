// Placeholders for what the viewers ask of services not built yet: the renderer's depth biases and the
// button icons.
#include "core/util/stublog.h"
#include "frontend/shell/viewers_internal.h"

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
