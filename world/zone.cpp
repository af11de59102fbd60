// The zone grid of the environment: its build from the environment file's zone chunk, its clearing, and
// the exact walk over the cells a segment crosses.
#include "world/zone.h"

#include <vector>

#include "core/system/sys.h"
#include "core/util/reader.h"
#include "render/spool.h"
#include "world/base/item.h"

SZoneGrid ZoneGrid;

namespace {
// The cells' pointer arrays, null-terminated one after the other; the grid's cells point into it.
std::vector<CBody*> ZoneItems;

CBody* const EmptyCell[1] = {nullptr};

void ClearGrid() {
    ZoneGrid = SZoneGrid{};
    std::vector<CBody*>().swap(ZoneItems);
}

// One axis of the walk: the boundaries in increasing order and, for each, whether a point exactly on
// it lies on its upper side. State s counts the boundaries a point has passed: 0 is below the grid,
// 1 .. n - 1 the cells, n above it.
struct SAxis {
    int32_t mBound[ZONE_MAX_CELLS + 1];
    bool mUpper[ZONE_MAX_CELLS + 1];
    int32_t mCount = 0;

    int32_t StateOf(int32_t v) const {
        int32_t s = 0;
        while (s < mCount && (mUpper[s] ? v >= mBound[s] : v > mBound[s]))
            ++s;
        return s;
    }
};

void MakeAxis(SAxis& axis, int32_t lo, int32_t hi, int32_t size, int32_t count) {
    axis.mCount = 0;
    axis.mBound[axis.mCount] = lo;
    axis.mUpper[axis.mCount++] = true;
    for (int32_t k = 1; k < count; ++k) {
        const int64_t b = int64_t(lo) + int64_t(k) * size;
        if (b >= hi) break;  // rows the rectangle does not reach
        axis.mBound[axis.mCount] = int32_t(b);
        axis.mUpper[axis.mCount++] = true;
    }
    axis.mBound[axis.mCount] = hi;
    axis.mUpper[axis.mCount++] = false;
}

// A change of state along the segment at t = mNum / mDen: at that very point (mAt), or just after it.
struct SEvent {
    uint64_t mNum, mDen;
    int32_t mStep;  // +1 or -1
    bool mAt;
};

int32_t MakeEvents(const SAxis& axis, int32_t v0, int32_t v1, SEvent* pOut) {
    const int64_t d = int64_t(v1) - v0;
    if (d == 0) return 0;  // the axis never changes: stepping it would walk the wrong column
    const uint64_t den = uint64_t(d < 0 ? -d : d);
    int32_t n = 0;
    if (d > 0) {
        for (int32_t i = 0; i < axis.mCount; ++i) {
            const int32_t b = axis.mBound[i];
            const bool crosses = axis.mUpper[i] ? (v0 < b && b <= v1) : (v0 <= b && b < v1);
            if (crosses) pOut[n++] = {uint64_t(int64_t(b) - v0), den, +1, axis.mUpper[i]};
        }
    } else {
        for (int32_t i = axis.mCount - 1; i >= 0; --i) {
            const int32_t b = axis.mBound[i];
            const bool crosses = axis.mUpper[i] ? (v1 < b && b <= v0) : (v1 <= b && b < v0);
            if (crosses) pOut[n++] = {uint64_t(int64_t(v0) - b), den, -1, !axis.mUpper[i]};
        }
    }
    return n;
}

// <0, 0, >0 as a's time is before, equal to or after b's. Numerators never exceed their denominators,
// which are below 2^32, so the products fit.
int32_t CompareTimes(const SEvent& a, const SEvent& b) {
    const uint64_t l = a.mNum * b.mDen, r = b.mNum * a.mDen;
    return l < r ? -1 : l > r ? 1 : 0;
}
}  // namespace

void Zone_Build(int32_t zone, std::span<uint8_t> data) {
    if (zone != 0) {
        Sys_Assert("EnvIndex not zero");
        return;
    }
    ClearGrid();
    const char* pName = EnviroRegion >= 0 && EnviroRegion < MAXPSXS ? PSXRegions[EnviroRegion].mName : "";
    CByteReader rd(data);
    SZoneGrid g;
    g.mMinX = rd.s32();
    g.mMinZ = rd.s32();
    g.mMaxX = rd.s32();
    g.mMaxZ = rd.s32();
    g.mCountX = rd.s16();
    g.mCountZ = rd.s16();
    if (!rd.ok()) {
        Sys_Assert("%s.psx: the zone chunk is too short", pName);
        return;
    }
    if (g.mCountX > ZONE_MAX_CELLS) {
        Sys_Assert("ZONE WIDTH TOO LARGE");
        return;
    }
    if (g.mCountZ > ZONE_MAX_CELLS) {
        Sys_Assert("ZONE HEIGHT\tTOO LARGE");
        return;
    }
    if (g.mCountX <= 0 || g.mCountZ <= 0 || g.mMaxX <= g.mMinX || g.mMaxZ <= g.mMinZ) {
        Sys_Assert("%s.psx: the zone grid has no cells", pName);
        return;
    }
    g.mCellSize = int32_t((int64_t(g.mMaxX) - g.mMinX) / g.mCountX);
    if (g.mCellSize <= 0) {
        Sys_Assert("%s.psx: the zone grid has no cells", pName);
        return;
    }

    // A first pass checks every record and counts the pointers, so the storage never moves.
    const SPSXRegion* pRegion = EnviroRegion >= 0 && EnviroRegion < MAXPSXS ? &PSXRegions[EnviroRegion] : nullptr;
    const uint32_t items = pRegion && pRegion->mpItems ? uint32_t(pRegion->mItemCount) : 0;
    const size_t recordsAt = 20;
    const int32_t cells = g.mCountX * g.mCountZ;
    size_t total = 0;
    for (int32_t c = 0; c < cells; ++c) {
        rd.skip(8);
        const uint32_t n = rd.u32();
        if (!rd.ok() || n > rd.remaining() / 4) {
            Sys_Assert("%s.psx: zone cell %d runs past the chunk", pName, int(c));
            return;
        }
        for (uint32_t i = 0; i < n; ++i)
            if (const uint32_t index = rd.u32(); index >= items) {
                Sys_Assert("%s.psx: zone cell %d names item %u of %u", pName, int(c), index, items);
                return;
            }
        if (rd.u32() != 0 || !rd.ok()) {
            Sys_Assert("%s.psx: zone cell %d is not terminated", pName, int(c));
            return;
        }
        total += n + 1;
    }

    ZoneItems.reserve(total);
    rd.at(recordsAt);
    for (int32_t iz = 0; iz < g.mCountZ; ++iz)
        for (int32_t ix = 0; ix < g.mCountX; ++ix) {
            rd.skip(8);
            const uint32_t n = rd.u32();
            const size_t first = ZoneItems.size();
            for (uint32_t i = 0; i < n; ++i)
                ZoneItems.push_back(&pRegion->mpItems[rd.u32()]);
            ZoneItems.push_back(nullptr);
            rd.skip(4);
            g.mpCells[ix * ZONE_MAX_CELLS + iz] = n ? &ZoneItems[first] : EmptyCell;
        }
    g.mInUse = 1;
    ZoneGrid = g;
}

void Zone_Clear(int32_t zone) {
    if (zone <= 0) ClearGrid();
}

void Zone_ClearAll() { Zone_Clear(0); }

void Zone_Install() { SpoolZoneCalls = {Zone_Build, Zone_Clear}; }

int32_t Zone_CellsOnLine(const CVector& start, const CVector& end, SZoneCell* pCells) {
    const SZoneGrid& g = ZoneGrid;
    if (!g.mInUse) {
        Sys_Assert("No zone information");
        return 0;
    }
    SAxis ax, az;
    MakeAxis(ax, g.mMinX, g.mMaxX, g.mCellSize, g.mCountX);
    MakeAxis(az, g.mMinZ, g.mMaxZ, g.mCellSize, g.mCountZ);
    int32_t sx = ax.StateOf(start.x), sz = az.StateOf(start.z);
    int32_t count = 0;
    auto visit = [&]() {
        if (sx > 0 && sx < ax.mCount && sz > 0 && sz < az.mCount) pCells[count++] = {int16_t(sx - 1), int16_t(sz - 1)};
    };
    visit();
    if (start.x == end.x && start.z == end.z) {
        if (count == 0) Sys_Assert("Zone index out of range");
        return count;
    }

    SEvent ex[ZONE_MAX_CELLS + 1], ez[ZONE_MAX_CELLS + 1];
    const int32_t nx = MakeEvents(ax, start.x, end.x, ex);
    const int32_t nz = MakeEvents(az, start.z, end.z, ez);
    int32_t i = 0, j = 0;
    while (i < nx || j < nz) {
        const int32_t order = i == nx ? 1 : j == nz ? -1 : CompareTimes(ex[i], ez[j]);
        if (order < 0) {
            sx += ex[i++].mStep;
        } else if (order > 0) {
            sz += ez[j++].mStep;
        } else if (ex[i].mAt == ez[j].mAt) {
            // Through a corner: both change at one point, and the cells beside the corner are not entered.
            sx += ex[i++].mStep;
            sz += ez[j++].mStep;
        } else if (ex[i].mAt) {
            sx += ex[i++].mStep;
            visit();
            sz += ez[j++].mStep;
        } else {
            sz += ez[j++].mStep;
            visit();
            sx += ex[i++].mStep;
        }
        visit();
    }
    return count;
}
