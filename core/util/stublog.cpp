// Call log of the placeholders; recording is off unless a test turns it on.
#include "core/util/stublog.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<bool> Recording{false};
std::atomic<StubHook> Hook{nullptr};
std::mutex LogLock;  // placeholders may be reached from the timer thread (speech service)
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
}  // namespace

void Stub_Record(const char* pName) {
    if (!Recording.load(std::memory_order_relaxed)) return;
    {
        std::lock_guard lock(LogLock);
        Log().emplace_back(pName);
    }
    if (StubHook pHook = Hook.load()) pHook(pName);
}

void Stub_RecordCall(const char* pName, std::initializer_list<int64_t> args) {
    if (!Recording.load(std::memory_order_relaxed)) return;
    std::string text = std::string(pName) + "(";
    for (int64_t v : args)
        text += (text.back() == '(' ? "" : ",") + std::to_string(v);
    Stub_Record((text + ")").c_str());
}

void Stub_SetHook(StubHook pHook) { Hook = pHook; }

void Stub_StartRecording() {
    std::lock_guard lock(LogLock);
    Log().clear();
    Recording = true;
}

void Stub_StopRecording() { Recording = false; }

const std::vector<std::string>& Stub_Log() { return Log(); }
