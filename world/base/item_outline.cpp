// The outline of a superitem: a table of each face's neighbours across its edges, built once per item
// for every model of its region, and the outline's colour and blend.
#include <cstring>

#include "core/system/sys.h"
#include "core/util/reader.h"
#include "render/model.h"
#include "render/spool.h"
#include "world/base/item.h"

namespace {
constexpr uint8_t NO_FACE = 0xFF;
constexpr uint32_t MODEL_HEADER = 28;

// The order of a and b does not matter, as two faces may list their common edge in opposite
// directions.
bool Holds(const uint8_t* pK, uint8_t a, uint8_t b) {
    bool hasA = false, hasB = false;
    for (int i = 0; i < 4; ++i) {
        hasA |= pK[i] == a;
        hasB |= pK[i] == b;
    }
    return hasA && hasB;
}

// Fills one model's block. Only the first MAX_FACES faces have entries: a larger model would write
// past its block, and a byte cannot name a later face.
void BuildModelTable(std::span<const uint8_t> bytes, SNbrFaces& out) {
    CByteReader model(bytes);
    model.at(2);
    const uint32_t numVerts = model.u16(), numNormals = model.u16(), numFaces = model.u16();
    if (!model.ok()) return;
    if (numFaces > uint32_t(SNbrFaces::MAX_FACES)) Sys_Assert("NumFaces too big");
    const uint32_t count = numFaces < uint32_t(SNbrFaces::MAX_FACES) ? numFaces : SNbrFaces::MAX_FACES;
    uint8_t verts[SNbrFaces::MAX_FACES][4];
    bool triangle[SNbrFaces::MAX_FACES];
    uint32_t read = 0;
    model.at(MODEL_HEADER + 8 * size_t(numVerts + numNormals));
    while (read < count) {
        const size_t faceAt = model.pos();
        const uint32_t flags = model.u32();
        for (uint8_t& v : verts[read])
            v = model.u8();
        const size_t words = flags >> 18;
        // The flags word and four index bytes fill two words, so a shorter face is malformed. The
        // faces read before it still get their entries.
        if (!model.ok() || words < 2 || !model.at(faceAt + 4 * words)) break;
        triangle[read] = (flags & FACEFLAG_TRIANGLE) != 0;
        ++read;
    }
    static const uint8_t TriangleEdges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    // A quad's corners run in rows, not around it: 0-3 and 1-2 are the diagonals. The edge's place
    // in this table is its column in mFaces, so a triangle leaves the fourth at NO_FACE.
    static const uint8_t QuadEdges[4][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}};
    for (uint32_t j = 0; j < read; ++j) {
        const uint8_t(*edges)[2] = triangle[j] ? TriangleEdges : QuadEdges;
        const int numEdges = triangle[j] ? 3 : 4;
        // Each face is compared with every other. Quads (0,1,2,3) and (2,3,4,5) share edge 2-3,
        // giving mFaces[0][3] = 1 and mFaces[1][0] = 0. If several faces share an edge, the last
        // one wins.
        for (uint32_t k = 0; k < read; ++k) {
            if (k == j) continue;
            for (int e = 0; e < numEdges; ++e)
                if (Holds(verts[k], verts[j][edges[e][0]], verts[j][edges[e][1]])) out.mFaces[j][e] = uint8_t(k);
        }
    }
}
}  // namespace

// Set the model first: the table is built for the region the item has then, and kept until the
// destructor. Each call resets colour and blend, so the outline setters must come after it. If the
// allocation fails, the next call tries again.
void CSuper::EnableOutline() {
    mSuperFlags |= SUPERFLAG_OUTLINE;
    if (!mpNbrFaces && mRegion < MAXPSXS && PSXRegions[mRegion].mModelCount > 0) {
        const uint32_t models = PSXRegions[mRegion].mModelCount;
        mpNbrFaces = static_cast<SNbrFaces*>(Mem_NewAligned(models * sizeof(SNbrFaces), 0, 0, 0, 0));
        if (mpNbrFaces) {
            for (uint32_t m = 0; m < models; ++m) {
                // Filled before reading, so an unreadable model or an unshared edge reads as
                // having no neighbour.
                std::memset(&mpNbrFaces[m], NO_FACE, sizeof(SNbrFaces));
                const std::span<uint8_t> bytes = Item_GetModelBytes(mRegion, m);
                if (!bytes.empty()) BuildModelTable(bytes, mpNbrFaces[m]);
            }
        }
    }
    mOutlineCode = OUTLINE_CODE;
    mOutlineRGB[0] = mOutlineRGB[1] = mOutlineRGB[2] = 255;
}

// Keeps the neighbour table, so enabling again needs no rebuild.
void CSuper::DisableOutline() { mSuperFlags &= ~SUPERFLAG_OUTLINE; }
// Stays set until EnableOutline resets the code.
void CSuper::SetOutlineSemiTrans() { mOutlineCode |= OUTLINE_SEMITRANS; }

void CSuper::SetOutlineRGB(uint8_t r, uint8_t g, uint8_t b) {
    mOutlineRGB[0] = r;
    mOutlineRGB[1] = g;
    mOutlineRGB[2] = b;
}
