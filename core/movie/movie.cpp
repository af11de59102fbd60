// The movie player: the table of the game's movies and Movie_Play, which shows one through the PC movie
// layer, paced on the movie's own frame rate, until its end or a skip key after the lockout.
#include "core/movie/movie.h"

#include <algorithm>

#include "D3d/dxinit.h"
#include "D3d/dxsound.h"
#include "D3d/pcmovie.h"
#include "core/config/cfg.h"
#include "core/input/pad.h"
#include "core/save/savegame.h"
#include "core/sound/speech.h"
#include "core/system/sys.h"
#include "core/system/winshell.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "render/pcrender.h"
#include "world/base/hero_record.h"
#include "world/base/item.h"

const SMovieEntry MovieTable[MOVIE_COUNT] = {
    {"CRBNLOGO.bik", 320, 240, 208, 153600, 1, 1},
    {"BRONWICKE.bik", 320, 192, 239, 122880, 1, 1},
    {"PALLIDOR.bik", 320, 240, 119, 153600, 1, 1},
    {"QUORLANE.bik", 320, 192, 239, 122880, 1, 1},
    {"L1M1.bik", 320, 192, 2787, 122880, 1, 1},
    {"L1M2.bik", 320, 192, 604, 122880, 1, 1},
    {"L2M1.bik", 320, 192, 218, 122880, 1, 1},
    {"L2M2.bik", 320, 192, 432, 122880, 1, 1},
    {"L2M3.bik", 320, 192, 1009, 122880, 1, 1},
    {"L3M1.bik", 320, 192, 1950, 122880, 1, 1},
    {"L4M1.bik", 320, 192, 334, 122880, 1, 1},
    {"L4M2.bik", 320, 192, 685, 122880, 1, 1},
    {"L5M1.bik", 320, 192, 670, 122880, 1, 1},
    {"L5M2.bik", 320, 192, 182, 122880, 1, 1},
    {"L5M3.bik", 320, 192, 226, 122880, 1, 1},
    {"L5M4.bik", 320, 192, 185, 122880, 1, 1},
    {"L6M1.bik", 320, 192, 1629, 122880, 1, 1},
    {"L7M1.bik", 320, 192, 502, 122880, 1, 1},
    {"L7M2.bik", 320, 192, 560, 122880, 1, 1},
    {"L7M3.bik", 320, 192, 935, 122880, 1, 1},
    {"L8M1.bik", 320, 192, 611, 122880, 1, 1},
    {"L8M2.bik", 320, 192, 942, 122880, 1, 1},
    {"L8M3.bik", 320, 192, 395, 122880, 1, 1},
    {"L8M4.bik", 320, 192, 369, 122880, 1, 1},
    {"L8M5.bik", 320, 192, 2378, 122880, 1, 1},
    {"SOFDEC.bik", 0, 0, 0, 0, 1, 1},
    {"LEGAL.bik", 0, 0, 0, 0, 1, 1},
};

int32_t MovieLoopCount = 0;
int32_t MovieTrack = 0;
uint8_t MovieSoundReady = 0;

namespace {
// The longest the player sleeps at once while it waits for a frame: input is still read meanwhile.
constexpr uint32_t MAX_PACING_SLEEP_MS = 16;
}  // namespace

int32_t Movie_GetCount() { return MOVIE_COUNT; }

void Movie_InitSound() {
    if (DXSOUND_SetBinkOutput()) MovieSoundReady = 1;
}

void Movie_SelectTrack(int32_t n) {
    if (MoviePlaying.load()) {
        Sys_Assert("Track change when active");
        return;
    }
    if (n < 0 || n >= MOVIE_COUNT) {
        Sys_Assert("Bad track");
        return;
    }
    MovieTrack = n;
}

bool Movie_Play(int32_t n, int32_t skippable, int32_t fullScreen, float volumeScale) {
    Speech_Stop();
    if (n < 0 || n >= MOVIE_COUNT) {
        Sys_Assert("Bad movie %d\r\n", int(n));
        return false;
    }
    if (HeroCalls.mpStopLoopSound) HeroCalls.mpStopLoopSound();
    if (MoviePlaying.load()) PCMOVIE_Close();
    MovieLoopCount = 0;
    if (!PCMOVIE_Open(MovieTable[n].mpName, fullScreen)) return false;
    GameState.Movies |= 1u << n;  // only a movie that opened counts as seen
    MoviePlaying = 1;
    ClearImage();
    PCMOVIE_SetVolume(std::min(int32_t(float(MovieLevel) * volumeScale), int32_t(255)));
    Pad_Flush(nullptr);

    bool shown = false;
    bool more = PCMOVIE_Frame(&shown);
    MovieLoopCount += shown ? 1 : 0;
    // The lockout counts frames shown, and a frame not yet due is waited for (not spun for), so the
    // lockout lasts as long on every machine.
    while (more && !WinQuitSeen.load()) {
        Pad_Poll();
        if (skippable && MovieLoopCount >= MOVIE_SKIP_LOCKOUT && PadMenuHooks.mpKeyPressed &&
            PadMenuHooks.mpKeyPressed(MOVIE_SKIP_KEYS, 1, 0)) {
            Pads[0].mButtons[MOVIE_PAUSE_BUTTON].mPressed = 0;  // the key must not also pause the game
            break;
        }
        more = PCMOVIE_Frame(&shown);
        if (shown) {
            ++MovieLoopCount;
        } else if (more && MovieStream) {
            Plat_Timer().SleepMs(std::clamp(MovieStream->MsUntilDue(), 1u, MAX_PACING_SLEEP_MS));
        }
    }
    PCMOVIE_Close();
    Pad_StopRumble(0, 0);
    Pad_StopRumble(0, 1);
    Pad_Flush(nullptr);
    MoviePlaying = 0;
    ClearImage();
    return true;
}

void Movie_Stop() {
    if (!MoviePlaying.load()) return;
    PCMOVIE_Close();
    MoviePlaying = 0;
}
