// Program entry: starts the platform layer and hands the process to the game's window shell.
#include "core/flow/winmain.h"
#include "platform/startup.h"

int main(int argc, char** argv) {
    if (!Plat_Startup()) return 1;  // it has said why
    int code = WinMain(nullptr, nullptr, argc > 1 ? argv[1] : "", 0);
    // A game ended by the loss of its display has not ended as the player chose.
    if (Plat_DisplayLost() && code == 0) code = 1;
    Plat_Shutdown();
    return code;
}
