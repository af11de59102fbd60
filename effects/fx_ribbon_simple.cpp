// The camera-facing textured ribbon: a strip of faces along the owner's points, drawn in face 0's texture.
#include <algorithm>

#include "core/memory/mem.h"
#include "core/probe/utils_probe.h"
#include "core/system/sys.h"
#include "effects/bit_internal.h"
#include "effects/fx_internal.h"
#include "render/pcrender.h"
#include "render/spool.h"

namespace {
constexpr int32_t NEAR_DEPTH = 100;  // view depth in whole units

void CopyTexture(SSimpleRibbonFace& face, const STextureEntry& t) {
    const uint8_t uv[8] = {t.mX0, t.mY0, t.mX1, t.mY1, t.mX2, t.mY2, t.mX3, t.mY3};
    std::copy(uv, uv + 8, face.mUV);
    face.mHandle = t.mHandle;
    face.mPage = t.mPage;
}

const STextureEntry* TextureOrLoadIcon(uint32_t checksum) {
    if (const STextureEntry* p = Spool_FindTexture(checksum)) return p;
    const uint8_t* pIcon = BitTextureGroups[BIT_GROUP_LOADICON];
    return pIcon ? Bit_FrameTexture(pIcon) : nullptr;
}
}  // namespace

CSimpleTexturedRibbon::CSimpleTexturedRibbon() = default;

CSimpleTexturedRibbon::CSimpleTexturedRibbon(int32_t faces) { Init(faces); }

CSimpleTexturedRibbon::~CSimpleTexturedRibbon() { Release(); }

void CSimpleTexturedRibbon::Release() {
    if (mpFaces) Mem_Delete(mpFaces);
    if (mpPoints) Mem_Delete(mpPoints);
    if (mpColours) Mem_Delete(mpColours);
    mpFaces = nullptr;
    mpPoints = nullptr;
    mpColours = nullptr;
    mNumFaces = mNumFacesToDisplay = 0;
}

void CSimpleTexturedRibbon::Init(int32_t faces) {
    Release();
    if (faces <= 0 || faces > 0xFFFF) {
        Sys_Assert("Zero NumFaces");
        return;
    }
    mpFaces = Fx_NewArray<SSimpleRibbonFace>(faces);
    mpPoints = Fx_NewArray<SSimpleRibbonPoint>(faces + 1);
    mpColours = Fx_NewArray<uint32_t>(faces + 1);
    if (!mpFaces || !mpPoints || !mpColours) {
        // All three arrays or none: a ribbon with faces but no points would be written through null.
        Sys_Assert("No memory for ribbon faces");
        Release();
        return;
    }
    mNumFaces = mNumFacesToDisplay = uint16_t(faces);
    for (int32_t i = 0; i < faces; ++i)
        mpFaces[i] = SSimpleRibbonFace{FACE_MADE, 0, 0, {}, 0, 0};
    for (int32_t i = 0; i <= faces; ++i) {
        mpPoints[i] = SSimpleRibbonPoint{};
        mpColours[i] = 0;
    }
}

void CSimpleTexturedRibbon::SetAdditive() {
    for (int32_t i = 0; i < mNumFaces; ++i)
        mpFaces[i].mFlags |= FACE_TRANSLUCENT | FACE_ADDITIVE;
}

void CSimpleTexturedRibbon::SetAdditiveBit() {
    for (int32_t i = 0; i < mNumFaces; ++i)
        mpFaces[i].mFlags |= FACE_ADDITIVE;
}

void CSimpleTexturedRibbon::SetTexture(const STextureEntry* pTexture) {
    if (!pTexture) {
        Sys_Assert("NULL pTex sent to SetTexture");
        return;
    }
    for (int32_t i = 0; i < mNumFaces; ++i)
        CopyTexture(mpFaces[i], *pTexture);
}

void CSimpleTexturedRibbon::SetTexture(uint32_t checksum) { SetTexture(TextureOrLoadIcon(checksum)); }

void CSimpleTexturedRibbon::SetTexturei(int32_t face, const STextureEntry* pTexture) {
    if (!pTexture) {
        Sys_Assert("NULL pTex sent to SetTexturei");
        return;
    }
    if (face < 0 || face >= mNumFaces) {
        Sys_Assert("Bad i in call to CSimpleTexturedRibbon::SetTexturei");
        return;
    }
    CopyTexture(mpFaces[face], *pTexture);
}

void CSimpleTexturedRibbon::SetTexturei(int32_t face, uint32_t checksum) {
    const STextureEntry* p = Spool_FindTexture(checksum);
    if (!p) {
        Sys_Assert("Could not find texture for ribbon");
        return;
    }
    SetTexturei(face, p);
}

void CSimpleTexturedRibbon::SetRGB(int32_t r, int32_t g, int32_t b) {
    const uint32_t colour = uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
    if (!mpColours) return;
    for (int32_t i = 0; i <= mNumFaces; ++i)
        mpColours[i] = colour;
}

void CSimpleTexturedRibbon::SetWidth(int32_t halfWidth) {
    if (!mpPoints) return;
    for (int32_t i = 0; i <= mNumFaces; ++i)
        mpPoints[i].mHalfWidth = int32_t(uint16_t(halfWidth));
}

void CSimpleTexturedRibbon::SetWidthi(int32_t point, int32_t halfWidth) {
    if (!mpPoints || point < 0 || point > mNumFaces) {
        Sys_Assert("Bad i in call to CSimpleTexturedRibbon::SetWidthi");
        return;
    }
    mpPoints[point].mHalfWidth = int32_t(uint16_t(halfWidth));
}

void CSimpleTexturedRibbon::Draw() {
    if (mNumFacesToDisplay == 0 || !mpFaces) return;
    int32_t faces = mNumFacesToDisplay;
    if (faces > mNumFaces) {
        Sys_Assert("Bad mNumFacesToDisplay");
        faces = mNumFaces;
    }
    if (2 * faces + 2 > FX_SCRATCH_VERTICES) {
        Sys_Assert("CSimpleTexturedRibbon::mNumFacesToDisplay too big to display");
        faces = MAX_DRAWN_FACES;
    }
    Fx_LoadViewMatrix();
    const SSimpleRibbonFace& first = mpFaces[0];
    const bool translucent = first.mFlags & FACE_TRANSLUCENT, additive = translucent && (first.mFlags & FACE_ADDITIVE);
    const uint32_t alpha = additive ? 0x80 : 0xFF;
    const float sx = Fx_ScaleX(), sy = Fx_ScaleY();
    SPCPerspVertex* const pLeft = FxVertexScratch;
    SPCPerspVertex* const pRight = FxVertexScratch + faces + 1;
    CVector side;
    for (int32_t i = 0; i <= faces; ++i) {
        SSimpleRibbonPoint& point = mpPoints[i];
        if (i < faces) {
            Vec_CameraFacingSide(point.mPos, mpPoints[i + 1].mPos, side);
            mpPoints[i + 1].mSide = side;
        }
        const CVector offset = side * point.mHalfWidth;
        const CVector ends[2] = {point.mPos - offset, point.mPos + offset};
        SPCPerspVertex* const out[2] = {&pLeft[i], &pRight[i]};
        for (int32_t e = 0; e < 2; ++e) {
            Fx_LoadCameraRotation();
            const SFxProjected p = Fx_Project(ends[e]);
            *out[e] = {float(p.mX) * sx, float(p.mY) * sy, p.mZ < NEAR_DEPTH ? -1.0f : p.mRhw, 0, 0,
                       Fx_ToArgb(mpColours[i], alpha)};
        }
    }
    BitSetTexture(first.mHandle, translucent ? (additive ? 2 : 1) : 0);
    for (int32_t i = 0; i < faces; ++i) {
        SPCPerspVertex a = pLeft[i], b = pRight[i], c = pLeft[i + 1], d = pRight[i + 1];
        a.u = b.u = 0.01f;
        c.u = d.u = 0.99f;
        a.v = c.v = 0.01f;
        b.v = d.v = 0.99f;
        // Every corner of face i in colour word i.
        c.mColour = d.mColour = a.mColour;
        // Left, right, next left, next right about the camera-facing side run counter-clockwise on the
        // screen, which the start-up cull state drops: the corners go right first so the face is seen.
        BitDrawTexQuad(b, a, d, c);
    }
}
