// Input traces: what the keyboard and the first controller held, frame by frame, written from a live run
// (the recorder) and fed back into the input devices' queues (the replay), so that a run can be played
// again through the game's own device reads, bindings and pads. Main thread only.
//
// The text form: a first line "VTRACE 1", then one line per change, "<frame> <held>...": the frame whose
// reads first see the state, which holds until the next line. Frames count from 1 as VANTOR_SHOTS counts
// them (Plat_FramesDone() + 1 while a frame runs); before the first line nothing is held. What is held:
// "kXX" a key by its hex code, "jN" a controller button 0..31, "xN" and "yN" the stick (-1000..1000, 0
// centred), "hN" the hat (hundredths of a degree, -1 centred). Blank lines and lines starting with '#'
// are skipped.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"

constexpr uint32_t PLAT_TRACE_VERSION = 1;
constexpr size_t PLAT_TRACE_MAX_BYTES = 1u << 20;
constexpr size_t PLAT_TRACE_MAX_LINE = 4096;
constexpr int32_t PLAT_TRACE_AXIS_MAX = 1000;
constexpr int32_t PLAT_TRACE_HAT_MAX = 35999;

struct SPlatTraceState {
    std::bitset<PLAT_KEY_CODES> mKeys;
    uint32_t mJoyButtons = 0;  // bit n: button n
    int32_t mX = 0, mY = 0;
    int32_t mHat = PLAT_HAT_CENTRED;
    bool operator==(const SPlatTraceState&) const = default;
    bool UsesJoystick() const { return mJoyButtons != 0 || mX != 0 || mY != 0 || mHat != PLAT_HAT_CENTRED; }
};

struct SPlatTraceRow {
    uint64_t mFrame = 0;
    SPlatTraceState mState;
};

// False with pError naming the file (pName) and the line of the first fault; frames must rise strictly.
bool Plat_ParseTrace(std::string_view text, const char* pName, std::vector<SPlatTraceRow>& out, std::string& error);
// One line of the text form, without its newline.
std::string Plat_FormatTraceRow(const SPlatTraceRow& row);
// The whole text form, first line included.
std::string Plat_FormatTrace(const std::vector<SPlatTraceRow>& rows);
// Reads a regular file of at most PLAT_TRACE_MAX_BYTES and parses it.
bool Plat_LoadTrace(const char* pPath, std::vector<SPlatTraceRow>& out, std::string& error);

// The replay: from now on each device read first receives, as events, the changes of every row whose
// frame has come. On the null backend a trace that uses the controller attaches a scripted one (before
// the game's devices are made, so that it finds it). False with the reason when the file is bad.
bool Plat_StartReplay(const char* pPath, std::string& error);
// The recorder: from now on each frame end writes a row when what the game's reads received differs from
// the row before. The file is created (or emptied) and must be a regular file.
bool Plat_StartRecording(const char* pPath, std::string& error);
// Ends both (Plat_Shutdown does it): a replay reports its frames and its running time on the error channel,
// the recorder's file is closed.
void Plat_StopReplayAndRecording();
bool Plat_ReplayActive();
