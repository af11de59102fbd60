// Timed screen messages, which fade in, stay for their duration and fade out, and the captions that
// are recorded for their owners.
#include "core/memory/mem.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "render/text.h"

STextMessage* MessageList = nullptr;
uint32_t MessagesLastTick = 0;
STextCaption* CaptionList = nullptr;

namespace {
constexpr int32_t MESSAGE_FONT_SCALE = 1600;  // TEXT_MESSAGE_SCALE in font units
constexpr int32_t MESSAGE_RED = 96, MESSAGE_GREEN = 96, MESSAGE_BLUE = 128;

// Unsigned arithmetic, integer divisions: up over the first 30 ticks, down over the last 60.
int32_t FadeLevel(uint32_t age, uint32_t duration) {
    if (age > duration + TEXT_FADE_IN_TICKS)
        return int32_t(4096u - (age - duration - TEXT_FADE_IN_TICKS) * 4096u / TEXT_FADE_OUT_TICKS);
    if (age > TEXT_FADE_IN_TICKS) return 4096;
    return int32_t(age * 4096u / TEXT_FADE_IN_TICKS);
}

void Unlink(STextMessage* pMessage) {
    if (pMessage->mpPrev)
        pMessage->mpPrev->mpNext = pMessage->mpNext;
    else
        MessageList = pMessage->mpNext;
    if (pMessage->mpNext) pMessage->mpNext->mpPrev = pMessage->mpPrev;
}
}  // namespace

STextMessage* Text_AddMessage(const char* pText, int32_t x, int32_t y, uint32_t duration) {
    auto* pMessage = static_cast<STextMessage*>(Mem_NewAligned(sizeof(STextMessage), 0, 1, 0, 1));
    if (!pMessage) {
        Sys_Assert("Out of memory for message %s", pText ? pText : "");
        return nullptr;
    }
    *pMessage = {pText, 0, duration, x, y, TEXT_MESSAGE_SCALE, 0, MessageList, nullptr};
    if (MessageList) MessageList->mpPrev = pMessage;
    MessageList = pMessage;
    LastMessageX = x;
    TextScale = TEXT_MESSAGE_SCALE;
    CurrentFont.mScale = MESSAGE_FONT_SCALE;
    LastMessageWidth = CurrentFont.GetWidth(pText);
    return pMessage;
}

void Text_UpdateMessages() {
    const uint32_t now = GameTicks.load();
    if (MessagesLastTick == 0) MessagesLastTick = now - 2;
    const uint32_t elapsed = now - MessagesLastTick;
    MessagesLastTick = now;
    for (STextMessage* p = MessageList; p;) {
        STextMessage* pNext = p->mpNext;
        p->mAge += elapsed;
        if (p->mAge > p->mDuration + TEXT_LINGER_TICKS) {
            Unlink(p);
            Mem_Delete(p);
        } else {
            p->mFade = FadeLevel(p->mAge, p->mDuration);
        }
        p = pNext;
    }
}

void Text_DrawMessages() {
    TextAlign = 1;
    // Our own use of the fade level: it scales the message colour, so a message fades in and out.
    for (STextMessage* p = MessageList; p; p = p->mpNext) {
        TextScale = uint16_t(p->mScale);
        Text_SetColour(MESSAGE_RED * p->mFade >> 12, MESSAGE_GREEN * p->mFade >> 12, MESSAGE_BLUE * p->mFade >> 12);
        Text_Print(p->x, p->y, p->mpText);
    }
    Text_SetColour(MESSAGE_RED, MESSAGE_GREEN, MESSAGE_BLUE);
}

void Text_DeleteAllMessages() {
    while (MessageList) {
        STextMessage* pMessage = MessageList;
        Sys_Assert(pMessage != nullptr, "Tried to delete a NULL pMessage");
        Unlink(pMessage);
        Mem_Delete(pMessage);
    }
}

void Text_AddCaption(const char* pText, void* pOwner) {
    auto* pCaption = static_cast<STextCaption*>(Mem_NewAligned(sizeof(STextCaption), 0, 1, 0, 1));
    if (!pCaption) {
        Sys_Assert("Out of memory for caption %s", pText ? pText : "");
        return;
    }
    *pCaption = {pText, 0, 0, pOwner, CaptionList, nullptr};
    if (CaptionList) CaptionList->mpPrev = pCaption;
    CaptionList = pCaption;
}

void Text_ClearAll() {
    while (CaptionList) {
        STextCaption* pNext = CaptionList->mpNext;
        Mem_Delete(CaptionList);
        CaptionList = pNext;
    }
    while (MessageList) {
        STextMessage* pNext = MessageList->mpNext;
        Mem_Delete(MessageList);
        MessageList = pNext;
    }
}
