// Feeds arbitrary .pvr-shaped bytes to the PowerVR decoders: the layout, width and height come from the
// header, the texel data is the rest. A decoder must refuse exactly the sizes and data it cannot hold,
// and never read past the bytes it was given.
#include <cstdint>
#include <cstdlib>

#include "D3d/pctex_pvr.h"
#include "core/util/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CByteReader reader(data, size);
    reader.at(25);
    uint8_t layout = reader.u8();
    reader.at(28);
    int32_t width = reader.u16(), height = reader.u16();
    if (!reader.ok()) return 0;
    std::span<const uint8_t> texels(data + 32, size - 32);
    bool vq = layout == 3 || layout == 4;
    bool mips = layout == 2 || layout == 4;
    int64_t needed = vq ? Pvr_VQSize(width, height, mips) : Pvr_TwiddledSize(width, height, mips);
    uint16_t* pOut = vq ? Pvr_DecodeVQ(width, height, texels, mips) : Pvr_Untwiddle(width, height, texels, mips);
    bool fits = needed >= 0 && static_cast<uint64_t>(needed) <= texels.size() && (!mips || width == height);
    if ((pOut != nullptr) != fits) std::abort();
    std::free(pOut);
    return 0;
}
