// Program entry: starts the platform layer and hands the process to the game's window shell.
#include <cstdio>

#include "core/flow/winmain.h"
#include "platform/output.h"
#include "platform/startup.h"

int main(int argc, char** argv) {
    if (!Plat_Startup()) {
        Plat_OutputF(EOutput::Error, "vantor: the platform layer could not start\n");
        return 1;
    }
    int code = WinMain(nullptr, nullptr, argc > 1 ? argv[1] : "", 0);
    // A game ended by the loss of its display has not ended as the player chose.
    if (Plat_DisplayLost() && code == 0) code = 1;
    Plat_Shutdown();
    return code;
}
