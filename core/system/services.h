// The services of the layers above that the engine base calls at fixed points: the input devices
// start and stop with the hardware, and a file open ends the streamed members first. The game's
// start-up connects them (Init_ConnectServices); an entry left empty does nothing, so the base runs
// on its own in its tests. Main thread only.
#pragma once

struct SUpperServices {
    void (*mpInitInput)();      // Sys_InitHardware
    void (*mpShutdownInput)();  // Sys_ShutdownHardware
    void (*mpStopStreams)();    // File_Open: speech and movies read the archive too
};
extern SUpperServices UpperServices;
