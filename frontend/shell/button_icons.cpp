// The front end's button icons: the bitmaps the game loads at start, drawn as scaled sprites.
#include <string>

#include "D3d/pctex.h"
#include "frontend/shell/viewers_internal.h"
#include "render/pcrender.h"

void Shell_DrawButtonIcon(int32_t icon, int32_t x, int32_t y, float scale, uint32_t colour) {
    if (ShellViewerObserver)
        ShellViewerObserver("Shell_DrawButtonIcon(" + std::to_string(icon) + "," + std::to_string(x) + "," +
                            std::to_string(y) + "," + std::to_string(colour) + ")");
    if (icon < 0 || icon >= PCTEX_ICONS) return;
    const int32_t handle = IconTextures[icon];
    if (handle == -1) return;  // its bitmap was missing at start
    // Flags 0: sized in 640 x 480 pixels, behind what was drawn before, as the front end's other sprites.
    PCRender_DrawScaledSprite(handle, x, y, scale, colour, 0, 0.0f);
}
