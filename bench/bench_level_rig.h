// A level-sized environment (60 items of 196 lit, textured quads: 11760 faces) loaded through the
// Spool manager, with a view over it, and a capture of the polygons one frame of it sends to the draw
// back end.
#pragma once

#include <vector>

#include "D3d/dxpoly.h"
#include "bench/bench_render_keep.h"
#include "bench/bench_spool_rig.h"
#include "core/math/matrix.h"
#include "render/dcrender.h"
#include "render/pcrender.h"
#include "render/spool.h"
#include "render/wibble.h"
#include "tests/fixtures/psx_writer.h"

namespace bench_level {
constexpr int32_t ITEMS_X = 10, ITEMS_Z = 6, GRID = 15, SPACING = 64;

inline ByteVec MakeLevel() {
    SPsxModel m;
    m.flags = 0x08;
    m.word24 = -1;
    m.word26 = -1;
    for (int16_t z = 0; z < GRID; ++z)
        for (int16_t x = 0; x < GRID; ++x) {
            m.vertices.push_back({int16_t(x * SPACING), int16_t(-((x * z) % 7) * 8), int16_t(-z * SPACING), 0});
            m.normals.push_back({0, -4096, 0, 0});
        }
    const int32_t span = (GRID - 1) * SPACING;
    m.bounds = {uint32_t(0) << 16 | uint32_t(span), uint32_t(uint16_t(-56)) << 16, uint32_t(uint16_t(-span)) << 16};
    m.radius = span * 2 << 12;
    for (uint32_t i = 0; i < (GRID - 1) * (GRID - 1); ++i) {
        const uint8_t x = uint8_t(i % (GRID - 1)), z = uint8_t(i / (GRID - 1));
        SPsxFace f;
        f.flags = 0x3 | 0x04;  // textured and lit
        const uint8_t a = uint8_t(z * GRID + x);
        f.v = {uint8_t(a + GRID), uint8_t(a + GRID + 1), a, uint8_t(a + 1)};
        f.colour = 0x808080;
        f.uv = {0, 0, 63, 0, 0, 63, 63, 63};
        m.faces.push_back(f);
    }
    while (m.normals.size() < m.vertices.size() + m.faces.size())
        m.normals.push_back({0, -4096, 0, 0});
    SPsxFile file;
    file.models.push_back(Psx_WriteModel(m));
    file.modelChecksums.push_back(0x6000);
    for (int32_t iz = 0; iz < ITEMS_Z; ++iz)
        for (int32_t ix = 0; ix < ITEMS_X; ++ix) {
            SPsxItem it;
            it.pos = {(ix - ITEMS_X / 2) * span * 4096, 0, -iz * span * 4096};
            file.items.push_back(it);
        }
    file.textures = {0xBE0D};
    file.palettes256.push_back({9, std::vector<uint16_t>(256, 0x7FFF)});
    file.records.push_back({0, 256, 9, 0, 64, 64, ByteVec(64 * 64, 3)});
    return Psx_WriteFile(file);
}

inline std::vector<SDXPoly> Frame;
inline void Keep(SDXPoly* pPoly, int32_t, int32_t, float) { Frame.push_back(*pPoly); }

struct SLevelRig {
    CBenchRenderKeep mKeep;  // first made, last gone: the renderer goes back as it was after the level is dropped
    CBenchSpoolRig mRig{"level", MakeLevel(), 32u << 20};
    bool mOk = false;

    SLevelRig() {
        if (!mRig.ok()) return;
        Math_BuildSinCosTable();
        Wibble_InitRender();
        PCRender_Init();
        mOk = Spool_PSX("level", 1) >= 0 && EnviroList;
        // Above the near edge of the field, looking along -z and 30 degrees down.
        ViewPoint.mPosition = CVector(0, -1200, 600);
        ViewPoint.mOrientation = SMatrix{{{-4096, 0, 0}, {0, 3547, 2048}, {0, 2048, -3547}}, 0, ViewPoint.mPosition};
    }
    ~SLevelRig() {
        Frame.clear();
        Frame.shrink_to_fit();
    }

    void RenderFrame() {
        Frame.clear();
        PCRenderSubmit = Keep;
        DCRender_SetupFrame(&ViewPoint, &RenderView, nullptr);
        DCRender_DrawItemList(EnviroList);
        PCRender_EndFrame(0);
        PCRenderSubmit = DXPOLY_SubmitPoly;
    }
};

}  // namespace bench_level
