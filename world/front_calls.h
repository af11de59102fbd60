// The front end's calls that the level's trigger commands make: the front end installs them
// (Front_Install); a call left null does nothing. Main thread only.
#pragma once

#include <cstdint>

struct SFrontCalls {
    void (*mpStoreRestartName)();              // a restart point was reached
    void (*mpPlaySceneMovie)(int32_t scene);   // the cut-scene's cover and movie
    void (*mpSetTimeAttackComplete)();         // the training's time attack was won
};
extern SFrontCalls FrontCalls;
