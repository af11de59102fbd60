// The speech an item started, remembered so that the item can cut it short.
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "world/base/item.h"

namespace {
constexpr uint32_t CANCEL_WINDOW_TICKS = 300;
}  // namespace

void CItem::NoteSpeech(uint32_t line, uint32_t streamItem) {
    mSpeechLine = line;
    mSpeechItem = streamItem;
    mSpeechTick = TickCount.load();
}

void CItem::CancelSpeech() {
    if (TickCount.load() - mSpeechTick >= CANCEL_WINDOW_TICKS) return;
    if (SpeechPlaying && uint32_t(SpeechLine.load()) == mSpeechLine && uint32_t(SpeechVariant.load()) == mSpeechItem)
        Speech_Stop();
}
