// SIGTERM and SIGINT ask for the orderly quit that closing the window is, in every state of the game:
// the handler only sets a flag, which the window turns into its close where it collects its events.
// The handler is reset as it runs, so a second signal ends a game whose quit does not come.
#include <atomic>
#include <csignal>

#include "platform/plat_internal.h"

namespace {
std::atomic<bool> StopAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

constexpr int STOP_SIGNALS[] = {SIGTERM, SIGINT};
struct sigaction PreviousActions[std::size(STOP_SIGNALS)];
bool Installed = false;

void OnStop(int) { StopAsked.store(true); }
}  // namespace

void Plat_CatchStopSignals(bool install) {
    if (install == Installed) return;
    if (install) {
        StopAsked = false;
        struct sigaction sa = {};
        sa.sa_handler = OnStop;
        sa.sa_flags = SA_RESETHAND | SA_RESTART;
        sigemptyset(&sa.sa_mask);
        for (size_t i = 0; i < std::size(STOP_SIGNALS); ++i)
            sigaction(STOP_SIGNALS[i], &sa, &PreviousActions[i]);
    } else {
        for (size_t i = 0; i < std::size(STOP_SIGNALS); ++i)
            sigaction(STOP_SIGNALS[i], &PreviousActions[i], nullptr);
        StopAsked = false;
    }
    Installed = install;
}

bool Plat_TakeStopRequest() { return StopAsked.exchange(false); }
void Plat_RequestStop() { StopAsked = true; }
