// The model renderer's frame set-up and item-list drawing.
#pragma once

#include <cstdint>

#include "core/math/matrix.h"
#include "core/math/vector.h"

class CBody;
class CItem;
class CSuper;

// The view window on the 512 x 240 console screen.
struct SRenderView {
    uint16_t mRight = 512;
    uint16_t mBottom = 240;
    uint16_t mLeft = 0;
    uint16_t mTop = 0;
    uint16_t mNear = 10;    // whole units
    uint16_t mFar = 30000;  // whole units
    uint16_t mZoom = 2365;  // 4096 x tan(half the horizontal field of view)
    uint16_t mProjectionDistance = 0;
    uint16_t mCentreX = 0;
    uint16_t mCentreY = 0;
};

// The viewer: published by the camera each frame (CameraPosition and CameraMatrix are its first two
// members); the frame set-up derives the other two.
struct SViewPoint {
    CVector mPosition;     // whole world units
    SMatrix mOrientation;  // camera space to world space
    SMatrix mWorldToCamera;
    SMatrix mProjection;
};

// The console screen the game's 2-D coordinates are on (512 x 240).
extern int32_t ConsoleScreenWidth, ConsoleScreenHeight;
extern SRenderView RenderView;
extern SViewPoint ViewPoint;
extern uint8_t OTPushback;
extern int32_t LetterboxSize;  // bar height; 0: none
extern uint8_t RawModelDraw;

void DCRender_SetupFrame(SViewPoint* pViewPoint, SRenderView* pView, void* pOrderingTable);
void DCRender_DrawBackgrounds(CItem* pList);
void DCRender_DrawItemList(CBody* pList);
void DCRender_DrawLetterbox();
// CSuper::mMatrix from the item's angles (and scale), translation its position in whole units.
void DCRender_SetItemMatrix(CSuper* pSuper);
