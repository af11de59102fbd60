// Line checks per second against a level-sized environment: 1600 box-shaped bodies of five faces each
// (8000 faces) on a 20 x 20 zone grid, probed by short horizontal, long horizontal and vertical segments.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/math/matrix.h"
#include "core/util/rand.h"
#include "render/spool.h"
#include "world/coll.h"
#include "world/base/item.h"
#include "world/zone.h"

namespace {
// Builds one box model in memory, gives it and a grid of bodies to a region slot and the zone
// grid, then times collision checks of 1024 prepared lines against them. BuildLevel wraps the
// bytes from BoxModel as the region's image and writes the zone data that lists the bodies by
// cell. BM_LineChecks does the set-up, the timed loop and the clearing of the globals; its SLevel
// must outlive the checks, because the region points into its vectors.
constexpr int REGION = 3;
constexpr int32_t U = 4096;
constexpr int32_t SIDE = 40;      // bodies per row
constexpr int32_t SPACING = 250;  // whole units between bodies
constexpr int32_t CELLS = 20;

// Low byte first: 0x1234 goes out as 34 12, and Put32 sends its low half first to match.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, uint16_t(v));
    Put16(b, uint16_t(v >> 16));
}

// A 100-unit box open at the top: a floor and four walls, each quad with its own normal.
std::vector<uint8_t> BoxModel() {
    std::vector<uint8_t> m;
    Put16(m, 0);
    Put16(m, 8);
    Put16(m, 8);
    Put16(m, 5);
    Put32(m, 200u << 12);
    // Each word holds one axis, the lower bound in the high half and the upper in the low half:
    // -50 and 50 give 0xFFCE0032.
    for (int k = 0; k < 3; ++k)
        Put32(m, uint32_t(uint16_t(-50)) << 16 | 50);
    Put32(m, 0);
    const int16_t c[8][3] = {{-50, 50, -50},  {50, 50, -50},  {-50, 50, 50},  {50, 50, 50},
                             {-50, -50, -50}, {50, -50, -50}, {-50, -50, 50}, {50, -50, 50}};
    for (const auto& v : c) {
        Put16(m, uint16_t(v[0]));
        Put16(m, uint16_t(v[1]));
        Put16(m, uint16_t(v[2]));
        Put16(m, 0);
    }
    const int16_t n[8][3] = {{0, -4096, 0}, {0, 0, 4096}, {0, 0, -4096}, {4096, 0, 0}, {-4096, 0, 0}, {}, {}, {}};
    for (const auto& v : n) {
        Put16(m, uint16_t(v[0]));
        Put16(m, uint16_t(v[1]));
        Put16(m, uint16_t(v[2]));
        Put16(m, 0);
    }
    // Corners run in strip order, not round the edge: 2, 3, 0, 1 is one side of the floor, then
    // the opposite side.
    const uint8_t faces[5][4] = {{2, 3, 0, 1}, {6, 7, 2, 3}, {5, 4, 1, 0}, {7, 5, 3, 1}, {4, 6, 0, 2}};
    for (int f = 0; f < 5; ++f) {
        Put32(m, 4u << 18);
        for (uint8_t v : faces[f])
            m.push_back(v);
        Put32(m, 0);
        // Face f uses normal f, given as its index times 8, which is also its byte offset among
        // normals of four 16-bit values.
        Put32(m, uint32_t(f * 8));
    }
    return m;
}

struct SLevel {
    std::vector<uint8_t> image;
    std::vector<CBody> bodies;
    std::vector<uint8_t> zone;
};

void BuildLevel(SLevel& level) {
    const std::vector<uint8_t> model = BoxModel();
    level.image.assign(20, 0);
    // The low byte of the one-entry model table at offset 16: the model starts at byte 20, as
    // mModelOffsets repeats below.
    level.image[16] = 20;
    level.image.insert(level.image.end(), model.begin(), model.end());
    SPSXRegion& r = PSXRegions[REGION];
    r = SPSXRegion{};
    r.mName[0] = 'b';
    r.mpImage = level.image.data();
    r.mImageSize = uint32_t(level.image.size());
    r.mModelTable = 16;
    r.mModelCount = 1;
    r.mModelOffsets = {20};
    r.mModelSizes = {uint32_t(model.size())};
    level.bodies.assign(SIDE * SIDE, CBody());
    const int32_t extent = SIDE * SPACING;
    const int32_t cell = extent / CELLS;
    std::vector<std::vector<uint32_t>> cells(CELLS * CELLS);
    for (int32_t i = 0; i < SIDE * SIDE; ++i) {
        CBody& b = level.bodies[size_t(i)];
        const int32_t x = (i % SIDE) * SPACING + SPACING / 2, z = (i / SIDE) * SPACING + SPACING / 2;
        b.mPos = CVector(x * U, 0, z * U);
        b.mRegion = REGION;
        // A cell is 500 units wide, so it takes 2 x 2 bodies: body 41 at (375, 375) goes to cell
        // 0, body 2 at x 625 to cell 1. Boxes reach only 50 units from their centres and cross no
        // cell edge, so one listing each is enough.
        cells[size_t((z / cell) * CELLS + x / cell)].push_back(uint32_t(i));
    }
    r.mpItems = level.bodies.data();
    r.mItemCount = int32_t(level.bodies.size());
    EnviroRegion = REGION;
    for (int32_t v : {0, 0, extent * U, extent * U})
        Put32(level.zone, uint32_t(v));
    Put16(level.zone, CELLS);
    Put16(level.zone, CELLS);
    for (const auto& c : cells) {
        Put32(level.zone, 0);
        Put32(level.zone, 0);
        Put32(level.zone, uint32_t(c.size()));
        for (uint32_t i : c)
            Put32(level.zone, i);
        Put32(level.zone, 0);
    }
    Zone_Build(0, level.zone);
}

void BM_LineChecks(benchmark::State& state) {
    Math_BuildSinCosTable();
    SLevel level;
    BuildLevel(level);
    const int32_t length = int32_t(state.range(0));
    const bool vertical = state.range(1) != 0;
    Rand_Seed(1234);
    const int32_t extent = SIDE * SPACING;
    std::vector<SLineCheck> lines(1024);
    for (SLineCheck& c : lines) {
        const int32_t x = Rand_Int(extent), z = Rand_Int(extent);
        c.mStart = CVector(x * U, -200 * U, z * U);
        if (vertical) {
            c.mEnd = CVector(x * U, 200 * U, z * U);
        } else {
            // The line falls 250 units, from y -200 to the floor's height of 50, while it covers
            // the length. Shifting by 12 removes the sine's scale before U is applied: a sine of
            // 2048 with length 300 gives 150 units.
            const int32_t yaw = Rand_Int(4096);
            c.mEnd =
                c.mStart + CVector(((Math_Sin(yaw) * length) >> 12) * U, 250 * U, ((Math_Cos(yaw) * length) >> 12) * U);
        }
    }
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        // The mask wraps the index and works only while the number of lines is a power of two,
        // here 1024.
        SLineCheck& c = lines[i++ & 1023];
        Coll_InitLine(&c);
        hits += size_t(Coll_CheckLine(&c, 0));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["hit_fraction"] = double(hits) / double(state.iterations());
    // The globals are cleared before the function returns, since the region would otherwise point
    // into vectors freed with the level.
    Zone_ClearAll();
    EnviroRegion = -1;
    PSXRegions[REGION] = SPSXRegion{};
}
}  // namespace

BENCHMARK(BM_LineChecks)->Args({300, 0})->Args({3000, 0})->Args({0, 1});
