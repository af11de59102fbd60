// The demo's level of the red xenoform: the demo room with the "thrakul" module, model, object file and
// effect textures loaded at the start. The boss stands on its ring about the room's centre, the hero
// at the room's near end; the boss's node has one link, to a point that takes the pool's signals, and
// an object node at the origin takes the pulse of its death.
#include "tests/demo/demo_thrakul.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/fixtures/trg_writer.h"

namespace {
constexpr int16_t THRAKUL_TYPE = 314, SCRIPT_ONLY_TYPE = 203;
constexpr uint32_t THRAKUL_SEED = 0xA7;  // its checksums apart from every other file's
constexpr uint32_t POOL_MODEL = 0xe9dd4877u, BALL_MODEL = 0x90581b70u;
constexpr uint32_t OBJ_TEXTURES = 0xB2710000u, FX_TEXTURES = 0xB2720000u;
constexpr uint32_t SPARK_TEXTURE = 0x877e63c8u;
constexpr uint16_t SIGNAL_NODE = 3;  // the point the pool's signals go to

// By part number: 0 hips, 1-3 and 4-6 the legs (thigh, shin, foot), 7 chest, 8 head, 9-10 and 11-12 the
// arms (upper arm, forearm), 13 and 14 the left claw open and closed, 15-16 the tail, 17 and 18 the right
// claw open and closed: the boss shows one claw of each pair at a time. The origin is 100 units above
// the soles.
const std::vector<SDemoBodyPart> THRAKUL_PARTS = {
    {0, {0, 0, 0}, {0, -20, 0}, {0, 30, 0}, 40, 30},
    {0, {-30, 20, 0}, {-30, 20, 0}, {-35, 60, 0}, 14, 14},
    {1, {-35, 60, 0}, {-35, 60, 0}, {-35, 90, 0}, 12, 12},
    {2, {-35, 90, 0}, {-35, 90, -10}, {-35, 100, -10}, 14, 22},
    {0, {30, 20, 0}, {30, 20, 0}, {35, 60, 0}, 14, 14},
    {4, {35, 60, 0}, {35, 60, 0}, {35, 90, 0}, 12, 12},
    {5, {35, 90, 0}, {35, 90, -10}, {35, 100, -10}, 14, 22},
    {0, {0, -20, 0}, {0, -110, -10}, {0, -20, 0}, 45, 30},
    {7, {0, -110, -10}, {0, -150, -20}, {0, -110, -10}, 22, 22},
    {7, {-50, -100, -10}, {-50, -100, -10}, {-65, -40, -20}, 12, 12},
    {9, {-65, -40, -20}, {-65, -40, -20}, {-70, 10, -40}, 10, 10},
    {7, {50, -100, -10}, {50, -100, -10}, {65, -40, -20}, 12, 12},
    {11, {65, -40, -20}, {65, -40, -20}, {70, 10, -40}, 10, 10},
    {10, {-70, 10, -40}, {-70, 10, -40}, {-75, 40, -70}, 8, 16},
    {10, {-70, 10, -40}, {-70, 10, -40}, {-70, 30, -45}, 12, 12},
    {0, {0, 10, 25}, {0, 10, 25}, {0, 40, 80}, 14, 14},
    {15, {0, 40, 80}, {0, 40, 80}, {0, 90, 130}, 10, 10},
    {12, {70, 10, -40}, {70, 10, -40}, {75, 40, -70}, 8, 16},
    {12, {70, 10, -40}, {70, 10, -40}, {70, 30, -45}, 12, 12},
};

SPsxVertex V(double x, double y, double z) {
    return {int16_t(std::lround(x)), int16_t(std::lround(y)), int16_t(std::lround(z)), 0};
}

// A quad over four vertices textured with one list entry over its whole 16 x 16 texture, turned so that
// its strip (0, 1, 2) runs clockwise seen from the side away from (or towards) the point.
SPsxFace Quad(const SPsxModel& m, std::array<uint8_t, 4> v, uint32_t texture, std::array<double, 3> c, bool inside) {
    SPsxFace f;
    f.flags = 0x3;  // both texture bits, no triangle bit
    f.v = v;
    f.colour = 0x808080;
    f.texture = texture;
    f.uv = {0, 0, 15, 0, 0, 15, 15, 15};
    const SPsxVertex &a = m.vertices[v[0]], &b = m.vertices[v[1]], &d = m.vertices[v[2]];
    const double e1[3] = {double(b.x - a.x), double(b.y - a.y), double(b.z - a.z)};
    const double e2[3] = {double(d.x - a.x), double(d.y - a.y), double(d.z - a.z)};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double out = n[0] * (a.x - c[0]) + n[1] * (a.y - c[1]) + n[2] * (a.z - c[2]);
    if ((out > 0) != inside) {
        std::swap(f.v[1], f.v[2]);
        std::swap(f.uv[2], f.uv[4]);
        std::swap(f.uv[3], f.uv[5]);
    }
    return f;
}

// The header a model's build expects: bounds and radius from its vertices, no lower-detail model.
SPsxModel Finished(SPsxModel m) {
    m.flags |= 0x08;
    m.word24 = -1;
    m.word26 = -1;
    int32_t lo[3] = {32767, 32767, 32767}, hi[3] = {-32768, -32768, -32768};
    double radius = 0;
    for (const SPsxVertex& v : m.vertices) {
        const int32_t c[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], c[a]);
            hi[a] = std::max(hi[a], c[a]);
        }
        radius = std::max(radius, std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z));
    }
    for (int a = 0; a < 3; ++a)
        m.bounds[size_t(a)] = uint32_t(lo[a]) << 16 | (uint32_t(hi[a]) & 0xFFFF);
    m.radius = int32_t(std::ceil(radius)) << 12;
    return m;
}

// The goo pool: a flat ring just over the floor, of 20 quads between an inner and an outer circle of 20
// vertices each (40, enough for its wobble), the boss's pool radius across, seen from above.
SPsxModel PoolModel() {
    constexpr int SEGMENTS = 20;
    SPsxModel m;
    for (int ring = 0; ring < 2; ++ring)
        for (int i = 0; i < SEGMENTS; ++i) {
            const double a = 2 * M_PI * i / SEGMENTS, r = ring ? 600 : 60;
            m.vertices.push_back(V(r * std::cos(a), -2, r * std::sin(a)));
        }
    m.normals.assign(m.vertices.size(), V(0, -4096, 0));
    for (int i = 0; i < SEGMENTS; ++i) {
        const int j = (i + 1) % SEGMENTS;
        m.faces.push_back(
            Quad(m, {uint8_t(i), uint8_t(j), uint8_t(SEGMENTS + i), uint8_t(SEGMENTS + j)}, 0, {0, -500, 0}, false));
    }
    return Finished(m);
}

// The goo ball: a cube about its centre.
SPsxModel BallModel() {
    constexpr double H = 24;
    SPsxModel m;
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back(V((i & 1) ? H : -H, (i & 2) ? H : -H, (i & 4) ? H : -H));
    m.normals.assign(8, V(0, -4096, 0));
    for (const std::array<uint8_t, 4>& q : std::vector<std::array<uint8_t, 4>>{
             {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}, {0, 4, 2, 6}, {1, 5, 3, 7}})
        m.faces.push_back(Quad(m, q, 1, {0, 0, 0}, false));
    return Finished(m);
}

// A texture of one colour, 16 x 16, with a palette of its own.
void AddPlainTexture(SPsxFile& f, uint32_t checksum, uint16_t colour) {
    const uint32_t index = uint32_t(f.textures.size());
    const uint32_t palette = 0x54480000u + index;
    f.palettes16.push_back({palette, std::vector<uint16_t>(16, uint16_t(0x8000 | colour))});
    f.records.push_back({0, 16, palette, index, 16, 16, ByteVec(16 * 8, 0x11)});
    f.textures.push_back(checksum);
}

// "thrakobj", the level's object file: the pool, goo green, and the ball, goo red.
ByteVec ObjectFile() {
    SPsxFile f;
    f.models = {Psx_WriteModel(PoolModel()), Psx_WriteModel(BallModel())};
    f.modelChecksums = {POOL_MODEL, BALL_MODEL};
    AddPlainTexture(f, OBJ_TEXTURES, 0x0240);      // dark green
    AddPlainTexture(f, OBJ_TEXTURES + 1, 0x001F);  // red
    return Psx_WriteFile(f);
}

// "thrakfx": the trail's texture animation "ribbon", one 16 x 16 white disc on transparent texels, so that
// the trail shows the colours it is given; the sparks' texture and the electrified strands' three.
ByteVec EffectsFile() {
    SPsxFile f;
    SPsxPalette pal{0x54484658u, std::vector<uint16_t>(16, 0xFFFF)};
    pal.colours[0] = 0;
    f.palettes16 = {pal};
    for (uint32_t i = 0; i < 5; ++i) {
        SPsxTextureRecord r{0, 16, pal.id, i, 16, 16, {}};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; x += 2) {
                auto texel = [&](int tx) {
                    return (2 * tx - 15) * (2 * tx - 15) + (2 * y - 15) * (2 * y - 15) < 256 ? 1 : 0;
                };
                r.data.push_back(uint8_t(texel(x) | texel(x + 1) << 4));
            }
        f.records.push_back(r);
        f.textures.push_back(i == 1 ? SPARK_TEXTURE : FX_TEXTURES + i);
    }
    f.chunks = {{69, Psx_WriteTexAnimChunk({{"ribbon  ", {{-8, -8, 16, 16, 0}}}})}};
    return Psx_WriteFile(f);
}

ByteVec BossLevelFile() {
    STrgFile f;
    f.mNodes = {
        Trg_AutoExec(STrgList()
                         .Op(128)
                         .S("demoroom")  // SpoolEnv
                         .Op(126)
                         .S("thrakobj")  // SpoolIn
                         .Op(142)
                         .S("thrakobj")  // SetObjFile
                         .Op(126)
                         .S("thrakul")  // SpoolIn
                         .Op(126)
                         .S("thrakfx")  // SpoolIn
                         .Op(189)
                         .S("thrakul")  // SpoolCodeModule
                         .Op(176)
                         .S("Re_Start_death")),  // SetRestart
        Trg_RestartPoint({}, {0, -190, -1500}, {0, 0, 0}, "Re_Start_death", STrgList().Op(135).W(900).W(0)),
        // The boss, made at load and active, facing the centre; its one link takes the pool's signals.
        Trg_Object(THRAKUL_TYPE, {SIGNAL_NODE}, {1, 2}, {0, 0, 868}, {0, 0, 0, 8, 0, 0}),
        Trg_Point({}, {0, 0, 1800}),
        // The origin's object, made by the pulse of the boss's death.
        Trg_Object(SCRIPT_ONLY_TYPE, {}, {}, {0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}),
    };
    return Trg_WriteFile(f);
}
}  // namespace

void Demo_AddThrakulFiles(CPkrWriter& archive) {
    archive.Stored("thrakul.psx", Demo_BodyFile(THRAKUL_PARTS, std::vector<uint32_t>(39, 40), THRAKUL_SEED));
    const std::string list = Psx_WriteTexList({{0xD1000000u | THRAKUL_SEED, "demo\\thrakul.bmp"}}, true);
    archive.Stored("thrakul.tex", ByteVec(list.begin(), list.end()));
    archive.Stored("thrakobj.psx", ObjectFile());
    const std::string obj =
        Psx_WriteTexList({{OBJ_TEXTURES, "demo\\goo.bmp"}, {OBJ_TEXTURES + 1, "demo\\ball.bmp"}}, true);
    archive.Stored("thrakobj.tex", ByteVec(obj.begin(), obj.end()));
    archive.Stored("thrakfx.psx", EffectsFile());
    // The electrified strands look their textures up by name.
    const std::string fx = Psx_WriteTexList({{FX_TEXTURES, "demo\\ribbon.bmp"},
                                             {SPARK_TEXTURE, "demo\\spark.bmp"},
                                             {FX_TEXTURES + 2, "thrakul_bit01_32"},
                                             {FX_TEXTURES + 3, "thrakul_bit03_32"},
                                             {FX_TEXTURES + 4, "thrakul_bit04_32"}},
                                            true);
    archive.Stored("thrakfx.tex", ByteVec(fx.begin(), fx.end()));
    archive.Stored(std::string(DEMO_THRAKUL_LEVEL) + ".trg", BossLevelFile());
}
