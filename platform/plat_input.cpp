// The input devices of both backends: the event queues with their acquisition and focus rules, the devices
// and the force-feedback effect over a backend's controller source, and the factory.
#include <cstring>
#include <optional>

#include "platform/plat_input_internal.h"
#include "platform/startup.h"

namespace {
struct SDeviceState {
    int mOpen = 0;  // devices made of this kind (one is expected)
    bool mAcquired = false;
    bool mLost = false;
    bool mForeground = true;
    bool mOverflow = false;
    uint32_t mCapacity = 0;
    std::deque<SPlatInputEvent> mQueue;
};

// Main thread only.
struct SHub {
    SDeviceState mDevices[PLAT_INPUT_DEVICES];
    bool mFocused = true;
};
SHub& Hub() {
    static SHub hub;
    return hub;
}
SDeviceState& Device(EPlatInputDevice kind) { return Hub().mDevices[static_cast<int>(kind)]; }
EPlatInputDevice KindOf(const SDeviceState& d) {
    return static_cast<EPlatInputDevice>(&d - Hub().mDevices);
}

bool Folds(EPlatInputObject object) {
    return object == EPlatInputObject::AxisX || object == EPlatInputObject::AxisY ||
           object == EPlatInputObject::AxisZ || object == EPlatInputObject::Hat;
}

void Lose(SDeviceState& d) {
    if (!d.mAcquired) return;
    d.mAcquired = false;
    d.mLost = true;
    d.mQueue.clear();
    PlatRecord_DeviceLost(KindOf(d));
}

class CPlatForceEffect final : public IPlatForceEffect {
public:
    CPlatForceEffect(std::shared_ptr<IPlatJoystickSource> pSource, const SPlatPeriodicForce& force)
        : mpSource(std::move(pSource)), mForce(force) {
        mpSource->EffectCreated(force);
    }
    ~CPlatForceEffect() override {
        if (mPlaying) mpSource->EffectStopped();
        mpSource->EffectReleased();
    }
    EPlatForceType Type() const override { return EPlatForceType::Sine; }
    PlatResult SetParameters(const SPlatPeriodicForce& force) override {
        mPending = force;
        mpSource->EffectChanged(force);
        return PLAT_OK;
    }
    PlatResult Download() override {
        mForce = mPending.value_or(mForce);
        mPending.reset();
        mpSource->EffectDownloaded();
        return PLAT_OK;
    }
    PlatResult Start(uint32_t iterations) override {
        if (!mpSource->IsAttached()) return PLATERR_INPUTLOST;
        mPlaying = true;
        mpSource->EffectStarted(mForce, iterations);
        return PLAT_OK;
    }
    PlatResult Stop() override {
        mPlaying = false;
        mpSource->EffectStopped();
        return PLAT_OK;
    }

private:
    std::shared_ptr<IPlatJoystickSource> mpSource;
    SPlatPeriodicForce mForce;
    std::optional<SPlatPeriodicForce> mPending;
    bool mPlaying = false;
};

class CPlatInputDevice final : public IPlatInputDevice {
public:
    CPlatInputDevice(EPlatInputDevice kind, std::shared_ptr<IPlatJoystickSource> pSource, const SPlatInputCaps& caps)
        : mKind(kind), mpSource(std::move(pSource)), mCaps(caps) {
        SDeviceState& d = Device(mKind);
        const int open = d.mOpen + 1;
        d = SDeviceState{};
        d.mOpen = open;
    }
    ~CPlatInputDevice() override {
        SDeviceState& d = Device(mKind);
        const int open = d.mOpen - 1;
        d = SDeviceState{};
        d.mOpen = open;
        if (mKind == EPlatInputDevice::Joystick) mpSource->Close();
    }
    EPlatInputDevice Kind() const override { return mKind; }

    PlatResult SetCooperativeLevel(PlatWindowId, uint32_t flags) override {
        const bool exclusive = flags & PLATINPUT_EXCLUSIVE, shared = flags & PLATINPUT_NONEXCLUSIVE;
        const bool fore = flags & PLATINPUT_FOREGROUND, back = flags & PLATINPUT_BACKGROUND;
        if (exclusive == shared || fore == back) return PLATERR_INVALIDPARAMS;
        Device(mKind).mForeground = fore;
        return PLAT_OK;
    }
    PlatResult SetBufferSize(uint32_t events) override {
        if (events > PLAT_INPUT_BUFFER) return PLATERR_INVALIDPARAMS;
        Device(mKind).mCapacity = events;
        return PLAT_OK;
    }
    PlatResult SetAxisRange(int32_t min, int32_t max) override {
        if (mKind != EPlatInputDevice::Joystick) return PLATERR_UNSUPPORTED;
        if (min >= max) return PLATERR_INVALIDPARAMS;
        mMin = min;
        mMax = max;
        return PLAT_OK;
    }
    PlatResult GetCaps(SPlatInputCaps& out) override {
        out = mCaps;
        return PLAT_OK;
    }

    PlatResult Acquire() override {
        SPlatInputScript& script = Plat_InputScript();
        std::deque<PlatResult>& answers = script.mAcquireAnswers[static_cast<int>(mKind)];
        SDeviceState& d = Device(mKind);
        if (!answers.empty()) {
            PlatResult r = answers.front();
            answers.pop_front();
            if (Plat_Failed(r)) return r;
        } else if (d.mForeground && !Hub().mFocused) {
            return PLATERR_OTHERAPPHASPRIO;
        }
        if (mKind == EPlatInputDevice::Joystick && !mpSource->IsAttached()) {
            // Hot-plug: the device stands for the first controller, whichever that is now.
            bool found = false;
            for (uint32_t i = 0; i < mpSource->Count() && !found; ++i)
                found = mpSource->Open(i, mCaps);
            if (!found) return PLATERR_UNPLUGGED;
        }
        d.mAcquired = true;
        d.mLost = false;
        return PLAT_OK;
    }
    PlatResult Unacquire() override {
        SDeviceState& d = Device(mKind);
        d.mAcquired = false;
        d.mQueue.clear();
        return PLAT_OK;
    }
    PlatResult Poll() override {
        Plat_CollectWindowEvents();
        std::deque<PlatResult>& answers = Plat_InputScript().mPollAnswers;
        if (!answers.empty()) {
            PlatResult r = answers.front();
            answers.pop_front();
            if (r != PLAT_OK) return r;
        }
        return Check();
    }
    PlatResult GetBufferedData(SPlatInputEvent* pOut, uint32_t& count) override {
        Plat_CollectWindowEvents();
        uint32_t room = count;
        count = 0;
        PlatResult r = Check();
        if (r != PLAT_OK) return r;
        SDeviceState& d = Device(mKind);
        while (count < room && !d.mQueue.empty()) {
            SPlatInputEvent e = d.mQueue.front();
            d.mQueue.pop_front();
            PlatRecord_Taken(mKind, e);
            if (mKind == EPlatInputDevice::Joystick &&
                (e.mObject == EPlatInputObject::AxisX || e.mObject == EPlatInputObject::AxisY))
                e.mValue = Scale(e.mValue);
            pOut[count++] = e;
        }
        r = d.mOverflow ? PLATOK_BUFFEROVERFLOW : PLAT_OK;
        d.mOverflow = false;
        return r;
    }
    PlatResult CreateForceEffect(EPlatForceType, const SPlatPeriodicForce& force,
                                 std::unique_ptr<IPlatForceEffect>& pOut) override {
        pOut.reset();
        if (mKind != EPlatInputDevice::Joystick || !mCaps.mForceFeedback) return PLATERR_UNSUPPORTED;
        pOut = std::make_unique<CPlatForceEffect>(mpSource, force);
        return PLAT_OK;
    }

private:
    PlatResult Check() {
        SDeviceState& d = Device(mKind);
        if (d.mLost) {
            d.mLost = false;
            return PLATERR_INPUTLOST;
        }
        return d.mAcquired ? PLAT_OK : PLATERR_NOTACQUIRED;
    }
    // The queue holds axes in -1000..1000; the device hands them out in its range.
    int32_t Scale(int32_t v) const {
        int64_t span = int64_t{mMax} - mMin;
        return static_cast<int32_t>(mMin + (int64_t{v} + 1000) * span / 2000);
    }

    EPlatInputDevice mKind;
    std::shared_ptr<IPlatJoystickSource> mpSource;
    SPlatInputCaps mCaps;
    int32_t mMin = -1000, mMax = 1000;
};

class CPlatInput final : public IPlatInput {
public:
    explicit CPlatInput(std::shared_ptr<IPlatJoystickSource> pSource) : mpSource(std::move(pSource)) {}

    PlatResult EnumJoysticks(std::vector<SPlatJoystickInfo>& out) override {
        Plat_CollectWindowEvents();
        out.clear();
        for (uint32_t i = 0; i < mpSource->Count(); ++i)
            out.push_back({mpSource->Name(i)});
        return PLAT_OK;
    }
    PlatResult CreateDevice(EPlatInputDevice kind, uint32_t joystick,
                            std::unique_ptr<IPlatInputDevice>& pOut) override {
        pOut.reset();
        const SPlatInputScript& script = Plat_InputScript();
        SPlatInputCaps caps;
        switch (kind) {
            case EPlatInputDevice::Keyboard:
                if (script.mNoKeyboard) return PLATERR_DEVICENOTREG;
                caps.mButtons = PLAT_KEY_CODES;
                break;
            case EPlatInputDevice::Mouse:
                if (script.mNoMouse) return PLATERR_DEVICENOTREG;
                caps.mButtons = PLAT_MOUSE_BUTTONS;
                caps.mAxes = 3;
                break;
            case EPlatInputDevice::Joystick:
                if (!mpSource->Open(joystick, caps)) return PLATERR_DEVICENOTREG;
                break;
        }
        pOut = std::make_unique<CPlatInputDevice>(kind, mpSource, caps);
        return PLAT_OK;
    }
    uint32_t JoystickGeneration() const override { return mpSource->Generation(); }

private:
    std::shared_ptr<IPlatJoystickSource> mpSource;
};

SPlatInputScript& Script() {
    static SPlatInputScript script;
    return script;
}
}  // namespace

void PlatInput_Push(EPlatInputDevice kind, const SPlatInputEvent& event) {
    SDeviceState& d = Device(kind);
    if (d.mOpen == 0 || !d.mAcquired) return;
    if (Folds(event.mObject)) {
        for (SPlatInputEvent& queued : d.mQueue) {
            if (queued.mObject != event.mObject || queued.mIndex != event.mIndex) continue;
            // The mouse reports movement, so it adds up; the joystick reports where it is.
            if (kind == EPlatInputDevice::Mouse)
                queued.mValue += event.mValue;
            else
                queued.mValue = event.mValue;
            return;
        }
    }
    if (d.mQueue.size() >= d.mCapacity) {
        d.mOverflow = true;
        return;
    }
    d.mQueue.push_back(event);
}

void PlatInput_JoystickGone() { Lose(Device(EPlatInputDevice::Joystick)); }

void Plat_SetInputFocus(bool focused) {
    SHub& hub = Hub();
    hub.mFocused = focused;
    if (focused) return;
    for (SDeviceState& d : hub.mDevices)
        if (d.mForeground) Lose(d);
}

bool Plat_InputFocus() { return Hub().mFocused; }

SPlatInputScript& Plat_InputScript() { return Script(); }

void Plat_ResetInputScript() {
    Script() = SPlatInputScript{};
    Hub().mFocused = true;
    for (SDeviceState& d : Hub().mDevices) {
        d.mQueue.clear();
        d.mOverflow = false;
    }
}

void Plat_QueueInput(EPlatInputDevice device, const SPlatInputEvent& event) { PlatInput_Push(device, event); }

PlatResult Plat_CreateInput(std::unique_ptr<IPlatInput>& pOut) {
    std::shared_ptr<IPlatJoystickSource> source;
    if (std::strcmp(Plat_BackendName(), "sdl") == 0) source = Plat_MakeSdlJoysticks();
    if (!source) source = Plat_MakeNullJoysticks();
    pOut = std::make_unique<CPlatInput>(std::move(source));
    return PLAT_OK;
}
