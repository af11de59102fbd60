// What the input backends share: the event queues of the three devices with their acquisition and the
// window focus, and the controller source each backend supplies. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/input.h"

// The controllers of one backend, of which at most one is open as the joystick, and its force output.
class IPlatJoystickSource {
public:
    virtual ~IPlatJoystickSource() = default;
    virtual uint32_t Count() = 0;
    virtual std::string Name(uint32_t index) = 0;
    // Opens the controller at the index as the joystick (closing the one open); false when it cannot be.
    virtual bool Open(uint32_t index, SPlatInputCaps& caps) = 0;
    virtual bool IsAttached() = 0;  // the open controller is still there
    virtual void Close() = 0;
    virtual uint32_t Generation() = 0;
    // The effect's life; a start plays the force at its magnitude scaled by its gain until a stop.
    virtual void EffectCreated(const SPlatPeriodicForce&) {}
    virtual void EffectChanged(const SPlatPeriodicForce&) {}
    virtual void EffectDownloaded() {}
    virtual void EffectStarted(const SPlatPeriodicForce& force, uint32_t iterations) = 0;
    virtual void EffectStopped() = 0;
    virtual void EffectReleased() {}
};

std::shared_ptr<IPlatJoystickSource> Plat_MakeNullJoysticks();
// Null when SDL's joystick system cannot start.
std::shared_ptr<IPlatJoystickSource> Plat_MakeSdlJoysticks();

// The device queues. Events of a device that is not acquired are dropped; joystick axes, hats and mouse
// movement are folded into an event of the same object already queued, so that motion never pushes a
// button out of the buffer.
void PlatInput_Push(EPlatInputDevice device, const SPlatInputEvent& event);
// The joystick lost its controller: its device loses its acquisition.
void PlatInput_JoystickGone();
// Drains the window's event source (the sdl backend's one queue), which feeds PlatInput_Push.
void Plat_CollectWindowEvents();

// The replay and the recorder (plat_replay.cpp): the rows whose frame has come are pushed into the queues
// before a device is read; the recorder follows what the reads took and writes a row at each frame end.
void PlatReplay_Feed();
// Ends the replay without its report (a start that failed after it began).
void PlatReplay_Drop();
void PlatRecord_Taken(EPlatInputDevice device, const SPlatInputEvent& event);
void PlatRecord_DeviceLost(EPlatInputDevice device);
void PlatRecord_FrameDone(uint64_t frame);
