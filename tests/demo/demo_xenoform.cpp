// The demo's Xenoform level: a room of its own with the "xenny" module and its models loaded at the
// start. A generator stands at the room's far end with a creature on either side of it; both emerge from
// the floor when the level starts; a third drops from high above the floor behind the generator. A fourth
// stretches over a hole in the floor, and a fifth, behind a low wall, climbs to the ceiling over the
// hero and drops on him.
#include "tests/demo/demo_xenoform.h"

#include <string>
#include <vector>

#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/fixtures/script_asm.h"
#include "tests/fixtures/trg_writer.h"

namespace {
constexpr int16_t XENOFORM_TYPE = 324;
constexpr int16_t PUNCHOB_TYPE = 412;
constexpr uint32_t XENNY_SEED = 0x93;  // checksums apart from every other file's
constexpr uint32_t GEN_SEED = 0x94;
constexpr uint32_t BASE_SEED = 0x95;
constexpr uint32_t BLOB_SEED = 0x96;
constexpr uint32_t FIRE_SEED = 0x97;
constexpr uint32_t ROOM_TEXTURE = 0x58454E52u;  // "xenroom"'s own

// The creature's 16 parts: 0 the body, 1 the head, then five limbs of three parts each hanging from the
// body. The origin is 100 units above the soles, as the creature's foot offset says.
std::vector<SDemoBodyPart> XennyParts() {
    std::vector<SDemoBodyPart> parts = {
        {0, {0, 0, 0}, {0, -40, 0}, {0, 40, 0}, 50, 40},
        {0, {0, -40, -30}, {0, -90, -40}, {0, -40, -30}, 25, 30},
    };
    const double xs[5] = {-45, 45, -45, 45, 0};
    const double zs[5] = {-25, -25, 25, 25, 35};
    for (int32_t limb = 0; limb < 5; ++limb) {
        const uint32_t first = uint32_t(parts.size());
        const double x = xs[limb], z = zs[limb];
        parts.push_back({0, {x, 20, z}, {x, 20, z}, {x * 1.2, 55, z}, 10, 10});
        parts.push_back({first, {x * 1.2, 55, z}, {x * 1.2, 55, z}, {x * 1.3, 90, z}, 8, 8});
        parts.push_back({first + 1, {x * 1.3, 90, z}, {x * 1.3, 90, z}, {x * 1.3, 100, z}, 10, 10});
    }
    return parts;
}

// One box about the origin, `half` units each way up and across, resting `half` units above its origin.
std::vector<SDemoBodyPart> Lump(double halfW, double height) {
    return {{0, {0, 0, 0}, {0, -height, 0}, {0, 0, 0}, halfW, halfW}};
}

ByteVec Bytes(const CScriptAsm& a) {
    const auto d = a.Data();
    return ByteVec(d.begin(), d.end());
}

// A creature's node data: no rotation, then its script; 0x4601 makes it emerge from the floor.
ByteVec XennyData(const char* pScript) {
    CScriptAsm a("0 0 0");
    a.Words(pScript);
    return Bytes(a);
}

ByteVec XenoformLevelFile() {
    STrgFile f;
    STrgList start;
    start.Op(128).S("xenroom").Op(126).S("demoanim").Op(142).S("demoanim");  // SpoolEnv, SpoolIn, SetObjFile
    for (const char* pName : {"xenbi_02", "xen_gen", "xen_base", "xenblob", "fire"})
        start.Op(126).S(pName);         // SpoolIn
    start.Op(189).S("xenny");           // SpoolCodeModule
    start.Op(176).S("Re_Start_death");  // SetRestart
    f.mNodes = {
        Trg_AutoExec(start),
        Trg_RestartPoint({}, {0, -190, 0}, {0, 1024, 0}, "Re_Start_death", STrgList().Op(135).W(900).W(0)),
        Trg_Object(PUNCHOB_TYPE, {}, {1, 2}, {0, 0, -1100}, XennyData("C_END")),
        Trg_Object(XENOFORM_TYPE, {}, {1, 2}, {-300, -100, -1100}, XennyData("0x4601 C_END")),
        Trg_Object(XENOFORM_TYPE, {}, {1, 2}, {300, -100, -1100}, XennyData("0x4601 C_END")),
        // A third, made 1000 units up behind the generator with no floor near below, drops to the floor.
        Trg_Object(XENOFORM_TYPE, {}, {1, 2}, {0, -1100, -1700}, XennyData("C_END")),
        // 6: one with the hole in the floor on its way to the hero: its walk there finds no floor, and it
        // stretches over the hole.
        Trg_Object(XENOFORM_TYPE, {}, {1, 2}, DEMO_XENO_STRETCHER, XennyData("C_END")),
        // 7: one behind the low wall, out of the hero's sight, which finds neither a walk past the wall nor
        // a stretch over it and climbs to the ceiling above it.
        Trg_Object(XENOFORM_TYPE, {}, {1, 2}, DEMO_XENO_CLIMBER, XennyData("C_END")),
    };
    return Trg_WriteFile(f);
}

void AddModel(CPkrWriter& archive, const char* pName, const ByteVec& file, uint32_t seed) {
    archive.Stored(std::string(pName) + ".psx", file);
    const std::string list = Psx_WriteTexList({{0xD1000000u | seed, "demo\\" + std::string(pName) + ".bmp"}}, true);
    archive.Stored(std::string(pName) + ".tex", ByteVec(list.begin(), list.end()));
}

// "xenroom": the demo room with a hole in its floor across the stretcher's way, a low wall across the
// climber's and a ceiling over the hero, the climber and the hole.
ByteVec RoomFile() {
    SDemoRoomShape shape;
    shape.mHole = DEMO_XENO_HOLE;
    shape.mWalls = {DEMO_XENO_WALL};
    shape.mCeilings = {{DEMO_XENO_CEILING, DEMO_XENO_CEILING_HEIGHT}};
    return Demo_RoomFile(shape, ROOM_TEXTURE);
}
}  // namespace

void Demo_AddXenoformFiles(CPkrWriter& archive) {
    archive.Stored("xenroom.psx", RoomFile());
    const std::string room = Psx_WriteTexList({{ROOM_TEXTURE, "demo\\xenroom.bmp"}}, true);
    archive.Stored("xenroom.tex", ByteVec(room.begin(), room.end()));
    // Anims 0 to 52, as the creature's tables name them.
    AddModel(archive, "xenbi_02", Demo_BodyFile(XennyParts(), std::vector<uint32_t>(53, 20), XENNY_SEED), XENNY_SEED);
    AddModel(archive, "xen_gen", Demo_BodyFile(Lump(60, 120), {20}, GEN_SEED), GEN_SEED);
    AddModel(archive, "xen_base", Demo_BodyFile(Lump(50, 20), {20}, BASE_SEED), BASE_SEED);
    AddModel(archive, "xenblob", Demo_BodyFile(Lump(30, 30), {20}, BLOB_SEED), BLOB_SEED);
    AddModel(archive, "fire", Demo_BodyFile(Lump(40, 80), {20}, FIRE_SEED), FIRE_SEED);
    archive.Stored(std::string(DEMO_XENOFORM_LEVEL) + ".trg", XenoformLevelFile());
}
