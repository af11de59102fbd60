// The hero's head shapes: the saved vertices of his model and the two fixed sets that replace them.
#include <vector>

#include "core/system/sys.h"
#include "core/util/reader.h"
#include "hero/costume.h"
#include "render/model.h"
#include "render/spool.h"

namespace {
constexpr uint32_t VERTEX_BYTES = 8;
constexpr uint16_t KEEP_FLAGS = VERTFLAG_STITCHED | VERTFLAG_INTEGER;

struct SSavedVertex {
    int16_t x, y, z;
    uint16_t mFlags;
};
// The hero model's first model as loaded; empty when nothing is saved.
std::vector<SSavedVertex> SavedVertices;
bool Saved = false;

// The first model's vertex array, and how many vertices the model's bytes hold.
uint8_t* ModelVertices(int32_t region, uint32_t* pCount) {
    *pCount = 0;
    uint32_t size = 0;
    uint8_t* pModel = region >= 0 && region < MAXPSXS ? Spool_GetModelData(region, 0, &size) : nullptr;
    if (!pModel || size < PSXMODEL_HEADER_SIZE) return nullptr;
    const uint32_t count = Get_U16(pModel + 2);
    const uint32_t room = (size - PSXMODEL_HEADER_SIZE) / VERTEX_BYTES;
    *pCount = count < room ? count : room;
    return pModel + PSXMODEL_HEADER_SIZE;
}
}  // namespace

// Mode 1 is costume 6's head, mode 2 costume 10's, as our hero model numbers its vertices: only its first
// three are the head's own, the other entries are the origin.
const int16_t CostumeShapeSets[2][COSTUME_SHAPE_VERTICES][3] = {
    {{0, 23, 0}, {0, 24, 0}, {0, 28, 0}},
    {{0, 23, 0}, {0, 24, 0}, {0, 28, 0}},
};

void Costume_SaveModelVertices(int32_t region) {
    if (Saved) return;
    uint32_t count = 0;
    const uint8_t* p = ModelVertices(region, &count);
    if (!p) return;
    SavedVertices.resize(count);
    for (uint32_t i = 0; i < count; ++i, p += VERTEX_BYTES)
        SavedVertices[i] = {Get_S16(p), Get_S16(p + 2), Get_S16(p + 4), Get_U16(p + 6)};
    Saved = true;
}

void Costume_FreeModelVertices() {
    SavedVertices.clear();
    SavedVertices.shrink_to_fit();
    Saved = false;
}

bool Costume_HasSavedVertices() { return Saved; }

void Costume_SetModelVertices(int32_t factor, int32_t mode) {
    if (!Saved) {
        Sys_Assert("Error");
        return;
    }
    CostumeShapeMode = mode == 1 || mode == 2 ? mode : 0;
    CostumeShapeFactor = factor;
    uint32_t count = 0;
    uint8_t* p = ModelVertices(HeroRegion, &count);
    if (!p) return;
    if (count > SavedVertices.size()) count = uint32_t(SavedVertices.size());
    for (uint32_t i = 0; i < count; ++i, p += VERTEX_BYTES) {
        if (Get_U16(p + 6) & KEEP_FLAGS) continue;
        if (CostumeShapeMode) {
            if (i >= uint32_t(COSTUME_SHAPE_VERTICES)) continue;
            const int16_t* pSet = CostumeShapeSets[CostumeShapeMode - 1][i];
            for (int32_t a = 0; a < 3; ++a)
                Put_U16(p + 2 * a, uint16_t(pSet[a]));
            continue;
        }
        const SSavedVertex& v = SavedVertices[i];
        Put_U16(p, uint16_t((v.x * factor) >> 12));
        Put_U16(p + 2, uint16_t((v.y * factor) >> 12));
        Put_U16(p + 4, uint16_t((v.z * factor) >> 12));
    }
}

// The start-up and the cleanup name the saved shape by the colours it once was.
void Costume_SaveEnvColours(int32_t region) { Costume_SaveModelVertices(region); }
void Costume_FreeEnvColours() { Costume_FreeModelVertices(); }
void Costume_SetEnvColours(int32_t factor, int32_t mode) { Costume_SetModelVertices(factor, mode); }
