// The demo level's effect nodes: the crate node of the room's free-standing box, whose trigger id is the
// box's model checksum.
#include "tests/demo/demo_effects.h"

#include "tests/fixtures/fixtures.h"

namespace {
constexpr uint32_t DEMO_CRATE_MODEL = 0xE0000007u;  // the room's third box
}  // namespace

void Demo_AddEffectNodes(std::vector<TrgNode>& nodes) {
    nodes.push_back(Trg_Crate({}, DEMO_CRATE_MODEL));
}
