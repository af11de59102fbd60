// The pause emblem: a two-coloured translucent figure, mirrored about the screen's middle, that fades in
// over the frozen picture while the pause menu is open.
#include "core/system/sys.h"
#include "frontend/front.h"
#include "render/hud_draw.h"

uint8_t EmblemOn = 0;
int32_t EmblemFade = 0;

namespace {
constexpr int32_t EMBLEM_FADE_STEP = 96, EMBLEM_FADE_MAX = 768;
constexpr size_t EMBLEM_PRIM_BYTES = 1920;  // what the two passes take of the primitive buffer
constexpr int32_t EMBLEM_TEXTURE = 1;        // the untextured handle, as the HUD's flat quads use
constexpr int32_t EMBLEM_TRANS = 3;
constexpr float EMBLEM_DEPTH = 6.0f;
constexpr uint32_t EMBLEM_ALPHA = 128;

struct SEmblemVertex {
    int16_t x, y;
};
constexpr SEmblemVertex EmblemVertices[] = {
    {0, 0},     {0, 16},    {29, 0},    {29, 20},   {68, 33},   {135, 13},  {120, 44},  {96, 52},
    {165, 52},  {135, 62},  {116, 78},  {135, 0},   {178, 0},   {256, 26},  {179, 74},  {256, 68},
    {256, 0},   {124, 102}, {149, 100}, {154, 119}, {188, 117}, {256, 114}, {123, 130}, {156, 135},
    {181, 139}, {256, 146}, {115, 154}, {140, 158}, {134, 176}, {168, 180}, {256, 192}, {99, 175},
    {147, 201}, {256, 201}, {75, 194},  {96, 206},  {76, 221},  {103, 234}, {256, 234}, {256, 240},
    {103, 240}, {76, 240},  {29, 211},  {29, 240},  {0, 216},   {0, 240},   {0, 20},    {0, 33},
    {0, 52},    {0, 78},    {0, 102},   {0, 130},   {0, 154},   {0, 175},   {0, 194},   {0, 211},
};
constexpr int32_t NUM_EMBLEM_VERTICES = int32_t(sizeof EmblemVertices / sizeof EmblemVertices[0]);
static_assert(NUM_EMBLEM_VERTICES == 56);

// Each command: its kind (3 a triangle, 4 a quad), its colour set, then its corners.
constexpr uint8_t EmblemCommands[] = {
    4, 0, 0,  1,  11, 3,  4, 0, 3,  4,  11, 5,  3, 0, 11, 5,  12, 4, 0, 5,  8,  12, 16, 4, 0, 7,  10, 6,  9,
    4, 0, 9,  10, 8,  14, 4, 0, 8,  14, 16, 15, 4, 0, 17, 22, 18, 19, 4, 0, 19, 22, 20, 24, 4, 0, 20, 24, 21,
    25, 4, 0, 14, 20, 15, 21, 4, 0, 26, 31, 27, 28, 4, 0, 28, 31, 29, 32, 4, 0, 29, 32, 30, 33, 4, 0, 24, 29,
    25, 30, 4, 0, 32, 37, 33, 38, 4, 0, 37, 40, 38, 39, 4, 0, 36, 41, 37, 40, 4, 0, 34, 42, 35, 36, 4, 0, 42,
    43, 36, 41, 4, 0, 44, 45, 42, 43, 4, 1, 4,  7,  5,  6,  4, 1, 5,  6,  8,  9,  4, 1, 10, 17, 14, 18, 4, 1,
    14, 18, 20, 19, 4, 1, 22, 26, 24, 27, 4, 1, 24, 27, 29, 28, 4, 1, 31, 34, 32, 35, 4, 1, 32, 35, 37, 36, 3,
    1, 1,  46, 3,  4, 1, 46, 47, 3,  4,  4, 1, 47, 48, 4,  7,  4, 1, 48, 49, 7,  10, 4, 1, 49, 50, 10, 17, 4,
    1, 50, 51, 17, 22, 4, 1, 51, 52, 22, 26, 4, 1, 52, 53, 26, 31, 4, 1, 53, 54, 31, 34, 4, 1, 54, 55, 34, 42,
    3, 1, 55, 44, 42,
};
constexpr int32_t NUM_EMBLEM_COMMANDS = 40;

uint32_t Colour(int32_t r, int32_t g, int32_t b) {
    return EMBLEM_ALPHA << 24 | uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
}

SPCScreenVertex Corner(int32_t side, uint8_t n, uint32_t colour) {
    const SEmblemVertex& v = EmblemVertices[n];
    return {Hud_ScreenX(float(256 + side * v.x)), Hud_ScreenY(float(v.y)), 0.0f, 0.0f, colour};
}

void Quad(int32_t side, uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint32_t colour) {
    HudBackEnd.mpDrawQuad(Corner(side, a, colour), Corner(side, b, colour), Corner(side, c, colour),
                          Corner(side, d, colour), EMBLEM_DEPTH);
}
}  // namespace

void Pause_StartEmblem() {
    EmblemOn = 1;
    EmblemFade = 0;
}
void Pause_StopEmblem() { EmblemOn = 0; }

void Pause_DrawEmblem() {
    if (FrontCallObserver) FrontCallObserver("Pause_DrawEmblem");
    if (EmblemOn) Pause_RenderEmblem();
}

void Pause_RenderEmblem() {
    EmblemFade += EMBLEM_FADE_STEP;
    if (EmblemFade > EMBLEM_FADE_MAX) EmblemFade = EMBLEM_FADE_MAX;
    if (PrimCursor && PolyBufferEnd && PolyBufferEnd - PrimCursor < ptrdiff_t(EMBLEM_PRIM_BYTES)) return;
    int32_t f = EmblemFade * 90 / 64;
    if (f > 4096) f = 4096;
    const int32_t bright = f * 255 >> 12, dim = f >> 6;
    const uint32_t colours[2] = {Colour(bright, bright, dim), Colour(dim, bright, bright)};
    HudBackEnd.mpSetTexture(EMBLEM_TEXTURE, EMBLEM_TRANS);
    for (int32_t side : {-1, 1}) {
        size_t at = 0;
        for (int32_t i = 0; i < NUM_EMBLEM_COMMANDS; ++i) {
            const uint8_t kind = EmblemCommands[at], set = EmblemCommands[at + 1];
            const uint8_t* v = &EmblemCommands[at + 2];
            const uint32_t colour = colours[set & 1];
            // Both windings, so that the polygon shows whichever way the back end culls.
            if (kind == 3) {
                Quad(side, v[0], v[1], v[2], v[2], colour);
                Quad(side, v[0], v[2], v[1], v[1], colour);
            } else {
                Quad(side, v[0], v[1], v[2], v[3], colour);
                Quad(side, v[0], v[2], v[1], v[3], colour);
            }
            at += 2 + kind;
        }
    }
}
