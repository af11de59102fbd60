// The level-script panels the HUD draws: the pursuit bar of l2a1 with its two portraits and spoken cues,
// and the subway progress panel of l5a5 with its end pulse.
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "core/system/play_flags.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "hero/player.h"
#include "render/dcrender.h"
#include "render/hud_draw.h"
#include "render/pcrender.h"
#include "render/spool.h"
#include "world/hud_state.h"
#include "world/objects/levelscript.h"
#include "world/trig.h"

STextureEntry* LevelPursuitTextures[5] = {};
STextureEntry* LevelSubwayTextures[4] = {};

int32_t (*LevelSpeech)(int32_t line, int32_t variant, int32_t priority) = Speech_PlayItem;
namespace {
constexpr const char* PURSUIT_TEXTURES[5] = {"vespator_approach", "orvil_approach", "vespator_approach_bar",
                                             "vespator_approach_bar_leftend", "vespator_approach_bar_rightend"};
constexpr const char* SUBWAY_TEXTURES[4] = {"SubwayPanel_Track", "SubwayPanel_RightEnd", "SubwayPanel_LeftEnd",
                                            "SubwayPanel_Car"};
enum { PURSUER, CIVILIAN, BAR, BAR_LEFT, BAR_RIGHT };
enum { TRACK, RIGHT_END, LEFT_END, CAR };

struct SCue {
    uint32_t mNum, mDen;   // threshold = S * num / den
    int32_t mVariant[2];   // normal, contest
    int32_t mFollowUp[2];  // -1: none
};
constexpr SCue CUES[4] = {
    {3, 4, {10, 14}, {9, 15}},
    {1, 2, {8, 11}, {-1, 13}},
    {1, 4, {6, 12}, {7, -1}},
    {1, 8, {9, 14}, {10, 15}},
};
bool CueSpoken[4];
bool CueFollowedUp[4];

// A missing texture is looked up again on every draw; true when it is there.
bool LookUp(STextureEntry** ppCache, const char* pName) {
    if (!*ppCache) *ppCache = Spool_FindTextureByName(pName);
    return *ppCache != nullptr;
}

// The quad's corners from HUD space to the screen, texture coordinates 0 and 1, opaque.
void DrawOnScreen(const STexQuadPrim& q, const STextureEntry* pTexture, float layer) {
    HudBackEnd.mpSetTexture(pTexture->mHandle, 1);
    const uint32_t colour = 0xFF000000u | uint32_t(q.r) << 16 | uint32_t(q.g) << 8 | q.b;
    SPCScreenVertex v[4];
    for (int32_t i = 0; i < 4; ++i)
        v[i] = {Hud_ScreenX(q.mCorners[i].x), Hud_ScreenY(q.mCorners[i].y), float(i & 1), float(i >> 1), colour};
    HudBackEnd.mpDrawQuad(v[0], v[1], v[2], v[3], layer);
}

// A new quad placed at x, y and zoomed; null when none could be had.
STexQuadPrim* PlaceQuad(const STextureEntry* pTexture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t zoom) {
    STexQuadPrim* pQuad = Hud_NewTexturedQuad(pTexture);
    if (!pQuad) return nullptr;
    Hud_SetQuadRect(x, y, pQuad, pTexture, w, h);
    if (zoom) Level_ZoomQuad(pQuad, zoom);
    return pQuad;
}

void PlayCues(uint32_t s, uint32_t n) {
    const int32_t contest = ElsewhenContest ? 1 : 0;
    for (int32_t i = 0; i < 4; ++i) {
        const SCue& cue = CUES[i];
        if (!CueSpoken[i]) {
            if (n < s * cue.mNum / cue.mDen) {
                CueSpoken[i] = true;
                LevelSpeech(8, cue.mVariant[contest], 0);
            }
        } else if (!CueFollowedUp[i] && SpeechIdle) {
            CueFollowedUp[i] = true;
            if (cue.mFollowUp[contest] >= 0) LevelSpeech(8, cue.mFollowUp[contest], 0);
        }
    }
}
}  // namespace

void Level_ResetPursuitCues() {
    for (int32_t i = 0; i < 4; ++i)
        CueSpoken[i] = CueFollowedUp[i] = false;
}

void Level_ZoomQuad(STexQuadPrim* pQuad, int32_t zoom) {
    STexQuadCorner* c = pQuad->mCorners;
    const int32_t dx = ((c[1].x - c[0].x) * zoom) >> 12;
    const int32_t dy = ((c[2].y - c[0].y) * zoom) >> 12;
    for (int32_t i = 0; i < 4; ++i) {
        c[i].x = int16_t(c[i].x + ((i & 1) ? dx : -dx));
        c[i].y = int16_t(c[i].y + ((i & 2) ? dy : -dy));
    }
    --c[2].v;
    --c[3].v;
}

intptr_t Level_L2a1Draw(intptr_t, intptr_t) {
    for (int32_t i = 0; i < 5; ++i)
        LookUp(&LevelPursuitTextures[i], PURSUIT_TEXTURES[i]);
    const uint32_t s = Level_PursuitTime(Difficulty);
    const uint32_t n = CountdownTicks;

    int32_t pursuerSwell = 0, civilianSwell = 0;
    if (SpeechPlaying && SpeechLine == 8) {
        switch (SpeechVariant) {
            case 6:
            case 9:
            case 11:
            case 14: pursuerSwell = 2048; break;
            case 7:
            case 10:
            case 12:
            case 15: civilianSwell = 2048; break;
            default: break;
        }
    }
    PlayCues(s, n);

    int32_t shift = 0, zoom = pursuerSwell;
    if (n < 32) {
        zoom = int32_t(n) * 128;
        shift = 32 - int32_t(n);
    }
    // Unsigned as the countdown is: a countdown above the pursuit's length wraps far to the right.
    const int32_t x = int32_t((s - n) / Level_PursuitPace(Difficulty)) + shift + 144;
    const int32_t y = HudOffsetY + 11;

    const STexQuadPrim* pPursuer = nullptr;
    STexQuadPrim pursuer{};
    if (STextureEntry* pTex = LevelPursuitTextures[PURSUER]) {
        if (STexQuadPrim* pQuad = PlaceQuad(pTex, x, y, 20, 26, zoom)) {
            pursuer = *pQuad;
            pPursuer = &pursuer;
            DrawOnScreen(pursuer, pTex, 1.0f);
        }
    }
    if (STextureEntry* pTex = LevelPursuitTextures[CIVILIAN]) {
        if (n >= 32) {
            if (const STexQuadPrim* pQuad = PlaceQuad(pTex, 446, y, 20, 26, civilianSwell))
                DrawOnScreen(*pQuad, pTex, 2.0f);
        } else if (pPursuer) {
            DrawOnScreen(*pPursuer, pTex, 2.0f);
        }
    }
    const int32_t barY = HudOffsetY + 23;
    if (STextureEntry* pTex = LevelPursuitTextures[BAR]) {
        for (int32_t bx = 138; bx <= 462; bx += 18)
            if (const STexQuadPrim* pQuad = PlaceQuad(pTex, bx, barY, 12, 10, 0)) DrawOnScreen(*pQuad, pTex, 4.0f);
    }
    if (STextureEntry* pTex = LevelPursuitTextures[BAR_LEFT])
        if (const STexQuadPrim* pQuad = PlaceQuad(pTex, 133, barY, 4, 8, 0)) DrawOnScreen(*pQuad, pTex, 3.0f);
    if (STextureEntry* pTex = LevelPursuitTextures[BAR_RIGHT])
        if (const STexQuadPrim* pQuad = PlaceQuad(pTex, 480, barY, 4, 8, 0)) DrawOnScreen(*pQuad, pTex, 3.0f);
    return 0;
}

void Level_L2a1Unload() {
    CountdownShown = CountdownRunning = 0;
    CountdownLastTicks = GameTicks;
    for (STextureEntry*& p : LevelPursuitTextures)
        p = nullptr;
}

namespace {
void DrawPiece(STextureEntry* pTexture, int32_t x, int32_t y, int32_t w, int32_t h, float layer) {
    if (!pTexture) return;
    STexQuadPrim* pQuad = Hud_NewTexturedQuad(pTexture);
    if (!pQuad) return;
    Hud_SetQuadRect(x, y, pQuad, pTexture, w, h);
    Hud_DrawTexturePolyFrame(layer, pQuad, pTexture, 0);
}
}  // namespace

intptr_t Level_L5a5Draw(intptr_t, intptr_t) {
    for (int32_t i = 0; i < 4; ++i)
        if (!LookUp(&LevelSubwayTextures[i], SUBWAY_TEXTURES[i])) Sys_Assert("Could not find texture");
    CountdownRate = 4096;
    uint32_t n = CountdownTicks;
    if (CountdownRunning == 0) {
        CountdownRunning = 1;
        CountdownTicks = n = 9000;
        CountdownLastTicks = GameTicks;
    } else if (n == 0) {
        // Pulsed on every frame while the countdown stays at 0, not once.
        if (EndLevelNode != NO_TRIGNODE) Trig_SendPulseToNode(EndLevelNode);
        return 0;
    }
    if (LetterboxSize > 0) return 0;
    const int32_t l = HudOffsetY;
    DrawPiece(LevelSubwayTextures[CAR], int32_t((176 * (9000 - n)) >> 12) + 36, 211 - l, 26, 10, 1.0f);
    for (int32_t i = 0; i < 14; ++i)
        DrawPiece(LevelSubwayTextures[TRACK], 44 + 30 * i, 217 - l, 19, 10, 4.0f);
    DrawPiece(LevelSubwayTextures[LEFT_END], 18, 217 - l, 16, 10, 3.0f);
    DrawPiece(LevelSubwayTextures[RIGHT_END], 464, 217 - l, 16, 10, 3.0f);
    return 0;
}

void Level_L5a5Unload() {
    CountdownRunning = 0;
    CountdownLastTicks = GameTicks;
    for (STextureEntry*& p : LevelSubwayTextures)
        p = nullptr;
}
