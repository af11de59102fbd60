// Run limits and trace switch read from the environment (the only place the game's environment
// variables are read).
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/plat_input_internal.h"
#include "platform/plat_internal.h"
#include "platform/startup.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {
std::atomic<uint64_t> FramesDone{0};
PlatFrameObserver FrameObserver = nullptr;
std::atomic<uint64_t> FrameLimit{0};
std::atomic<bool> LimitRead{false};

uint64_t Limit() {
    if (!LimitRead.exchange(true)) {
        const char* p = std::getenv("VANTOR_FRAMES");
        if (p && *p >= '0' && *p <= '9') {  // strtoull would take "-1" as a huge limit
            char* end = nullptr;
            unsigned long long n = std::strtoull(p, &end, 10);
            if (end && *end == 0) FrameLimit = n;
        }
    }
    return FrameLimit;
}
}  // namespace

void Plat_SetFrameLimit(uint64_t frames) {
    LimitRead = true;
    FrameLimit = frames;
    FramesDone = 0;
}

uint64_t Plat_FramesDone() { return FramesDone; }

void Plat_SetFrameObserver(PlatFrameObserver pObserver) { FrameObserver = pObserver; }

void Plat_FrameDone() {
    uint64_t n = ++FramesDone;
    PlatRecord_FrameDone(n);
    if (FrameObserver) FrameObserver(n);
    uint64_t limit = Limit();
    // An orderly quit, as if the window had been closed; posted once.
    if (limit != 0 && n == limit) {
        IPlatWindow& w = Plat_Window();
        w.PostMessage(0, PLATMSG_CLOSE, 0, 0);
    }
}

bool Plat_EnvWantsNull() {
    const char* p = std::getenv("VANTOR_PLATFORM");
    return p && Plat_EqualNoCase(p, "null");
}

const char* Plat_EnvSdlVideoDriver() {
    const char* p = std::getenv("SDL_VIDEODRIVER");
    return p && *p ? p : nullptr;
}

namespace {
// -1 until the environment is read.
std::atomic<int> FixedTick{-1};

const char* EnvPath(const char* pName) {
    const char* p = std::getenv(pName);
    return p && *p ? p : nullptr;
}
}  // namespace

bool Plat_FixedTick() {
    if (FixedTick.load() < 0) {
        const char* p = std::getenv("VANTOR_FIXED_TICK");
        FixedTick = p && std::strcmp(p, "1") == 0 ? 1 : 0;
    }
    return FixedTick.load() == 1;
}

void Plat_SetFixedTick(bool on) { FixedTick = on ? 1 : 0; }

const char* Plat_EnvReplayPath() { return EnvPath("VANTOR_REPLAY"); }
const char* Plat_EnvRecordPath() { return EnvPath("VANTOR_RECORD"); }

bool Plat_EnvWantsReferenceDevice() {
    const char* p = std::getenv("VANTOR_DEVICE");
    return p && Plat_EqualNoCase(p, "reference");
}

bool Plat_TraceEnabled() {
    static const bool on = [] {
        const char* p = std::getenv("VANTOR_TRACE");
        return p && std::strcmp(p, "0") != 0 && *p;
    }();
    return on;
}

namespace {
// Main-thread only.
struct SShots {
    bool mRead = false;
    std::vector<uint64_t> mFrames;
};
SShots& Shots() {
    static SShots s;
    return s;
}

// "N,M,...": decimal frame numbers from 1; anything else empties the list.
std::vector<uint64_t> ParseShots(const char* p) {
    std::vector<uint64_t> frames;
    if (!p) return frames;
    while (*p) {
        if (*p < '0' || *p > '9') return {};
        errno = 0;
        char* end = nullptr;
        unsigned long long n = std::strtoull(p, &end, 10);
        if (errno == ERANGE || n == 0) return {};
        frames.push_back(n);
        p = end;
        if (*p == ',') {
            ++p;
            if (!*p) return {};
        } else if (*p) {
            return {};
        }
    }
    return frames;
}
}  // namespace

void Plat_SetScreenshotFrames(const char* pList) {
    Shots().mRead = true;
    Shots().mFrames = ParseShots(pList);
}

bool Plat_ScreenshotDue() {
    SShots& s = Shots();
    if (!s.mRead) Plat_SetScreenshotFrames(std::getenv("VANTOR_SHOTS"));
    const uint64_t frame = Plat_FramesDone() + 1;
    return std::find(s.mFrames.begin(), s.mFrames.end(), frame) != s.mFrames.end();
}
