// The demo hero's hook table: his hands, fists, feet and head on the one part of his model, so that his
// shadow, trails and attachments find them in a demo run.
#include "tests/demo/demo_hooks.h"

#include <cstdio>
#include <string>

#include "hero/player.h"
#include "tests/fixtures/fixtures.h"

bool Demo_WriteHeroHooks(const std::filesystem::path& dir) {
    // Model units, a sixteenth of a world unit: the hands 40 units to the sides, the fists a little ahead
    // of them, the feet 30 units ahead and behind at the floor, the head above the origin.
    const std::string text =
        "# Vantor demo data: the hero's hook points.\n"
        "# hook <number> <part> <x> <y> <z>, offsets in model units\n"
        "hook 0 0 -640 -400 0\n"
        "hook 1 0 640 -400 0\n"
        "hook 2 0 0 0 0\n"
        "hook 3 0 -560 -400 -160\n"
        "hook 4 0 560 -400 -160\n"
        "hook 5 0 -240 1500 480\n"
        "hook 6 0 240 1500 -480\n"
        "hook 7 0 0 0 0\n"
        "hook 8 0 0 -1200 0\n";
    const std::filesystem::path path = dir / PLAYER_HOOKS_FILE;
    if (Fix_WriteFile(path, ByteVec(text.begin(), text.end()))) return true;
    std::fprintf(stderr, "make_demo_data: cannot write %s\n", path.c_str());
    return false;
}
