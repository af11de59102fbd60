// The per-frame colour pulses: entries of a region's vertex-colour table that cycle through colour keys,
// each packet keeping its current key and time in the model data.
#include "core/system/sys.h"
#include "render/dcrender.h"
#include "render/model.h"
#include "render/spool.h"
#include "render/wibble.h"

void DCRender_PreProcessColourPulses(int32_t region) {
    if (region < 0 || region >= MAXPSXS) return;
    const SPSXRegion& r = PSXRegions[region];
    const std::span<uint8_t> chunk = r.mPulse;
    if (chunk.empty()) return;
    if (r.mVertexColours.empty()) {
        Sys_Assert("Pulsing a non-existent colour table");
        return;
    }
    const uint32_t colours = uint32_t(r.mVertexColours.size() / 4);
    const int32_t elapsed = DCRenderTick >= DCRenderPrevTick ? int32_t(DCRenderTick - DCRenderPrevTick) : 1;
    size_t at = 0;
    while (at + 4 <= chunk.size()) {
        uint8_t* p = &chunk[at];
        const uint32_t n = p[1];
        if (n == 0) {
            Sys_Assert("Zero list length");
            return;  // the packet has no size: the ones after it cannot be found
        }
        const size_t size = 4 + 4 * size_t(n);
        if (at + size > chunk.size()) return;
        at += size;
        const uint8_t* pKeys = p + 4;
        uint32_t key = p[2] < n ? p[2] : 0;
        int32_t time = p[3] + elapsed;
        // Keys of interval 0 are passed over; a packet whose keys all have interval 0 stays as it is.
        uint32_t idle = 0;
        bool stuck = false;
        while (time >= pKeys[4 * key + 3]) {
            if (pKeys[4 * key + 3] == 0) {
                if (++idle >= n) {
                    stuck = true;
                    break;
                }
            } else {
                idle = 0;
                time -= pKeys[4 * key + 3];
            }
            key = (key + 1) % n;
        }
        if (stuck) continue;
        p[2] = uint8_t(key);
        p[3] = uint8_t(time);
        const uint32_t next = (key + 1) % n;
        const int32_t interval = pKeys[4 * key + 3];
        if (pKeys[4 * next + 3] == 0) Sys_Assert("Zero interval");
        if (p[0] >= colours) {
            Sys_Assert("%s.psx: pulse colour %u beyond its %u colours", r.mName, p[0], colours);
            continue;
        }
        uint8_t* pEntry = &r.mVertexColours[4 * size_t(p[0])];
        for (int32_t c = 0; c < 3; ++c) {
            const int32_t cur = pKeys[4 * key + c], nxt = pKeys[4 * next + c];
            pEntry[c] = VertexColourTable[(cur + (nxt - cur) * time / interval) & 0xFF];
        }
        pEntry[3] = 0;
    }
}
