// Feeds arbitrary bytes, as an archive member's bounded view, through the FFmpeg stream decoder: open,
// a few frames decoded and copied into a small surface. Bounded per input: at most 64 KiB read and 8
// frames decoded.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/bink.h"

namespace {
constexpr size_t MAX_MEMBER_BYTES = 64 * 1024;
constexpr uint32_t MAX_FRAMES = 8;

// A memory surface of 32 x 24 pixels in XRGB8888.
class CFuzzSurface final : public IPlatSurface {
public:
    EPlatSurfaceKind Kind() const override { return EPlatSurfaceKind::Offscreen; }
    uint32_t Width() const override { return 32; }
    uint32_t Height() const override { return 24; }
    const SPlatPixelFormat& Format() const override { return mFormat; }
    uint32_t Id() const override { return 1; }
    PlatResult Lock(SPlatLock& out, bool, bool) override {
        out.mpPixels = reinterpret_cast<uint8_t*>(mPixels.data());
        out.mPitch = 32 * 4;
        out.mWidth = 32;
        out.mHeight = 24;
        out.mFormat = mFormat;
        return PLAT_OK;
    }
    PlatResult Unlock() override { return PLAT_OK; }
    PlatResult ColourFill(uint32_t, bool) override { return PLAT_OK; }
    PlatResult Blt(IPlatSurface*, bool) override { return PLAT_OK; }
    bool IsLost() const override { return false; }
    PlatResult Restore() override { return PLAT_OK; }
    PlatResult GetBackBuffer(IPlatSurface*&) override { return PLATERR_UNSUPPORTED; }
    PlatResult Flip(bool) override { return PLATERR_UNSUPPORTED; }
    PlatResult AttachDepthBuffer(IPlatSurface*) override { return PLATERR_UNSUPPORTED; }
    PlatResult DetachDepthBuffer(IPlatSurface*) override { return PLATERR_UNSUPPORTED; }

private:
    SPlatPixelFormat mFormat = Plat_FormatXRGB8888();
    std::vector<uint32_t> mPixels = std::vector<uint32_t>(32 * 24);
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MAX_MEMBER_BYTES) return 0;
    static const int fd = memfd_create("bink_fuzz", 0);
    if (fd < 0) std::abort();
    // The member lies 16 bytes into the file, as inside an archive; the bytes around it are never read.
    static const uint8_t guard[16] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                                      0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    if (ftruncate(fd, 0) != 0 || pwrite(fd, guard, 16, 0) != 16 ||
        (size && pwrite(fd, data, size, 16) != ssize_t(size)) || pwrite(fd, guard, 16, off_t(16 + size)) != 16)
        std::abort();
    Plat_SetBinkDecoder(EPlatBinkDecoder::FFmpeg);
    std::unique_ptr<IPlatBink> stream = Plat_BinkOpenView(fd, 16, size);
    if (!stream) return 0;
    if (stream->FrameCount() == 0 || stream->CurrentFrame() != 1) std::abort();
    CFuzzSurface surface;
    for (uint32_t i = 0; i < MAX_FRAMES && stream->DoFrame(); ++i) {
        if (stream->CopyToSurface(surface) != PLAT_OK) std::abort();
        stream->NextFrame();
        if (stream->CurrentFrame() > stream->FrameCount()) std::abort();
    }
    return 0;
}
