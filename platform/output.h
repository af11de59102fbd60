// The one way out for what the program tells: its traces, its reports on standard error and the
// messages it prints on standard output. Each channel keeps its usual destination unless a sink is
// installed (tests capture everything this way). Any thread may write.
#pragma once

#include <cstdarg>

enum class EOutput {
    Trace,  // the game's internal traces: standard error when VANTOR_TRACE=1, else nowhere
    Error,  // reports for the user: standard error
    Out,    // the messages the game prints: standard output
};

using PlatOutputSink = void (*)(EOutput channel, const char* pText);

// Text goes out as given; a trace that does not end its line gets a newline on standard error.
void Plat_Output(EOutput channel, const char* pText);
void Plat_OutputF(EOutput channel, const char* pFormat, ...) __attribute__((format(printf, 2, 3)));
void Plat_OutputV(EOutput channel, const char* pFormat, va_list args);
// True when something would receive the channel's text (traces cost nothing when nobody listens).
bool Plat_OutputWanted(EOutput channel);
// Sends every channel to the sink instead of its destination; null restores the destinations.
// Returns the sink it replaces.
PlatOutputSink Plat_SetOutputSink(PlatOutputSink pSink);
