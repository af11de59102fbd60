// The names of the game's sound content: the sample list of every bank and the file of every stream
// track, read from a text file beside the game data, or built in when there is none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/file/pkrfile.h"

constexpr const char* SOUND_NAMES_FILE = "sounds.txt";
constexpr size_t SOUND_NAMES_FILE_MAX = 1 << 20;
// A sample is the archive member name + ".wav", a track the member name itself: both fit its field.
constexpr size_t SOUND_SAMPLE_NAME_MAX = PKRFILE_NAME_SIZE - 1 - 4;
constexpr size_t SOUND_TRACK_NAME_MAX = PKRFILE_NAME_SIZE - 1;

// Reads SOUND_NAMES_FILE from the current folder (the game folder, where data.pkr is), its name found
// whatever its case. Without the file, or when it cannot be read whole, the built-in lists stand.
// True when the file was read. Main thread, before the speech service or a stream runs.
bool SoundNames_Load();
// Replaces both tables with what the text names; pFile names it in the reports of the lines skipped.
// Returns the number of lines skipped.
int32_t SoundNames_Parse(std::string_view text, const char* pFile);
// Back to the built-in lists.
void SoundNames_UseBuiltIn();
