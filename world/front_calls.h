// The front end's calls that the level's trigger commands and the bosses make: the front end installs
// them (Front_Install); a call left null does nothing. Main thread only.
#pragma once

#include <cstdint>

class CItem;
struct SPanelBossView;

struct SFrontCalls {
    void (*mpStoreRestartName)();              // a restart point was reached
    void (*mpPlaySceneMovie)(int32_t scene);   // the cut-scene's cover and movie
    void (*mpSetTimeAttackComplete)();         // the training's time attack was won
    // The HUD's boss bar: a boss registers itself with its type and what the bar reads of it, and clears it.
    void (*mpSetBoss)(CItem* pBoss, int32_t type, const SPanelBossView& view) = nullptr;
    void (*mpClearBoss)() = nullptr;
};
extern SFrontCalls FrontCalls;
