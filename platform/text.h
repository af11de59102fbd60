// ASCII text helpers shared by the whole program. Locale-independent: only 'A'-'Z' and 'a'-'z' fold.
#pragma once

#include <string_view>

// The order of the lower-cased bytes (compared unsigned), a prefix first: <0, 0 or >0.
int Plat_CompareNoCase(std::string_view a, std::string_view b);
bool Plat_EqualNoCase(std::string_view a, std::string_view b);
