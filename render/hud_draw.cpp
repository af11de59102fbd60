// The 2-D quad records and their draw calls.
#include "render/hud_draw.h"

#include <cstdlib>

#include "core/system/sys.h"
#include "core/util/reader.h"
#include "render/spool.h"
#include "render/text.h"

const SHudBackEnd PCHudBackEnd = {PCRender_SetTexture, PCRender_DrawQuad, Text_Print};
SHudBackEnd HudBackEnd = PCHudBackEnd;

namespace {
constexpr uint8_t CODE_TEXQUAD = 0x2C;
constexpr uint8_t CODE_FLATQUAD = 0x28;
constexpr int32_t UNTEXTURED = 1;

// A record from the frame's primitive buffer, or null when it would pass the limit.
void* NewPrim(uint32_t size) {
    if (!PrimCursor || !PolyBufferEnd || PrimCursor > PolyBufferEnd || uint32_t(PolyBufferEnd - PrimCursor) < size)
        return nullptr;
    void* p = PrimCursor;
    PrimCursor += size;
    return p;
}

void SetRect(STexQuadPrim* pQuad, int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t xs[4] = {x, x + w, x, x + w}, ys[4] = {y, y, y + h, y + h};
    for (int i = 0; i < 4; ++i) {
        pQuad->mCorners[i].x = int16_t(xs[i]);
        pQuad->mCorners[i].y = int16_t(ys[i]);
    }
}

SPCScreenVertex Corner(float x, float y, float u, float v, uint32_t colour) {
    return {Hud_ScreenX(x), Hud_ScreenY(y), u, v, colour};
}

void DrawQuadCorners(float layer, const STexQuadPrim* pQuad, int32_t handle, uint32_t colour, int32_t trans = 0) {
    if (!colour) colour = 0xFF000000u | uint32_t(pQuad->r) << 16 | uint32_t(pQuad->g) << 8 | pQuad->b;
    HudBackEnd.mpSetTexture(handle, trans);
    const STexQuadCorner* c = pQuad->mCorners;
    HudBackEnd.mpDrawQuad(Corner(c[0].x, c[0].y, 0.01f, 0.01f, colour), Corner(c[1].x, c[1].y, 1.0f, 0.01f, colour),
                          Corner(c[2].x, c[2].y, 0.01f, 1.0f, colour), Corner(c[3].x, c[3].y, 1.0f, 1.0f, colour),
                          layer);
}

uint32_t Argb(uint32_t bgr, uint32_t alpha) {
    return alpha << 24 | (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
}
}  // namespace

bool Hud_GetAnimFrame(const uint8_t* pAnim, int32_t n, STexAnimFrame* pOut) {
    if (!pAnim || n < 0 || uint32_t(n) >= Spool_AnimFrameCount(pAnim)) return false;
    const uint8_t* p = pAnim + 8 * n;
    pOut->mSprite = {int8_t(p[0]), int8_t(p[1]), p[2], p[3]};
    pOut->mpTexture = Spool_EntryFromWord(Get_U32(p + 4));
    return true;
}

int32_t Hud_ScaleOffset(int32_t x) { return (x * HUD_SCALE_X) >> 12; }
int32_t Hud_ScaleWidth(int32_t w) {
    int32_t v = w * HUD_SCALE_X;
    if ((v & 0xFFF) >= 2048) v += 4096;
    return v >> 12;
}

float Hud_ScreenX(float x) { return x * (float(PCScreenWidth) / 512.0f); }
float Hud_ScreenY(float y) { return y * (float(PCScreenHeight) / 240.0f); }

STexQuadPrim* Hud_NewTexturedQuad(const STextureEntry* pTexture) {
    if (!pTexture) return nullptr;
    auto* pQuad = static_cast<STexQuadPrim*>(NewPrim(sizeof(STexQuadPrim)));
    if (!pQuad) return nullptr;
    *pQuad = STexQuadPrim{};
    pQuad->mTag = 9u << 24;
    pQuad->r = pQuad->g = pQuad->b = 128;
    pQuad->mCode = CODE_TEXQUAD;
    const uint8_t us[4] = {pTexture->mX0, pTexture->mX1, pTexture->mX2, pTexture->mX3};
    const uint8_t vs[4] = {pTexture->mY0, pTexture->mY1, pTexture->mY2, pTexture->mY3};
    for (int i = 0; i < 4; ++i) {
        pQuad->mCorners[i].u = us[i];
        pQuad->mCorners[i].v = vs[i];
    }
    pQuad->mCorners[0].mWord = pTexture->mHandle;
    pQuad->mCorners[1].mWord = pTexture->mPage;
    return pQuad;
}

STexQuadPrim* Hud_NewTexturedQuadFor(const STexAnimFrame* pFrame) {
    return pFrame ? Hud_NewTexturedQuad(pFrame->mpTexture) : nullptr;
}

STexQuadPrim* Hud_NewTexturedQuadAt(const STexAnimFrame* pFrame, int32_t x, int32_t y) {
    STexQuadPrim* pQuad = Hud_NewTexturedQuadFor(pFrame);
    if (pQuad) SetRect(pQuad, x, y, pFrame->mSprite.mWidth, pFrame->mSprite.mHeight);
    return pQuad;
}

void Hud_SetQuadFromSprite(int32_t x, int32_t y, STexQuadPrim* pQuad, const SHudSprite& sprite, int32_t w,
                           int32_t h) {
    if (!pQuad) return;
    SetRect(pQuad, x + Hud_ScaleOffset(sprite.mX), y + sprite.mY, Hud_ScaleWidth(w ? w : sprite.mWidth),
            h ? h : sprite.mHeight);
}

void Hud_SetQuadRect(int32_t x, int32_t y, STexQuadPrim* pQuad, const STextureEntry* pTexture, int32_t w,
                     int32_t h) {
    if (!pQuad || !pTexture) return;
    SetRect(pQuad, x, y, Hud_ScaleWidth(w ? w : pTexture->mX1 - pTexture->mX0), h ? h : pTexture->mY2 - pTexture->mY0);
}

void Hud_DrawTexturePoly(float layer, const STexQuadPrim* pQuad, const STexAnimFrame* pFrame, uint32_t colour) {
    if (!pFrame || !pFrame->mpTexture) {
        Sys_Assert("NULL pFrame for draw texture poly.");
        return;
    }
    if (pQuad) DrawQuadCorners(layer, pQuad, pFrame->mpTexture->mHandle, colour);
}

void Hud_DrawTexturePolyFrame(float layer, const STexQuadPrim* pQuad, const STextureEntry* pTexture,
                              uint32_t colour) {
    if (!pTexture) {
        Sys_Assert("NULL p_texture for draw texture poly.");
        return;
    }
    if (pQuad) DrawQuadCorners(layer, pQuad, pTexture->mHandle, colour);
}

void Hud_DrawTexturePolyIndexed(float layer, const STexQuadPrim* pQuad, const STextureEntry* pTexture,
                                uint32_t colour, int32_t transIndex) {
    if (!pTexture) {
        Sys_Assert("NULL p_texture for draw texture poly.");
        return;
    }
    if (pQuad) DrawQuadCorners(layer, pQuad, pTexture->mHandle, colour, transIndex);
}

void Hud_DrawTexturePolyRect(float layer, STexQuadPrim* pQuad, const STexAnimFrame* pFrame, int32_t x, int32_t y,
                             int32_t w, int32_t h, uint32_t colour) {
    if (!pQuad) return;
    if (pFrame && (!w || !h)) {
        w = pFrame->mSprite.mWidth;
        h = pFrame->mSprite.mHeight;
    }
    SetRect(pQuad, x, y, w, h);
    Hud_DrawTexturePoly(layer, pQuad, pFrame, colour);
}

void Hud_DrawTexturePolyInset(float layer, STexQuadPrim* pQuad, const STextureEntry* pTexture, int32_t x, int32_t y,
                              int32_t w, int32_t h, uint32_t colour) {
    if (!pQuad || !pTexture) return;
    SetRect(pQuad, x, y, w, h);
    if (!colour) colour = 0xFF000000u | uint32_t(pQuad->r) << 16 | uint32_t(pQuad->g) << 8 | pQuad->b;
    const int32_t texelsU = std::abs(int32_t(pTexture->mX1) - int32_t(pTexture->mX0));
    const int32_t texelsV = std::abs(int32_t(pTexture->mY2) - int32_t(pTexture->mY0));
    const float u1 = texelsU > 1 ? 1.0f - 1.0f / float(texelsU) : 1.0f;
    const float v1 = texelsV > 1 ? 1.0f - 1.0f / float(texelsV) : 1.0f;
    HudBackEnd.mpSetTexture(pTexture->mHandle, 0);
    const STexQuadCorner* c = pQuad->mCorners;
    HudBackEnd.mpDrawQuad(Corner(c[0].x, c[0].y, 0.01f, 0.01f, colour), Corner(c[1].x, c[1].y, u1, 0.01f, colour),
                          Corner(c[2].x, c[2].y, 0.01f, v1, colour), Corner(c[3].x, c[3].y, u1, v1, colour), layer);
}

void Hud_DrawFlatRect(float layer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b,
                      int32_t kind) {
    uint32_t alpha = 255;
    int32_t index = 0;
    if (kind == 1 || kind == 2) alpha = 127, index = 1;
    if (kind == 3) alpha = 220, index = 1;
    const uint32_t c = alpha << 24 | uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
    HudBackEnd.mpSetTexture(UNTEXTURED, index);
    const float x0 = float(x), y0 = float(y), x1 = float(x + w), y1 = float(y + h);
    HudBackEnd.mpDrawQuad(Corner(x0, y0, 0, 0, c), Corner(x1, y0, 1, 0, c), Corner(x0, y1, 0, 1, c),
                          Corner(x1, y1, 1, 1, c), layer);
}

void Hud_DrawGouraudRect(float layer, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c0, uint32_t c1,
                         uint32_t c2, uint32_t c3) {
    HudBackEnd.mpSetTexture(UNTEXTURED, 1);
    const float x0 = float(x), y0 = float(y), x1 = float(x + w), y1 = float(y + h);
    HudBackEnd.mpDrawQuad(Corner(x0, y0, 0, 0, Argb(c0, 255)), Corner(x1, y0, 1, 0, Argb(c1, 255)),
                          Corner(x0, y1, 0, 1, Argb(c2, 255)), Corner(x1, y1, 1, 1, Argb(c3, 255)), layer);
}

void DCDrawGouraudPoly(float layer, const SGouraudTexQuadPrim* pQuad, const STextureEntry* pTexture, int32_t order) {
    if (!pTexture) {
        Sys_Assert("no texture for DCDrawGouraudPoly");
        return;
    }
    if (!pQuad) return;
    HudBackEnd.mpSetTexture(pTexture->mHandle, 2);
    SPCScreenVertex v[4];
    const float us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        const auto& c = pQuad->mCorners[i];
        const uint32_t bgr = uint32_t(c.b) << 16 | uint32_t(c.g) << 8 | c.r;
        v[i] = Corner(c.x, c.y, us[i], vs[i], Argb(bgr, i < 2 ? 223 : 96));
    }
    if (order == 1)
        HudBackEnd.mpDrawQuad(v[0], v[2], v[1], v[3], layer);
    else
        HudBackEnd.mpDrawQuad(v[0], v[1], v[2], v[3], layer);
}

SFlatQuadPrim* Hud_NewFlatQuad(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b,
                               bool semiTransparent) {
    const uint32_t size = sizeof(SFlatQuadPrim) + (semiTransparent ? FLATQUAD_PAGE_SIZE : 0);
    auto* pQuad = static_cast<SFlatQuadPrim*>(NewPrim(size));
    if (!pQuad) return nullptr;
    *pQuad = SFlatQuadPrim{};
    pQuad->mTag = (size / 4 - 1) << 24;
    pQuad->r = uint8_t(r), pQuad->g = uint8_t(g), pQuad->b = uint8_t(b);
    pQuad->mCode = uint8_t(CODE_FLATQUAD | (semiTransparent ? 2 : 0));
    const int32_t xs[4] = {x, x + w, x, x + w}, ys[4] = {y, y, y + h, y + h};
    for (int i = 0; i < 4; ++i)
        pQuad->mCorners[i] = {int16_t(xs[i]), int16_t(ys[i])};
    if (semiTransparent) {
        uint8_t* pPage = reinterpret_cast<uint8_t*>(pQuad + 1);
        for (uint32_t i = 0; i < FLATQUAD_PAGE_SIZE; ++i)
            pPage[i] = 0;
    }
    return pQuad;
}
