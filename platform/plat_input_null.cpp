// The scripted controllers of the null backend: what a test attached and unplugged, and a log of what the
// force-feedback effect was asked to do.
#include <cstdio>

#include "platform/plat_input_internal.h"

namespace {
uint32_t NextId = 1;
uint32_t OpenId = 0;  // 0: none open

class CNullJoysticks final : public IPlatJoystickSource {
public:
    uint32_t Count() override { return static_cast<uint32_t>(Plat_InputScript().mJoysticks.size()); }
    std::string Name(uint32_t index) override {
        return index < Count() ? Plat_InputScript().mJoysticks[index].mName : std::string();
    }
    bool Open(uint32_t index, SPlatInputCaps& caps) override {
        if (index >= Count()) return false;
        const SPlatScriptJoystick& j = Plat_InputScript().mJoysticks[index];
        OpenId = j.mId;
        caps = {j.mButtons, 2, j.mHats, j.mForceFeedback};
        return true;
    }
    bool IsAttached() override {
        for (const SPlatScriptJoystick& j : Plat_InputScript().mJoysticks)
            if (OpenId != 0 && j.mId == OpenId) return true;
        return false;
    }
    void Close() override { OpenId = 0; }
    uint32_t Generation() override { return Plat_InputScript().mGeneration; }

    void EffectCreated(const SPlatPeriodicForce& f) override { Log("create", f); }
    void EffectChanged(const SPlatPeriodicForce& f) override { Log("set", f); }
    void EffectDownloaded() override { Plat_InputScript().mForceLog.push_back("download"); }
    void EffectStarted(const SPlatPeriodicForce&, uint32_t iterations) override {
        Plat_InputScript().mForceLog.push_back("start " + std::to_string(iterations));
    }
    void EffectStopped() override { Plat_InputScript().mForceLog.push_back("stop"); }
    void EffectReleased() override { Plat_InputScript().mForceLog.push_back("release"); }

private:
    static void Log(const char* pWhat, const SPlatPeriodicForce& f) {
        char line[80];
        std::snprintf(line, sizeof line, "%s sine %d %u", pWhat, f.mMagnitude, f.mPeriodUs);
        Plat_InputScript().mForceLog.push_back(line);
    }
};
}  // namespace

std::shared_ptr<IPlatJoystickSource> Plat_MakeNullJoysticks() { return std::make_shared<CNullJoysticks>(); }

void Plat_AttachJoystick(const SPlatScriptJoystick& joystick) {
    SPlatInputScript& s = Plat_InputScript();
    s.mJoysticks.push_back(joystick);
    s.mJoysticks.back().mId = NextId++;
    ++s.mGeneration;
}

void Plat_UnplugJoystick(uint32_t index) {
    SPlatInputScript& s = Plat_InputScript();
    if (index >= s.mJoysticks.size()) return;
    const bool open = s.mJoysticks[index].mId == OpenId;
    s.mJoysticks.erase(s.mJoysticks.begin() + index);
    if (open) {
        OpenId = 0;
        PlatInput_JoystickGone();
    }
}
