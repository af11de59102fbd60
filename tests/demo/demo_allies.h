// The demo room's scripted ally: Velvix acting a short scene in a corner of the second level.
#pragma once

#include <vector>

#include "tests/fixtures/trg_writer.h"

class CPkrWriter;

// Velvix's model file (the demo hero's body of boxes under her own name) and its texture list.
void Demo_AddAlliesFiles(CPkrWriter& archive);
// Appends, in the second level only, the node that spools her model and module, her node and the nodes
// of her scene at the end of the level's node list (they name each other by their indices there).
void Demo_AddAlliesNodes(std::vector<TrgNode>& nodes, bool first);
