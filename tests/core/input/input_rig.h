// The input layer on the null platform: a manual clock, the scripted devices made through the pads' own
// start, and helpers that queue device events as a driver would.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "D3d/dxinit.h"
#include "D3d/dxinput.h"
#include "core/input/pad.h"
#include "core/input/pcinput.h"
#include "core/system/pctimer.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/trace_capture.h"

class CInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
        auto timer = std::make_unique<CManualTimer>();
        mpClock = timer.get();
        Plat_SetTimer(std::move(timer));
        Plat_ResetInputScript();
        PCINPUT_DefaultKeyBindings();
        PCINPUT_DefaultJoyBindings();
        DebugFlags = 0;
        NextScreenshotTime = 0;
        JoyAxisX = JoyAxisY = 0;
        JoyPov = -1;
        JoyAxesDisabled = 0;
        MousePresent = 0;
        MouseX = MouseY = 0;
        PCINPUT_SetMouseBounds(0, 0, 639, 479);
        PCINPUT_SetMouseOffset(0, 0);
        std::memset(Pads, 0, sizeof Pads);
        std::memset(RumbleExpiry, 0, sizeof RumbleExpiry);
        PadInitialised = 0;
        PadIdlePolls = 0;
        TickCount = 0;
        DisplayWidth = 640;
        DisplayHeight = 480;
        ASSERT_EQ(DXINIT_CreateInputObject(nullptr, DXDirectInput), PLAT_OK);
    }
    void TearDown() override {
        DXINPUT_Release();
        DXINIT_ReleaseInputObject(DXDirectInput);
        DXDirectInput = nullptr;
        Plat_ResetInputScript();
        Plat_Shutdown();
    }

    // The pads' hardware start: the keyboard, the mouse and the joystick when one is attached.
    static void StartDevices() { PCPAD_Init(); }
    static void AttachPad(uint32_t buttons = 12, bool force = true) {
        SPlatScriptJoystick j;
        j.mButtons = buttons;
        j.mForceFeedback = force;
        Plat_AttachJoystick(j);
    }
    static void Key(uint8_t code, bool down) {
        Plat_QueueInput(EPlatInputDevice::Keyboard, {EPlatInputObject::Key, code, down ? 1 : 0});
    }
    static void JoyButton(uint8_t button, bool down) {
        Plat_QueueInput(EPlatInputDevice::Joystick, {EPlatInputObject::Button, button, down ? 1 : 0});
    }
    static void Stick(int32_t x, int32_t y) {
        Plat_QueueInput(EPlatInputDevice::Joystick, {EPlatInputObject::AxisX, 0, x});
        Plat_QueueInput(EPlatInputDevice::Joystick, {EPlatInputObject::AxisY, 0, y});
    }
    static void Hat(int32_t angle) { Plat_QueueInput(EPlatInputDevice::Joystick, {EPlatInputObject::Hat, 0, angle}); }
    static void MouseMove(int32_t dx, int32_t dy) {
        if (dx) Plat_QueueInput(EPlatInputDevice::Mouse, {EPlatInputObject::AxisX, 0, dx});
        if (dy) Plat_QueueInput(EPlatInputDevice::Mouse, {EPlatInputObject::AxisY, 0, dy});
    }
    static void MouseButton(uint8_t button, bool down) {
        Plat_QueueInput(EPlatInputDevice::Mouse, {EPlatInputObject::Button, button, down ? 1 : 0});
    }
    static uint32_t Actions() {
        uint32_t held = 0;
        PCINPUT_ReadActions(&held);
        return held;
    }
    static std::vector<std::string>& ForceLog() { return Plat_InputScript().mForceLog; }

    CManualTimer* mpClock = nullptr;
};
