// Text boxes: flat rectangles behind on-screen text that open from their centre line and close again.
#include "core/system/pctimer.h"
#include "effects/bit_internal.h"
#include "effects/fx_internal.h"
#include "render/pcrender.h"

namespace {
constexpr uint32_t BOX_BYTES = 24;
constexpr int32_t OPEN_TICKS = 16;
constexpr float BOX_LAYER = 5.0f;
}  // namespace

CTextBox::CTextBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t lifetime, const uint8_t* pRGB) {
    mPos = CVector(x, y, 0);
    mVel = CVector(width, height, 0);
    for (int32_t c = 0; c < 3; ++c)
        mDampShift[c] = pRGB[c];
    mLifetime = uint16_t(lifetime);
    mLastTick = GameTicks;
    AddToList(&TextBoxList);
}

CTextBox::~CTextBox() { RemoveFromList(&TextBoxList); }

void CTextBox::Update() {
    const uint32_t now = GameTicks;
    mLastElapsed = int32_t(now - mLastTick);
    mLastTick = now;
    // Counted in 32 bits: a 16-bit age would wrap before passing a lifetime above 32767.
    mAgeTicks += mLastElapsed;
    mAge = int16_t(mAgeTicks);
    if (mAgeTicks > int32_t(mLifetime)) Die();
}

void TextBox_Create(int32_t x, int32_t y, int32_t width, int32_t height, int32_t frames, int32_t r, int32_t g,
                    int32_t b) {
    const uint8_t rgb[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
    new CTextBox(x, y, width, height, frames, rgb);
}

void Bit_ClearTextBoxes() {
    while (TextBoxList)
        delete TextBoxList;
}

void Bit_DrawTextBoxes(CBit** ppList) {
    const float sx = Fx_ScaleX(), sy = Fx_ScaleY();
    for (CBit* pBit = *ppList; pBit; pBit = pBit->mpNext) {
        if (!Fx_TakePrimitive(BOX_BYTES)) return;
        const CTextBox* p = static_cast<const CTextBox*>(pBit);
        const int32_t a = p->mAgeTicks, life = p->mLifetime, h = p->mVel.y;
        int32_t top = p->mPos.y, height = h;
        if (a < OPEN_TICKS) {
            top += (OPEN_TICKS - a) * h / 32;
            height = a * h / OPEN_TICKS;
        } else if (a > life - OPEN_TICKS) {
            top += (a - life + OPEN_TICKS) * h / 32;
            height = h * (life - a) / OPEN_TICKS;
        }
        const float x0 = float(p->mPos.x) * sx, x1 = float(p->mPos.x + p->mVel.x) * sx;
        const float y0 = float(top) * sy, y1 = float(top + height) * sy;
        const uint32_t colour = 0xA0000000u | uint32_t(p->mDampShift[0]) << 16 | uint32_t(p->mDampShift[1]) << 8 |
                                p->mDampShift[2];
        BitSetTexture(1, 0);
        FxDrawQuad({x0, y0, 0, 0, colour}, {x1, y0, 1, 0, colour}, {x0, y1, 0, 1, colour}, {x1, y1, 1, 1, colour},
                   BOX_LAYER);
    }
}
