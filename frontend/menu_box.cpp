// The menu frames: the zoom box that opens from its centre, the frame and scroll bar drawn from the
// "menubox" pieces, the scroll bar's hit test and the title-bar strip.
#include <algorithm>

#include "core/system/sys.h"
#include "frontend/front.h"
#include "render/hud_draw.h"
#include "frontend/menu.h"
#include "render/spool.h"
#include "render/text.h"

namespace {
// Text depth modes 4094 and 4095 put the 2-D drawing in front of everything.
bool FrontDepth() { return TextDepthMode == 4094 || TextDepthMode == 4095; }

void Piece(const uint8_t* pAnim, int32_t frame, float layer, int32_t x, int32_t y, int32_t w, int32_t h) {
    STexAnimFrame f{};
    if (!Hud_GetAnimFrame(pAnim, frame, &f) || !f.mpTexture) return;
    STexQuadPrim* pQuad = Hud_NewTexturedQuadFor(&f);
    if (pQuad) Hud_DrawTexturePolyRect(layer, pQuad, &f, x, y, w, h, 0);
}
}  // namespace

CZoomBox::CZoomBox(int32_t left, int32_t top, int32_t targetWidth, int32_t targetHeight, int32_t startWidth,
                   int32_t startHeight, int32_t stepWidth, int32_t stepHeight, int32_t scrollBar)
    : mCurWidth(startWidth), mCurHeight(startHeight), mTargetWidth(targetWidth), mTargetHeight(targetHeight),
      mStepWidth(stepWidth), mStepHeight(stepHeight), mLeft(left), mTop(top), mScrollBar(scrollBar), mScrollPos(0),
      mThumbSize(28), mDone(0) {}

void CZoomBox::Update() {
    mCurWidth = std::min(mCurWidth + mStepWidth, mTargetWidth);
    mCurHeight = std::min(mCurHeight + mStepHeight, mTargetHeight);
    if (mCurWidth == mTargetWidth && mCurHeight == mTargetHeight) mDone = 1;
    Front_DrawMenuBox(mLeft + mTargetWidth / 2 - mCurWidth / 2, mTop + mTargetHeight / 2 - mCurHeight / 2, mCurWidth,
                      mCurHeight, 1, mScrollBar, mScrollPos, mThumbSize);
}

void Front_DrawMenuBox(int32_t x, int32_t y, int32_t w, int32_t h, int32_t background, int32_t scrollBar,
                       int32_t position, int32_t thumb) {
    const uint8_t* pAnim = Spool_FindPSXAnim("menubox");
    if (!pAnim) {
        Sys_Assert("No menubox anim");
        return;
    }
    const float layer = FrontDepth() ? -2.0f : 5.0f;
    if (scrollBar) {
        Hud_DrawFlatRect(layer - 1, x - 11, y + 4 + (h - thumb - 8) * position / 256, 8, thumb, 255, 255, 255, 1);
        Piece(pAnim, 0, layer, x - 14, y - 3, 0, 0);
        Piece(pAnim, 1, layer, x - 14, y + 3, 14, h - 8);
        Piece(pAnim, 2, layer, x - 14, y + h - 5, 14, 11);
    } else {
        Piece(pAnim, 7, layer, x - 6, y - 3, 10, 5);
        Piece(pAnim, 8, layer, x - 6, y + h - 2, 10, 5);
        Piece(pAnim, 5, layer, x - 8, y - 1, 14, h);
    }
    Piece(pAnim, 4, layer, x + w - 2, y - 3, 10, 5);
    const int32_t edgeX = scrollBar ? x - 2 : x, edgeW = scrollBar ? w + 2 : w;
    Piece(pAnim, 3, layer, edgeX, y - 3, edgeW, 4);
    Piece(pAnim, 6, layer, x + w - 2, y + h - 2, 10, 5);
    Piece(pAnim, 3, layer, edgeX, y + h, edgeW, 4);
    Piece(pAnim, 5, layer, x + w - 1, y - 1, 14, h);
    if (background) Hud_DrawFlatRect(layer, x - 2, y - 2, w + 3, h + 2, 25, 25, 80, 1);
}

int32_t Front_HitTestScrollBar(const CZoomBox* pBox, int32_t x, int32_t y) {
    if (!pBox || !pBox->mScrollBar || !pBox->mDone) return 0;
    const int16_t px = int16_t(x), py = int16_t(y);
    const int16_t left = int16_t(pBox->mLeft), top = int16_t(pBox->mTop), height = int16_t(pBox->mCurHeight);
    if (px < left - 14 || px > left || py < top - 3 || py > top + height + 3) return 0;
    if (py <= top + 7) return 1;
    if (py >= top + height - 5) return 2;
    const int32_t thumbTop = (((height - pBox->mThumbSize - 8) * pBox->mScrollPos) >> 8) + top + 4;
    if (py < thumbTop) return 4;
    if (py > thumbTop + pBox->mThumbSize) return 5;
    return 3;
}

void Front_DrawTitleBar(int32_t x, int32_t y, int32_t w, int32_t h) {
    STextureEntry* pTexture = Spool_LookupTexture(TITLE_BAR_TEXTURE);
    if (!pTexture) {
        Sys_Assert("Missing title bar texture");
        return;
    }
    SGouraudTexQuadPrim quad{};
    const int32_t xs[4] = {x, x + w, x, x + w}, ys[4] = {y + 3, y + 3, y + h + 7, y + h + 7};
    for (int i = 0; i < 4; ++i) {
        auto& c = quad.mCorners[i];
        c.x = int16_t(xs[i]);
        c.y = int16_t(ys[i]);
        const bool left = i == 0 || i == 2;
        c.r = left ? 64 : 0, c.g = left ? 64 : 0, c.b = left ? 123 : 0;
    }
    const float layer = FrontDepth() ? -2.0f : LevelRunning ? 2.0f : -2.0f;
    DCDrawGouraudPoly(layer, &quad, pTexture, w < 0 ? 1 : 0);
}
