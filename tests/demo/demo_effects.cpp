// The demo level's effect nodes: the crate node of the room's crate, whose trigger id is the crate's
// model checksum, and an electric fence of one bolt along the back wall, out of the hero's way.
#include "tests/demo/demo_effects.h"

#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/fixtures.h"

namespace {
constexpr int16_t ELECTROLINE_TYPE = 409;
constexpr uint8_t CREATE_AT_LOAD = 1;

// An electroline's data after its node's position: segments, three texture slots, colour, width, jitter
// and damage.
ByteVec FenceData(uint32_t segments, uint16_t damage) {
    ByteVec d(8, 0);
    Fix_PutU32(d, segments);
    for (uint32_t slot : {1u, 2u, 3u})
        Fix_PutU32(d, slot);
    Fix_PutU32(d, 0);
    for (uint16_t w : {uint16_t(120), uint16_t(160), uint16_t(255), uint16_t(16), uint16_t(12), uint16_t(0), damage})
        Fix_PutU16(d, w);
    return d;
}
}  // namespace

void Demo_AddEffectNodes(std::vector<TrgNode>& nodes) {
    nodes.push_back(Trg_Crate({}, DEMO_CRATE_MODEL));
    const uint16_t fenceEnd = uint16_t(nodes.size() + 1);
    nodes.push_back(Trg_Object(ELECTROLINE_TYPE, {fenceEnd}, {CREATE_AT_LOAD}, {-1500, -150, 1700}, FenceData(12, 5)));
    nodes.push_back(Trg_Point({}, {1500, -150, 1700}));
}
