// The showcase characters' animation lists and speech lines: the content of the character viewer's rows,
// read from a text file beside the game data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr const char* SHOWCASE_LISTS_FILE = "showcase.txt";
constexpr size_t SHOWCASE_LISTS_FILE_MAX = 64 << 10;
constexpr int32_t SHOWCASE_LIST_MAX = 64;  // animation numbers a list holds, before its end marker
constexpr int32_t SHOWCASE_ROW_LISTS = 5;  // idle A, B, C, the web key's, the punch key's

// Reads SHOWCASE_LISTS_FILE from the current folder (the game folder), its name found whatever its case,
// and points every Character row's lists and speech record at what it gives. Without the file, or when it
// cannot be read whole, the rows keep their built-in content. True when the file was read. Main thread,
// while no showcase character built from the rows lives (the rows are re-pointed).
bool Shell_LoadShowcaseLists();
// Replaces the rows' lists and speech records with what the text gives; pFile names it in the reports of
// the lines skipped. Returns the number of lines skipped.
int32_t Shell_ParseShowcaseLists(std::string_view text, const char* pFile);
// Back to the built-in content: the hero's first list, nothing else.
void Shell_UseBuiltInShowcaseLists();
