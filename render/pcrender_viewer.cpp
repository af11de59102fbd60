// The debug model viewer: the items of one loaded model file, seen from a camera that the arrow keys
// turn and move, with the item, camera, index and file printed over the frame.
#include <cstdio>

#include "D3d/dxinput.h"
#include "D3d/dxpoly.h"
#include "core/math/matrix.h"
#include "core/system/winshell.h"
#include "render/dcrender.h"
#include "render/pcrender.h"
#include "render/spool.h"
#include "render/text.h"
#include "world/base/item.h"

namespace {
constexpr uint32_t VIEWER_CLEAR = 0xFF800080u;
constexpr int32_t VIEWER_TURN = 16;  // angle units a frame
constexpr int32_t VIEWER_STEP = 32;  // whole units a frame
constexpr uint8_t KEY_ESCAPE = 0x01, KEY_LSHIFT = 0x2A, KEY_RSHIFT = 0x36;
constexpr uint8_t KEY_UP = 0xC8, KEY_LEFT = 0xCB, KEY_RIGHT = 0xCD, KEY_DOWN = 0xD0;

bool Down(uint8_t key) { return DIKeyState[key] != 0 && DIKeyState[key] != DXINPUT_RELEASED; }

// The camera's forward direction (4.12) for its angles: yaw 0 looks along -Z.
CVector Forward(const CSVector& angles) {
    SMatrix m{};
    Math_RotMatrixFromAngles(angles, m);
    return CVector(-m.m[0][2], -m.m[1][2], -m.m[2][2]);
}
}  // namespace

CSuper* PCRender_ViewerGetItem(int32_t region) {
    CSuper* pSuper = new CSuper;
    if (!pSuper) return nullptr;
    pSuper->mRegion = uint8_t(region);
    pSuper->mModel = 0;
    return pSuper;
}

void PCRender_ViewerStep(SViewerState& state) {
    const bool shift = Down(KEY_LSHIFT) || Down(KEY_RSHIFT);
    if (Down(KEY_LEFT)) state.mAngles.y = int16_t((state.mAngles.y - VIEWER_TURN) & ANGLE_MASK);
    if (Down(KEY_RIGHT)) state.mAngles.y = int16_t((state.mAngles.y + VIEWER_TURN) & ANGLE_MASK);
    int32_t move = 0;
    if (Down(KEY_UP)) {
        if (shift)
            state.mAngles.x = int16_t((state.mAngles.x - VIEWER_TURN) & ANGLE_MASK);
        else
            move = VIEWER_STEP;
    }
    if (Down(KEY_DOWN)) {
        if (shift)
            state.mAngles.x = int16_t((state.mAngles.x + VIEWER_TURN) & ANGLE_MASK);
        else
            move = -VIEWER_STEP;
    }
    if (move) {
        const CVector f = Forward(state.mAngles);
        state.mCamera += CVector(f.x * move >> 12, f.y * move >> 12, f.z * move >> 12);
    }
    Math_RotMatrixFromAngles(state.mAngles, ViewPoint.mOrientation);
    ViewPoint.mPosition = state.mCamera;
}

void PCRender_ViewerDraw(const SViewerState& state) {
    DCRender_SetupFrame(&ViewPoint, &RenderView, nullptr);
    DCRender_DrawLetterbox();
    DCRender_DrawItemList(state.mpItems);
    char line[64];
    const CVector item = state.mpItem ? state.mpItem->mPos >> 12 : CVector();
    const CVector& cam = ViewPoint.mPosition;
    std::snprintf(line, sizeof line, "ITM: %i %i %i", item.x, item.y, item.z);
    Text_Print(16, 16, line);
    std::snprintf(line, sizeof line, "CAM: %i %i %i", cam.x, cam.y, cam.z);
    Text_Print(16, 32, line);
    std::snprintf(line, sizeof line, "IDX: %i", state.mIndex);
    Text_Print(16, 48, line);
    std::snprintf(line, sizeof line, "PSX: %s", state.mRegion >= 0 ? PSXRegions[state.mRegion].mName : "");
    Text_Print(16, 64, line);
    PCRender_EndFrame(1);
}

bool PCRender_ViewerBegin(SViewerState& state) {
    state = SViewerState{};
    for (int32_t i = 0; i < MAXPSXS && state.mRegion < 0; ++i)
        if (PSXRegions[i].mUsable && PSXRegions[i].mpItems && PSXRegions[i].mItemCount > 0) {
            state.mRegion = i;
            state.mpItems = PSXRegions[i].mpItems;
        }
    for (int32_t i = 0; i < MAXPSXS && state.mRegion < 0; ++i)
        if (PSXRegions[i].mUsable && PSXRegions[i].mModelCount > 0) {
            state.mRegion = i;
            state.mpOwned = PCRender_ViewerGetItem(i);
            state.mpItems = state.mpOwned;
        }
    if (!state.mpItems) return false;
    state.mpItem = state.mpItems;
    // One unit behind the item, looking at it along -Z.
    state.mCamera = (state.mpItem->mPos >> 12) + CVector(0, 0, 1);
    return true;
}

void PCRender_ModelViewer() {
    SViewerState state;
    if (!PCRender_ViewerBegin(state)) return;
    const uint32_t clear = PCClearColour;
    DXPOLY_SetClearColour(VIEWER_CLEAR);
    // Until the window closes or Escape is pressed.
    while (Win_PumpMessages() != -1) {
        DXINPUT_ReadKeyboard();
        if (Down(KEY_ESCAPE)) break;
        PCRender_ViewerStep(state);
        PCRender_BeginFrame(1, -1);
        PCRender_ViewerDraw(state);
    }
    DXPOLY_SetClearColour(clear);
    delete state.mpOwned;
}
