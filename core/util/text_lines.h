// The content files that sit beside the game data as plain text: one entry a line, '#' starting a
// comment, blank lines ignored, words between spaces or tabs.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// A line's words, once its comment and a closing '\r' are cut off.
std::vector<std::string_view> TextLines_Words(std::string_view line);
// The whole token as a decimal number below limit.
bool TextLines_Number(std::string_view token, uint32_t limit, uint32_t& out);
// Hands each line that has words to take, which gives null when it took the line, else why not; each
// refused line is reported as "vantor: <file> line N skipped: <why>". Returns the lines refused.
int32_t TextLines_Read(std::string_view text, const char* pFile,
                       const std::function<const char*(const std::vector<std::string_view>& words)>& take);
