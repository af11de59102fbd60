// The model renderer: the frame's view set-up and culling, the item-list, superitem and background
// draws, the face emitters and the letterbox. Main thread only.
#pragma once

#include <cstdint>

#include "core/math/floatmatrix.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"

class CBody;
class CItem;
class CSuper;
struct DCModel;

// The view window on the 512 x 240 console screen.
struct SRenderView {
    uint16_t mRight = 512;
    uint16_t mBottom = 240;
    uint16_t mLeft = 0;
    uint16_t mTop = 0;
    uint16_t mNear = 10;    // whole units
    uint16_t mFar = 30000;  // whole units; follows the fog end every frame
    uint16_t mZoom = 2365;  // 4096 x tan(half the horizontal field of view)
    uint16_t mProjectionDistance = 0;
    uint16_t mCentreX = 0;
    uint16_t mCentreY = 0;
};

// The viewer: published by the camera each frame (CameraPosition and CameraMatrix are its first two
// members); the frame set-up derives the other two.
struct SViewPoint {
    CVector mPosition;     // whole world units
    SMatrix mOrientation;  // camera space to world space; translation the position in whole units
    SMatrix mWorldToCamera;
    SMatrix mProjection;  // world to camera with the console's pixel aspect in its first two rows
};

constexpr int32_t DCRENDER_DEFAULT_ZOOM = 2365;
constexpr int32_t DCRENDER_MAX_FAR = 32767;  // the culling halves far into a 16-bit register
constexpr int32_t DCRENDER_PLANES = 6;
constexpr int32_t MAX_STITCH = 1000;
constexpr int32_t MAX_HIDDEN_PARTS = 64;  // CSuper::mHiddenParts has a bit for parts 0-63

// The console screen the game's 2-D coordinates are on (512 x 240) and the console's pixel aspect.
extern int32_t ConsoleScreenWidth, ConsoleScreenHeight;
extern int32_t ViewScaleX, ViewScaleY;  // 4.12
extern SRenderView RenderView;
extern SViewPoint ViewPoint;
extern int16_t OTPushback;   // the depth layer of software-mode face classes
extern int16_t OTPushback2;  // the second layer, set by the trigger file's command and the shell
extern uint8_t RawModelDraw;
extern int32_t LetterboxSize;  // bar height in console lines, 0 for none

// The rotation that projects camera-relative world points onto the console screen: the reverse of a
// camera orientation (camera to world), its x and y rows scaled by the console's pixel aspect.
void DCRender_ProjectionRotation(const SMatrix& orientation, SMatrix& out);

// What the frame set-up derives (rebuilt every frame).
extern CSVector ViewPlaneNormals[DCRENDER_PLANES];  // camera space, 4.12
extern CSVector ViewPlanesWorld[DCRENDER_PLANES];   // the same rotated into world space
extern SFloatMatrix ViewFloatMatrix, WorldToViewFloatMatrix, ProjectionFloatMatrix, ViewProjFloatMatrix;
extern uint32_t DCRenderTick, DCRenderPrevTick;  // this frame's GameTicks and the previous frame's
extern SViewPoint* DCRenderViewPoint;            // the frame's current view point and view
extern SRenderView* DCRenderView;

// Per-item state of the draws, read by the emitters.
extern uint32_t FaceModeMask;  // high half ANDed with, low half ORed into every face's flags
extern float LightDirections[3][3], LightColours[3][3], AmbientColour[3];
extern uint8_t DCRenderLit, DCRenderTinted, DCRenderFaded, DCRenderSuperPass, DCRenderHidden, DCRenderMirrored;
extern uint8_t ItemTint[3];
extern int32_t DCRenderFade;  // 0..255
extern int32_t DCRenderPushback[2];
extern const uint8_t* DCRenderColourTable;  // the 'RGBs' entries of the item's region, 4 bytes each
extern uint32_t DCRenderColourCount;
extern float SuperDepthBias, HeroPartsDepthBias;
// The depth bias a superitem is drawn nearer by (the character viewer sets it for the illusionist).
extern float ItemDepthBias;
// The superitem depth bias is on while set (initially): the boss code that needs it off clears it while
// its module is loaded.
extern int32_t SuperDepthBiasOn;
extern uint8_t BodyPartsPass;

// The default lighting record every body uses (a null CBody::mpLighting reads as this one).
struct SLightingRecord {
    int16_t mDirections[3][3];  // 4.12, one light a row
    int16_t mPad0;
    int16_t mColours[3][3];  // 4.12, column i the colour of light i
    int16_t mPad1;
    int32_t mAmbient[3];  // 4.12
};
static_assert(sizeof(SLightingRecord) == 52);
extern const SLightingRecord DefaultLighting;

void DCRender_SetupFrame(SViewPoint* pViewPoint, SRenderView* pView, void* pOrderingTable);
// Loads Matrix2, Matrix3 and ViewExtent for DCRender_CullItems from the frame's view.
void DCRender_LoadCullRegisters();
void DCRender_CullItems(CBody* pList);
void DCRender_DrawLetterbox();

// Draws after the world's items: the frame's draw offers every object of BaddyList, in list order, to
// the hooks of its type (a boss's arms or tail); the owners add theirs when they install.
using DCRenderAfterWorldFn = void (*)(CItem* pItem);
constexpr int32_t MAX_AFTER_WORLD_DRAWS = 16;
struct SAfterWorldDraws {
    struct SEntry {
        uint16_t mType;
        DCRenderAfterWorldFn mpDraw;
    };
    SEntry mEntries[MAX_AFTER_WORLD_DRAWS];
    int32_t mCount;
};
extern SAfterWorldDraws AfterWorldDraws;
// Adds the hook for objects of the type (once: the same pair again is kept as it is); false when full.
bool DCRender_AddAfterWorldDraw(uint16_t type, DCRenderAfterWorldFn pDraw);
// Runs the hooks of the object's type in the order they were added; false when it has none.
bool DCRender_DrawAfterWorld(CItem* pItem);
void DCRender_DrawBackgrounds(CItem* pList);
void DCRender_DrawItemList(CBody* pList);
void DCRender_DrawItem(CSuper* pSuper, int32_t unused);
// CSuper::mMatrix from the item's angles (and scale), translation its position in whole units.
void DCRender_SetItemMatrix(CSuper* pSuper);

void DCRender_SetFloatMatrix(SFloatMatrix& out, const float* pValues);  // 16 values, row order
SFloatMatrix& DCRender_MulFloatMatrix(SFloatMatrix& out, const SFloatMatrix& a, const SFloatMatrix& b);
void DCRender_CopyFloatMatrix(SFloatMatrix& dst, const SFloatMatrix& src);

// The face emitters: a model's bytes in its region (header first) placed by a float model matrix.
void DCRender_DrawConvertedModel(const uint8_t* pModel, const DCModel* pDCModel, const SFloatMatrix& matrix,
                                 int32_t unused);
void DCRender_DrawRawModel(uint8_t* pModel, uint32_t modelSize, const SFloatMatrix& matrix, int32_t unused,
                           const DCModel* pDCModel);
// Empties the stitch tables (at the start of every superitem).
void DCRender_ResetStitches();

// Where the item draws send a model; the emitters unless a test looks at the calls.
using DCRenderEmitFn = void (*)(uint8_t* pModel, uint32_t modelSize, const DCModel* pDCModel,
                                const SFloatMatrix& matrix, bool raw);
extern DCRenderEmitFn DCRenderEmit;
void DCRender_Emit(uint8_t* pModel, uint32_t modelSize, const DCModel* pDCModel, const SFloatMatrix& matrix, bool raw);
