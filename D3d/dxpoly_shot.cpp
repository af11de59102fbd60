// Screenshots: the picture last presented, written as scrnNNNN.bmp in the current folder, and the
// 24-bit BMP writer for locked surfaces.
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "D3d/dxerror.h"
#include "D3d/dxinit.h"
#include "D3d/dxpoly.h"
#include "core/file/hostfs.h"
#include "core/system/sys.h"
#include "platform/output.h"

int32_t ScreenshotNumber = 0;

namespace {
constexpr uint32_t BMP_HEADER_BYTES = 54;
constexpr int32_t BMP_MAX_SIDE = 32768;

enum class EShotFormat { Unknown, Bits16, Bits32 };

EShotFormat ShotFormat(const SPlatPixelFormat& f) {
    struct SAccepted {
        uint32_t mBits, mAlpha, mRed, mGreen, mBlue;
    };
    static constexpr SAccepted FORMATS16[] = {
        {16, 0x8000, 0x7C00, 0x03E0, 0x001F},
        {16, 0x0000, 0xF800, 0x07E0, 0x001F},
        {16, 0xF000, 0x0F00, 0x00F0, 0x000F},
    };
    for (const SAccepted& a : FORMATS16)
        if (f.mBitCount == a.mBits && f.mAlphaMask == a.mAlpha && f.mRedMask == a.mRed && f.mGreenMask == a.mGreen &&
            f.mBlueMask == a.mBlue)
            return EShotFormat::Bits16;
    if (f.mBitCount == 32 && f.mRedMask == 0x00FF0000 && f.mGreenMask == 0x0000FF00 && f.mBlueMask == 0x000000FF)
        return EShotFormat::Bits32;
    return EShotFormat::Unknown;
}

// A channel of b bits at shift s becomes ((pixel & mask) >> s) << (8 - b): the low bits stay zero.
uint8_t Channel8(uint32_t pixel, uint32_t mask) {
    if (!mask) return 0;
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    return static_cast<uint8_t>(((pixel & mask) >> shift) << (8 - bits));
}

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

void ScreenshotName(char (&name)[32], int32_t number) { std::snprintf(name, sizeof name, "scrn%4.4i.bmp", number); }

bool NameInUse(const char* pName) {
    struct stat st;
    return lstat(pName, &st) == 0;
}
}  // namespace

bool SaveSurfaceAsBMP(const char* pName, const uint8_t* pPixels, int32_t width, int32_t height, int32_t pitch,
                      const SPlatPixelFormat& format) {
    EShotFormat kind = ShotFormat(format);
    if (kind == EShotFormat::Unknown) {
        Sys_Assert("SaveTex(): Unknown format = [%8.8X, %8.8X, %8.8X, %8.8X]\r\n", format.mAlphaMask, format.mRedMask,
                   format.mGreenMask, format.mBlueMask);
        return false;
    }
    if (!pPixels || width < 0 || height < 0 || width > BMP_MAX_SIDE || height > BMP_MAX_SIDE) {
        Sys_Assert("SaveSurfaceAsBMP(): bad surface %ix%i for %s\r\n", width, height, pName);
        return false;
    }
    uint32_t rowBytes = (3 * static_cast<uint32_t>(width) + 3) & ~3u;
    uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    std::vector<uint8_t> file;
    file.reserve(BMP_HEADER_BYTES + imageBytes);
    file.push_back('B');
    file.push_back('M');
    PutU32(file, BMP_HEADER_BYTES + imageBytes);
    PutU16(file, 0);
    PutU16(file, 0);
    PutU32(file, BMP_HEADER_BYTES);
    PutU32(file, 40);
    PutU32(file, static_cast<uint32_t>(width));
    PutU32(file, static_cast<uint32_t>(height));  // positive: rows bottom-up
    PutU16(file, 1);
    PutU16(file, 24);
    PutU32(file, 0);
    PutU32(file, imageBytes);
    for (int i = 0; i < 4; i++)
        PutU32(file, 0);

    for (int32_t y = height - 1; y >= 0; y--) {
        const uint8_t* row = pPixels + static_cast<ptrdiff_t>(y) * pitch;
        for (int32_t x = 0; x < width; x++) {
            if (kind == EShotFormat::Bits32) {
                const uint8_t* p = row + 4 * x;
                file.insert(file.end(), {p[0], p[1], p[2]});
            } else {
                uint32_t pixel = row[2 * x] | row[2 * x + 1] << 8;
                file.push_back(Channel8(pixel, format.mBlueMask));
                file.push_back(Channel8(pixel, format.mGreenMask));
                file.push_back(Channel8(pixel, format.mRedMask));
            }
        }
        file.resize(file.size() + rowBytes - 3 * static_cast<uint32_t>(width), 0);
    }

    EHostWrite written = HostFs_ReplaceFile(pName, file.data(), file.size(), "SaveSurfaceAsBMP");
    if (written == EHostWrite::CannotCreate) Sys_Assert("SaveSurfaceAsBMP(): Problems creating: %s...\r\n", pName);
    return written == EHostWrite::Done;
}

int32_t DXPOLY_NextScreenshotNumber() {
    char name[32];
    // Earlier runs' shots stay: the run goes on from the first number nobody has used.
    for (int32_t n = ScreenshotNumber; n < INT32_MAX;) {
        ScreenshotName(name, ++n);
        if (!NameInUse(name)) return n;
    }
    return 0;
}

void DXPOLY_SaveScreenshot() {
    int32_t number = DXPOLY_NextScreenshotNumber();
    if (number == 0) {
        Sys_Assert("SaveScreenshot(): no screenshot number left\r\n");
        return;
    }
    ScreenshotNumber = number;
    if (!DXPrimary) return;
    char name[32];
    ScreenshotName(name, number);
    SPlatLock lock;
    if (!DXPOLY_CheckResult(DXPOLY_LockSurface(DXPrimary.get(), lock, true), __LINE__) || !lock.mpPixels) return;
    errno = 0;
    bool saved = SaveSurfaceAsBMP(name, lock.mpPixels, static_cast<int32_t>(lock.mWidth),
                                  static_cast<int32_t>(lock.mHeight), lock.mPitch, lock.mFormat);
    const int reason = errno;
    DXPrimary->Unlock();
    if (saved) {
        Sys_Assert("Saved Screenshot %i.\r\n", number);
        return;
    }
    // Asked for by a key or by the run's settings: the player hears of a shot that was not made.
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof folder)) std::snprintf(folder, sizeof folder, ".");
    Plat_OutputF(EOutput::Error, "vantor: the screenshot %s could not be written in %s%s%s\n", name, folder,
                 reason ? ": " : "", reason ? std::strerror(reason) : "");
}
