// The demo level's effect nodes: a crate node and an electric fence.
#pragma once

#include <vector>

#include "tests/fixtures/trg_writer.h"

// Appends the nodes at the end of the level's node list (they link to each other by their indices there).
void Demo_AddEffectNodes(std::vector<TrgNode>& nodes);
