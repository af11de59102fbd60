// The demo hero's hook table beside the demo data.
#pragma once

#include <filesystem>

// Writes vantor_hooks.txt into the folder; false (reported) when it cannot.
bool Demo_WriteHeroHooks(const std::filesystem::path& dir);
