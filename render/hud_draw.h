// The 2-D drawing of the HUD, the menus, the front-end screens and the level scripts' overlays: quad records
// built in the frame's primitive buffer, placed in the 512 x 240 space (sprites in 320-wide units), handed to
// the draw back end. Kept with the renderer so that the world's objects draw with it as the front end does.
#pragma once

#include <cstdint>

#include "render/pcrender.h"

struct STextureEntry;

// Corner order of every quad: top-left, top-right, bottom-left, bottom-right.
struct STexQuadCorner {
    int16_t x, y;
    uint8_t u, v;
    uint16_t mWord;  // corner 0: the palette word (the PC texture handle); corner 1: the page word
};
struct STexQuadPrim {
    uint32_t mTag;  // the record's length in words (9) in the top byte
    uint8_t r, g, b, mCode;
    STexQuadCorner mCorners[4];
};
static_assert(sizeof(STexQuadPrim) == 40);

struct SFlatQuadPrim {
    uint32_t mTag;
    uint8_t r, g, b, mCode;
    struct {
        int16_t x, y;
    } mCorners[4];
};
static_assert(sizeof(SFlatQuadPrim) == 24);
constexpr uint32_t FLATQUAD_PAGE_SIZE = 8;  // the page record that makes a flat quad semi-transparent

struct SGouraudTexQuadPrim {
    uint32_t mTag;
    struct {
        uint8_t r, g, b, mCode;
        int16_t x, y;
        uint8_t u, v;
        uint16_t mWord;
    } mCorners[4];
};
static_assert(sizeof(SGouraudTexQuadPrim) == 52);

// A HUD sprite: its placement in 320-wide units.
struct SHudSprite {
    int8_t mX, mY;
    uint8_t mWidth, mHeight;
};
// One frame of a texture animation: its sprite placement and its texture.
struct STexAnimFrame {
    SHudSprite mSprite;
    STextureEntry* mpTexture;
};
// Frame n of an animation (its first frame as the resource layer hands it out); false past its count.
bool Hud_GetAnimFrame(const uint8_t* pAnim, int32_t n, STexAnimFrame* pOut);

constexpr int32_t HUD_SCALE_X = 6554;  // 1.6 in 4.12
// x offsets scale rounded down, widths rounded to nearest.
int32_t Hud_ScaleOffset(int32_t x);
int32_t Hud_ScaleWidth(int32_t w);

// What the 2-D drawing calls of the draw back end; tests record them.
struct SHudBackEnd {
    void (*mpSetTexture)(int32_t handle, int32_t transIndex);
    void (*mpDrawQuad)(const SPCScreenVertex& a, const SPCScreenVertex& b, const SPCScreenVertex& c,
                       const SPCScreenVertex& d, float layer);
    void (*mpPrint)(int32_t x, int32_t y, const char* pText);
};
extern SHudBackEnd HudBackEnd;
extern const SHudBackEnd PCHudBackEnd;
// A point of the 512 x 240 space on the screen.
float Hud_ScreenX(float x);
float Hud_ScreenY(float y);

STexQuadPrim* Hud_NewTexturedQuad(const STextureEntry* pTexture);
STexQuadPrim* Hud_NewTexturedQuadFor(const STexAnimFrame* pFrame);
STexQuadPrim* Hud_NewTexturedQuadAt(const STexAnimFrame* pFrame, int32_t x, int32_t y);
void Hud_SetQuadFromSprite(int32_t x, int32_t y, STexQuadPrim* pQuad, const SHudSprite& sprite, int32_t w, int32_t h);
void Hud_SetQuadRect(int32_t x, int32_t y, STexQuadPrim* pQuad, const STextureEntry* pTexture, int32_t w, int32_t h);
// Colours are 0xAARRGGBB; 0 draws the quad's own colour, opaque.
void Hud_DrawTexturePoly(float layer, const STexQuadPrim* pQuad, const STexAnimFrame* pFrame, uint32_t colour);
void Hud_DrawTexturePolyFrame(float layer, const STexQuadPrim* pQuad, const STextureEntry* pTexture,
                              uint32_t colour);
// The same with a semi-transparency index (0 opaque).
void Hud_DrawTexturePolyIndexed(float layer, const STexQuadPrim* pQuad, const STextureEntry* pTexture,
                                uint32_t colour, int32_t transIndex);
void Hud_DrawTexturePolyRect(float layer, STexQuadPrim* pQuad, const STexAnimFrame* pFrame, int32_t x, int32_t y,
                             int32_t w, int32_t h, uint32_t colour);
// The same for a stretched piece whose texture coordinates stop one texel short of its right and bottom
// edges, so a filtered stretch does not pick up the neighbouring texels.
void Hud_DrawTexturePolyInset(float layer, STexQuadPrim* pQuad, const STextureEntry* pTexture, int32_t x, int32_t y,
                              int32_t w, int32_t h, uint32_t colour);
// Kinds 1 and 2: alpha 127, kind 3: alpha 220, all blended; any other kind opaque.
void Hud_DrawFlatRect(float layer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b,
                      int32_t kind);
// Corner colours 0x00BBGGRR: top-left, top-right, bottom-left, bottom-right.
void Hud_DrawGouraudRect(float layer, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c0, uint32_t c1,
                         uint32_t c2, uint32_t c3);
// Order 1 passes the corners as top-left, bottom-left, top-right, bottom-right.
void DCDrawGouraudPoly(float layer, const SGouraudTexQuadPrim* pQuad, const STextureEntry* pTexture, int32_t order);
SFlatQuadPrim* Hud_NewFlatQuad(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b,
                               bool semiTransparent);
