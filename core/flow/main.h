// The game main: start-up, the cycle of front end and levels, and the level loop.
#pragma once

#include <cstdint>

// The level loop's exit code.
enum EEndCode : int32_t {
    ENDCODE_RUNNING = 0,
    ENDCODE_DIED = 2,          // the level is lost (the hero is dead)
    ENDCODE_COMPLETE = 3,      // level complete
    ENDCODE_RESTARTPOINT = 6,  // resume from the restart point chosen in the pause menu
    ENDCODE_QUIT = 7,          // quit to the front end
    ENDCODE_RESTART = 8,       // restart the level from its start
    ENDCODE_FAILED = 9,        // the level is lost by the level's logic
    ENDCODE_TRAINING = 10,     // quit to the training menu
    ENDCODE_LEAVE = 11,        // leave the level at once for the front end
};
extern int32_t EndCode;

// The argument record of the shell's entry 0.
struct SShellArgs {
    int32_t mToTraining;    // 1: open the training menu first
    int32_t mCreditsFirst;  // 1: show the credits first
};
extern SShellArgs ShellArgs;

extern uint32_t FrameCount;
extern uint32_t LevelFrameCount;

// What the game main does after a level has ended.
enum EMainStep : int32_t {
    MAINSTEP_FRONTEND,  // back to the front end's cycle
    MAINSTEP_PLAY,      // a level has been started: run the level loop
    MAINSTEP_SHUTDOWN,
};

// Returns 0 when the game ends; non-zero when it could not start.
int32_t Main_Game();
void Main_LevelLoop();
void Main_Update();
void Main_Draw();
// The end-code dispatch: cleans up, counts completions, starts the next level when one follows.
EMainStep Main_DispatchEndCode();
// After the level loop: the frame end, the restart-point rule and the dispatch.
EMainStep Main_EndLevel();
// One visit of the front end; MAINSTEP_PLAY after it has started the chosen level.
EMainStep Main_FrontEnd();
