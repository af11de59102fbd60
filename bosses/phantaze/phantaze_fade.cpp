// The illusionist's module's palette fade: the trigger commands FadePalettesUp and FadePalettesDown tint
// every loaded palette and the draw buffers' background toward a colour over twelve frames and back.
#include <algorithm>

#include "bosses/boss.h"
#include "bosses/phantaze/phantaze_internal.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "render/palette.h"
#include "render/pcrender.h"

// Tints a snapshot of the palettes and the backgrounds, holds the tint and steps back again. The
// up command makes one CPaletteFade, whose constructor copies the palettes then in
// PaletteUsedList; ones that join later stay untinted. Update goes from TOWARD to HOLDING and
// waits there until the down command sets BACK, then reaches FINISHED and dies on the next update.
// The down command finds the fade through PaletteFadeHandle, while PaletteFadeActive is set by the
// constructor and cleared by the destructor.
int32_t PaletteFadeActive = 0;
SMemHandle PaletteFadeHandle = {nullptr, 0};

namespace {
constexpr uint16_t SEMI_TRANSPARENT = 0x8000, COLOUR_BITS = 0x7FFF;

SConsoleRect RectOf(const uint16_t* pCopy, int32_t colours) {
    return SConsoleRect{int16_t(pCopy[0]), int16_t(pCopy[1]), int16_t(colours), 1};
}

void Store(uint16_t* pCopy, uint16_t* pHalf, int32_t colours) {
    const SConsoleRect rect = RectOf(pCopy, colours);
    StoreImage(&rect, reinterpret_cast<uint32_t*>(pHalf));
}

void Load(const uint16_t* pCopy, const uint16_t* pHalf, int32_t colours) {
    const SConsoleRect rect = RectOf(pCopy, colours);
    LoadImage(&rect, reinterpret_cast<const uint32_t*>(pHalf));
}

CPaletteFade* LiveFade() { return static_cast<CPaletteFade*>(Mem_GetHandlePtr(PaletteFadeHandle)); }
}  // namespace

intptr_t Phantaze_FadePalettesUp(intptr_t a, intptr_t) {
    // A second fade would copy the tinted colours as the ones to come back to.
    if (LiveFade()) {
        Sys_Assert("Tried to do two fade ups");
        return 0;
    }
    const auto* pArgs = reinterpret_cast<const uint32_t*>(a);
    if (!pArgs) return 0;
    if (CPaletteFade* p = new CPaletteFade(int32_t(pArgs[0] & 0xFF), int32_t(pArgs[1] & 0xFF), int32_t(pArgs[2] & 0xFF)))
        PaletteFadeHandle = Mem_MakeHandle(p);
    return 0;
}

intptr_t Phantaze_FadePalettesDown(intptr_t, intptr_t) {
    CPaletteFade* p = LiveFade();
    if (p && p->mState != CPaletteFade::BACK && p->mState != CPaletteFade::FINISHED) {
        // The age has to restart: left at 5 by a fade still on its way, it would allow only 7
        // steps back.
        p->mAge = 0;
        p->mState = CPaletteFade::BACK;
    }
    return 0;
}

CPaletteFade::CPaletteFade(int32_t r, int32_t g, int32_t b) {
    if (PaletteFadeActive) Sys_Assert("Tried to create two global fade palettes");
    PaletteFadeActive = 1;
    mTarget[0] = uint8_t(r >> 3);
    mTarget[1] = uint8_t(g >> 3);
    mTarget[2] = uint8_t(b >> 3);
    mFadeBackground = 1;
    for (int32_t i = 0; i < 3; ++i)
        mSavedBackground[i] = DrawBuffer[0].mBackground[i];
    for (SPalette* p = PaletteUsedList; p; p = p->mpNext) {
        const bool small = (p->mKind & 1) != 0;
        const int32_t colours = small ? 16 : 256;
        if (small ? mSmallCount >= SMALL : mLargeCount >= LARGE) {
            Sys_Assert(small ? "More 16C palettes used than expected" : "More 256C palettes used than expected");
            continue;
        }
        // Room for the palette's two position words and two sets of its colours, one as saved and
        // one to work on: 68 bytes for 16 colours. A palette whose copy cannot be allocated is
        // left out of the fade.
        auto* pCopy = static_cast<uint16_t*>(Mem_NewAligned(size_t(4 + 4 * colours), 0, 1, 0, 1));
        if (!pCopy) continue;
        // mWord packs the palette's place in video memory: the low 6 bits are x in steps of 16,
        // the rest is y. 31237 gives x 80 and y 488.
        pCopy[0] = uint16_t((p->mWord & 0x3F) * 16);
        pCopy[1] = uint16_t(p->mWord >> 6);
        for (int32_t k = 0; k < 2 * colours; ++k)
            pCopy[2 + k] = 0;
        Store(pCopy, Saved(pCopy), colours);
        Store(pCopy, Working(pCopy, colours), colours);
        if (small)
            mSmallCopies[mSmallCount++] = pCopy;
        else
            mLargeCopies[mLargeCount++] = pCopy;
    }
}

CPaletteFade::~CPaletteFade() {
    // A fade cut short leaves tinted palettes, so the saved colours are loaded again, before their
    // copies are freed below. After FINISHED the steps back have already brought them home.
    if (mState != FINISHED) {
        for (int32_t i = 0; i < mSmallCount; ++i)
            Load(mSmallCopies[i], Saved(mSmallCopies[i]), 16);
        for (int32_t i = 0; i < mLargeCount; ++i)
            Load(mLargeCopies[i], Saved(mLargeCopies[i]), 256);
    }
    for (int32_t i = 0; i < mSmallCount; ++i)
        Mem_Delete(mSmallCopies[i]);
    for (int32_t i = 0; i < mLargeCount; ++i)
        Mem_Delete(mLargeCopies[i]);
    mSmallCount = mLargeCount = 0;
    // Needed even after a finished fade, because the steps work in 5 bits and lose the low three:
    // a background of 100 comes back as 96.
    if (mFadeBackground)
        for (SDrawBuffer& d : DrawBuffer)
            for (int32_t i = 0; i < 3; ++i)
                d.mBackground[i] = mSavedBackground[i];
    PaletteFadeActive = 0;
}

// The clamp keeps a step from passing its goal: toward 31, 10 becomes 13 and 30 becomes 31. At 3 a
// step the widest gap, 31, closes in 11 steps, within the twelve.
uint8_t CPaletteFade::StepComponent(uint8_t v, uint8_t goal) {
    if (v <= goal) return uint8_t(std::min<int32_t>(v + 3, goal));
    return uint8_t(std::max<int32_t>(v - 3, goal));
}

// Moves the three 5-bit components separately; the top bit is carried over from colour, and the
// goal's is ignored.
uint16_t CPaletteFade::StepColour(uint16_t colour, uint16_t goal) {
    uint16_t out = colour & SEMI_TRANSPARENT;
    for (int32_t shift = 0; shift <= 10; shift += 5)
        out |= uint16_t(StepComponent(uint8_t((colour >> shift) & 31), uint8_t((goal >> shift) & 31)) << shift);
    return out;
}

void CPaletteFade::StepAll(bool back) {
    if (mFadeBackground)
        for (SDrawBuffer& d : DrawBuffer)
            for (int32_t i = 0; i < 3; ++i) {
                const uint8_t goal = back ? uint8_t(mSavedBackground[i] >> 3) : mTarget[i];
                d.mBackground[i] = uint8_t(StepComponent(uint8_t(d.mBackground[i] >> 3), goal) << 3);
            }
    const uint16_t target = uint16_t(mTarget[0] | mTarget[1] << 5 | mTarget[2] << 10);
    auto step = [&](uint16_t* pCopy, int32_t colours) {
        uint16_t* pSaved = Saved(pCopy);
        uint16_t* pWork = Working(pCopy, colours);
        for (int32_t k = 0; k < colours; ++k) {
            // The transparent colour is the saved one's: a fade toward black must not make it so for good.
            if ((pSaved[k] & COLOUR_BITS) == 0) continue;
            // Stepping from the working colours, not the saved ones, lets a fade back that begins
            // midway start from the tint now on screen.
            pWork[k] = StepColour(pWork[k], back ? uint16_t(pSaved[k] & COLOUR_BITS) : target);
        }
        Load(pCopy, pWork, colours);
    };
    for (int32_t i = 0; i < mSmallCount; ++i)
        step(mSmallCopies[i], 16);
    for (int32_t i = 0; i < mLargeCount; ++i)
        step(mLargeCopies[i], 256);
}

void CPaletteFade::Update() {
    switch (mState) {
        case TOWARD:
            // Ages 0 to 11 each make a step, and the thirteenth update only changes the state.
            // BACK counts before the test, so it finishes within its twelfth update.
            if (mAge > STEPS - 1) {
                mAge = 0;
                mState = HOLDING;
                return;
            }
            ++mAge;
            StepAll(false);
            return;
        case BACK:
            ++mAge;
            StepAll(true);
            if (mAge >= STEPS) mState = FINISHED;
            return;
        case HOLDING: return;
        default: Die(); return;
    }
}
