// The texture-page packer: a record of the page area each texture or palette page would take on the
// console, and the packed-texture records the Spool manager keeps beside its textures. Main thread only.
#pragma once

#include <cstdint>

struct SPack {
    uint16_t mX;
    uint16_t mY;      // the page line; wraps after 256 areas, nothing reads it on the PC
    uint16_t mWidth;  // in 16-bit units
    uint16_t mHeight;
    SPack* mpNext;
};

constexpr uint8_t PACKFLAG_FIXED = 0x20;  // a fixed position was asked for
constexpr uint8_t PACKFLAG_16BIT = 0x10, PACKFLAG_8BIT = 0x08, PACKFLAG_4BIT = 0x04;

struct SPackedTexture {
    uint8_t mFlags;  // PACKFLAG_* ORed with the caller's bits (bit 1: translucent)
    SPack* mpPack;
    uint32_t mWord;  // always 0
    uint8_t mByte;   // always 0
    SPackedTexture* mpNext;
};

constexpr int32_t PACK_MAX_SIZE = 512;
constexpr int32_t PACK_LINES_PER_AREA = 256;

extern SPack* PackList;                    // newest first, records on the game heap
extern SPackedTexture* PackedTextureList;  // newest first, records on the game heap
extern int32_t PackLineCounter;            // 0 at program start, never reset by the game

void Pack_Init();
// The area of width x height pixels of the given depth (4, 8 or 16 bits), its position reported through
// pX and pY (either may be null); null with a trace for bad arguments or a full heap.
SPack* pack_pack(int32_t fixed, int32_t width, int32_t height, int32_t* pX, int32_t* pY, int32_t bitsPerPixel);
void Pack_Free(SPack* pPack);
// Null, with nothing kept, when the packer refuses the area.
SPackedTexture* Pack_AddTextureRecord(int32_t fixed, int32_t width, int32_t height, int32_t* pX, int32_t* pY,
                                      int32_t bitsPerPixel, uint8_t callerBits, uint32_t checksum);
void Pack_RemoveTextureRecord(SPackedTexture* pRecord);
