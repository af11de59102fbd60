// Placeholders for what the viewers ask of services not built yet: the button icons.
#include "core/util/stublog.h"
#include "frontend/shell/viewers_internal.h"

void Shell_DrawButtonIcon(int32_t icon, int32_t x, int32_t y, float, uint32_t colour) {
    Stub_RecordCall("Shell_DrawButtonIcon", {icon, x, y, int64_t(colour)});
}
