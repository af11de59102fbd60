// The headless backend: no native window, no events but the posted ones, a fixed 640 x 480 screen that offers the
// common wide modes too.
#include "platform/display.h"
#include "platform/plat_internal.h"

namespace {
class CNullWindow final : public CPlatWindowBase {
public:
    ~CNullWindow() override { ReleaseNative(); }
    const char* Name() const override { return "null"; }
    void ScreenSize(int& width, int& height) const override {
        width = 640;
        height = 480;
    }
    void DisplayModeSizes(std::vector<SPlatModeSize>& out) const override { out = Plat_WideModeSizes(); }

protected:
    bool NativeCreate(const char*, int, int, int, int) override { return true; }
    void NativeDestroy() override {}
};
}  // namespace

std::unique_ptr<CPlatWindowBase> Plat_MakeNullWindow() { return std::make_unique<CNullWindow>(); }
