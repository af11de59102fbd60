// The model renderer's frame: the view set-up (projection distance, view planes, the float matrices of
// the PC path), the culling of item lists against the view planes, and the letterbox bars.
#include "render/dcrender.h"

#include <algorithm>

#include "core/math/gte.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "render/model.h"
#include "render/pcrender.h"
#include "render/spool.h"
#include "render/wibble.h"
#include "world/base/item.h"

// Derives the state that a frame's draws read, then marks which items of a list are out of view.
// DCRender_SetupFrame goes first: it stores the view pointers, settles far, zoom and projection
// distance, and from them builds the world-space view planes and the float matrices.
// DCRender_LoadCullRegisters copies the planes with near and far into GteRegs, and
// DCRender_CullItems tests against those registers, so the three run in that order with nothing
// else writing Matrix2, Matrix3 or ViewExtent before the culling. The letterbox bars and the table
// of per-type hooks stand apart from this.
int32_t ConsoleScreenWidth = 512, ConsoleScreenHeight = 240;
int32_t ViewScaleX = 6553, ViewScaleY = 4096;
SRenderView RenderView;
SViewPoint ViewPoint;
int16_t OTPushback = 0;
int16_t OTPushback2 = 0;
SAfterWorldDraws AfterWorldDraws = {};
uint8_t RawModelDraw = 0;
int32_t LetterboxSize = 0;

CSVector ViewPlaneNormals[DCRENDER_PLANES];
CSVector ViewPlanesWorld[DCRENDER_PLANES];
SFloatMatrix ViewFloatMatrix, WorldToViewFloatMatrix, ProjectionFloatMatrix, ViewProjFloatMatrix;
uint32_t DCRenderTick = 0, DCRenderPrevTick = 0;
SViewPoint* DCRenderViewPoint = &ViewPoint;
SRenderView* DCRenderView = &RenderView;

// The transpose of a pure rotation is its inverse, so nothing has to be inverted. Row 2, the
// depth, stays unscaled: an entry of 4096 becomes 6553 in row 0 but remains 4096 in row 2. The
// work is done on a local copy, so out may be the same matrix as orientation.
void DCRender_ProjectionRotation(const SMatrix& orientation, SMatrix& out) {
    SMatrix worldToCamera = orientation;
    DCTransposeMatrix(orientation, worldToCamera);
    out = worldToCamera;
    for (int32_t c = 0; c < 3; ++c) {
        out.m[0][c] = int16_t((worldToCamera.m[0][c] * ViewScaleX) >> 12);
        out.m[1][c] = int16_t((worldToCamera.m[1][c] * ViewScaleY) >> 12);
    }
}

namespace {
constexpr int32_t MODEL_RADIUS_AT = 8, MODEL_BOUNDS_AT = 12;
constexpr uint16_t BODYFLAG_NEVER_DRAWN = 0x1000;

// The normals point into the view, in the order CullOne relies on: 0 far, 1 near, 2 and 3 the
// vertical pair, 4 and 5 the horizontal pair. The side planes pass through the eye and so need no
// offset. Width 512 and projection distance 276 give hw 256 and hx 441, so plane 4 has x to z as
// 441 to 256.
void BuildViewPlanes(const SRenderView& view) {
    const int32_t hw = (view.mRight - view.mLeft) / 2;
    const int32_t h = view.mProjectionDistance;
    const int32_t hx = (h * ViewScaleX) >> 12;
    const int32_t lv = Math_Sqrt(hw * hw + h * h), lh = Math_Sqrt(hw * hw + hx * hx);
    auto scaled = [](int32_t v, int32_t length) { return length ? v * 4096 / length : 0; };
    ViewPlaneNormals[0] = CSVector(0, 0, -4096);
    ViewPlaneNormals[1] = CSVector(0, 0, 4096);
    ViewPlaneNormals[2] = CSVector(0, scaled(h, lv), scaled(hw, lv));
    ViewPlaneNormals[3] = CSVector(0, -scaled(h, lv), scaled(hw, lv));
    ViewPlaneNormals[4] = CSVector(scaled(hx, lh), 0, scaled(hw, lh));
    ViewPlaneNormals[5] = CSVector(-scaled(hx, lh), 0, scaled(hw, lh));
}

// The orientation leads from camera to world, so the turned normals can be tested against
// world-space offsets without turning each item into camera space. It stays behind in the GTE's
// rotation matrix.
void RotatePlanesToWorld(const SMatrix& orientation) {
    Gte_SetRotMatrix(&orientation);
    for (int32_t i = 0; i < DCRENDER_PLANES; ++i) {
        Gte_LoadV0Short(&ViewPlaneNormals[i]);
        Gte_RotateV0();
        Gte_StoreIRShort(ViewPlanesWorld[i]);
    }
}

void ProjectionRotations(SViewPoint& vp) {
    DCTransposeMatrix(vp.mOrientation, vp.mWorldToCamera);
    DCRender_ProjectionRotation(vp.mOrientation, vp.mProjection);
}

// Points are row vectors, so the matrix applied first stands on the left of a product. After the
// division by w, which is z, x is s * x / z + cx in PC pixels, and depth runs from 0 at near to 1
// at far. Near and far must differ and mZoom must not be 0.
void BuildFloatMatrices(const SViewPoint& vp, const SRenderView& view) {
    Math_MatrixToFloat(vp.mOrientation, ViewFloatMatrix);
    WorldToViewFloatMatrix = ViewFloatMatrix;
    Math_InvertFloatMatrix(WorldToViewFloatMatrix);
    const float rx = float(PCScreenWidth) / float(ConsoleScreenWidth);
    const float ry = float(PCScreenHeight) / float(ConsoleScreenHeight);
    const int32_t l = int32_t(float(view.mLeft) * rx), w = int32_t(float(view.mRight - view.mLeft) * rx);
    const int32_t t = int32_t(float(view.mTop) * ry), hh = int32_t(float(view.mBottom - view.mTop) * ry);
    const float s = float(w) / 2.0f * 4096.0f / float(view.mZoom);
    const float cx = float(l) + float(w) / 2.0f, cy = float(t) + float(hh) / 2.0f;
    const float nearZ = float(view.mNear), farZ = float(view.mFar);
    const float q = farZ / (farZ - nearZ);
    const float values[16] = {s, 0, 0, 0, 0, s, 0, 0, cx, cy, q, 1, 0, 0, -q * nearZ, 0};
    DCRender_SetFloatMatrix(ProjectionFloatMatrix, values);
    DCRender_MulFloatMatrix(ViewProjFloatMatrix, WorldToViewFloatMatrix, ProjectionFloatMatrix);
}

// The three-plane half of the sphere and box tests: culled when any plane's value is below the limit.
bool OutsidePlane(const int16_t n[3], const int32_t c[3], int32_t offset, int32_t limit) {
    // n is 4.12 and c is in whole units, so the offset is multiplied by 4096 to match. A value
    // equal to the limit still counts as inside.
    return n[0] * c[0] + n[1] * c[1] + n[2] * c[2] + offset * 4096 < limit;
}

bool CullOne(CBody& item, const CVector& camera) {
    if (item.mFlags & (CBody::BODYFLAG_HIDDEN | BODYFLAG_NEVER_DRAWN)) return true;
    const bool noFar = item.mFlags & CBody::BODYFLAG_NO_FOG;
    // mPos has 12 fraction bits and the camera has none. Offsets that do not fit 16 bits are
    // rejected below, except along world z for NO_FOG items.
    const CVector d = (item.mPos >> 12) - camera;
    if (d.x > 32767 || d.x < -32767 || d.y > 32767 || d.y < -32767) return true;
    if ((d.z > 32767 || d.z < -32767) && !noFar) return true;
    const uint8_t* pModel = Spool_GetModelData(item.mRegion, item.mModel);
    if (!pModel) return true;
    // The shift is 13, not 12, because it drops the fraction and also halves the radius, as the
    // offsets below are halved: 2000 * 4096 becomes 1000.
    int32_t r = Get_S32(pModel + MODEL_RADIUS_AT) >> 13;
    if (item.mFlags & CBody::BODYFLAG_SUPER) r *= 8;
    if (item.mFlags & CBody::BODYFLAG_SCALED) {
        const int32_t sx = item.mScale.x < 0 ? -item.mScale.x : item.mScale.x;
        const int32_t sy = item.mScale.y < 0 ? -item.mScale.y : item.mScale.y;
        const int32_t sz = item.mScale.z < 0 ? -item.mScale.z : item.mScale.z;
        // The largest axis governs, so the sphere still covers an unevenly scaled item. If an axis
        // is 0, a scale below 4096 leaves the radius as it was.
        const int32_t s = std::max({sx, sy, sz});
        if (s >= 4096 || (sx && sy && sz)) r = (s * r) >> 12;
    }
    const int16_t(*planes[2])[3] = {GteRegs.Matrix2, GteRegs.Matrix3};
    const int32_t offsets[DCRENDER_PLANES] = {GteRegs.ViewExtent.x, GteRegs.ViewExtent.y, 0, 0, 0, 0};
    const int32_t half[3] = {d.x >> 1, d.y >> 1, d.z >> 1};
    // Example for the far plane, looking along z with far 30000: an item at 31000 with radius 2000
    // gives -15500 + 15000 = -500, not below -1000, so it is kept.
    for (int32_t i = 0; i < DCRENDER_PLANES; ++i) {
        if ((i == 0 || i == 3) && noFar) continue;
        if (OutsidePlane(planes[i / 3][i % 3], half, offsets[i], -r * 4096)) return true;
    }
    // The stored bounds lie along the model's own axes, which match the world's only without
    // rotation.
    const bool boxed = item.mAngles.x == 0 && item.mAngles.y == 0 && item.mAngles.z == 0 &&
                       !(item.mFlags & (CBody::BODYFLAG_SUPER | CBody::BODYFLAG_SCALED));
    if (!boxed) return false;
    const int32_t dd[3] = {d.x, d.y, d.z};
    for (int32_t i = 0; i < DCRENDER_PLANES; ++i) {
        if (i == 0 && noFar) continue;
        const int16_t* n = planes[i / 3][i % 3];
        int32_t c[3];
        for (int32_t a = 0; a < 3; ++a) {
            const uint32_t word = Get_U32(pModel + MODEL_BOUNDS_AT + 4 * a);
            // Takes, for each axis, the bound that lies farther along the normal. If even that
            // corner is outside a plane, the whole box is.
            const int32_t extent = n[a] >= 0 ? int16_t(word & 0xFFFF) : int16_t(word >> 16);
            c[a] = (extent + dd[a]) >> 1;
        }
        if (OutsidePlane(n, c, offsets[i], 0)) return true;
    }
    return false;
}
}  // namespace

void DCRender_SetFloatMatrix(SFloatMatrix& out, const float* pValues) {
    for (int32_t i = 0; i < 16; ++i)
        out.m[i / 4][i % 4] = pValues[i];
}

SFloatMatrix& DCRender_MulFloatMatrix(SFloatMatrix& out, const SFloatMatrix& a, const SFloatMatrix& b) {
    // Built in a local, so out may be a or b.
    SFloatMatrix r;
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    out = r;
    return out;
}

void DCRender_CopyFloatMatrix(SFloatMatrix& dst, const SFloatMatrix& src) { dst = src; }

void DCRender_SetupFrame(SViewPoint* pViewPoint, SRenderView* pView, void*) {
    DCRenderPrevTick = DCRenderTick;
    DCRenderTick = GameTicks.load();
    Wibble_StepFog();
    DCRenderViewPoint = pViewPoint;
    DCRenderView = pView;
    SRenderView& view = *pView;
    // Farther than 32767 the halved far distance would turn negative in its 16-bit register.
    view.mFar = uint16_t(std::clamp(FogEnd, 0, DCRENDER_MAX_FAR));
    // mZoom is a divisor both here and in BuildFloatMatrices.
    if (view.mZoom == 0) {
        Sys_Assert("DCRender_SetupFrame: zoom 0, the default taken");
        view.mZoom = DCRENDER_DEFAULT_ZOOM;
    }
    const int32_t width = view.mRight - view.mLeft;
    // The division by 6553 takes out the x aspect that BuildViewPlanes puts back. Width 512 and
    // zoom 2365 give 1048576 / 2365 = 443, then 443 * 4096 / 6553 = 276. This must be set before
    // the planes are built.
    view.mProjectionDistance = uint16_t((((width * 2048) & ~0xFFF) / view.mZoom * 4096) / 6553);
    view.mCentreX = uint16_t((view.mRight + view.mLeft) >> 1);
    view.mCentreY = uint16_t((view.mBottom + view.mTop) >> 1);
    BuildViewPlanes(view);
    RotatePlanesToWorld(pViewPoint->mOrientation);
    Gte_SetProjection(view.mProjectionDistance);
    ProjectionRotations(*pViewPoint);
    DCRender_PreProcessColourPulses(EnviroRegion);
    DCRender_PreProcessColourPulses(ObjFileRegion);
    DCRender_PreProcessColourPulses(ItemsRegion == 0xFF ? -1 : ItemsRegion);
    PreProcessWibblyTextures(ObjFileRegion);
    PCRender_SetTexture(-1, 0);
    PCRender_SetTexture(1, 0);
    BuildFloatMatrices(*pViewPoint, view);
    PCRender_SetViewDepth(float(view.mNear), float(view.mFar), float(view.mProjectionDistance));
    Wibble_PrepareFogFade();
}

void DCRender_LoadCullRegisters() {
    for (int32_t i = 0; i < 3; ++i) {
        const CSVector& a = ViewPlanesWorld[i];
        const CSVector& b = ViewPlanesWorld[i + 3];
        GteRegs.Matrix2[i][0] = a.x;
        GteRegs.Matrix2[i][1] = a.y;
        GteRegs.Matrix2[i][2] = a.z;
        GteRegs.Matrix3[i][0] = b.x;
        GteRegs.Matrix3[i][1] = b.y;
        GteRegs.Matrix3[i][2] = b.z;
    }
    const SRenderView& view = *DCRenderView;
    const int32_t farZ = std::min<int32_t>(view.mFar, DCRENDER_MAX_FAR);
    // Halved like the offsets in CullOne: far 30000 and near 10 load as 15000 and -5.
    Gte_SetViewExtent(int16_t(farZ) >> 1, int16_t(-int32_t(view.mNear)) >> 1, 0);
}

// The flag is written both ways, so an earlier result never lingers. A null list does nothing.
void DCRender_CullItems(CBody* pList) {
    const CVector camera = DCRenderViewPoint->mPosition;
    for (CBody* p = pList; p; p = p->mpNext) {
        if (CullOne(*p, camera))
            p->mFlags |= CBody::BODYFLAG_CULLED;
        else
            p->mFlags &= uint16_t(~CBody::BODYFLAG_CULLED);
    }
}

void DCRender_DrawLetterbox() {
    if (LetterboxSize == 0) return;
    const float rx = float(PCScreenWidth) / float(ConsoleScreenWidth);
    const float ry = float(PCScreenHeight) / float(ConsoleScreenHeight);
    PCRender_SetTexture(1, 0);
    // With a size of 24 on a 480-line screen, each bar is 48 high and the lower one starts at (240
    // - 24) * 2 = 432, ending exactly at 480.
    const float w = 512.0f * rx, h = float(LetterboxSize) * ry;
    PCRender_DrawRect(0.0f, 0.0f, w, h, 0.0f, 0.0f, 1.0f, 1.0f, 0xFF000000u, 0.0f, 0);
    PCRender_DrawRect(0.0f, float(240 - LetterboxSize) * ry, w, h, 0.0f, 0.0f, 1.0f, 1.0f, 0xFF000000u, 0.0f, 0);
}

bool DCRender_AddAfterWorldDraw(uint16_t type, DCRenderAfterWorldFn pDraw) {
    SAfterWorldDraws& list = AfterWorldDraws;
    // Looked up before the capacity test, so adding a known pair again succeeds even when the
    // table is full.
    for (int32_t i = 0; i < list.mCount; ++i)
        if (list.mEntries[i].mType == type && list.mEntries[i].mpDraw == pDraw) return true;
    if (!pDraw || list.mCount >= MAX_AFTER_WORLD_DRAWS) return false;
    list.mEntries[list.mCount++] = {type, pDraw};
    return true;
}

bool DCRender_DrawAfterWorld(CItem* pItem) {
    bool drawn = false;
    const SAfterWorldDraws& list = AfterWorldDraws;
    for (int32_t i = 0; i < list.mCount && i < MAX_AFTER_WORLD_DRAWS; ++i) {
        if (list.mEntries[i].mType != pItem->mType) continue;
        list.mEntries[i].mpDraw(pItem);
        drawn = true;
    }
    return drawn;
}
