// The zone grid: the environment split in the ground plane into at most 20 x 20 cells, each listing the
// environment items that reach into it, and the walk over the cells a segment crosses. Main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "core/math/vector.h"

class CBody;

constexpr int32_t ZONE_MAX_CELLS = 20;  // per axis
// A walk meets at most one cell per boundary crossed, plus its first cell.
constexpr int32_t ZONE_MAX_WALK = 2 * (ZONE_MAX_CELLS + 1) + 1;

struct SZoneGrid {
    int32_t mInUse = 0;
    int32_t mMinX = 0, mMinZ = 0;  // 20.12
    int32_t mMaxX = 0, mMaxZ = 0;
    int32_t mCellSize = 0;  // (max x - min x) / count x, 20.12
    int16_t mCountX = 0, mCountZ = 0;
    // Cell (ix, iz) at ix * 20 + iz: a null-terminated array of environment items.
    CBody* const* mpCells[ZONE_MAX_CELLS * ZONE_MAX_CELLS] = {};
};
extern SZoneGrid ZoneGrid;

struct SZoneCell {
    int16_t mX, mZ;
    bool operator==(const SZoneCell&) const = default;
};

// Builds the grid from the environment file's zone chunk, resolving item indices against the
// environment region's items. Bad data leaves the grid unused.
void Zone_Build(int32_t zone, std::span<uint8_t> data);
// Index 0 or less: the grid is unused and every cell empty.
void Zone_Clear(int32_t zone);
void Zone_ClearAll();
// Connects the two above to the spool's loading of the environment file: the start-up does it once, as
// do the test main and the harnesses that load levels.
void Zone_Install();

// The cells whose area holds a point of the segment's ground-plane projection, in order along the
// segment, each once. A point on a boundary between cells belongs to the cell above it; the grid's
// maximum edges belong to the last column and row. Returns the count written to pCells (at most
// ZONE_MAX_WALK); 0 with "No zone information" while the grid is unused.
int32_t Zone_CellsOnLine(const CVector& start, const CVector& end, SZoneCell* pCells);
