// Line-check worlds built in memory: models of single faces written with the model-file writer, an
// environment region of bodies with a zone grid over them, and items of the environmental-object list.
#pragma once

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "core/probe/utils_probe.h"
#include "tests/fixtures/zone_writer.h"
#include "tests/world/world_fixture.h"
#include "world/coll.h"
#include "world/zone.h"

struct SCorner {
    int16_t x, y, z;
};

class CCollTest : public CWorldTest {
protected:
    void SetUp() override {
        CWorldTest::SetUp();
        EnviroRegion = -1;
        Zone_ClearAll();
    }
    void TearDown() override {
        Zone_ClearAll();
        EnviroRegion = -1;
        CollCameraFacesOnly = CollBit17FacesOnly = CollIncludeBit21Faces = CollCheckingObjects = 0;
        CWorldTest::TearDown();
    }

    // One face (a quad, or a triangle of the first three corners) with its model normal; word12 gives the
    // collision classes (the normal's offset, 0, is added).
    static ByteVec FaceModel(const std::array<SCorner, 4>& c, SCorner normal, uint32_t classes = 0,
                             bool triangle = false, bool zone = false) {
        SPsxModel m;
        int16_t lo[3] = {32767, 32767, 32767}, hi[3] = {-32768, -32768, -32768};
        for (const SCorner& v : c) {
            m.vertices.push_back({v.x, v.y, v.z, 0});
            const int16_t p[3] = {v.x, v.y, v.z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }
        m.normals.assign(4, {normal.x, normal.y, normal.z, 0});
        for (int k = 0; k < 3; ++k)
            m.bounds[size_t(k)] = uint32_t(uint16_t(lo[k])) << 16 | uint16_t(hi[k]);
        SPsxFace f;
        f.flags = triangle ? 0x10 : 0;
        f.v = {0, 1, 2, uint8_t(triangle ? 2 : 3)};
        f.word12 = classes | (zone ? uint32_t(COLL_FACE_ZONE) << 24 : 0);
        m.faces = {f};
        ByteVec bytes = Psx_WriteModel(m);
        // The bounding radius (20.12) at 8: the largest corner extent on any axis, doubled.
        int32_t r = 0;
        for (int k = 0; k < 3; ++k)
            r = std::max({r, std::abs(int32_t(lo[k])), std::abs(int32_t(hi[k]))});
        const uint32_t radius = uint32_t(2 * r) << 12;
        for (int i = 0; i < 4; ++i)
            bytes[size_t(8 + i)] = uint8_t(radius >> (8 * i));
        return bytes;
    }

    // A square wall in the plane z = 0 from -size to size, facing +Z (toward a viewer at z > 0).
    static ByteVec WallModel(int16_t size, uint32_t classes = 0, bool zone = false) {
        return FaceModel({{{int16_t(-size), int16_t(-size), 0},
                           {int16_t(-size), size, 0},
                           {size, int16_t(-size), 0},
                           {size, size, 0}}},
                         {0, 0, 4096}, classes, false, zone);
    }

    // Region REGION's models, with the offsets and sizes a load would have checked.
    SPSXRegion& SetModels(const std::vector<ByteVec>& models) {
        SPSXRegion& r = SetModelRegion(models);
        r.mModelOffsets.clear();
        r.mModelSizes.clear();
        uint32_t at = uint32_t(16 + 4 * models.size());
        for (const ByteVec& m : models) {
            r.mModelOffsets.push_back(at);
            r.mModelSizes.push_back(uint32_t(m.size()));
            at += uint32_t(m.size());
        }
        return r;
    }

    // Region REGION as the environment: one body per position (model i for body i, or model 0 when
    // there are fewer models), and a 4 x 4 grid of 1000-unit cells from (-2000, -2000) whose every
    // cell lists every body.
    void SetEnviro(const std::vector<ByteVec>& models, const std::vector<CVector>& positions) {
        SPSXRegion& r = SetModels(models);
        mBodies.assign(positions.size(), CBody());
        for (size_t i = 0; i < positions.size(); ++i) {
            mBodies[i].mPos = positions[i];
            mBodies[i].mModel = uint16_t(i < models.size() ? i : 0);
            mBodies[i].mRegion = REGION;
        }
        r.mpItems = mBodies.data();
        r.mItemCount = int32_t(mBodies.size());
        EnviroRegion = REGION;
        SZoneChunk z{-2000 * U, -2000 * U, 2000 * U, 2000 * U, 4, 4, {}};
        std::vector<uint32_t> all;
        for (uint32_t i = 0; i < positions.size(); ++i)
            all.push_back(i);
        z.cells.assign(16, all);
        mZone = Zone_WriteChunk(z);
        Zone_Build(0, mZone);
    }

    // An item of the environmental-object list with model m of REGION.
    CItem* AddObject(const CVector& pos, uint16_t model = 0) {
        auto* p = new CItem;
        p->mPos = pos;
        p->mRegion = REGION;
        p->mModel = model;
        p->AddToList(&EnvironmentalObjectList);
        return p;
    }

    static SLineCheck Line(const CVector& a, const CVector& b) {
        SLineCheck c = {};
        c.mStart = a;
        c.mEnd = b;
        Coll_InitLine(&c);
        return c;
    }

    std::vector<CBody> mBodies;
    ByteVec mZone;
};
