// Fonts, text printing and timed screen messages.
#pragma once

#include <cstdint>

void Text_LoadFont(const char* pName, int32_t a, int32_t b, int32_t c);
void Text_UnloadAllFonts();
void Text_ClearAll();
void Text_UpdateMessages();
void Text_DrawMessages();
void Font_RebuildCharMaps();
