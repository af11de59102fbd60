// Demo scaffold, not game code: the picture a frame without a level shows until the front end's own
// screens draw (colour bars, a grey ramp, a shaded triangle, translucent overlays and two lines of text
// in the selected font, all through the draw back end), so a headless run's screenshot shows that
// frames and text reach the screen. It goes when the shell's screens are built.
#include <iterator>

#include "frontend/front.h"
#include "render/pcrender.h"
#include "render/text.h"

namespace {
constexpr uint32_t BARS[] = {0xFFFFFFFF, 0xFFFFFF00, 0xFF00FFFF, 0xFF00FF00,
                             0xFFFF00FF, 0xFFFF0000, 0xFF0000FF, 0xFF000000};
constexpr float BAR_LAYER = 20.0f;     // behind the overlays
constexpr float OVERLAY_LAYER = 3.0f;  // a front bucket, drawn last
constexpr int32_t TEXT_SIZE = 512;     // the glyphs' own size
}  // namespace

void Front_DrawTestCard() {
    const float w = float(PCScreenWidth), h = float(PCScreenHeight);
    PCRender_SetTexture(0, 0);  // no texture, opaque
    const float barWidth = w / float(std::size(BARS));
    for (size_t i = 0; i < std::size(BARS); ++i)
        PCRender_DrawRect(float(i) * barWidth, 0.0f, barWidth, h * 0.6f, 0.0f, 0.0f, 0.0f, 0.0f, BARS[i], BAR_LAYER, 0);
    const SPCScreenVertex black = {0.0f, h * 0.6f, 0.0f, 0.0f, 0xFF000000};
    const SPCScreenVertex white = {w, h * 0.6f, 0.0f, 0.0f, 0xFFFFFFFF};
    const SPCScreenVertex blackLow = {0.0f, h * 0.75f, 0.0f, 0.0f, 0xFF000000};
    const SPCScreenVertex whiteLow = {w, h * 0.75f, 0.0f, 0.0f, 0xFFFFFFFF};
    PCRender_DrawQuad(black, white, blackLow, whiteLow, BAR_LAYER);
    PCRender_DrawTriangle({w * 0.5f, h * 0.77f, 0.0f, 0.0f, 0xFFFF0000}, {w * 0.7f, h * 0.98f, 0.0f, 0.0f, 0xFF00FF00},
                          {w * 0.3f, h * 0.98f, 0.0f, 0.0f, 0xFF0000FF}, BAR_LAYER);

    PCRender_SetTexture(0, 1);  // alpha blended
    PCRender_DrawRect(w * 0.1f, h * 0.1f, w * 0.3f, h * 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0x80000000, OVERLAY_LAYER, 0);
    PCRender_SetTexture(0, 2);  // additive
    PCRender_DrawRect(w * 0.6f, h * 0.1f, w * 0.3f, h * 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0xFF404040, OVERLAY_LAYER, 0);
    PCRender_SetTexture(0, 0);

    // Console pixels: centred on the 512 x 240 screen's middle, over the bars.
    Text_SetScale(TEXT_SIZE);
    Text_SetAlign(0);
    Text_SetColour(128, 128, 128);
    Text_Print(256, 40, "VANTOR TEST CARD");
    Text_Print(256, 70, "0123456789 [ABC] {DEF} !?:.-'+_");
}
