// The stream player: opens a voice track as a view of data.pkr, decodes it on the stream thread one due
// frame per 30 ms, and stops, pauses and levels it from the main thread.
#include "core/sound/music.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <thread>

#include "D3d/dxinit.h"
#include "D3d/dxsound.h"
#include "core/sound/speech.h"
#include "core/system/sys.h"
#include "core/system/winshell.h"

std::mutex MusicLock;
std::unique_ptr<IPlatBink> MusicStream;
PkrFileHandle MusicFile = 0;
std::atomic<uint8_t> MusicRunning{0};
std::atomic<uint8_t> MusicPaused{0};
std::atomic<uint8_t> MusicStopRequest{0};
uint8_t MusicSoundReady = 0;
EMusicThreadMode MusicThreadMode = EMusicThreadMode::Thread;

namespace {
constexpr const char* BLANK_TRACK = "blank.bik";

// Main thread only: the thread object; a finished thread is joined by the next start or stop.
std::thread StreamThread;
// Wakes the thread's 30 ms sleep when a stop is requested.
std::condition_variable StopSignal;

// MusicLock held.
void CloseStreamLocked() {
    MusicStream.reset();
    if (MusicFile) PkrFile_Close(MusicFile);
    MusicFile = 0;
}

void ThreadBody() {
    while (Music_ThreadStep()) {
        std::unique_lock lock(MusicLock);
        StopSignal.wait_for(lock, std::chrono::milliseconds(MUSIC_STEP_MS),
                            [] { return MusicStopRequest.load() != 0; });
    }
    Music_ThreadEnd();
}

bool StartThread() {
    if (StreamThread.joinable()) StreamThread.join();
    switch (MusicThreadMode) {
        case EMusicThreadMode::Inline: return true;
        case EMusicThreadMode::FailToStart: return false;
        case EMusicThreadMode::Thread: break;
    }
    try {
        StreamThread = std::thread(ThreadBody);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// After a stop request: the thread has ended when this returns. Without a thread of its own the body
// runs here, and with the request set it ends at once.
void WaitForThreadEnd() {
    if (StreamThread.joinable()) {
        StreamThread.join();
    } else if (MusicRunning.load()) {
        while (Music_ThreadStep()) {}
        Music_ThreadEnd();
    }
}

void RequestStop() {
    {
        std::lock_guard lock(MusicLock);
        MusicStopRequest = 1;
    }
    StopSignal.notify_all();
}

// A failed start must leave no running flag behind: every later stop would wait for it for good.
bool StartOrClose() {
    if (StartThread()) return true;
    Sys_Assert("\t\tMusicThread failed to start\r\n");
    std::lock_guard lock(MusicLock);
    CloseStreamLocked();
    MusicPaused = 0;
    MusicStopRequest = 0;
    MusicRunning = 0;
    return false;
}

}  // namespace

const char* Music_GetTrackName(int32_t track) {
    const char* pName = track >= 0 && track < MUSIC_TRACKS ? StreamTrackNames[track] : nullptr;
    return pName ? pName : BLANK_TRACK;
}

void Music_InitSound() {
    if (DXSOUND_SetBinkOutput()) MusicSoundReady = 1;
}

bool Music_Play(int32_t track) {
    if (!DXDirectSound) return false;
    if (Plat_BinkSoundOutput() != DXDirectSound->mpDevice.get()) Music_InitSound();
    Music_Stop();

    const char* pName = Music_GetTrackName(track);
    if (std::strcmp(pName, BLANK_TRACK) == 0) {
        Sys_Assert("\t\tMUSIC ATTEMPT TO PLAY BLANK TRACK!\r\n");
        return false;
    }
    Sys_Assert("\t\tMUSIC PLAYING %s\r\n", pName);
    char path[64];
    std::snprintf(path, sizeof path, "Voice\\%s", pName);
    PkrFileHandle file = PkrFile_Open(path);
    SPkrMemberView view{};
    if (!PkrFile_GetView(file, &view)) {
        if (file) PkrFile_Close(file);
        Sys_Assert("\t\tUnable to open stream %s\r\n", path);
        return false;
    }
    std::string error;
    std::unique_ptr<IPlatBink> stream = Plat_BinkOpenView(view.fd, view.offset, view.length, &error);
    if (!stream) {
        PkrFile_Close(file);
        Sys_Assert("\t\tUnable to open stream %s: %s\r\n", path, error.c_str());
        return false;
    }
    stream->SetVideo(false);
    {
        std::lock_guard lock(MusicLock);
        MusicStream = std::move(stream);
        MusicFile = file;
        MusicPaused = 0;
        MusicStopRequest = 0;
        MusicRunning = 1;  // before the start, so a stream too short to outlive it cannot leave it set
    }
    if (!StartOrClose()) return false;
    Win_PumpMessages();
    return true;
}

void Music_Stop() {
    if (!MusicRunning.load()) {
        if (StreamThread.joinable()) StreamThread.join();
        return;
    }
    if (MusicPaused.load()) {
        std::lock_guard lock(MusicLock);
        CloseStreamLocked();
        MusicPaused = 0;
        MusicStopRequest = 0;
        MusicRunning = 0;
        return;
    }
    RequestStop();
    WaitForThreadEnd();
}

void Music_Pause(int32_t pause) {
    {
        std::lock_guard lock(MusicLock);
        if (!MusicStream) return;
        MusicStream->Pause(pause != 0);
    }
    if (!MusicRunning.load()) return;
    if (pause && !MusicPaused.load()) {
        {
            std::lock_guard lock(MusicLock);
            MusicPaused = 1;
            MusicStopRequest = 1;
        }
        StopSignal.notify_all();
        WaitForThreadEnd();
        // The thread may have closed the stream at its last frame before it saw the pause: then there is
        // nothing left to own.
        std::lock_guard lock(MusicLock);
        if (MusicStream) {
            MusicRunning = 1;
        } else {
            MusicPaused = 0;
        }
    } else if (!pause && MusicPaused.load()) {
        {
            std::lock_guard lock(MusicLock);
            MusicPaused = 0;
            MusicStopRequest = 0;
        }
        if (!StartOrClose()) return;
        Win_PumpMessages();
    }
}

bool Music_IsFinished() {
    std::lock_guard lock(MusicLock);
    if (!MusicStream) return true;
    if (MusicPaused.load() || (MusicRunning.load() && !MusicStopRequest.load()))
        return MusicStream->CurrentFrame() == MusicStream->FrameCount();
    return false;
}

uint32_t Music_VolumeToStream(int32_t volume) {
    if (volume < MUSIC_MIN_VOLUME) volume = MUSIC_MIN_VOLUME;
    if (volume > 0) volume = 0;
    return uint32_t(float(volume - MUSIC_MIN_VOLUME) / 179.0f * 49152.0f);
}

void Music_SetVolume(int32_t volume) {
    if (!DXDirectSound) return;
    std::lock_guard lock(MusicLock);
    if (!MusicStream) return;
    MusicStream->SetVolume(Music_VolumeToStream(volume));
    MusicStream->SetPan(0x8000);
}

void Music_Pump() { Win_PumpMessages(); }

bool Music_ThreadStep() {
    std::lock_guard lock(MusicLock);
    if (MusicStopRequest.load()) return false;
    if (!MusicStream) {
        MusicStopRequest = 1;
        return false;
    }
    if (!MusicStream->Wait()) {
        if (!MusicStream->DoFrame()) {
            // Cut short or damaged: what played is all there is.
            Sys_Assert("\t\tMusic stream unreadable at frame %u\r\n", unsigned(MusicStream->CurrentFrame()));
            MusicStopRequest = 1;
        } else if (MusicStream->CurrentFrame() != MusicStream->FrameCount()) {
            MusicStream->NextFrame();
        } else {
            MusicStopRequest = 1;
        }
    }
    return !MusicStopRequest.load();
}

void Music_ThreadEnd() {
    Sys_Assert("\t\tMusicThread stopped...\r\n");
    std::lock_guard lock(MusicLock);
    if (!MusicPaused.load()) CloseStreamLocked();
    MusicStopRequest = 0;
    MusicRunning = 0;
}
