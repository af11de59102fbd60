// Input traces: the text form read and written, the replay that feeds the device queues row by row as
// frames end, and the recorder that writes what the game's reads received.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>

#include "platform/files.h"
#include "platform/output.h"
#include "platform/plat_input_internal.h"
#include "platform/replay.h"
#include "platform/startup.h"

namespace {
// Turns input traces between text and rows of whole device states, and carries such rows into and
// out of the running game. Plat_LoadTrace reads a file for Plat_ParseTrace, Plat_StartReplay keeps
// the rows in the one SReplay, and PlatReplay_Feed pushes the differences between the state last
// fed and the next row. The other way, PlatRecord_Taken and PlatRecord_DeviceLost update the one
// SRecorder's state, and PlatRecord_FrameDone writes a row when it changed. Events count for a
// recording only after Plat_StartRecording, and Plat_StopReplayAndRecording returns both to idle.
constexpr std::string_view HEADER = "VTRACE";

// The whole text has to be the number: "12a" fails because p stops short of pEnd, and a value too
// big for int64_t fails through ec. A minus sign is accepted; a plus sign, blanks or a "0x" prefix
// are not.
bool ParseInt(std::string_view text, int base, int64_t& out) {
    if (text.empty()) return false;
    const char* pEnd = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), pEnd, out, base);
    return ec == std::errc() && p == pEnd;
}

// One "<what><number>" word into the state; the reason when it is not one.
bool ParseWord(std::string_view word, SPlatTraceState& state, std::string& reason) {
    // The word must not be empty; Words keeps that rule for its callers.
    const char kind = word[0];
    int64_t n = 0;
    // Only key codes are hexadecimal: "k10" is key 16, while "j10" is button 10. A letter alone
    // fails here, as its number is empty.
    if (!ParseInt(word.substr(1), kind == 'k' ? 16 : 10, n)) {
        reason = "bad word \"" + std::string(word) + "\"";
        return false;
    }
    switch (kind) {
        case 'k':
            // A break leads to the out-of-range reason below the switch, with the state not yet
            // touched.
            if (n < 0 || n >= int64_t{PLAT_KEY_CODES}) break;
            // Keys and buttons add up over a row, whereas a second axis or hat word replaces the
            // first: "x5 x9" leaves 9.
            state.mKeys.set(size_t(n));
            return true;
        case 'j':
            if (n < 0 || n >= int64_t{PLAT_JOY_BUTTONS}) break;
            state.mJoyButtons |= 1u << n;
            return true;
        case 'x':
        case 'y':
            if (n < -PLAT_TRACE_AXIS_MAX || n > PLAT_TRACE_AXIS_MAX) break;
            (kind == 'x' ? state.mX : state.mY) = int32_t(n);
            return true;
        case 'h':
            // The centred value is let through by name, so it need not lie within 0 to
            // PLAT_TRACE_HAT_MAX.
            if (n != PLAT_HAT_CENTRED && (n < 0 || n > PLAT_TRACE_HAT_MAX)) break;
            state.mHat = int32_t(n);
            return true;
        default:
            reason = "bad word \"" + std::string(word) + "\"";
            return false;
    }
    reason = "\"" + std::string(word) + "\" out of range";
    return false;
}

// The words are views into the line, so they are valid only as long as the text beneath it.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Blanks at the end of a line leave i equal to start. Skipping that empty piece is what
        // lets callers read a word's first character unchecked.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}
}  // namespace

// All or nothing: on failure the rows are empty and the error names the trace and the line. A
// header with no rows after it is a valid, empty trace.
bool Plat_ParseTrace(std::string_view text, const char* pName, std::vector<SPlatTraceRow>& out, std::string& error) {
    out.clear();
    const std::string name = pName ? pName : "trace";
    // Returns false so that a check can report and leave in one statement, and drops the rows
    // gathered so far.
    auto fail = [&](size_t line, const std::string& reason) {
        error = name + ": line " + std::to_string(line) + ": " + reason;
        out.clear();
        return false;
    };
    if (text.size() > PLAT_TRACE_MAX_BYTES) return fail(1, "larger than " + std::to_string(PLAT_TRACE_MAX_BYTES) + " bytes");
    bool headerSeen = false;
    // Blank and comment lines are counted too, so the number matches what an editor shows.
    size_t lineNo = 0, pos = 0;
    while (pos < text.size()) {
        ++lineNo;
        size_t end = text.find('\n', pos);
        // A recording cut short ends inside its last row, which would read as a different row.
        if (end == std::string_view::npos) return fail(lineNo, "no end of line (the file is cut short)");
        std::string_view line = text.substr(pos, end - pos);
        // Moved on before the checks, so that each continue below goes to the next line.
        pos = end + 1;
        // Lines ended by CR LF read the same as those ended by LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > PLAT_TRACE_MAX_LINE) return fail(lineNo, "line too long");
        if (line.find('\0') != std::string_view::npos) return fail(lineNo, "a NUL byte");
        const std::vector<std::string_view> words = Words(line);
        // Skipped ahead of the header test, so comments may precede the header. A '#' further
        // along a row is no comment and fails as a bad word.
        if (words.empty() || words[0][0] == '#') continue;
        if (!headerSeen) {
            int64_t version = 0;
            if (words.size() != 2 || words[0] != HEADER || !ParseInt(words[1], 10, version))
                return fail(lineNo, "not a trace (no \"VTRACE 1\" line)");
            if (version != PLAT_TRACE_VERSION) return fail(lineNo, "version " + std::string(words[1]) + " unknown");
            headerSeen = true;
            continue;
        }
        int64_t frame = 0;
        if (!ParseInt(words[0], 10, frame) || frame < 0) return fail(lineNo, "bad frame \"" + std::string(words[0]) + "\"");
        // Strictly rising: a repeated frame number is refused as well. The first row may have any
        // frame from 0 up.
        if (!out.empty() && uint64_t(frame) <= out.back().mFrame) return fail(lineNo, "frames do not rise");
        // Each row starts from a fresh state and inherits nothing from the one before: a key still
        // held must be named again.
        SPlatTraceRow row;
        row.mFrame = uint64_t(frame);
        std::string reason;
        for (size_t i = 1; i < words.size(); ++i)
            if (!ParseWord(words[i], row.mState, reason)) return fail(lineNo, reason);
        out.push_back(row);
    }
    if (!headerSeen) return fail(lineNo ? lineNo : 1, "not a trace (no \"VTRACE 1\" line)");
    return true;
}

// The inverse of ParseWord. Frame 12 with key 0x1e, button 0 and X at -5 gives "12 k1e j0 x-5";
// axes at 0 and a centred hat are left out.
std::string Plat_FormatTraceRow(const SPlatTraceRow& row) {
    std::string line = std::to_string(row.mFrame);
    char word[16];
    for (uint32_t k = 0; k < PLAT_KEY_CODES; ++k) {
        if (!row.mState.mKeys.test(k)) continue;
        // Sixteen bytes are enough: a blank, the letter, at most eight hex digits and the
        // terminator.
        std::snprintf(word, sizeof word, " k%02x", k);
        line += word;
    }
    for (uint32_t b = 0; b < PLAT_JOY_BUTTONS; ++b)
        if (row.mState.mJoyButtons & (1u << b)) line += " j" + std::to_string(b);
    if (row.mState.mX != 0) line += " x" + std::to_string(row.mState.mX);
    if (row.mState.mY != 0) line += " y" + std::to_string(row.mState.mY);
    if (row.mState.mHat != PLAT_HAT_CENTRED) line += " h" + std::to_string(row.mState.mHat);
    return line;
}

// The last row gets its end of line too, since Plat_ParseTrace refuses text without one.
std::string Plat_FormatTrace(const std::vector<SPlatTraceRow>& rows) {
    std::string text = std::string(HEADER) + " " + std::to_string(PLAT_TRACE_VERSION) + "\n";
    for (const SPlatTraceRow& row : rows)
        text += Plat_FormatTraceRow(row) + "\n";
    return text;
}

bool Plat_LoadTrace(const char* pPath, std::vector<SPlatTraceRow>& out, std::string& error) {
    out.clear();
    const char* pName = pPath ? pPath : "(none)";
    const char* pReason = nullptr;
    FILE* f = Plat_FopenRegular(pPath, false, &pReason);
    if (!f) {
        error = std::string(pName) + ": " + (pReason ? pReason : "cannot be opened");
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t n = 0;
    bool tooLarge = false;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // Tested before the append, so the text in memory stays within the limit however long the
        // file is.
        if (text.size() + n > PLAT_TRACE_MAX_BYTES) {
            tooLarge = true;
            break;
        }
        text.append(buffer, n);
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it has to
    // be asked before the stream is closed.
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (tooLarge) {
        error = std::string(pName) + ": larger than " + std::to_string(PLAT_TRACE_MAX_BYTES) + " bytes";
        return false;
    }
    if (readError) {
        error = std::string(pName) + ": read error";
        return false;
    }
    return Plat_ParseTrace(text, pName, out, error);
}

// ---- The replay and the recorder. Main thread only.
namespace {
using Clock = std::chrono::steady_clock;

// Rows before mNext have been fed, and mFed equals the state of the last of them.
struct SReplay {
    bool mActive = false;
    std::string mPath;
    std::vector<SPlatTraceRow> mRows;
    size_t mNext = 0;
    SPlatTraceState mFed;  // what the events pushed so far add up to
    // Used for the closing summary only. Row frames are compared with the running frame count
    // itself, not counted from here.
    uint64_t mStartFrame = 0;
    Clock::time_point mStart;
};

// A negative mFd means no recording. The struct does not close its descriptor, so that must be
// done before it is overwritten.
struct SRecorder {
    int mFd = -1;
    std::string mPath;
    SPlatTraceState mTaken;    // what the game's reads have received
    SPlatTraceState mWritten;  // the state of the latest row
    // Stays set once a write failed, and later lines are then skipped.
    bool mFailed = false;
};

// Each line goes to the file whole as it is made, in one write: a run killed at any moment leaves every
// row it made before, each with its end of line.
void WriteWhole(SRecorder& rec, const std::string& line) {
    size_t done = 0;
    // A short write goes on from where it stopped, and an interrupted one is tried again. A result
    // of 0 counts as failure, or the loop might not end.
    while (!rec.mFailed && done < line.size()) {
        const ssize_t n = write(rec.mFd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) rec.mFailed = true;
        else done += size_t(n);
    }
}

SReplay& Replay() {
    static SReplay r;
    return r;
}
SRecorder& Recorder() {
    static SRecorder r;
    return r;
}

// The index is narrowed to a byte, so callers must keep it below 256.
void Push(EPlatInputDevice device, EPlatInputObject object, uint32_t index, int32_t value) {
    PlatInput_Push(device, {object, uint8_t(index), value});
}

// The events that take the devices from one state to the next, keys first.
void PushChanges(const SPlatTraceState& from, const SPlatTraceState& to) {
    // Equal states push nothing. From key 0x1e held to key 0x1f held, the release of 0x1e goes
    // first, then the press of 0x1f, by rising code.
    for (uint32_t k = 0; k < PLAT_KEY_CODES; ++k)
        if (from.mKeys.test(k) != to.mKeys.test(k))
            Push(EPlatInputDevice::Keyboard, EPlatInputObject::Key, k, to.mKeys.test(k) ? 1 : 0);
    for (uint32_t b = 0; b < PLAT_JOY_BUTTONS; ++b) {
        const uint32_t bit = 1u << b;
        if ((from.mJoyButtons ^ to.mJoyButtons) & bit)
            Push(EPlatInputDevice::Joystick, EPlatInputObject::Button, b, (to.mJoyButtons & bit) ? 1 : 0);
    }
    // Axes and hat are sent as their new positions, not as distances moved.
    if (from.mX != to.mX) Push(EPlatInputDevice::Joystick, EPlatInputObject::AxisX, 0, to.mX);
    if (from.mY != to.mY) Push(EPlatInputDevice::Joystick, EPlatInputObject::AxisY, 0, to.mY);
    if (from.mHat != to.mHat) Push(EPlatInputDevice::Joystick, EPlatInputObject::Hat, 0, to.mHat);
}
}  // namespace

// The rows are loaded into a local first, so a trace that fails to load leaves a running replay as
// it was. One that loads replaces it from its first row.
bool Plat_StartReplay(const char* pPath, std::string& error) {
    std::vector<SPlatTraceRow> rows;
    if (!Plat_LoadTrace(pPath, rows, error)) return false;
    SReplay& r = Replay();
    r = SReplay{};
    r.mActive = true;
    r.mPath = pPath;
    r.mRows = std::move(rows);
    r.mStartFrame = Plat_FramesDone();
    r.mStart = Clock::now();
    bool joystick = false;
    for (const SPlatTraceRow& row : r.mRows)
        joystick |= row.mState.UsesJoystick();
    // A pad is attached only when some row uses one, the backend is not SDL and the input script
    // names none. It gets every button a trace can hold.
    if (joystick && std::strcmp(Plat_BackendName(), "sdl") != 0 && Plat_InputScript().mJoysticks.empty()) {
        SPlatScriptJoystick pad;
        pad.mName = "Replayed pad";
        pad.mButtons = PLAT_JOY_BUTTONS;
        pad.mForceFeedback = false;
        Plat_AttachJoystick(pad);
    }
    return true;
}

bool Plat_StartRecording(const char* pPath, std::string& error) {
    const std::string name = pPath ? pPath : "(none)";
    SRecorder& rec = Recorder();
    if (rec.mFd >= 0) {
        error = name + ": a recording is already running";
        return false;
    }
    if (!pPath || !*pPath) {
        error = name + ": no file named";
        return false;
    }
    // Something else in the file's place is refused by name before the open; the open is non-blocking
    // all the same, so that a pipe put there meanwhile cannot hang it, and the file is emptied only once
    // it is known to be a regular file.
    struct stat before;
    // A stat that fails is no refusal here: the file may not exist yet, and the open then creates
    // it.
    if (stat(pPath, &before) == 0 && !S_ISREG(before.st_mode)) {
        error = name + ": not a regular file";
        return false;
    }
    // There is no O_TRUNC, since emptying waits for the checks below. O_NOCTTY keeps a terminal
    // from becoming the controlling one, and O_CLOEXEC keeps the descriptor from programs the
    // process executes.
    const int fd = open(pPath, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        error = name + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    const char* pReason = nullptr;
    // Asks about the opened file rather than the path, so a file swapped in after the stat is
    // noticed.
    if (fstat(fd, &st) != 0) {
        pReason = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        pReason = "not a regular file";
    } else {
        // Blocking mode is restored for the later writes. The truncation stands last in the chain,
        // so a failure before it leaves the contents alone.
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ftruncate(fd, 0) != 0)
            pReason = std::strerror(errno);
    }
    if (pReason) {
        close(fd);
        error = name + ": " + pReason;
        return false;
    }
    // Taken and written states start equal, so no row is written until something changes. A header
    // that cannot be written sets mFailed, which is reported at the stop.
    rec = SRecorder{};
    rec.mFd = fd;
    rec.mPath = name;
    WriteWhole(rec, std::string(HEADER) + " " + std::to_string(PLAT_TRACE_VERSION) + "\n");
    return true;
}

// Handles either, both or neither running; a second call does nothing.
void Plat_StopReplayAndRecording() {
    SReplay& r = Replay();
    if (r.mActive) {
        const double seconds = std::chrono::duration<double>(Clock::now() - r.mStart).count();
        Plat_OutputF(EOutput::Error, "replay: %llu frames of %s in %.3f s\n",
                     static_cast<unsigned long long>(Plat_FramesDone() - r.mStartFrame), r.mPath.c_str(), seconds);
        r = SReplay{};
    }
    SRecorder& rec = Recorder();
    if (rec.mFd >= 0) {
        // Some file systems report a failed write only at the close, so its result counts too.
        if (close(rec.mFd) != 0) rec.mFailed = true;
        if (rec.mFailed) Plat_OutputF(EOutput::Error, "vantor: %s: the recording could not be written\n", rec.mPath.c_str());
        rec = SRecorder{};
    }
}

bool Plat_ReplayActive() { return Replay().mActive; }

// Ends the replay without the summary line and leaves a recording running.
void PlatReplay_Drop() { Replay() = SReplay{}; }

void PlatReplay_Feed() {
    SReplay& r = Replay();
    if (!r.mActive) return;
    const uint64_t frame = Plat_FramesDone() + 1;  // the frame now running
    // With 9 frames done, frame 10 is running: rows for frames 8 and 10 are both fed, in turn, and
    // one for 11 waits. Going through each row keeps a press and release in between as events.
    while (r.mNext < r.mRows.size() && r.mRows[r.mNext].mFrame <= frame) {
        const SPlatTraceState& next = r.mRows[r.mNext].mState;
        PushChanges(r.mFed, next);
        // Set after the push, as the next row's differences are taken against it.
        r.mFed = next;
        ++r.mNext;
    }
}

void PlatRecord_Taken(EPlatInputDevice device, const SPlatInputEvent& e) {
    SRecorder& rec = Recorder();
    if (rec.mFd < 0) return;
    SPlatTraceState& s = rec.mTaken;
    if (device == EPlatInputDevice::Keyboard && e.mObject == EPlatInputObject::Key) {
        s.mKeys.set(e.mIndex, e.mValue != 0);
    } else if (device == EPlatInputDevice::Joystick) {
        // Keeps the axis within the range ParseWord accepts, so the recording can be read back.
        auto clampAxis = [](int32_t v) { return v < -PLAT_TRACE_AXIS_MAX ? -PLAT_TRACE_AXIS_MAX : v > PLAT_TRACE_AXIS_MAX ? PLAT_TRACE_AXIS_MAX : v; };
        switch (e.mObject) {
            case EPlatInputObject::Button:
                // Higher buttons have no word in a trace and are left out.
                if (e.mIndex < PLAT_JOY_BUTTONS) {
                    const uint32_t bit = 1u << e.mIndex;
                    s.mJoyButtons = e.mValue ? s.mJoyButtons | bit : s.mJoyButtons & ~bit;
                }
                break;
            case EPlatInputObject::AxisX: s.mX = clampAxis(e.mValue); break;
            case EPlatInputObject::AxisY: s.mY = clampAxis(e.mValue); break;
            case EPlatInputObject::Hat:
                // Only the first hat is kept, and a value outside 0 to PLAT_TRACE_HAT_MAX is taken
                // as centred.
                if (e.mIndex == 0)
                    s.mHat = e.mValue >= 0 && e.mValue <= PLAT_TRACE_HAT_MAX ? e.mValue : PLAT_HAT_CENTRED;
                break;
            default: break;
        }
    }
}

// Axes and hat keep their last values. The release itself reaches the file with the next
// PlatRecord_FrameDone.
void PlatRecord_DeviceLost(EPlatInputDevice device) {
    SRecorder& rec = Recorder();
    if (rec.mFd < 0) return;
    // What the device held went up unseen; the game lets it go too.
    if (device == EPlatInputDevice::Keyboard) rec.mTaken.mKeys.reset();
    if (device == EPlatInputDevice::Joystick) rec.mTaken.mJoyButtons = 0;
}

// Compares whole states, so a key both pressed and released since the last call leaves no row.
void PlatRecord_FrameDone(uint64_t frame) {
    SRecorder& rec = Recorder();
    if (rec.mFd < 0 || rec.mTaken == rec.mWritten) return;
    rec.mWritten = rec.mTaken;
    WriteWhole(rec, Plat_FormatTraceRow({frame, rec.mWritten}) + "\n");
}
