// The OpenGL 3D device: the same states and answers as the reference device, drawn by the GPU (or
// Mesa's llvmpipe) into framebuffer objects of the back buffer's size and format. A frame's triangles
// are queued in submission order, runs of equal states merged into one draw, and drawn from one vertex
// buffer at the end of the scene; the picture is then read back into the back buffer's memory, so
// flips, screenshots, the movie copy and every lock see it as they see the reference device's.
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/plat_device_gl_internal.h"
#include "platform/plat_device_internal.h"
#include "platform/plat_device_gl_shader.h"
#include "platform/plat_display_internal.h"
#include "platform/plat_raster.h"

namespace {
// How a target format travels between memory and its framebuffer.
enum class ETargetPath { Rgb565, Bgra8888, Generic };

ETargetPath PathOf(const SPlatSurfaceCore& c) {
    const SPlatPixelFormat& f = c.mFormat;
    if (c.mBytesPerPixel == 2 && f.mRedMask == 0xF800 && f.mGreenMask == 0x07E0 && f.mBlueMask == 0x001F &&
        f.mAlphaMask == 0)
        return ETargetPath::Rgb565;
    if (c.mBytesPerPixel == 4 && f.mRedMask == 0x00FF0000 && f.mGreenMask == 0x0000FF00 && f.mBlueMask == 0x000000FF &&
        (f.mAlphaMask == 0 || f.mAlphaMask == 0xFF000000))
        return ETargetPath::Bgra8888;
    return ETargetPath::Generic;
}

// An 8-bit value into a channel mask, high bits kept (as the reference rasteriser writes pixels).
uint32_t EncodeChannel(uint32_t v8, uint32_t mask) {
    if (!mask) return 0;
    const uint32_t shift = static_cast<uint32_t>(__builtin_ctz(mask));
    const uint32_t bits = static_cast<uint32_t>(__builtin_popcount(mask));
    const uint32_t v = bits >= 8 ? v8 << (bits - 8) : v8 >> (8 - bits);
    return (v << shift) & mask;
}

GLenum CompareOf(uint32_t func) {
    switch (func) {
        case PLATCMP_NEVER: return GL_NEVER;
        case PLATCMP_LESS: return GL_LESS;
        case PLATCMP_EQUAL: return GL_EQUAL;
        case PLATCMP_LESSEQUAL: return GL_LEQUAL;
        case PLATCMP_GREATER: return GL_GREATER;
        case PLATCMP_NOTEQUAL: return GL_NOTEQUAL;
        case PLATCMP_GREATEREQUAL: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

GLenum BlendOf(uint32_t factor) {
    switch (factor) {
        case PLATBLEND_ZERO: return GL_ZERO;
        case PLATBLEND_SRCCOLOR: return GL_SRC_COLOR;
        case PLATBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case PLATBLEND_SRCALPHA: return GL_SRC_ALPHA;
        case PLATBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case PLATBLEND_DESTALPHA: return GL_DST_ALPHA;
        case PLATBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case PLATBLEND_DESTCOLOR: return GL_DST_COLOR;
        case PLATBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        default: return GL_ONE;
    }
}

GLint AddressOf(uint32_t mode) {
    switch (mode) {
        case PLATTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case PLATTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        default: return GL_REPEAT;
    }
}

uint32_t AddressIndex(uint32_t mode) { return mode == PLATTADDRESS_MIRROR ? 1 : mode == PLATTADDRESS_CLAMP ? 2 : 0; }

// Everything one draw of the queue needs: runs of triangles with equal states become one draw.
struct SDrawState {
    uint32_t mTexture = 0;  // GL name; 0 untextured
    bool mZEnable = false, mZWrite = false;
    uint32_t mZFunc = PLATCMP_LESSEQUAL;
    bool mBlend = false;
    uint32_t mSrcBlend = PLATBLEND_ONE, mDestBlend = PLATBLEND_ZERO;
    bool mAlphaTest = false;
    uint32_t mAlphaRef = 0, mAlphaFunc = PLATCMP_ALWAYS;
    uint32_t mCull = PLATCULL_NONE;
    bool mFlat = false, mPerspective = true;
    std::array<uint32_t, 3> mColourOp{}, mAlphaOp{};
    uint32_t mAddressU = PLATTADDRESS_WRAP, mAddressV = PLATTADDRESS_WRAP;
    bool mBilinear = false;
    bool mFog = false;
    uint32_t mFogColour = 0;
    int32_t mX0 = 0, mY0 = 0, mX1 = 0, mY1 = 0;
    bool operator==(const SDrawState&) const = default;
};

struct SCommand {
    bool mClear = false;
    SDrawState mState;  // draws; a clear uses the viewport only
    uint32_t mFirst = 0, mCount = 0;
    uint32_t mClearFlags = 0;
    float mClearColour[4] = {};
    float mClearDepth = 1.0f;
};

struct STexture {
    std::weak_ptr<SPlatSurfaceCore> mpCore;
    GLuint mName = 0;
    uint32_t mVersion = UINT32_MAX;
};

bool Finite(const SPlatTLVertex& v) {
    return std::fabs(v.x) <= PLATRASTER_GUARD && std::fabs(v.y) <= PLATRASTER_GUARD && std::isfinite(v.z) &&
           std::isfinite(v.rhw) && std::isfinite(v.u) && std::isfinite(v.v);
}

float Snap(float p) { return static_cast<float>(std::floor(static_cast<double>(p) * 16.0 + 0.5) / 16.0); }

class CGlDevice final : public CPlatDeviceBase {
public:
    CGlDevice(EPlatDevice3DKind kind, std::shared_ptr<SPlatSurfaceCore> pTarget)
        : CPlatDeviceBase(kind, std::move(pTarget)), mPath(PathOf(*mpTarget)) {}

    ~CGlDevice() override {
        // Names of a context that is gone are not this context's to delete.
        if (!Live()) return;
        CPlatGlScope gl;
        if (!gl.Ok()) return;
        for (auto& [id, t] : mTextures)
            glDeleteTextures(1, &t.mName);
        glDeleteSamplers(static_cast<GLsizei>(mSamplers.size()), mSamplers.data());
        glDeleteFramebuffers(1, &mFramebuffer);
        glDeleteTextures(1, &mColour);
        glDeleteTextures(1, &mDepthTexture);
        glDeleteBuffers(1, &mBuffer);
        glDeleteVertexArrays(1, &mArray);
        glDeleteProgram(mProgram.mProgram);
    }

    // Makes the GL objects; false when the context or the driver cannot give them.
    bool Init() {
        CPlatGlScope gl;
        if (!gl.Ok()) return false;
        mGeneration = PlatGl_Generation();
        if (!PlatGl_MakeProgram(mProgram)) return false;
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        if (maxSize < static_cast<GLint>(std::max(mpTarget->mWidth, mpTarget->mHeight))) return false;
        mMaxTexture = static_cast<uint32_t>(maxSize);
        const auto w = static_cast<GLsizei>(mpTarget->mWidth), h = static_cast<GLsizei>(mpTarget->mHeight);
        glGenTextures(1, &mColour);
        glBindTexture(GL_TEXTURE_2D, mColour);
        const GLenum colourFormat = mPath == ETargetPath::Rgb565        ? GL_RGB565
                                    : mpTarget->mFormat.mAlphaMask != 0 ? GL_RGBA8
                                                                        : GL_RGB8;
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(colourFormat), w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &mFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mColour, 0);
        if (UsableDepth()) {
            glGenTextures(1, &mDepthTexture);
            glBindTexture(GL_TEXTURE_2D, mDepthTexture);
            mDepthBits = DepthBits();
            glTexImage2D(GL_TEXTURE_2D, 0, mDepthBits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, w, h, 0,
                         GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, mDepthTexture, 0);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
        glGenVertexArrays(1, &mArray);
        glBindVertexArray(mArray);
        glGenBuffers(1, &mBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        constexpr GLsizei STRIDE = sizeof(SPlatTLVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, STRIDE, reinterpret_cast<void*>(offsetof(SPlatTLVertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, STRIDE,
                              reinterpret_cast<void*>(offsetof(SPlatTLVertex, mColour)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, STRIDE, reinterpret_cast<void*>(offsetof(SPlatTLVertex, u)));
        // The vertex format has no specular colour, so its fog factor is constant: unfogged.
        glDisableVertexAttribArray(3);
        glVertexAttrib1f(3, 1.0f);
        glGenSamplers(static_cast<GLsizei>(mSamplers.size()), mSamplers.data());
        for (uint32_t u = 0; u < 3; ++u)
            for (uint32_t v = 0; v < 3; ++v)
                for (uint32_t f = 0; f < 2; ++f) {
                    static constexpr uint32_t MODES[3] = {PLATTADDRESS_WRAP, PLATTADDRESS_MIRROR, PLATTADDRESS_CLAMP};
                    GLuint s = mSamplers[(u * 3 + v) * 2 + f];
                    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, AddressOf(MODES[u]));
                    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, AddressOf(MODES[v]));
                    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, f ? GL_LINEAR : GL_NEAREST);
                    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, f ? GL_LINEAR : GL_NEAREST);
                }
        glUseProgram(mProgram.mProgram);
        glUniform1i(mProgram.mTexture, 0);
        glUniform2f(mProgram.mScale, 2.0f / static_cast<float>(w), 2.0f / static_cast<float>(h));
        glViewport(0, 0, w, h);
        glDepthRange(0.0, 1.0);
        glEnable(GL_DEPTH_CLAMP);  // pre-transformed depth is never clipped, only kept in range
        glEnable(GL_SCISSOR_TEST);
        glDisable(GL_DITHER);
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
        return glGetError() == GL_NO_ERROR;
    }

    PlatResult BeginScene() override {
        PlatResult r = PlatDisp_Injected("BeginScene");
        if (r < 0) return r;
        if (mInScene) return PLATERR_SCENE_IN_SCENE;
        if (mpTarget->mLost || !Live()) return PLATERR_SURFACELOST;
        mInScene = true;
        return r;
    }

    PlatResult EndScene() override {
        PlatResult r = PlatDisp_Injected("EndScene");
        if (r < 0) return r;
        if (!mInScene) return PLATERR_SCENE_NOT_IN_SCENE;
        mInScene = false;
        if (Live() && !mpTarget->mLost) {
            CPlatGlScope gl;
            if (gl.Ok()) Resolve();
        }
        return r;
    }

    PlatResult Clear(uint32_t flags, uint32_t argb, float depth, uint32_t) override {
        PlatResult r = PlatDisp_Injected("Clear");
        if (r < 0) return r;
        if (flags & ~(PLATCLEAR_TARGET | PLATCLEAR_ZBUFFER | PLATCLEAR_STENCIL)) return PLATERR_INVALIDPARAMS;
        if ((flags & PLATCLEAR_ZBUFFER) && !mpDepth) return PLATERR_INVALIDPARAMS;
        if (mpTarget->mLost || (mpDepth && mpDepth->mLost) || !Live()) return PLATERR_SURFACELOST;
        SCommand c;
        c.mClear = true;
        c.mState = ViewportOnly();
        c.mClearFlags = (flags & PLATCLEAR_TARGET) | (mDepthTexture ? flags & PLATCLEAR_ZBUFFER : 0);
        if (!c.mClearFlags) return r;
        // The colour the target's format stores, widened so that the framebuffer rounds it back exactly.
        const SPlatPixelFormat& f = mpTarget->mFormat;
        const uint32_t masks[4] = {f.mRedMask, f.mGreenMask, f.mBlueMask, f.mAlphaMask};
        const uint32_t packed = PlatDisp_PackColour(f, argb);
        for (int i = 0; i < 4; ++i) {
            const uint32_t m = masks[i];
            if (!m) {
                c.mClearColour[i] = i == 3 ? 1.0f : 0.0f;
                continue;
            }
            const uint32_t top = m >> __builtin_ctz(m);
            c.mClearColour[i] = static_cast<float>((packed & m) >> __builtin_ctz(m)) / static_cast<float>(top);
        }
        c.mClearDepth = std::clamp(depth, 0.0f, 1.0f);
        CPlatGlScope gl;
        if (!gl.Ok() || !Sync()) return PLATERR_SURFACELOST;
        mCommands.push_back(c);
        // Outside a scene nothing else would bring the cleared picture to the back buffer's memory.
        if (!mInScene) Resolve();
        return r;
    }

    PlatResult DrawPrimitive(EPlatPrimitive type, const SPlatTLVertex* pVertices, uint32_t count, uint32_t) override {
        PlatResult r = PlatDisp_Injected("DrawPrimitive");
        if (r < 0) return r;
        if (type != EPlatPrimitive::TriangleFan || (count > 0 && !pVertices)) return PLATERR_INVALIDPARAMS;
        if (!mInScene) return PLATERR_SCENE_NOT_IN_SCENE;
        if (mpTarget->mLost || (mpDepth && mpDepth->mLost) || !Live()) return PLATERR_SURFACELOST;
        if (count < 3) return r;
        SDrawState st = DrawState();
        // Most fans need no GL call: the context is made current only for the first of a scene and for
        // a texture to send.
        if (mCommands.empty() || (mpTexture && !TextureSent(*mpTexture))) {
            CPlatGlScope gl;
            if (!gl.Ok() || !Sync()) return PLATERR_SURFACELOST;
            if (mpTexture) st.mTexture = TextureName(mpTexture);
        } else if (mpTexture) {
            st.mTexture = mTextures[mpTexture->mId].mName;
        }
        const uint32_t first = static_cast<uint32_t>(mVertices.size());
        // Triangle i of a fan is (v[i], v[i + 1], v[0]): its first vertex gives the flat colour.
        for (uint32_t i = 1; i + 1 < count; ++i) {
            const SPlatTLVertex* tri[3] = {&pVertices[i], &pVertices[i + 1], &pVertices[0]};
            if (!Finite(*tri[0]) || !Finite(*tri[1]) || !Finite(*tri[2])) continue;
            for (const SPlatTLVertex* pV : tri) {
                SPlatTLVertex v = *pV;
                v.x = Snap(v.x);
                v.y = Snap(v.y);
                mVertices.push_back(v);
            }
        }
        const uint32_t added = static_cast<uint32_t>(mVertices.size()) - first;
        if (added == 0) return r;
        if (!mCommands.empty() && !mCommands.back().mClear && mCommands.back().mState == st &&
            mCommands.back().mFirst + mCommands.back().mCount == first) {
            mCommands.back().mCount += added;
        } else {
            SCommand c;
            c.mState = st;
            c.mFirst = first;
            c.mCount = added;
            mCommands.push_back(c);
        }
        return r;
    }

private:

    bool Live() const { return mGeneration != 0 && mGeneration == PlatGl_Generation() && !PlatGl_ContextsRefused(); }

    bool TextureSent(const SPlatSurfaceCore& c) const {
        auto it = mTextures.find(c.mId);
        return it != mTextures.end() && it->second.mName && it->second.mVersion == c.mVersion;
    }

    // A depth buffer of another size than the target is not used, as on the reference device.
    bool UsableDepth() const {
        return mpDepth && mpDepth->mWidth == mpTarget->mWidth && mpDepth->mHeight == mpTarget->mHeight &&
               (mpDepth->mBytesPerPixel == 2 || mpDepth->mBytesPerPixel == 4);
    }

    uint32_t DepthBits() const {
        uint32_t bits = std::min<uint32_t>(mpDepth->mFormat.mBitCount, mpDepth->mBytesPerPixel * 8);
        if (mpDepth->mFormat.mDepthMask) bits = static_cast<uint32_t>(__builtin_popcount(mpDepth->mFormat.mDepthMask));
        return std::min<uint32_t>(bits, 24);
    }

    SDrawState ViewportOnly() const {
        SDrawState st;
        st.mX0 = static_cast<int32_t>(mViewport.mX);
        st.mY0 = static_cast<int32_t>(mViewport.mY);
        st.mX1 = static_cast<int32_t>(std::min(mViewport.mX + mViewport.mWidth, mpTarget->mWidth));
        st.mY1 = static_cast<int32_t>(std::min(mViewport.mY + mViewport.mHeight, mpTarget->mHeight));
        return st;
    }

    SDrawState DrawState() const {
        using S = EPlatRenderState;
        using T = EPlatTextureStageState;
        SDrawState st = ViewportOnly();
        st.mZEnable = mDepthTexture && Rs(S::ZEnable) != 0;
        st.mZWrite = Rs(S::ZWriteEnable) != 0;
        st.mZFunc = Rs(S::ZFunc);
        st.mBlend = Rs(S::AlphaBlendEnable) != 0;
        st.mSrcBlend = Rs(S::SrcBlend);
        st.mDestBlend = Rs(S::DestBlend);
        st.mAlphaTest = Rs(S::AlphaTestEnable) != 0;
        st.mAlphaRef = Rs(S::AlphaRef) & 0xFF;
        st.mAlphaFunc = Rs(S::AlphaFunc);
        st.mCull = Rs(S::CullMode);
        st.mFlat = Rs(S::ShadeMode) == PLATSHADE_FLAT;
        st.mPerspective = Rs(S::TexturePerspective) != 0;
        st.mColourOp = {Ts(T::ColourOp), Ts(T::ColourArg1), Ts(T::ColourArg2)};
        st.mAlphaOp = {Ts(T::AlphaOp), Ts(T::AlphaArg1), Ts(T::AlphaArg2)};
        st.mAddressU = Ts(T::AddressU);
        st.mAddressV = Ts(T::AddressV);
        // The magnification filter decides for every pixel, as on the reference device.
        st.mBilinear = Ts(T::MagFilter) == PLATTFG_LINEAR;
        st.mFog = Rs(S::FogEnable) != 0;
        st.mFogColour = Rs(S::FogColour);
        return st;
    }

    // The GL texture of a texture surface, its texels sent again whenever the surface has changed.
    GLuint TextureName(const std::shared_ptr<SPlatSurfaceCore>& pCore) {
        STexture& t = mTextures[pCore->mId];
        if (t.mName && t.mVersion == pCore->mVersion) return t.mName;
        // Draws already queued read the texels they were given.
        if (t.mName) Flush();
        if (!t.mName) {
            glGenTextures(1, &t.mName);
            t.mpCore = pCore;
        }
        const SPlatSurfaceCore& c = *pCore;
        mScratch.resize(size_t{c.mWidth} * c.mHeight);
        for (uint32_t y = 0; y < c.mHeight; ++y) {
            const uint8_t* row = c.mMemory.data() + static_cast<size_t>(y) * c.mPitch;
            for (uint32_t x = 0; x < c.mWidth; ++x) {
                uint32_t texel = 0;
                std::memcpy(&texel, row + x * c.mBytesPerPixel, std::min<uint32_t>(c.mBytesPerPixel, 4));
                mScratch[size_t{y} * c.mWidth + x] = PlatRaster_Expand(texel, c.mFormat);
            }
        }
        glBindTexture(GL_TEXTURE_2D, t.mName);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(c.mWidth), static_cast<GLsizei>(c.mHeight), 0,
                     GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, mScratch.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        t.mVersion = c.mVersion;
        return t.mName;
    }

    // Brings what the CPU wrote to the back buffer (or its depth buffer) since the last read-back into
    // the framebuffer, before anything is drawn over it.
    bool Sync() {
        if (!mCommands.empty()) return true;
        return Upload();
    }

    // The target's and depth buffer's memory into the framebuffer where the CPU wrote them since.
    bool Upload() {
        while (glGetError() != GL_NO_ERROR) {}
        glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        const SPlatSurfaceCore& c = *mpTarget;
        const auto w = static_cast<GLsizei>(c.mWidth), h = static_cast<GLsizei>(c.mHeight);
        if (mTargetVersion != c.mVersion) {
            glBindTexture(GL_TEXTURE_2D, mColour);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            if (mPath == ETargetPath::Generic) {
                mScratch.resize(size_t{c.mWidth} * c.mHeight);
                for (uint32_t y = 0; y < c.mHeight; ++y)
                    for (uint32_t x = 0; x < c.mWidth; ++x) {
                        uint32_t p = 0;
                        std::memcpy(&p, c.mMemory.data() + static_cast<size_t>(y) * c.mPitch + x * c.mBytesPerPixel,
                                    c.mBytesPerPixel);
                        mScratch[size_t{y} * c.mWidth + x] = PlatRaster_Expand(p, c.mFormat);
                    }
                glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, mScratch.data());
            } else {
                glPixelStorei(GL_UNPACK_ROW_LENGTH,
                              static_cast<GLint>(c.mPitch / static_cast<int32_t>(c.mBytesPerPixel)));
                if (mPath == ETargetPath::Rgb565)
                    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, c.mMemory.data());
                else
                    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                                    c.mMemory.data());
            }
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            mTargetVersion = c.mVersion;
        }
        if (mDepthTexture && mDepthVersion != mpDepth->mVersion) {
            const SPlatSurfaceCore& d = *mpDepth;
            glBindTexture(GL_TEXTURE_2D, mDepthTexture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(d.mPitch / static_cast<int32_t>(d.mBytesPerPixel)));
            if (d.mBytesPerPixel == 2) {
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, d.mMemory.data());
            } else {
                // Depth values of fewer bits than the word, widened to the full word GL reads.
                mScratch.resize(size_t{d.mWidth} * d.mHeight);
                const uint32_t max = mDepthBits >= 32 ? 0xFFFFFFFFu : (1u << mDepthBits) - 1;
                for (uint32_t y = 0; y < d.mHeight; ++y)
                    for (uint32_t x = 0; x < d.mWidth; ++x) {
                        uint32_t v = 0;
                        std::memcpy(&v, d.mMemory.data() + static_cast<size_t>(y) * d.mPitch + x * 4, 4);
                        v = std::min(v, max);
                        mScratch[size_t{y} * d.mWidth + x] =
                            static_cast<uint32_t>(static_cast<uint64_t>(v) * 0xFFFFFFFFull / max);
                    }
                glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, mScratch.data());
            }
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            mDepthVersion = d.mVersion;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        return glGetError() == GL_NO_ERROR;
    }

    void Apply(const SDrawState& s, bool force) {
        const SDrawState& a = mApplied;
        const auto changed = [&](auto SDrawState::*m) { return force || !(a.*m == s.*m); };
        if (changed(&SDrawState::mX0) || changed(&SDrawState::mY0) || changed(&SDrawState::mX1) ||
            changed(&SDrawState::mY1))
            glScissor(s.mX0, s.mY0, s.mX1 - s.mX0, s.mY1 - s.mY0);
        if (changed(&SDrawState::mZEnable)) s.mZEnable ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        if (changed(&SDrawState::mZWrite)) glDepthMask(s.mZWrite ? GL_TRUE : GL_FALSE);
        if (changed(&SDrawState::mZFunc)) glDepthFunc(CompareOf(s.mZFunc));
        if (changed(&SDrawState::mBlend)) s.mBlend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        if (changed(&SDrawState::mSrcBlend) || changed(&SDrawState::mDestBlend))
            glBlendFunc(BlendOf(s.mSrcBlend), BlendOf(s.mDestBlend));
        if (changed(&SDrawState::mCull)) {
            // Positive screen area (clockwise with y down) is counter-clockwise to GL, whose rows here
            // run in memory order.
            if (s.mCull == PLATCULL_CCW || s.mCull == PLATCULL_CW) {
                glEnable(GL_CULL_FACE);
                glFrontFace(GL_CCW);
                glCullFace(s.mCull == PLATCULL_CCW ? GL_BACK : GL_FRONT);
            } else {
                glDisable(GL_CULL_FACE);
            }
        }
        if (changed(&SDrawState::mTexture)) {
            glBindTexture(GL_TEXTURE_2D, s.mTexture);
            glUniform1i(mProgram.mTextured, s.mTexture != 0);
        }
        if (changed(&SDrawState::mAddressU) || changed(&SDrawState::mAddressV) || changed(&SDrawState::mBilinear))
            glBindSampler(0, mSamplers[(AddressIndex(s.mAddressU) * 3 + AddressIndex(s.mAddressV)) * 2 + s.mBilinear]);
        if (changed(&SDrawState::mFlat)) glUniform1i(mProgram.mFlat, s.mFlat);
        if (changed(&SDrawState::mPerspective)) glUniform1i(mProgram.mPerspective, s.mPerspective);
        if (changed(&SDrawState::mColourOp))
            glUniform3i(mProgram.mColourOp, static_cast<GLint>(s.mColourOp[0]), static_cast<GLint>(s.mColourOp[1]),
                        static_cast<GLint>(s.mColourOp[2]));
        if (changed(&SDrawState::mAlphaOp))
            glUniform3i(mProgram.mAlphaOp, static_cast<GLint>(s.mAlphaOp[0]), static_cast<GLint>(s.mAlphaOp[1]),
                        static_cast<GLint>(s.mAlphaOp[2]));
        if (changed(&SDrawState::mAlphaTest)) glUniform1i(mProgram.mAlphaTest, s.mAlphaTest);
        if (changed(&SDrawState::mAlphaFunc)) glUniform1i(mProgram.mAlphaFunc, static_cast<GLint>(s.mAlphaFunc));
        if (changed(&SDrawState::mAlphaRef)) glUniform1f(mProgram.mAlphaRef, static_cast<float>(s.mAlphaRef));
        if (changed(&SDrawState::mFog)) glUniform1i(mProgram.mFog, s.mFog);
        if (changed(&SDrawState::mFogColour))
            glUniform3f(mProgram.mFogColour, static_cast<float>(s.mFogColour >> 16 & 0xFF) / 255.0f,
                        static_cast<float>(s.mFogColour >> 8 & 0xFF) / 255.0f,
                        static_cast<float>(s.mFogColour & 0xFF) / 255.0f);
        mApplied = s;
    }

    // Draws the queue in submission order.
    void Flush() {
        if (mCommands.empty()) return;
        // A lock in the middle of the scene wrote under the queued commands, as they would be on the
        // reference device, which draws its queue at the end of the scene too.
        Upload();
        glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        glUseProgram(mProgram.mProgram);
        glBindVertexArray(mArray);
        glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        const auto bytes = static_cast<GLsizeiptr>(mVertices.size() * sizeof(SPlatTLVertex));
        if (bytes > mBufferBytes) {
            mBufferBytes = std::max<GLsizeiptr>(bytes, mBufferBytes * 2);
            glBufferData(GL_ARRAY_BUFFER, mBufferBytes, nullptr, GL_STREAM_DRAW);
        }
        if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, mVertices.data());
        glActiveTexture(GL_TEXTURE0);
        bool force = true;
        for (const SCommand& c : mCommands) {
            if (c.mClear) {
                SDrawState st = mApplied;
                st.mX0 = c.mState.mX0, st.mY0 = c.mState.mY0, st.mX1 = c.mState.mX1, st.mY1 = c.mState.mY1;
                Apply(st, force);
                force = false;
                GLbitfield mask = 0;
                if (c.mClearFlags & PLATCLEAR_TARGET) {
                    glClearColor(c.mClearColour[0], c.mClearColour[1], c.mClearColour[2], c.mClearColour[3]);
                    mask |= GL_COLOR_BUFFER_BIT;
                }
                if (c.mClearFlags & PLATCLEAR_ZBUFFER) {
                    glDepthMask(GL_TRUE);
                    glClearDepth(c.mClearDepth);
                    mask |= GL_DEPTH_BUFFER_BIT;
                }
                glClear(mask);
                glDepthMask(mApplied.mZWrite ? GL_TRUE : GL_FALSE);
                continue;
            }
            Apply(c.mState, force);
            force = false;
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(c.mFirst), static_cast<GLsizei>(c.mCount));
        }
        mCommands.clear();
        mVertices.clear();
    }

    // Draws the queue and reads the picture back into the back buffer's memory.
    void Resolve() {
        Flush();
        SPlatSurfaceCore& c = *mpTarget;
        const auto w = static_cast<GLsizei>(c.mWidth), h = static_cast<GLsizei>(c.mHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        if (mPath == ETargetPath::Generic) {
            mScratch.resize(size_t{c.mWidth} * c.mHeight);
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, mScratch.data());
            const SPlatPixelFormat& f = c.mFormat;
            for (uint32_t y = 0; y < c.mHeight; ++y)
                for (uint32_t x = 0; x < c.mWidth; ++x) {
                    const uint32_t argb = mScratch[size_t{y} * c.mWidth + x];
                    const uint32_t p =
                        EncodeChannel(argb >> 24, f.mAlphaMask) | EncodeChannel(argb >> 16 & 0xFF, f.mRedMask) |
                        EncodeChannel(argb >> 8 & 0xFF, f.mGreenMask) | EncodeChannel(argb & 0xFF, f.mBlueMask);
                    std::memcpy(c.mMemory.data() + static_cast<size_t>(y) * c.mPitch + x * c.mBytesPerPixel, &p,
                                c.mBytesPerPixel);
                }
        } else {
            glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(c.mPitch / static_cast<int32_t>(c.mBytesPerPixel)));
            if (mPath == ETargetPath::Rgb565) {
                glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, c.mMemory.data());
            } else {
                glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, c.mMemory.data());
                // A target without alpha keeps its top byte clear, as the reference device writes it.
                if (c.mFormat.mAlphaMask == 0)
                    for (uint32_t y = 0; y < c.mHeight; ++y) {
                        uint8_t* row = c.mMemory.data() + static_cast<size_t>(y) * c.mPitch;
                        for (uint32_t x = 0; x < c.mWidth; ++x)
                            row[x * 4 + 3] = 0;
                    }
            }
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        }
        mTargetVersion = c.mVersion;
        // Textures whose surfaces are gone are let go.
        for (auto it = mTextures.begin(); it != mTextures.end();) {
            if (it->second.mpCore.expired()) {
                glDeleteTextures(1, &it->second.mName);
                it = mTextures.erase(it);
            } else {
                ++it;
            }
        }
    }

    ETargetPath mPath;

    uint32_t mGeneration = 0;
    SPlatGlProgram mProgram;
    GLuint mFramebuffer = 0, mColour = 0, mDepthTexture = 0, mArray = 0, mBuffer = 0;
    GLsizeiptr mBufferBytes = 0;
    uint32_t mDepthBits = 0;
    std::array<GLuint, 18> mSamplers{};
    uint32_t mTargetVersion = UINT32_MAX, mDepthVersion = UINT32_MAX;
    std::unordered_map<uint32_t, STexture> mTextures;
    std::vector<SPlatTLVertex> mVertices;
    std::vector<SCommand> mCommands;
    std::vector<uint32_t> mScratch;
    SDrawState mApplied;
};
}  // namespace

std::unique_ptr<IPlatDevice3D> PlatGl_MakeDevice(EPlatDevice3DKind kind, std::shared_ptr<SPlatSurfaceCore> pTarget) {
    auto device = std::make_unique<CGlDevice>(kind, std::move(pTarget));
    if (!device->Init()) return nullptr;
    return device;
}
