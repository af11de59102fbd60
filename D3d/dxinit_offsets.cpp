// The model offset files: offsets\<region name>.off, a text of per-model depth offset pairs read while a
// model file loads and dropped once its models are converted.
#include <algorithm>
#include <cstdio>

#include "D3d/dxinit.h"
#include "core/file/file.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "render/spool.h"

SModelOffset* ModelOffsets = nullptr;
int32_t ModelOffsetCount = 0;

namespace {

// Separators are the bytes of 0x20 or less and of 0x80 or more: compared as signed characters.
bool IsSeparator(uint8_t b) { return int8_t(b) <= 0x20; }
bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }

// A decimal number with an optional sign, up to the first character that is not part of it; values
// beyond 32 bits saturate, as the C library's conversion does. Every non-digit is traced.
int32_t TokenValue(const uint8_t* p, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (!IsDigit(p[i])) Sys_Assert("found non-digit when reading a decimal number!");
    size_t i = 0;
    bool negative = false;
    if (i < length && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
    int64_t value = 0;
    for (; i < length && IsDigit(p[i]); ++i)
        value = std::min<int64_t>(value * 10 + (p[i] - '0'), int64_t(INT32_MAX) + 1);
    if (negative) value = -value;
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The tokens of a text, never read past its end.
class COffsetText {
public:
    COffsetText(const uint8_t* pText, size_t size) : mpText(pText), mSize(size) {}
    // False when the text has no more tokens.
    bool Next(int32_t* pValue) {
        while (mPos < mSize && IsSeparator(mpText[mPos]))
            ++mPos;
        if (mPos == mSize) return false;
        const size_t start = mPos;
        while (mPos < mSize && !IsSeparator(mpText[mPos]))
            ++mPos;
        *pValue = TokenValue(mpText + start, mPos - start);
        return true;
    }
    size_t Remaining() const { return mSize - mPos; }

private:
    const uint8_t* mpText;
    size_t mSize;
    size_t mPos = 0;
};

// An entry takes at least six bytes: three one-character tokens, each after a separator.
constexpr size_t OFFSET_ENTRY_MIN_BYTES = 6;

}  // namespace

void DXINIT_LoadOffsets() {
    DXINIT_FreeOffsets();
    if (SpoolLoadingRegion < 0 || SpoolLoadingRegion >= MAXPSXS) {
        Sys_Assert("DXINIT_LoadOffsets: no model file is being loaded");
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "offsets\\%s.off", PSXRegions[SpoolLoadingRegion].mName);
    uint32_t size = 0;
    uint8_t* pText = File_LoadWhole(name, &size);
    if (!pText) return;

    COffsetText text(pText, size);
    int32_t count = 0;
    if (text.Next(&count) && count != 0) {
        // The table is sized by what the text can hold, not by the count alone: a huge count can
        // neither wrap the size nor take the heap.
        const size_t room = text.Remaining() / OFFSET_ENTRY_MIN_BYTES;
        const size_t entries = count < 0 ? 0 : std::min(size_t(count), room);
        if (count < 0) {
            Sys_Assert("%s: bad entry count %i", name, count);
        } else if (entries &&
                   !(ModelOffsets = static_cast<SModelOffset*>(Sys_Malloc(entries * sizeof(SModelOffset))))) {
            Sys_Assert("Out of memory loading: %s [%i entries]\r\n", name, count);
        } else {
            int32_t read = 0;
            for (; size_t(read) < entries; ++read) {
                int32_t model, first, second;
                if (!text.Next(&model) || !text.Next(&first) || !text.Next(&second)) break;
                ModelOffsets[read] = {uint32_t(model), int16_t(second), int16_t(first)};
            }
            ModelOffsetCount = read;
            if (read < count) Sys_Assert("%s ends after %i of its %i entries", name, read, count);
        }
    }
    File_FreeWhole(pText);
}

void DXINIT_FreeOffsets() {
    if (ModelOffsets) Sys_Free(ModelOffsets);
    ModelOffsets = nullptr;
    ModelOffsetCount = 0;
}
