// The text layer: the selected font and the print settings every caller prints with, and the timed
// screen messages and captions. Main thread only.
#pragma once

#include <cstdint>

#include "render/font.h"

// A copy of the selected slot font: it shares that font's glyphs and owns nothing.
extern CFont CurrentFont;
extern uint16_t TextScale;  // the font's scale is TextScale x 8 (512 is the glyphs' own size)
extern uint8_t TextAlign;   // 0 centred on x, 1 from x, 2 ending at x
extern uint16_t TextDepthMode;
extern uint32_t TextShadowColour;
extern uint8_t TextIntensity;
extern int32_t LastMessageX, LastMessageWidth;

constexpr int32_t TEXT_MESSAGE_SCALE = 200;
constexpr uint32_t TEXT_FADE_IN_TICKS = 30;
constexpr uint32_t TEXT_FADE_OUT_TICKS = 60;
constexpr uint32_t TEXT_LINGER_TICKS = 90;  // a message is shown this long past its duration

struct STextMessage {
    const char* mpText;  // the caller's: it must live as long as the message
    uint32_t mAge;       // ticks
    uint32_t mDuration;  // ticks
    int32_t x, y;
    int32_t mScale;
    int32_t mFade;  // 0 to 4096
    STextMessage* mpNext;
    STextMessage* mpPrev;
};

struct STextCaption {
    const char* mpText;
    uint16_t mValueA, mValueB;
    void* mpOwner;
    STextCaption* mpNext;
    STextCaption* mpPrev;
};

extern STextMessage* MessageList;  // newest first
extern uint32_t MessagesLastTick;  // GameTicks at the previous update, 0 before the first
extern STextCaption* CaptionList;  // newest first

void Text_SetAlign(int32_t mode);
void Text_SetScale(int32_t scale);
void Text_SetDepthMode(int32_t mode);
void Text_SetColour(int32_t red, int32_t green, int32_t blue);
void Text_SetShadowColour(int32_t red, int32_t green, int32_t blue);
void Text_SetIntensity(int32_t value);
void Text_EnableShadows();
void Text_DisableShadows();
int32_t Text_GetWidth(const char* pText);
int32_t Text_GetHeight(const char* pText);
void Text_Print(int32_t x, int32_t y, const char* pText);
// The depth text is drawn at for a TextDepthMode.
float Text_Depth(uint16_t mode);

int32_t Text_LoadFont(const char* pName, int32_t spacing, int32_t shadowOffset, int32_t unused);
void Text_SetFont(const char* pName);
const char* Text_GetFontName();
void Text_UnloadFont();
void Text_UnloadAllFonts();
// Called as a slot font's glyphs are released: a CurrentFont that shares them keeps no pointer to them.
void Text_DetachFont(const SFontGlyph* pGlyphs);

STextMessage* Text_AddMessage(const char* pText, int32_t x, int32_t y, uint32_t duration);
void Text_UpdateMessages();
void Text_DrawMessages();
void Text_DeleteAllMessages();
void Text_AddCaption(const char* pText, void* pOwner);
void Text_ClearAll();
