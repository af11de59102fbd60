// The output channels and their destinations.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/output.h"
#include "platform/startup.h"

namespace {
// Null means the standard streams. Atomic, so one thread may swap the sink while another prints.
std::atomic<PlatOutputSink> Sink{nullptr};
}  // namespace

// The previous sink comes back, so a caller can restore it later.
PlatOutputSink Plat_SetOutputSink(PlatOutputSink pSink) { return Sink.exchange(pSink); }

bool Plat_OutputWanted(EOutput channel) {
    return channel != EOutput::Trace || Sink.load() != nullptr || Plat_TraceEnabled();
}

void Plat_Output(EOutput channel, const char* pText) {
    if (!pText) return;
    // Loading once into a local keeps a concurrent swap from making the pointer null between the
    // test and the call. A sink receives Trace text even while tracing is off.
    if (PlatOutputSink pSink = Sink.load()) {
        pSink(channel, pText);
        return;
    }
    switch (channel) {
        case EOutput::Trace: {
            if (!Plat_TraceEnabled()) return;
            std::fputs(pText, stderr);
            const size_t n = std::strlen(pText);
            if (n == 0 || pText[n - 1] != '\n') std::fputc('\n', stderr);
            return;
        }
        case EOutput::Error: std::fputs(pText, stderr); return;
        case EOutput::Out: std::fputs(pText, stdout); return;
    }
}

void Plat_OutputV(EOutput channel, const char* pFormat, va_list args) {
    if (!Plat_OutputWanted(channel)) return;
    // vsnprintf cuts longer text to 1023 characters and the terminator.
    char text[1024];
    std::vsnprintf(text, sizeof text, pFormat, args);
    Plat_Output(channel, text);
}

void Plat_OutputF(EOutput channel, const char* pFormat, ...) {
    va_list args;
    va_start(args, pFormat);
    Plat_OutputV(channel, pFormat, args);
    va_end(args);
}
