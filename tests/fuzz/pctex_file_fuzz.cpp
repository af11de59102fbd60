// Feeds arbitrary bytes to the .pvr header check and the replacement-bitmap reader. Whatever they
// accept must hold the bytes its layout needs: the decoder and the row copy may touch nothing more.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "D3d/pctex.h"
#include "D3d/pctex_pvr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    SPvrHeader pvr;
    if (PCTEX_ParsePvr("fuzz.pvr", bytes, &pvr)) {
        if (PVR_HEADER_BYTES + pvr.mDataBytes > size) std::abort();
        const uint32_t layout = (pvr.mFormatWord >> 8) & 0xFF;
        const std::span<const uint8_t> texels = bytes.subspan(PVR_HEADER_BYTES, pvr.mDataBytes);
        uint16_t* pOut = nullptr;
        if (layout == 1 || layout == 2 || layout == 13)
            pOut = Pvr_Untwiddle(pvr.mWidth, pvr.mHeight, texels, layout == 2);
        else if (layout == 3 || layout == 4)
            pOut = Pvr_DecodeVQ(pvr.mWidth, pvr.mHeight, texels, layout == 4);
        else
            pOut = static_cast<uint16_t*>(std::malloc(1));
        if (!pOut) std::abort();  // the check and the decoder must agree
        std::free(pOut);
    }
    SReplacementBmp bmp;
    if (PCTEX_ParseReplacementBmp("fuzz.bmp", bytes, &bmp)) {
        int32_t w = 0, h = 0;
        if (!PCTEX_PadSize(bmp.mWidth, bmp.mHeight, false, &w, &h)) std::abort();
        auto pRows = std::make_unique<uint32_t[]>(size_t(w) * size_t(h));
        PCTEX_FillReplacementRows(bmp, bytes, pRows.get(), w);
    }
    return 0;
}
