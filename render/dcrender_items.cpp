// The model renderer's item draws: item lists (level of detail, tint, lighting and the model matrix of
// each item), superitems part by part, the background pass, and the item matrix of superitems.
#include <cmath>

#include "core/config/cfg.h"
#include "core/save/savegame.h"
#include "core/system/pctimer.h"
#include "core/system/play_flags.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "render/dcrender.h"
#include "render/decomp.h"
#include "render/m3dutils.h"
#include "render/model.h"
#include "render/pcrender.h"
#include "render/spool.h"
#include "render/wibble.h"
#include "world/base/hero_record.h"
#include "world/base/item.h"

// Draws two kinds of item from linked lists: plain items as a single model, superitems as one
// model per part, placed by animation transforms. DCRender_DrawItemList culls the list, sets face
// mode and colour table for each item it draws, then hands it to DrawPlainItem or
// DCRender_DrawItem. Both pick a level of detail, build a float matrix and end in EmitModel. Tint,
// lighting, fade and depth settings reach the emitter through the globals below, so they must be
// set before the emit and reset before the next item. DCRender_DrawBackgrounds is a separate path
// without culling or levels of detail.
uint32_t FaceModeMask = 0xFFFF0000u;
float LightDirections[3][3], LightColours[3][3], AmbientColour[3];
uint8_t DCRenderLit = 0, DCRenderTinted = 0, DCRenderFaded = 0, DCRenderSuperPass = 0, DCRenderHidden = 0,
        DCRenderMirrored = 0;
uint8_t ItemTint[3] = {255, 255, 255};
int32_t DCRenderFade = 255;
int32_t DCRenderPushback[2] = {0, 0};
const uint8_t* DCRenderColourTable = nullptr;
uint32_t DCRenderColourCount = 0;
float SuperDepthBias = 1.0f, HeroPartsDepthBias = 1.0f;
float ItemDepthBias = 55.0f;
int32_t SuperDepthBiasOn = 1;
uint8_t BodyPartsPass = 0;
// EmitModel draws through this pointer alone, so replacing it redirects the draws of plain items,
// superitem parts and backgrounds together.
DCRenderEmitFn DCRenderEmit = DCRender_Emit;

// Fixed point with 4096 as 1.0, so the ambient 512 becomes 0.125. The colour rows are channels and
// their columns are lights: the first light is 2800, 1900, 1500.
const SLightingRecord DefaultLighting = {
    {{-2896, -2896, 0}, {3277, -2458, 0}, {1737, 3277, 1737}},
    0,
    {{2800, 1900, 1000}, {1900, 1900, 1500}, {1500, 2800, 1000}},
    0,
    {512, 512, 512},
};

namespace {
// Both bits are tested in the first byte of the model data.
constexpr uint8_t MODEL_LIT = 0x04, MODEL_NOTHING_DRAWN = 0x20;
constexpr uint16_t NO_NEXT_MODEL = 0xFFFF;
constexpr uint32_t DCMODEL_RAW = 0x4000;
constexpr float ANGLE_TO_RADIANS = 0.0015339808f;  // 2 pi / 4096
constexpr int32_t LOD_DIVISOR = 191;
constexpr float BACKGROUND_SCALE = 3.0f;
constexpr float PART_SCALE = 1.0f / 16.0f;  // superitem parts are modelled at 16 units to the world unit

int32_t Lod(const uint8_t* pModel) { return Get_S16(pModel + 24); }
uint16_t NextModel(const uint8_t* pModel) { return Get_U16(pModel + 26); }

// An item without a record of its own shares DefaultLighting, so callers need no null check.
const SLightingRecord& LightingOf(const CBody& item) {
    return item.mpLighting ? *static_cast<const SLightingRecord*>(item.mpLighting) : DefaultLighting;
}

// The view depth of a point in whole units: the third row of the projection rotation.
int32_t ViewDepth(const CVector& pos) {
    // Positions carry 12 fraction bits and the rotation row has 4096 as 1.0, hence the two shifts.
    // With a row of 0, 0, 4096 and a point 500 units ahead on z, the sum 2048000 shifts back down
    // to 500.
    const SViewPoint& vp = *DCRenderViewPoint;
    const CVector d = (pos >> 12) - vp.mPosition;
    const int16_t* row = vp.mProjection.m[2];
    return (row[0] * d.x + row[1] * d.y + row[2] * d.z) >> 12;
}

// Turns the lights into model space instead of turning the model's normals. Each direction is
// multiplied from the left, which applies the transpose of r, and the transpose of a pure rotation
// is its inverse. That is why callers pass the rotation without the item's scale where they build
// it from angles.
void SetupLighting(const CBody& item, const SMatrix& r) {
    const SLightingRecord& l = LightingOf(item);
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t c = 0; c < 3; ++c) {
            // With an identity rotation a component of -2896 becomes -2896 * 4096, shifts back to
            // -2896 and ends as about -0.707.
            const int32_t v =
                l.mDirections[i][0] * r.m[0][c] + l.mDirections[i][1] * r.m[1][c] + l.mDirections[i][2] * r.m[2][c];
            LightDirections[i][c] = float(v >> 12) / 4096.0f;
            // The record stores colours by channel and then light; the output is by light and then
            // channel, so the indices swap here.
            LightColours[i][c] = float(l.mColours[c][i]) / 4096.0f;
        }
    for (int32_t c = 0; c < 3; ++c)
        AmbientColour[c] = float(l.mAmbient[c]) / 4096.0f;
    // Raised here and never lowered here: callers must clear it before an item or part that may be
    // unlit.
    DCRenderLit = 1;
}

void SetupTint(const CBody& item) {
    const char* pLevel = GameState.LevelName;
    // An exponent below 1 brightens the middle values and leaves 0 and 255 alone. A channel of 128
    // becomes 157 with 0.7 and 193 with 0.4.
    const float g = pLevel[1] == 'f' && pLevel[3] == '1' ? 0.4f : 0.7f;
    for (int32_t c = 0; c < 3; ++c) {
        const float v = std::pow(float((item.mColour >> (8 * c)) & 0xFF) / 255.0f, g);
        ItemTint[c] = uint8_t(std::min(1.0f, v) * 255.0f);
    }
    DCRenderTinted = 1;
}

// Starts from the neutral mask and no tint, so nothing carries over from the previous item in the
// list.
void SetupFaceMode(const CBody& item) {
    FaceModeMask = 0xFFFF0000u;
    DCRenderTinted = 0;
    // Lighting takes precedence: an item that is both lit and tinted gets another mask, but
    // SetupTint is not run and DCRenderTinted stays 0.
    if (item.mFlags & CBody::BODYFLAG_LIT) {
        FaceModeMask = (item.mFlags & CBody::BODYFLAG_TINTED) ? 0xFFFF000Cu : 0xFFF70004u;
    } else if (item.mFlags & CBody::BODYFLAG_TINTED) {
        FaceModeMask = 0xFFFB0008u;
        SetupTint(item);
    }
    FaceModeMask &= ~0x02u;
    // Only bits 7 and 8 of the draw mode pass through. A draw mode of 0x1A0 adds 0x180 | 0x40 =
    // 0x1C0.
    if (item.mFlags & CBody::BODYFLAG_SEMITRANS) FaceModeMask |= (item.mDrawMode & 0x180) | 0x40;
}

// The pointer borrows the region's own table and the count is in entries of 4 bytes. A region
// without colours gives null and 0, which also drops the table of the previous item.
void UseColourTable(int32_t region) {
    const SPSXRegion& r = PSXRegions[region];
    DCRenderColourTable = r.mVertexColours.empty() ? nullptr : r.mVertexColours.data();
    DCRenderColourCount = uint32_t(r.mVertexColours.size() / 4);
}

// Row-vector model matrix of the item's angles (identity when all are 0), scaled, at its position.
void ItemFloatMatrix(const CBody& item, SFloatMatrix& m) {
    m = IdentityFloatMatrix;
    if (item.mAngles.x || item.mAngles.y || item.mAngles.z) {
        const float a = float(item.mAngles.x) * ANGLE_TO_RADIANS, b = float(item.mAngles.y) * ANGLE_TO_RADIANS,
                    c = float(item.mAngles.z) * ANGLE_TO_RADIANS;
        const float sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b), sc = std::sin(c),
                    cc = std::cos(c);
        // Each row is where a model axis ends up. For angles 0, 1024, 0 (a quarter turn about y)
        // the rows are 0 0 -1, 0 1 0 and 1 0 0: model x points to world -z and model z to world x.
        const float values[16] = {sc * sb * sa + cc * cb,
                                  sc * ca,
                                  sc * cb * sa - cc * sb,
                                  0,
                                  cc * sb * sa - sc * cb,
                                  cc * ca,
                                  cc * cb * sa + sc * sb,
                                  0,
                                  sb * ca,
                                  -sa,
                                  cb * ca,
                                  0,
                                  0,
                                  0,
                                  0,
                                  1};
        DCRender_SetFloatMatrix(m, values);
    }
    if (item.mFlags & CBody::BODYFLAG_SCALED) {
        const float s[3] = {float(item.mScale.x) / 4096.0f, float(item.mScale.y) / 4096.0f,
                            float(item.mScale.z) / 4096.0f};
        // Scaling whole rows stretches the model along its own axes before the rotation; scaling
        // columns would stretch it along the world's axes.
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c)
                m.m[r][c] *= s[r];
    }
    // Dividing as float keeps the fraction that the integer matrices drop: 6144 becomes 1.5, not
    // 1.
    m.m[3][0] = float(item.mPos.x) / 4096.0f;
    m.m[3][1] = float(item.mPos.y) / 4096.0f;
    m.m[3][2] = float(item.mPos.z) / 4096.0f;
    m.m[3][3] = 1.0f;
}

// RawModelDraw forces the raw path and withholds the converted model. Otherwise the converted
// model's own flag decides.
void EmitModel(uint8_t* pModel, uint32_t modelSize, const DCModel* pDC, const SFloatMatrix& matrix) {
    if (RawModelDraw)
        DCRenderEmit(pModel, modelSize, nullptr, matrix, true);
    else
        DCRenderEmit(pModel, modelSize, pDC, matrix, pDC && (pDC->mFlags & DCMODEL_RAW));
}

void DrawPlainItem(CBody& item) {
    uint32_t index = item.mModel, size = 0;
    uint8_t* pModel = Spool_GetModelData(item.mRegion, index, &size);
    if (!pModel || (pModel[0] & MODEL_NOTHING_DRAWN)) return;
    if (!SoftRenderMode) {
        // A model serves up to its Lod value * h / 191, so the switching distance grows with the
        // projection distance. With a value of 1000 and h = 382 the limit is 2000, and an item at
        // depth 2500 moves on to the next model.
        const int32_t z = ViewDepth(item.mPos), h = DCRenderView->mProjectionDistance;
        // A chain of lower details is at most as long as the file has models: a looping chain ends there.
        uint32_t steps = PSXRegions[item.mRegion].mModelCount;
        while (z > Lod(pModel) * h / LOD_DIVISOR && NextModel(pModel) != NO_NEXT_MODEL && steps-- > 0) {
            uint8_t* pNext = Spool_GetModelData(item.mRegion, NextModel(pModel), &size);
            if (!pNext) break;
            index = NextModel(pModel);
            pModel = pNext;
        }
        // The limit of the last model in the chain doubles as the item's draw distance: beyond it
        // nothing is drawn.
        if (z > Lod(pModel) * h / LOD_DIVISOR && NextModel(pModel) == NO_NEXT_MODEL) return;
    }
    // Looked up by the index the loop settled on, not by item.mModel, so that the converted form
    // matches the chosen detail.
    const DCModel* pDC = Wibble_GetDCModel(item.mRegion, index);
    // A raw draw reads the model's own bytes: a model built at run time has no converted form.
    if (!pDC && !RawModelDraw) {
        Sys_Assert("no dc model data");
        return;
    }
    // Either the model or the item can ask for lighting. The list loop has already cleared
    // DCRenderLit, so an item that asks for none stays unlit.
    if ((pModel[0] & MODEL_LIT) || (item.mFlags & CBody::BODYFLAG_LIT)) {
        SMatrix r{};
        Math_AnglesToRotMatrix(item.mAngles, r);
        SetupLighting(item, r);
    }
    // The view is shared by the whole list, so its far value is raised for this one item and put
    // back after the emit.
    const uint16_t farZ = DCRenderView->mFar;
    if (item.mFlags & CBody::BODYFLAG_NO_FOG) DCRenderView->mFar = DCRENDER_MAX_FAR;
    SFloatMatrix m;
    ItemFloatMatrix(item, m);
    EmitModel(pModel, size, pDC, m);
    DCRenderView->mFar = farZ;
}

// Part 37 is bit 5 of word 1.
bool HiddenPart(const CSuper& s, uint32_t part) {
    // Parts past the 64 bits of the mask are always drawn.
    return part < MAX_HIDDEN_PARTS && (s.mHiddenParts[part / 32] >> (part % 32) & 1);
}

// Swaps 5 with 6 and 10 with 11, for the hero's transforms only. The caller goes on using the
// unswapped number for the model, the hidden bit and the cheat scale.
uint32_t HeroPart(bool hero, uint32_t part) {
    if (!hero) return part;
    switch (part) {
        case 5: return 6;
        case 6: return 5;
        case 10: return 11;
        case 11: return 10;
        default: return part;
    }
}
}  // namespace

void DCRender_Emit(uint8_t* pModel, uint32_t modelSize, const DCModel* pDCModel, const SFloatMatrix& matrix, bool raw) {
    if (raw)
        DCRender_DrawRawModel(pModel, modelSize, matrix, 0, pDCModel);
    else
        DCRender_DrawConvertedModel(pModel, pDCModel, matrix, 0);
}

void DCRender_SetItemMatrix(CSuper* pSuper) {
    // A superitem with its own matrix keeps the rotation it was given; only the translation is
    // refreshed. DCRender_DrawItem reads mMatrix as it stands, so this has to run first whenever
    // the angles or scale change.
    if (!(pSuper->mSuperFlags & CSuper::SUPERFLAG_OWN_MATRIX)) {
        Math_AnglesToRotMatrix(pSuper->mAngles, pSuper->mMatrix);
        if (pSuper->mFlags & CBody::BODYFLAG_SCALED) Math_ApplyItemScale(pSuper, pSuper->mMatrix);
    }
    pSuper->mMatrix.t = pSuper->mPos >> 12;
}

namespace {
// The hero's proportion cheats, a scale in the part's own space: limbs, head and the rest.
float HeroPartScale(uint32_t part) {
    const bool limb = part == 5 || part == 6 || part == 10 || part == 11 || part == 14 || part == 17;
    float k = 1.0f;
    // The stick figure wins when both cheats are on. The pulsating head multiplies whichever scale
    // was chosen.
    if (CheatStickFigure)
        k = part == 7 ? 0.7f : limb ? 0.35f : 0.25f;
    else if (CheatCartoon)
        k = part == 7 || limb ? 1.5f : part == 1 ? 0.6f : 0.45f;
    if (CheatPulsatingHead && part == 7) {
        // A triangle wave 256 ticks long: at 0 the phase is -128 and the factor 128 * 0.0046875 +
        // 1.4 = 2.0, at 128 it is down to 1.4.
        const int32_t phase = int32_t(GameTicks.load() & 255) - 128;
        k *= float(phase < 0 ? -phase : phase) * 0.0046875f + 1.4f;
    }
    return k;
}
}  // namespace

void DCRender_DrawItem(CSuper* pSuper, int32_t) {
    CSuper& s = *pSuper;
    // Taken before the mirroring below, because the geometry is mirrored in each part's matrix
    // instead; flipping both would cancel out. The translation is then replaced by mPos to keep
    // its fraction.
    SFloatMatrix itemMatrix;
    Math_MatrixToFloat(s.mMatrix, itemMatrix);
    itemMatrix.m[3][0] = float(s.mPos.x) / 4096.0f;
    itemMatrix.m[3][1] = float(s.mPos.y) / 4096.0f;
    itemMatrix.m[3][2] = float(s.mPos.z) / 4096.0f;
    itemMatrix.m[3][3] = 1.0f;
    const bool hero = pSuper == MechList;
    // The hero is the head of MechList; he tells whether anything there (a test's spy) is him.
    const uint32_t heroFlags = hero && HeroCalls.mpDrawFlags ? HeroCalls.mpDrawFlags(static_cast<CItem*>(pSuper)) : 0;
    int32_t region = s.mRegion;
    // The armour swaps the models only. The pose still comes from the superitem's own region.
    if (!SoftRenderMode && (heroFlags & HERO_DRAW_ARMOUR)) region = ArmourRegion;
    if (region < 0 || region >= MAXPSXS || !PSXRegions[region].mUsable) {
        Sys_Assert("Tried to render superitem\twithout PSX");
        return;
    }
    if (s.mModel != 0) Sys_Assert("I thought the model number was always 0 for a superitem");
    // The matrix is changed in place for mirrored superitems and put back on the last line, so a
    // return added in between would leave it flipped.
    const SMatrix saved = s.mMatrix;
    const bool mirrored = s.mSuperFlags & CSuper::SUPERFLAG_MIRROR;
    // This flip serves the lighting product in the part loop. It negates x between part and item,
    // as the float path does.
    if (mirrored)
        for (int32_t r = 0; r < 3; ++r)
            s.mMatrix.m[r][0] = int16_t(-s.mMatrix.m[r][0]);
    const int32_t z = ViewDepth(s.mPos);
    DCRenderFaded = 0;
    bool drawn = true;
    // From FogStart to FogEnd the fade runs from 255 down to 0. With 1000, 2000 and z = 1500, zf
    // is 1650 and the fade is 350 * 255 / 1000 = 89. Past the end the parts are skipped, but the
    // cleanup below still runs.
    if (FogWhiteFade) {
        const float zf = float(z) * 1.1f;
        if (zf > float(FogStart)) {
            if (zf >= float(FogEnd)) {
                drawn = false;
            } else {
                DCRenderFaded = 1;
                DCRenderFade =
                    FogEnd - FogStart < 1 ? 255 : int32_t((float(FogEnd) - zf) * 255.0f / float(FogEnd - FogStart));
            }
        }
    }
    SuperDepthBias = 1.0f;
    if (!SoftRenderMode && SuperDepthBiasOn) {
        // A depth of 500 gives 1 + 55 / 500 = 1.11. Depths under 65 keep 1, which also keeps zero
        // and negative depths out of the division.
        SuperDepthBias = float(z) - ItemDepthBias < 10.0f ? 1.0f : 1.0f + ItemDepthBias / float(z);
        if ((heroFlags & HERO_DRAW_CEILING) && (s.mPos.y >> 12) - ViewPoint.mPosition.y > 0)
            SuperDepthBias = z >= 30 ? 1.0f - 20.0f / float(z) : 1.0f;
        // Kept apart because the next superitem overwrites SuperDepthBias.
        if (hero) HeroPartsDepthBias = SuperDepthBias;
    }
    // A posed superitem brings its own transforms. Otherwise the animation is only decoded when
    // something will be drawn.
    const SShortMatrix* pTransforms =
        (s.mFlags & CBody::BODYFLAG_POSED) ? s.mpTransforms : (drawn ? Decomp_GetAnimTransform(pSuper) : nullptr);
    if (drawn && pTransforms) {
        const uint32_t parts = PSXRegions[region].mPartCount;
        // Built for the superitem's own region, which the armour need not match.
        const uint32_t transforms = M3dUtils_TransformCount(s);
        DCRender_ResetStitches();
        DCRenderSuperPass = 1;
        DCRenderMirrored = mirrored;
        const uint8_t* pModel0 = Spool_GetModelData(region, 0);
        const int16_t z16 = int16_t(z);
        const int32_t h = DCRenderView->mProjectionDistance;
        for (uint32_t i = 0; i < parts && pModel0; ++i) {
            uint32_t index = i, size = 0;
            uint8_t* pModel = Spool_GetModelData(region, index, &size);
            if (!pModel) break;
            if (!SoftRenderMode) {
                // One step down at most. The lower-detail models must lie together in part order,
                // starting at the one model 0 links to: if that is 18, part 4 uses model 22.
                if (z16 > Lod(pModel) * h / LOD_DIVISOR && NextModel(pModel) != NO_NEXT_MODEL) {
                    index = NextModel(pModel0) + i;
                    pModel = Spool_GetModelData(region, index, &size);
                    if (!pModel) break;
                }
                // One depth serves the whole superitem, so running out of detail ends the loop
                // rather than skipping a single part.
                if (z16 > Lod(pModel) * h / LOD_DIVISOR && NextModel(pModel) == NO_NEXT_MODEL) break;
            }
            if (HeroPart(hero, i) >= transforms) continue;
            // A hidden part is not skipped: it goes to the emitter with this flag raised.
            DCRenderHidden = HiddenPart(s, i);
            const SShortMatrix& t = pTransforms[HeroPart(hero, i)];
            SMatrix part{};
            for (int32_t r = 0; r < 3; ++r)
                for (int32_t c = 0; c < 3; ++c)
                    part.m[r][c] = t.m[r][c];
            if (!Math_IsMatrixScaleUniform(part)) {
                Sys_Assert("Invalid pAnimTransform.");
                continue;
            }
            // Cleared for each part, since one part's model may be lit and the next one's not.
            DCRenderLit = 0;
            if ((pModel[0] & MODEL_LIT) || (s.mFlags & CBody::BODYFLAG_LIT)) {
                SMatrix r{};
                Math_MulMatrix(s.mMatrix, part, r);
                SetupLighting(s, r);
            }
            SFloatMatrix p, m;
            Math_ShortMatrixToFloat(t, p);
            // The fourth row is included, so the part's offset shrinks with its geometry: an
            // offset of 160 becomes 10 world units.
            for (int32_t r = 0; r < 4; ++r)
                for (int32_t c = 0; c < 3; ++c)
                    p.m[r][c] *= PART_SCALE;
            if (region == int32_t(HeroRegion)) {
                const float k = HeroPartScale(i);
                // Only the three rotation rows, so a part grows or shrinks about its own origin
                // and the joints stay where the animation put them.
                for (int32_t r = 0; r < 3; ++r)
                    for (int32_t c = 0; c < 3; ++c)
                        p.m[r][c] *= k;
            }
            if (mirrored)
                for (int32_t r = 0; r < 4; ++r)
                    p.m[r][0] = -p.m[r][0];
            // Row vectors are multiplied from the left, so the part's transform comes first and
            // the item's second.
            DCRender_MulFloatMatrix(m, p, itemMatrix);
            const DCModel* pDC = Wibble_GetDCModel(region, index);
            if (!pDC) {
                Sys_Assert("no dc model data");
                continue;
            }
            EmitModel(pModel, size, pDC, m);
        }
    }
    // Plain items later in the list read the same globals, so the superitem state must not outlive
    // this call.
    DCRenderHidden = 0;
    DCRenderLit = 0;
    DCRenderFaded = 0;
    DCRenderSuperPass = 0;
    DCRenderMirrored = 0;
    s.mMatrix = saved;
}

void DCRender_DrawItemList(CBody* pList) {
    if (!pList) return;
    // The cull registers are loaded before the cull that uses them, and the cull runs before the
    // loop, which reads the culled flag.
    DCRender_LoadCullRegisters();
    DCRender_CullItems(pList);
    if (pList == EnviroList) PreProcessWibblyTextures(EnviroRegion);
    DCRenderPushback[0] = OTPushback;
    DCRenderPushback[1] = OTPushback2;
    for (CBody* p = pList; p; p = p->mpNext) {
        const bool super = p->mFlags & CBody::BODYFLAG_SUPER;
        if (p->mFlags & CBody::BODYFLAG_CULLED) {
            if (super) {
                CSuper* pSuper = static_cast<CSuper*>(p);
                // A culled superitem never reaches the draw, so its words are zeroed here rather
                // than left from an earlier frame.
                pSuper->mCullWords[0] = pSuper->mCullWords[1] = 0;
            }
            continue;
        }
        if (p->mRegion >= MAXPSXS || !PSXRegions[p->mRegion].mUsable) continue;
        SetupFaceMode(*p);
        UseColourTable(p->mRegion);
        DCRenderLit = 0;
        DCRenderFaded = 0;
        if (super) {
            CSuper* pSuper = static_cast<CSuper*>(p);
            // The superitem's own values replace the defaults for this one draw. The cast keeps
            // the low 16 bits as a signed number, so 0xFFF0 means -16.
            DCRenderPushback[0] = int16_t(pSuper->mFaceSub[0]);
            DCRenderPushback[1] = int16_t(pSuper->mFaceSub[1]);
            DCRender_DrawItem(pSuper, 0);
            DCRenderPushback[0] = OTPushback;
            DCRenderPushback[1] = OTPushback2;
        } else {
            DrawPlainItem(*p);
        }
    }
    DCRenderTinted = 0;
    DCRenderLit = 0;
    DCRenderFaded = 0;
}

void DCRender_DrawBackgrounds(CItem* pList) {
    if (!pList) return;
    PCRender_SetRenderSetting(4, 15);
    PCRender_SetRenderSetting(1, 9);
    PCRender_SetTexture(1, 0);
    int32_t count = 0;
    for (CBody* p = pList; p; p = p->mpNext)
        ++count;
    // Lists grow at the head: from the last to the first is the order the backgrounds were added in.
    for (int32_t k = count - 1; k >= 0; --k) {
        CBody* p = pList;
        for (int32_t i = 0; i < k; ++i)
            p = p->mpNext;
        if ((p->mFlags & CBody::BODYFLAG_HIDDEN) || p->mRegion >= MAXPSXS || !PSXRegions[p->mRegion].mUsable) continue;
        uint32_t size = 0;
        uint8_t* pModel = Spool_GetModelData(p->mRegion, p->mModel, &size);
        if (!pModel) continue;
        FaceModeMask = 0xFFFF0000u;
        UseColourTable(p->mRegion);
        DCRenderLit = 0;
        DCRenderTinted = 0;
        SFloatMatrix m;
        // The matrix is built from a copy with the scaled flag off, so the fixed background scale
        // replaces the item's own and the item itself stays unchanged.
        CBody unscaled = *p;
        unscaled.mFlags &= uint16_t(~CBody::BODYFLAG_SCALED);
        ItemFloatMatrix(unscaled, m);
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c)
                m.m[r][c] *= BACKGROUND_SCALE;
        // The item's position is discarded: the translation row comes from the view matrix.
        for (int32_t c = 0; c < 4; ++c)
            m.m[3][c] = ViewFloatMatrix.m[3][c];
        // The white fade is switched off around the emit only, so that backgrounds are drawn
        // without it and later draws still get it.
        const uint8_t whiteFade = FogWhiteFade;
        FogWhiteFade = 0;
        EmitModel(pModel, size, Wibble_GetDCModel(p->mRegion, p->mModel), m);
        FogWhiteFade = whiteFade;
    }
    PCRender_SetRenderSetting(1, 8);
    PCRender_SetRenderSetting(4, 14);
    PCRender_SetTexture(1, 0);
}
