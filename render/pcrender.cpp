// The PC draw back end's frame bracket and settings: start-up and shutdown, gamma, fog, the depth range,
// render settings, texture and blend selection, and the console calls that mean nothing on the PC.
#include "render/pcrender.h"

#include <cmath>

#include "core/config/cfg.h"
#include "core/system/sys.h"
#include "D3d/pctex.h"
#include "render/softrend.h"

// Holds the state the draw calls read and brackets each frame: PCRender_BeginFrame refreshes the
// fade tables and clear colour when they are out of date, and PCRender_EndFrame hands the scene on
// and resets the selection. Choosing a texture derives the blend mode, fog switch and state bits
// for either the hardware or the software path, and opens a frame if none is open. Settings are
// plain globals, so a change to them acts on whatever is drawn next, except the fog colour, which
// waits for the tables to be rebuilt.
int32_t PCScreenWidth = 640, PCScreenHeight = 480;
int32_t PCClipLeft = 0, PCClipTop = 0, PCClipRight = 640, PCClipBottom = 480;

float PCViewNear = 10.0f, PCViewFar = 8048.0f, PCViewH = 276.0f;
// These must agree with the near and far distances above, as PCRender_SetViewDepth keeps them:
// 8048 - 10 = 8038.
float PCDepthSpan = 8038.0f, PCDepthUnit = 8038.0f / 4096.0f;

// Until the level sets its fog, nothing nearer than the far distance is fogged.
float PCFogStart = 8048.0f, PCFogEnd = 8048.0f;
uint32_t PCFogColour = 0;
bool PCFogDirty = true;  // the fade tables are built by the first frame
bool PCFogSetting = true;
bool PCTextureFog = true;

// Index 4, the configuration's default brightness, leaves colours as the console made them.
const float GammaLevels[PCRENDER_GAMMA_LEVELS] = {0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.35f, 1.5f, 1.7f};
uint8_t GammaRamp[256];
uint8_t FadeTables[4][256][PCRENDER_FADE_STEPS];
uint32_t PCClearColour = 0xFF000000;

int32_t PCCurrentTexture = PCRENDER_NO_TEXTURE;
int32_t PCCurrentTransIndex = 0;
bool ForceHalfAlpha = false;
uint32_t PCBlendMode = 0;
uint32_t PCStateFlags = 0;
uint32_t PCSoftState = 0;
IPlatSurface* PCCurrentSurface = nullptr;

int32_t PCDepthLayer = 0;
int32_t PCForcedBucket = PCRENDER_FORCED_NONE;
float PCBackCounter = 0.01f, PCFrontCounter = -0.2f;
bool FrameOpen = false;

PCSubmitFn PCRenderSubmit = DXPOLY_SubmitPoly;

namespace {
float GammaOf(int32_t level) {
    if (level < 0) level = 0;
    if (level >= PCRENDER_GAMMA_LEVELS) level = PCRENDER_GAMMA_LEVELS - 1;
    return GammaLevels[level];
}

// (c / 255) ^ (1 / gamma) x 255, to the nearest integer.
int32_t GammaCorrect(int32_t c, float gamma) {
    return int32_t(std::floor(std::pow(double(c) / 255.0, 1.0 / double(gamma)) * 255.0 + 0.5));
}

// Step 0 keeps the level and step 511 is the full fog colour: level 200 towards fog 100 goes from
// 200 to 100, cut down to whole numbers on the way. The alpha table repeats its level at every
// step, so fog never changes alpha.
void BuildFadeTables() {
    const int32_t fog[3] = {int32_t(PCFogColour & 0xFF), int32_t((PCFogColour >> 8) & 0xFF),
                            int32_t((PCFogColour >> 16) & 0xFF)};
    for (int32_t c = 0; c < 256; ++c)
        for (int32_t i = 0; i < PCRENDER_FADE_STEPS; ++i) {
            float t = float(i) / 511.0f;
            for (int32_t ch = 0; ch < 3; ++ch) {
                int32_t v = int32_t(float(c) * (1.0f - t) + float(fog[ch]) * t);
                FadeTables[ch][c][i] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            }
            FadeTables[3][c][i] = uint8_t(c);
        }
}

// The clear colour word (red in the low byte) as gamma-corrected ARGB.
uint32_t ClearColourToARGB(uint32_t word) {
    float gamma = GammaOf(BrightnessLevel);
    uint32_t r = uint32_t(GammaCorrect(int32_t(word & 0xFF), gamma));
    uint32_t g = uint32_t(GammaCorrect(int32_t((word >> 8) & 0xFF), gamma));
    uint32_t b = uint32_t(GammaCorrect(int32_t((word >> 16) & 0xFF), gamma));
    // Red moves from the low byte to bits 16-23, so 0x000000FF becomes 0xFFFF0000; 0 and 255 come
    // through every gamma level unchanged.
    return 0xFF000000 | r << 16 | g << 8 | b;
}

// Calls PCRender_ApplyTexture directly because PCRender_SetTexture would skip an unchanged
// selection, and would call PCRender_BeginFrame again while the frame is still being opened.
void SelectNoTexture() {
    PCCurrentTexture = PCRENDER_NO_TEXTURE;
    PCCurrentTransIndex = 0;
    PCRender_ApplyTexture(0, PCRENDER_NO_TEXTURE, 0);
}
}  // namespace

void PCRender_Init() {
    DXPOLY_SetBaseBucket(7);
    SelectNoTexture();
    PCRender_BuildGamma(BrightnessLevel);
}

void PCRender_Shutdown() {
    // Deselecting first clears PCCurrentSurface, so it does not outlive the textures released
    // next.
    SelectNoTexture();
    PCTEX_ReleaseAll();
    Sys_Assert(PCTEX_CountUsed() == 0, "some textures still allocated!");
}

void PCRender_SetScreenSize(uint32_t width, uint32_t height) {
    PCScreenWidth = int32_t(width);
    PCScreenHeight = int32_t(height);
}

void PCRender_BuildGamma(int32_t level) {
    float gamma = GammaOf(level);
    for (int32_t i = 0; i < 256; ++i) {
        int32_t a = GammaCorrect(i, gamma);
        // Corrected levels are doubled and held at 255 from 128 up: at gamma 1.0, 64 gives 128 and
        // 127 gives 254.
        GammaRamp[i] = uint8_t(a < 128 ? a * 2 : 255);
    }
}

void PCRender_BeginFrame(int32_t, int32_t) {
    // A nested call changes nothing, so the depth counters and the selection of an open frame
    // survive it.
    if (FrameOpen) return;
    // The tables have 4 x 256 x 512 entries, so they are rebuilt only after a fog change or when a
    // clear colour is waiting to be picked up.
    if (PCFogDirty || ClearColourPickup) {
        BuildFadeTables();
        // -1: the system layer has handed on no clear colour yet; the scene keeps its own (black).
        if (ClearColourHandedOn != -1) {
            PCClearColour = ClearColourToARGB(uint32_t(ClearColourHandedOn));
            DXPOLY_SetClearColour(PCClearColour);
        }
        PCFogDirty = false;
        ClearColourPickup = 0;
    }
    SelectNoTexture();
    DXPOLY_BeginScene();
    FrameOpen = true;
    PCBackCounter = 0.01f;
    PCFrontCounter = -0.2f;
}

void PCRender_EndFrame(int32_t present) {
    // Without an open frame nothing is presented, so a repeated call is harmless to the counters
    // and selection.
    if (!FrameOpen) return;
    DXPOLY_EndFrame(present != 0);
    SelectNoTexture();
    PCForcedBucket = PCRENDER_FORCED_NONE;
    FrameOpen = false;
    DXPolyCount = 0;
}

bool PCRender_InFrame() { return FrameOpen; }

void PCRender_SetViewDepth(float nearZ, float farZ, float h) {
    PCViewNear = nearZ;
    PCViewFar = farZ;
    PCViewH = h;
    // farZ must differ from nearZ, since PCRender_FinishVertex divides by this span.
    PCDepthSpan = farZ - nearZ;
    PCDepthUnit = PCDepthSpan / 4096.0f;
}

void PCRender_SetFog(float start, float end, uint32_t colour) {
    // A top byte of 0x80 asks for fog beginning at 0.89 of the end distance.
    if ((colour >> 24) == 0x80) {
        // The start passed in is then ignored: an end of 1000 with colour 0x80102030 gives a start
        // of 890 and colour 0x102030.
        start = end * 0.89f;
        colour &= 0x00FFFFFF;
    }
    PCFogStart = start;
    PCFogEnd = end;
    PCFogColour = colour;
    // The distances apply to the next vertex, but the colour lives in the fade tables and shows
    // only after the next PCRender_BeginFrame that opens a frame.
    PCFogDirty = true;
}

void PCRender_SetRenderSetting(int32_t kind, int32_t value) {
    // In software mode every setting is dropped without a trace, the fog switch included.
    if (SoftRenderMode) return;
    switch (kind) {
        case 0:
            if (value < 0 || value > 7) break;
            // Value 0 stays 0 and 1 to 7 become 2 to 8, so a compare code of 1 is never passed on.
            // In this switch, return means accepted and break leads to the trace at the end.
            DXPOLY_SetDepthCompare(value == 0 ? 0 : uint32_t(value) + 1);
            return;
        case 1:
            if (value != 8 && value != 9) break;
            DXPOLY_SetDepthWrites(value == 8);
            return;
        case 2: return;
        case 3:
            if (value < 10 || value > 13) break;
            DXPOLY_SetFilter(value == 10 ? 0 : 1);
            return;
        case 4:
            if (value != 14 && value != 15) break;
            PCFogSetting = value == 14;
            // Switching off acts at once; switching on waits until a texture is applied or
            // PCRender_SetTexture gets a handle outside its range.
            if (!PCFogSetting) PCTextureFog = false;
            return;
        default: Sys_Assert("Invalid render parameter."); return;
    }
    Sys_Assert("Invalid render setting.");
}

void PCRender_SetTexture(int32_t handle, int32_t transIndex) {
    if (handle < 3 || handle >= PCTEX_SLOTS) {
        handle = PCRENDER_NO_TEXTURE;
        // Set before the early return below, so the fog setting is picked up even when no texture
        // was already selected.
        PCTextureFog = PCFogSetting;
    }
    if (handle == PCCurrentTexture && transIndex == PCCurrentTransIndex) return;
    if (!FrameOpen) PCRender_BeginFrame(0, 0);  // which selects no texture first
    PCCurrentTexture = handle;
    PCCurrentTransIndex = transIndex;
    PCRender_ApplyTexture(0, handle, transIndex);
}

void PCRender_ApplyTexture(int32_t, int32_t handle, int32_t transIndex) {
    uint32_t flags = handle >= 0 ? PCTEX_GetFlags(handle) : 0;
    ForceHalfAlpha = (flags & PCTEXFLAG_HALFALPHA) && (transIndex == 0 || transIndex == 1);
    uint32_t mode = uint32_t(transIndex);
    // Index 0 normally means no blending, but a translucent texture still needs a mode: 1 when
    // half alpha is forced, otherwise 5. Other indices are the blend mode themselves.
    if (transIndex == 0 && (flags & PCTEXFLAG_TRANSLUCENT)) mode = ForceHalfAlpha ? 1 : 5;
    PCBlendMode = mode;
    PCTextureFog = PCFogSetting && !(flags & PCTEXFLAG_NOFOG);
    if (!SoftRenderMode) {
        PCCurrentSurface = handle >= 0 ? PCTEX_GetSurface(handle) : nullptr;
        uint32_t state = 0;
        // The clamp flags are inverted into wrap bits, so drawing without a texture, where flags
        // is 0, wraps both ways.
        if (!(flags & PCTEXFLAG_CLAMPU)) state |= DXPOLYFLAG_WRAPU;
        if (!(flags & PCTEXFLAG_CLAMPV)) state |= DXPOLYFLAG_WRAPV;
        if (flags & PCTEXFLAG_TRANSLUCENT) state |= DXPOLYFLAG_TEXALPHA;
        if (flags & PCTEXFLAG_POINT) state |= DXPOLYFLAG_POINT;
        if (flags & PCTEXFLAG_NOFOG) state |= DXPOLYFLAG_NOFOG;
        PCStateFlags = state;
    } else {
        PCCurrentSurface = nullptr;
        // The word is kept between selections, so the previous texture's bits must go before new
        // ones are ORed in. Modes 1 to 4 are stored as 0 to 3 in bits 4 and 5, so mode 3 adds 32;
        // mode 5 sets no blend bits.
        uint32_t state = PCSoftState & ~0x7Au;
        if (handle >= 0) state |= SOFTSTATE_TEXTURED;
        if (flags & PCTEXFLAG_TRANSLUCENT) state |= SOFTSTATE_TRANSPARENT;
        if (mode >= 1 && mode <= 4) state |= (mode - 1) * 16 | SOFTSTATE_BLENDED;
        PCSoftState = state;
    }
}

int32_t PCRender_StubVideoInit() { return 120; }
int32_t PCRender_StubVideoSetup() { return 120; }
int32_t PCRender_StubSetCallback() { return 120; }
int32_t PCRender_StubVideoShutdown() { return 120; }
int32_t PCRender_StubReturnZero() { return 0; }
// The caller's words are left unwritten, so they must not be read as pixels afterwards.
void StoreImage(const SConsoleRect*, uint32_t*) { Sys_Assert("stubbed out: StoreImage"); }
void LoadImage(const SConsoleRect*, const uint32_t*) { Sys_Assert("stubbed out: LoadImage"); }
void ClearImage() {}
