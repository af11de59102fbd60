// The box wipe that opens a level: a black frame whose central window widens from the middle,
// accelerating, while a black emblem grows out of the middle until it has passed the screen's edges.
#include "effects/screen.h"
#include "effects/screen_internal.h"

SScreenWipe ScreenWipe;

// One half of the emblem: a V's arm rising from the bottom middle, a wing and a leg, and a body joining
// the wing's root to the V's foot. Every face is wound to face the viewer.
const SWipePoint WipeEmblemPoints[WIPE_EMBLEM_POINT_ROOM] = {
    {0, 226},   {0, 202},   {28, 194},  {12, 182},  {48, 168},  {32, 156},  {68, 142},  {52, 130},
    {87, 116},  {73, 104},  {107, 92},  {93, 80},   {128, 68},  {116, 56},  {151, 46},  {141, 34},
    {176, 26},  {168, 14},  {0, 125},   {0, 111},   {58, 115},  {54, 101},  {97, 106},  {95, 94},
    {136, 102}, {136, 90},  {176, 101}, {176, 91},  {213, 107}, {215, 97},  {249, 116}, {251, 108},
    {28, 156},  {32, 144},  {64, 166},  {68, 154},  {100, 177}, {104, 167}, {134, 191}, {138, 181},
    {164, 205}, {168, 199}, {190, 221}, {194, 215}, {212, 238}, {216, 234},
};

const uint8_t WipeEmblemFaces[WIPE_EMBLEM_FACE_BYTES] = {
    4,  0,  0, 1,  2,  3,  4,  0,  2,  3,  4,  5,  4,  0,  4,  5,  6,  7,  4,  0,  6,  7,  8,  9,  4,
    0,  8,  9, 10, 11, 4,  0,  10, 11, 12, 13, 4,  0,  12, 13, 14, 15, 4,  0,  14, 15, 16, 17, 3,  0,
    18, 32, 1, 4,  0,  18, 19, 20, 21, 4,  0,  20, 21, 22, 23, 4,  0,  22, 23, 24, 25, 4,  0,  24, 25,
    26, 27, 4, 0,  26, 27, 28, 29, 4,  0,  28, 29, 30, 31, 4,  0,  32, 33, 34, 35, 4,  0,  34, 35, 36,
    37, 4,  0, 36, 37, 38, 39, 4,  0,  38, 39, 40, 41, 4,  0,  40, 41, 42, 43, 4,  0,  42, 43, 44, 45,
};

namespace {
constexpr float WIPE_LAYER = 0.0f;
constexpr uint32_t WIPE_COLOUR = 0xFF000000;
constexpr int32_t WIPE_END_EXTENT = 640;
constexpr int32_t WIPE_ACCELERATION = 3072;  // 0.75 screen units a frame, every frame
constexpr size_t WIPE_ROOM = 1200;           // the frame's quads and both halves of the emblem

void BlackQuad(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const SPCScreenVertex tl = Screen_Corner(x0, y0, WIPE_COLOUR), tr = Screen_Corner(x1, y0, WIPE_COLOUR);
    const SPCScreenVertex bl = Screen_Corner(x0, y1, WIPE_COLOUR), br = Screen_Corner(x1, y1, WIPE_COLOUR);
    PCRender_DrawQuad(tl, tr, bl, br, WIPE_LAYER);
    PCRender_DrawQuad(tr, tl, br, bl, WIPE_LAYER);  // the other winding
}

// The mirrored half takes its corners in the other order, so that both halves face the viewer.
void DrawEmblem(int32_t side, int32_t extent) {
    auto corner = [&](uint8_t index) {
        const SWipePoint& p = WipeEmblemPoints[index];
        return Screen_Corner(256 + ((side * p.x * extent * 16) >> 12), 120 + (((p.y - 120) * extent * 16) >> 12),
                             WIPE_COLOUR);
    };
    const bool mirrored = side < 0;
    const uint8_t* pFace = WipeEmblemFaces;
    for (int32_t f = 0; f < WIPE_EMBLEM_FACES; ++f) {
        const uint8_t* c = pFace + 2;
        if (pFace[0] == 3) {
            if (mirrored)
                PCRender_DrawTriangle(corner(c[0]), corner(c[2]), corner(c[1]), WIPE_LAYER);
            else
                PCRender_DrawTriangle(corner(c[0]), corner(c[1]), corner(c[2]), WIPE_LAYER);
            pFace += 5;
        } else {
            if (mirrored)
                PCRender_DrawQuad(corner(c[1]), corner(c[0]), corner(c[3]), corner(c[2]), WIPE_LAYER);
            else
                PCRender_DrawQuad(corner(c[0]), corner(c[1]), corner(c[2]), corner(c[3]), WIPE_LAYER);
            pFace += 6;
        }
    }
}
}  // namespace

void Screen_StartBoxWipe(int32_t speed) {
    ScreenWipe.mExtent = 0;
    ScreenWipe.mSpeed = speed << 12;
    ScreenWipe.mRunning = 1;
}

void Screen_DrawBoxWipe() {
    SScreenWipe& w = ScreenWipe;
    if (!w.mRunning) return;
    w.mExtent += w.mSpeed >> 12;
    w.mSpeed += WIPE_ACCELERATION;
    if (w.mExtent >= WIPE_END_EXTENT) {
        w.mRunning = 0;
        return;
    }
    if (!Screen_TakePrimRoom(WIPE_ROOM)) return;
    PCRender_SetTexture(1, 0);
    const int32_t e = w.mExtent, g = (e * 1920) >> 12;
    // The frame is drawn until the window covers the screen.
    if (e * 16 < 4096) {
        BlackQuad(0, 0, 256 - e, 240);
        BlackQuad(256 + e, 0, 512, 240);
        BlackQuad(256 - e, 0, 256 + e, 120 - g);
        BlackQuad(256 - e, 120 + g, 256 + e, 240);
    }
    DrawEmblem(-1, e);
    DrawEmblem(1, e);
}
