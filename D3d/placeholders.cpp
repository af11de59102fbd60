// Placeholders for the display layer's neighbours, not built yet: each records its call and gives a
// neutral result. Deleted by the work that builds each of them.
#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "core/util/stublog.h"

