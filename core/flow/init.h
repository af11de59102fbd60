// One-time start-up, the cleanup between levels and the shutdown of the services.
#pragma once

#include <cstdint>

class CItem;

enum ECleanupKind : int32_t {
    CLEANUP_LEVEL = 0,    // end of a level: everything of the level goes, resident model files stay
    CLEANUP_RESTART = 2,  // resume at a restart point: the level's loaded data stays
    CLEANUP_FINAL = 3,    // like 0, and the resident model files lose their resident mark
};

// Connects the services of the layers above to the engine base's calls into them (input at hardware
// start and stop, the streams a file open ends, speech on every tick). Done first by WinMain and by
// Init_Startup; doing it again changes nothing.
void Init_ConnectServices();
// What the lower layers call up into, put in their places by the owners: the world's services for the
// sound, the effects, line checks and baddies for the object tree, then the hero, the level objects, the
// enemies and the bosses with their calls and commands. Init_ConnectServices does it, as do the test main
// and the harnesses that build a level; a new owner adds its install here.
void Init_InstallOwners();
enum EInitResult : int32_t {
    INIT_OK = 0,
    INIT_NO_MEMORY = 1,  // no work buffer for the heap
    INIT_NO_DATA = 2,    // data.pkr could not be opened: nothing after the archive mount has run
};
// Anything but INIT_OK: the game cannot run; the archives are still mounted.
EInitResult Init_Startup();
void Init_LevelCleanup(int32_t kind);
void Init_ClearItemLists();
void Init_DeleteListMembers(CItem** ppList);
void Init_AtEnd();
