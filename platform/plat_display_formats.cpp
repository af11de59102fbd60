// Pixel formats of surfaces and textures, the default driver profile, and the names of the 3D states.
#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/device3d.h"
#include "platform/display.h"

namespace {
// Builds an uncompressed colour format from its masks. Alpha presence is derived from the alpha
// mask alone: a zero mask leaves PLATPF_ALPHAPIXELS off, so padding bits are never announced as
// alpha. The masks are stored unchecked, so callers must pass ones that fit in the bit count and
// don't overlap.
SPlatPixelFormat Rgb(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    SPlatPixelFormat f;
    f.mFlags = PLATPF_RGB | (a ? PLATPF_ALPHAPIXELS : 0);
    f.mBitCount = bits;
    f.mRedMask = r;
    f.mGreenMask = g;
    f.mBlueMask = b;
    f.mAlphaMask = a;
    return f;
}
}  // namespace

// Five red bits at 11 to 15, six green at 5 to 10 and five blue at 0 to 4 fill all 16 bits.
SPlatPixelFormat Plat_FormatRGB565() { return Rgb(16, 0xF800, 0x07E0, 0x001F, 0); }
// The masks cover 24 bits, but a pixel still takes 32. The top byte belongs to no channel.
SPlatPixelFormat Plat_FormatXRGB8888() { return Rgb(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0); }
SPlatPixelFormat Plat_FormatARGB1555() { return Rgb(16, 0x7C00, 0x03E0, 0x001F, 0x8000); }
SPlatPixelFormat Plat_FormatARGB4444() { return Rgb(16, 0x0F00, 0x00F0, 0x000F, 0xF000); }
SPlatPixelFormat Plat_FormatARGB8888() { return Rgb(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000); }
// Shares its colour masks and bit count with ARGB1555. Only the alpha mask and flag tell the two
// apart, so a comparison of formats must look at those too.
SPlatPixelFormat Plat_FormatRGB555() { return Rgb(16, 0x7C00, 0x03E0, 0x001F, 0); }

// The channel masks keep the defaults of SPlatPixelFormat, because a pixel here is an index and
// holds no colour bits of its own.
SPlatPixelFormat Plat_FormatPalette8() {
    SPlatPixelFormat f;
    f.mFlags = 0x20;  // palette-indexed, 8 bits
    f.mBitCount = 8;
    return f;
}

// Puts depth in the low bits and stencil directly above it. With 24 and 8 the result has 32 bits,
// depth mask 0x00FFFFFF and stencil mask 0xFF000000.
SPlatPixelFormat Plat_FormatDepth(uint32_t depthBits, uint32_t stencilBits) {
    SPlatPixelFormat f;
    f.mFlags = PLATPF_ZBUFFER | (stencilBits ? PLATPF_STENCILBUFFER : 0);
    f.mBitCount = depthBits + stencilBits;
    // Shifting a 32-bit value by 32 is undefined in C++, so a full-width depth gets its mask
    // spelled out.
    f.mDepthMask = depthBits >= 32 ? 0xFFFFFFFFu : (1u << depthBits) - 1;
    // The same limit applies here: with stencil bits requested, both counts must stay below 32.
    f.mStencilMask = stencilBits ? ((1u << stencilBits) - 1) << depthBits : 0;
    return f;
}

// Builds a fresh profile on each call, so a caller may change its copy, for example through
// Plat_AddModeSizes, without affecting later callers.
SPlatDriverProfile Plat_DefaultDriverProfile() {
    SPlatDriverProfile p;
    p.mDisplayDevices.push_back({SPlatGuid{}, "Primary Display Driver", "display"});
    p.mIdentifier = "Vantor Reference Adapter";
    p.mTextureMemory = 32u << 20;
    // Yields six modes, the three 16-bit ones first. The u suffixes keep w and h unsigned, as
    // signed variables would be a narrowing error in the braced mode below.
    for (uint32_t bits : {16u, 32u})
        for (auto [w, h] : {std::pair{640u, 480u}, {800u, 600u}, {1024u, 768u}})
            p.mModes.push_back({w, h, 0, bits == 16 ? Plat_FormatRGB565() : Plat_FormatXRGB8888()});
    p.mDevices3D.push_back({EPlatDevice3DKind::Rgb, "RGB Emulation", "Software rasteriser"});
    p.mDevices3D.push_back({EPlatDevice3DKind::Hal, "Direct3D HAL", "Reference hardware device"});
    // The reference is needed to append to the profile's own lists and not to copies. Each gets a
    // 16-bit depth format with no stencil.
    for (auto& formats : p.mDepthFormats)
        formats.push_back(Plat_FormatDepth(16, 0));
    p.mTextureFormats = {Plat_FormatARGB1555(), Plat_FormatARGB4444(), Plat_FormatRGB565(), Plat_FormatARGB8888()};
    return p;
}

// Sizes only; Plat_AddModeSizes supplies the colour depths. None of the twelve is in the default
// profile, so adding them there brings 24 modes, 30 in total.
std::vector<SPlatModeSize> Plat_WideModeSizes() {
    return {{1280, 720},  {1280, 800},  {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},
            {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440}, {2560, 1600}, {3840, 2160}};
}

// Appends each size at 16 and 32 bits unless the profile already has it. Existing modes keep their
// positions, and a repeated call with the same sizes adds nothing.
void Plat_AddModeSizes(SPlatDriverProfile& profile, const std::vector<SPlatModeSize>& sizes) {
    for (uint32_t bits : {16u, 32u})
        for (const SPlatModeSize& size : sizes) {
            // Compares size and bit count but not masks, so an existing 16-bit mode with 555 masks
            // also blocks the 565 one.
            auto same = [&](const SPlatDisplayMode& m) {
                return m.mWidth == size.mWidth && m.mHeight == size.mHeight && m.mFormat.mBitCount == bits;
            };
            // The search covers modes appended earlier in this call, so duplicates within sizes
            // are dropped too.
            if (std::none_of(profile.mModes.begin(), profile.mModes.end(), same))
                profile.mModes.push_back(
                    {size.mWidth, size.mHeight, 0, bits == 16 ? Plat_FormatRGB565() : Plat_FormatXRGB8888()});
        }
}

// The enum value is the index into the table, so the names must stand in the enum's order,
// counting from 0. The returned text is static and must not be freed.
const char* Plat_RenderStateName(EPlatRenderState state) {
    static constexpr const char* NAMES[] = {"ANTIALIAS",
                                            "TEXTUREPERSPECTIVE",
                                            "ZENABLE",
                                            "FILLMODE",
                                            "SHADEMODE",
                                            "LINEPATTERN",
                                            "ZWRITEENABLE",
                                            "ALPHATESTENABLE",
                                            "LASTPIXEL",
                                            "SRCBLEND",
                                            "DESTBLEND",
                                            "CULLMODE",
                                            "ZFUNC",
                                            "ALPHAREF",
                                            "ALPHAFUNC",
                                            "DITHERENABLE",
                                            "ALPHABLENDENABLE",
                                            "FOGENABLE",
                                            "SPECULARENABLE",
                                            "STIPPLEDALPHA",
                                            "FOGCOLOR",
                                            "FOGTABLEMODE",
                                            "FOGSTART",
                                            "FOGEND",
                                            "FOGDENSITY",
                                            "EDGEANTIALIAS",
                                            "COLORKEYENABLE",
                                            "ZBIAS",
                                            "RANGEFOGENABLE",
                                            "STENCILENABLE",
                                            "STENCILFAIL",
                                            "STENCILZFAIL",
                                            "STENCILPASS",
                                            "STENCILFUNC",
                                            "STENCILREF",
                                            "STENCILMASK",
                                            "STENCILWRITEMASK",
                                            "TEXTUREFACTOR",
                                            "WRAP0",
                                            "WRAP1",
                                            "WRAP2",
                                            "WRAP3",
                                            "WRAP4",
                                            "WRAP5",
                                            "WRAP6",
                                            "WRAP7",
                                            "CLIPPING",
                                            "LIGHTING",
                                            "EXTENTS",
                                            "AMBIENT",
                                            "FOGVERTEXMODE",
                                            "COLORVERTEX",
                                            "LOCALVIEWER",
                                            "NORMALIZENORMALS",
                                            "COLORKEYBLENDENABLE",
                                            "DIFFUSEMATERIALSOURCE",
                                            "SPECULARMATERIALSOURCE",
                                            "AMBIENTMATERIALSOURCE",
                                            "EMISSIVEMATERIALSOURCE",
                                            "VERTEXBLEND",
                                            "CLIPPLANEENABLE"};
    // Catches an added or removed state, but not two swapped names, which would still compile and
    // mislabel both.
    static_assert(std::size(NAMES) == static_cast<size_t>(EPlatRenderState::Count));
    auto i = static_cast<size_t>(state);
    // A negative value turns into a huge size_t, so this one test covers both ends of the range.
    return i < std::size(NAMES) ? NAMES[i] : "?";
}

// Works like Plat_RenderStateName, with the same dependence on enum order: 0 gives COLOROP, 10
// gives MIPFILTER, and Count, which is 11, gives "?".
const char* Plat_TextureStageStateName(EPlatTextureStageState state) {
    static constexpr const char* NAMES[] = {"COLOROP",  "COLORARG1", "COLORARG2", "ALPHAOP",   "ALPHAARG1", "ALPHAARG2",
                                            "ADDRESSU", "ADDRESSV",  "MAGFILTER", "MINFILTER", "MIPFILTER"};
    static_assert(std::size(NAMES) == static_cast<size_t>(EPlatTextureStageState::Count));
    auto i = static_cast<size_t>(state);
    return i < std::size(NAMES) ? NAMES[i] : "?";
}
