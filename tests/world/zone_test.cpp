// The zone grid: building it from the environment file's chunk, refusing bad chunks, and the cells a
// segment's walk visits.
#include <vector>

#include "tests/world/coll_fixture.h"

namespace {
using Cells = std::vector<SZoneCell>;

// Copies the n cells found into a vector, so a row compares their order as well as their number; a
// count of 0 gives an empty vector.
Cells Walk(const CVector& a, const CVector& b) {
    SZoneCell cells[ZONE_MAX_WALK];
    const int32_t n = Zone_CellsOnLine(a, b, cells);
    return Cells(cells, cells + n);
}

CVector At(int32_t x, int32_t z) { return CVector(x * U, 0, z * U); }
}  // namespace

class ZoneTest : public CCollTest {
protected:
    // Four by four cells of 100 units from the origin, cell (ix, iz) listing body ix.
    void BuildSmallGrid() {
        // The bodies stand at the cell centres of the first z row, but each cell's list comes from
        // the chunk and not from these positions: cell (2, 1) lists body 2 although it stands in
        // cell (2, 0).
        SetEnviro({WallModel(10)}, {At(50, 50), At(150, 50), At(250, 50), At(350, 50)});
        SZoneChunk z{0, 0, 400 * U, 400 * U, 4, 4, {}};
        // Records are written row by row with x running fastest, so record iz * 4 + ix is cell
        // (ix, iz). The last one, cell (3, 3), gets no items.
        for (uint32_t iz = 0; iz < 4; ++iz)
            for (uint32_t ix = 0; ix < 4; ++ix)
                z.cells.push_back(ix == 3 && iz == 3 ? std::vector<uint32_t>{} : std::vector<uint32_t>{ix});
        mZone = Zone_WriteChunk(z);
        Zone_Build(0, mZone);
    }
};

TEST_F(ZoneTest, BuildResolvesItemsAndEmptyCells) {
    BuildSmallGrid();
    ASSERT_EQ(ZoneGrid.mInUse, 1);
    EXPECT_EQ(ZoneGrid.mCellSize, 100 * U);
    EXPECT_EQ(ZoneGrid.mCountX, 4);
    // The table is indexed by x first, with a stride of ZONE_MAX_CELLS and not the grid's own
    // count of 4. This is ix 2, iz 1, hence body 2; with the axes swapped it would be body 1.
    CBody* const* cell = ZoneGrid.mpCells[2 * ZONE_MAX_CELLS + 1];
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell[0], &mBodies[2]);
    EXPECT_EQ(cell[1], nullptr);
    // An empty record still has a list, holding just the null terminator, so the slot can be
    // dereferenced.
    EXPECT_EQ(ZoneGrid.mpCells[3 * ZONE_MAX_CELLS + 3][0], nullptr);  // a record with no items
    Zone_Clear(0);
    EXPECT_EQ(ZoneGrid.mInUse, 0);
    EXPECT_EQ(ZoneGrid.mpCells[2 * ZONE_MAX_CELLS + 1], nullptr);
    EXPECT_TRUE(Walk(At(50, 50), At(60, 60)).empty());
    EXPECT_TRUE(mCapture->Saw("No zone information"));
}

TEST_F(ZoneTest, BadChunksLeaveTheGridUnused) {
    SetEnviro({WallModel(10)}, {At(0, 0), At(10, 0)});
    struct SRow {
        const char* what;
        SZoneChunk zone;
        int32_t index;
        size_t cut;  // bytes dropped from the end
        const char* trace;
    };
    // The base for the rows below. Each variant changes one thing, so the expected trace belongs
    // to that change.
    const SZoneChunk good{0, 0, 400 * U, 400 * U, 2, 2, {{0}, {1}, {0, 1}, {}}};
    SZoneChunk wide = good, high = good, none = good, bad = good, open = good, flat = good;
    wide.countX = 21;
    high.countZ = 21;
    none.countX = 0;
    bad.cells[2] = {0, 2};  // the region has two bodies
    open.terminator = 7;
    // Leaves no width to divide into cells, although the counts are valid.
    flat.maxX = flat.minX;
    const SRow rows[] = {
        {"width above 20", wide, 0, 0, "ZONE WIDTH TOO LARGE"},
        {"height above 20", high, 0, 0, "ZONE HEIGHT\tTOO LARGE"},
        {"no cells", none, 0, 0, "has no cells"},
        {"no width", flat, 0, 0, "has no cells"},
        {"item index past the items", bad, 0, 0, "names item 2 of 2"},
        {"record not terminated", open, 0, 0, "is not terminated"},
        {"truncated", good, 0, 6, "runs past the chunk"},
        {"second grid", good, 1, 0, "EnvIndex not zero"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Without a clear and a new capture for each row, a grid or a trace left by an earlier row
        // could decide this one.
        Zone_ClearAll();
        mCapture = std::make_unique<CTraceCapture>();
        ByteVec data = Zone_WriteChunk(row.zone);
        data.resize(data.size() - row.cut);
        Zone_Build(row.index, data);
        EXPECT_EQ(ZoneGrid.mInUse, 0);
        EXPECT_TRUE(mCapture->Saw(row.trace));
        // No slot may be left half built. The row with the bad item is the telling one, as its
        // first two records are valid and come before the refused one.
        for (CBody* const* cell : ZoneGrid.mpCells)
            EXPECT_EQ(cell, nullptr);
    }
    // The good chunk builds.
    ByteVec data = Zone_WriteChunk(good);
    // The same chunk was refused above when cut by 6 bytes and when given index 1, so building it
    // whole at index 0 shows that its contents were not the cause.
    Zone_Build(0, data);
    EXPECT_EQ(ZoneGrid.mInUse, 1);
}

TEST_F(ZoneTest, SegmentsVisitTheCellsTheyCross) {
    BuildSmallGrid();
    struct SRow {
        const char* what;
        CVector a, b;
        Cells cells;
    };
    // A boundary belongs to the cell on its higher side, so x = 100 is in column 1, except that
    // the maximum edge x = 400 counts as column 3. The corner (100, 100) is therefore in cell (1,
    // 1), which the walk from (0, 1) to (1, 0) has to visit. In the steeper diagonal z reaches 100
    // at x = 181 and 200 at x = 371, which puts the z steps in columns 1 and 3.
    const SRow rows[] = {
        {"inside one cell", At(50, 50), At(60, 70), {{0, 0}}},
        {"along x", At(50, 50), At(350, 50), {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"along z exactly on a cell boundary", At(100, 50), At(100, 350), {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
        {"along z on a boundary, backwards", At(100, 350), At(100, 50), {{1, 3}, {1, 2}, {1, 1}, {1, 0}}},
        {"through a corner", At(50, 50), At(150, 150), {{0, 0}, {1, 1}}},
        {"through a corner the other way", At(50, 150), At(150, 50), {{0, 1}, {1, 1}, {1, 0}}},
        {"one 1/4096 unit above a corner", At(50, 50), At(150, 150) + CVector(0, 0, 2), {{0, 0}, {0, 1}, {1, 1}}},
        {"one 1/4096 unit right of a corner", At(50, 50), At(150, 150) + CVector(2, 0, 0), {{0, 0}, {1, 0}, {1, 1}}},
        {"a long shallow diagonal", At(10, 10), At(390, 110), {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}}},
        {"a steeper diagonal", At(10, 10), At(390, 210), {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {3, 2}}},
        {"ending on a boundary", At(50, 50), At(100, 50), {{0, 0}, {1, 0}}},
        {"leaving a cell backwards onto its boundary", At(150, 50), At(100, 50), {{1, 0}}},
        {"wholly outside", At(-50, -50), At(-10, 500), {}},
        {"outside beyond a corner", At(-100, 350), At(50, 500), {}},
        {"entering from outside", At(-100, 50), At(150, 50), {{0, 0}, {1, 0}}},
        {"crossing the whole grid", At(-100, 250), At(500, 250), {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
        {"a point on the maximum x edge", At(400, 50), At(400, 50), {{3, 0}}},
        {"along the maximum x edge", At(400, 50), At(400, 150), {{3, 0}, {3, 1}}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Walk(row.a, row.b), row.cells);
    }
    // None of the rows may report a bad index, not even the segments that miss the grid. A single
    // point outside does report one, and still yields no cells.
    EXPECT_FALSE(mCapture->Saw("Zone index out of range"));
    EXPECT_TRUE(Walk(At(500, 50), At(500, 50)).empty());
    EXPECT_TRUE(mCapture->Saw("Zone index out of range"));
}
