// Bounds-checked little-endian reader over a byte span: every file format is parsed through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

// Reads fail cleanly instead of running past the end: a failed read returns 0 (or an empty span) and
// latches `ok()` false, so a parser can read a whole record and test once.
class CByteReader {
public:
    CByteReader() = default;
    explicit CByteReader(std::span<const uint8_t> bytes) : mBytes(bytes) {}
    CByteReader(const void* p, size_t size) : mBytes(static_cast<const uint8_t*>(p), size) {}

    bool ok() const { return mOk; }
    size_t pos() const { return mPos; }
    size_t size() const { return mBytes.size(); }
    size_t remaining() const { return mPos <= mBytes.size() ? mBytes.size() - mPos : 0; }
    std::span<const uint8_t> data() const { return mBytes; }

    // Moves to an absolute offset; an offset past the end fails (the end itself is allowed).
    bool at(size_t offset) {
        if (offset > mBytes.size()) return fail();
        mPos = offset;
        return true;
    }
    bool skip(size_t n) { return n <= remaining() ? (mPos += n, true) : fail(); }

    uint8_t u8() { return static_cast<uint8_t>(take(1)); }
    uint16_t u16() { return static_cast<uint16_t>(take(2)); }
    uint32_t u32() { return static_cast<uint32_t>(take(4)); }
    int8_t s8() { return static_cast<int8_t>(u8()); }
    int16_t s16() { return static_cast<int16_t>(u16()); }
    int32_t s32() { return static_cast<int32_t>(u32()); }

    std::span<const uint8_t> bytes(size_t n) {
        if (n > remaining()) {
            fail();
            return {};
        }
        auto s = mBytes.subspan(mPos, n);
        mPos += n;
        return s;
    }
    // Copies n bytes into a buffer of the caller; on failure the buffer is zero-filled.
    bool copy(void* pOut, size_t n) {
        auto s = bytes(n);
        if (s.size() != n) {
            std::memset(pOut, 0, n);
            return false;
        }
        if (n) std::memcpy(pOut, s.data(), n);
        return true;
    }

private:
    uint64_t take(size_t n) {
        if (n > remaining()) {
            fail();
            return 0;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= uint64_t(mBytes[mPos + i]) << (8 * i);
        mPos += n;
        return v;
    }
    bool fail() {
        mOk = false;
        return false;
    }

    std::span<const uint8_t> mBytes;
    size_t mPos = 0;
    bool mOk = true;
};

// Little-endian loads from bytes already bounded by the caller; CByteReader checks as it reads.
inline uint16_t Get_U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t Get_U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int16_t Get_S16(const uint8_t* p) { return int16_t(Get_U16(p)); }
inline int32_t Get_S32(const uint8_t* p) { return int32_t(Get_U32(p)); }

// Little-endian stores into a byte buffer, the writing twin of CByteReader.
inline void Put_U16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void Put_U32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
