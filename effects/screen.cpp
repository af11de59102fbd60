// The screen effects' room in the frame's primitive buffer and their console-screen corners.
#include "core/system/sys.h"
#include "effects/screen_internal.h"
#include "render/dcrender.h"

bool Screen_HasPrimRoom(size_t bytes) {
    if (!PrimCursor || !PolyBufferEnd || PrimCursor > PolyBufferEnd) return false;
    return size_t(PolyBufferEnd - PrimCursor) >= bytes;
}

bool Screen_TakePrimRoom(size_t bytes) {
    if (!Screen_HasPrimRoom(bytes)) return false;
    PrimCursor += bytes;
    return true;
}

SPCScreenVertex Screen_Corner(int32_t x, int32_t y, uint32_t colour) {
    const float rx = float(PCScreenWidth) / float(ConsoleScreenWidth);
    const float ry = float(PCScreenHeight) / float(ConsoleScreenHeight);
    return {float(x) * rx, float(y) * ry, 0.0f, 0.0f, colour};
}
