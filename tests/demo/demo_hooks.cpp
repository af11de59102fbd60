// The demo hero's hook table: his hands and fists on his hand parts, his feet on his feet and his head on
// his head, so that his shadow, trails and attachments find them in a demo run and follow those parts.
#include "tests/demo/demo_hooks.h"

#include <cstdio>
#include <string>

#include "hero/player.h"
#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/fixtures.h"

bool Demo_WriteHeroHooks(const std::filesystem::path& dir) {
    // Where each hook lies from the hero's origin, in model units (a sixteenth of a world unit), and the
    // part it rides on: the hands 40 units to the sides, the fists a little ahead of them, the feet 30
    // units ahead and behind at the floor, the head above the origin. The table holds offsets from the
    // part's joint.
    struct SHook {
        uint32_t mPart;
        int32_t x, y, z;
    };
    static constexpr SHook HOOKS[] = {
        {5, -640, -400, 0},    {10, 640, -400, 0},   {0, 0, 0, 0},     {5, -560, -400, -160}, {10, 560, -400, -160},
        {14, -240, 1500, 480}, {17, 240, 1500, -480}, {0, 0, 0, 0},     {7, 0, -1200, 0},
    };
    std::string text =
        "# Vantor demo data: the hero's hook points.\n"
        "# hook <number> <part> <x> <y> <z>, offsets in model units from the part's joint\n";
    for (size_t i = 0; i < std::size(HOOKS); ++i) {
        const SHook& h = HOOKS[i];
        const auto joint = Demo_HeroJoint(h.mPart);
        text += "hook " + std::to_string(i) + " " + std::to_string(h.mPart) + " " + std::to_string(h.x - joint[0]) + " " +
                std::to_string(h.y - joint[1]) + " " + std::to_string(h.z - joint[2]) + "\n";
    }
    const std::filesystem::path path = dir / PLAYER_HOOKS_FILE;
    if (Fix_WriteFile(path, ByteVec(text.begin(), text.end()))) return true;
    std::fprintf(stderr, "make_demo_data: cannot write %s\n", path.c_str());
    return false;
}
