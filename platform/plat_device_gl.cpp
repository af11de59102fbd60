// The OpenGL 3D device: the same states and answers as the reference device, drawn by the GPU (or
// Mesa's llvmpipe) into textures of the back buffer's size and format. A scene's fans are queued and
// drawn at its end in as few draws as the order allows: textures live in arrays by size, so the
// texture is a vertex's layer; blends a fragment can weigh itself go to the blend stage as its own
// factors (premultiplied where the target keeps no alpha, dual-source where it does); and the fans
// that write depth are drawn before those that do not, which is the submission's
// picture where no fan that does not write depth lies under a later one that does, and is kept so
// elsewhere by an order target: the place of the fan each pixel shows, which earlier fans yield to.
// The picture stays in its texture, held for the back buffer (and, after a flip, the primary) until
// a lock, a blit or a window without the context needs it in memory.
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

uint32_t gDrawCalls = 0, gDrawPieces = 0;

// The triangles sent between flushes on a 640 x 480 target. A flush costs llvmpipe a pass over every
// tile of the target, so a larger one takes larger pieces, by the square root of its area.
constexpr uint32_t FLUSH_TRIANGLES = 4096;

uint32_t FlushTriangles(uint32_t width, uint32_t height) {
    const double scale = std::sqrt(static_cast<double>(width) * height / (640.0 * 480.0));
    return static_cast<uint32_t>(std::clamp(FLUSH_TRIANGLES * scale, double{FLUSH_TRIANGLES}, 4.0 * FLUSH_TRIANGLES));
}

// One vertex as the GPU reads it: the game's vertex and the fan's per-draw values.
struct SGlVertex {
    float x, y, z, rhw;
    uint32_t mColour;
    float u, v;
    uint32_t mLayerBlend;  // the texture's layer in its array | (source factor | destination factor << 4) << 16
    uint32_t mOrder;       // the fan's place in the scene, from 1
};
static_assert(sizeof(SGlVertex) == 36);

// The blend factors a fragment can give itself (no destination term).
bool Factorable(uint32_t f) { return f >= PLATBLEND_ZERO && f <= PLATBLEND_INVSRCALPHA; }

// The destination factors that are one number for all channels, which a target without alpha can take
// from the fragment's own alpha.
bool Scalar(uint32_t f) {
    return f == PLATBLEND_ZERO || f == PLATBLEND_ONE || f == PLATBLEND_SRCALPHA || f == PLATBLEND_INVSRCALPHA;
}

// What breaks a draw: the states the GPU takes per call.
struct SDrawKey {
    uint32_t mProgram = 0;  // SGlProgramKey bits, without the output and the order test
    GLuint mArray = 0;      // 0 untextured
    uint32_t mSampler = 0;
    bool mZEnable = false, mZWrite = false;
    uint32_t mZFunc = 0;
    uint32_t mBlend = 0;  // 0 none, 1 factored, 2 the fixed stage's own factors, 3 premultiplied
    uint32_t mSrcBlend = 0, mDestBlend = 0;
    uint32_t mAlphaRef = 0, mFogColour = 0;
    int32_t mX0 = 0, mY0 = 0, mX1 = 0, mY1 = 0;
    bool operator==(const SDrawKey&) const = default;
};

struct SDraw {
    SDrawKey mKey;
    SGlProgramKey mProgramKey;
    uint32_t mFirst = 0, mCount = 0;  // in the indices of its kind
};

struct SBounds {
    float mX0 = 1e30f, mY0 = 1e30f, mX1 = -1e30f, mY1 = -1e30f;
    void Add(const SBounds& b) {
        mX0 = std::min(mX0, b.mX0), mY0 = std::min(mY0, b.mY0);
        mX1 = std::max(mX1, b.mX1), mY1 = std::max(mY1, b.mY1);
    }
    // With a pixel to spare: a pixel is drawn when its centre is inside.
    bool Overlaps(const SBounds& b) const {
        return mX0 <= b.mX1 + 1 && b.mX0 <= mX1 + 1 && mY0 <= b.mY1 + 1 && b.mY0 <= mY1 + 1;
    }
};

// A run of the queue: a clear, or fans drawn as two passes, those that write depth (and read nothing
// under them) in order, then the others in order.
struct SSegment {
    bool mClear = false;
    uint32_t mClearFlags = 0;
    float mClearColour[4] = {};
    float mClearDepth = 1.0f;
    int32_t mX0 = 0, mY0 = 0, mX1 = 0, mY1 = 0;
    std::vector<SDraw> mWriters, mOthers;
    SBounds mOtherBounds;  // of the others so far
    bool mOrdered = false;  // a writer lies over an earlier other: the others test the order target
    bool mClosed = false;   // a fan that blends and writes depth: it stands alone
};

// The draw a fan of the current states goes to, kept until a state or the texture changes.
struct SFanStates {
    SDraw mDraw;
    bool mWriter = false;
    uint32_t mBlendBits = 0;
    GLuint mArray = 0;
    uint32_t mLayer = 0;
    const SPlatSurfaceCore* mpTexture = nullptr;
    uint32_t mTextureVersion = 0;
};

struct STexture {
    std::weak_ptr<SPlatSurfaceCore> mpCore;
    uint32_t mArray = UINT32_MAX;
    uint32_t mLayer = 0;
    uint32_t mVersion = UINT32_MAX;
};

// Layers of one texture size.
struct SArray {
    GLuint mName = 0;
    uint32_t mWidth = 0, mHeight = 0, mLayers = 0, mNext = 0;
    std::vector<uint32_t> mFree;
};

bool Finite(const SPlatTLVertex& v) {
    return std::fabs(v.x) <= PLATRASTER_GUARD && std::fabs(v.y) <= PLATRASTER_GUARD && std::isfinite(v.z) &&
           std::isfinite(v.rhw) && std::isfinite(v.u) && std::isfinite(v.v);
}

float Snap(float p) { return static_cast<float>(std::floor(static_cast<double>(p) * 16.0 + 0.5) / 16.0); }

bool GlLive(uint32_t generation) {
    return generation != 0 && generation == PlatGl_Generation() && !PlatGl_ContextsRefused();
}

// The pixels of the framebuffer bound for reading into a surface's memory, in its format.
void ReadInto(SPlatSurfaceCore& c, ETargetPath path, std::vector<uint32_t>& scratch) {
    const auto w = static_cast<GLsizei>(c.mWidth), h = static_cast<GLsizei>(c.mHeight);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (path == ETargetPath::Generic) {
        scratch.resize(size_t{c.mWidth} * c.mHeight);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, scratch.data());
        const SPlatPixelFormat& f = c.mFormat;
        for (uint32_t y = 0; y < c.mHeight; ++y)
            for (uint32_t x = 0; x < c.mWidth; ++x) {
                const uint32_t argb = scratch[size_t{y} * c.mWidth + x];
                const uint32_t p = EncodeChannel(argb >> 24, f.mAlphaMask) |
                                   EncodeChannel(argb >> 16 & 0xFF, f.mRedMask) |
                                   EncodeChannel(argb >> 8 & 0xFF, f.mGreenMask) | EncodeChannel(argb & 0xFF, f.mBlueMask);
                std::memcpy(c.mMemory.data() + static_cast<size_t>(y) * c.mPitch + x * c.mBytesPerPixel, &p,
                            c.mBytesPerPixel);
            }
        return;
    }
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(c.mPitch / static_cast<int32_t>(c.mBytesPerPixel)));
    if (path == ETargetPath::Rgb565) {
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

// A colour texture a device draws a surface's pictures in; the surface holds it while its memory is
// behind. It outlives the device when a surface still holds it.
class CGlPixels final : public IPlatHeldPixels {
public:
    CGlPixels(uint32_t owner, uint32_t generation, GLuint texture, ETargetPath path, uint32_t width, uint32_t height)
        : mOwner(owner), mGeneration(generation), mTexture(texture), mPath(path), mWidth(width), mHeight(height) {}
    ~CGlPixels() override {
        if (!GlLive(mGeneration)) return;
        CPlatGlScope gl;
        if (!gl.Ok()) return;
        glDeleteTextures(1, &mTexture);
        if (mRead) glDeleteFramebuffers(1, &mRead);
    }
    CGlPixels(const CGlPixels&) = delete;
    CGlPixels& operator=(const CGlPixels&) = delete;

    void Fetch(SPlatSurfaceCore& c) override {
        if (!GlLive(mGeneration) || c.mWidth != mWidth || c.mHeight != mHeight) return;
        CPlatGlScope gl;
        if (!gl.Ok()) return;
        if (!mRead) glGenFramebuffers(1, &mRead);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mRead);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mTexture, 0);
        std::vector<uint32_t> scratch;
        ReadInto(c, mPath, scratch);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }

    uint32_t GlTexture() const override { return GlLive(mGeneration) ? mTexture : 0; }

    const uint32_t mOwner;
    const uint32_t mGeneration;
    const GLuint mTexture;

private:
    GLuint mRead = 0;
    const ETargetPath mPath;
    const uint32_t mWidth, mHeight;
};

uint32_t NextSerial() {
    static uint32_t serial = 0;
    return ++serial;
}

class CGlDevice final : public CPlatDeviceBase {
public:
    CGlDevice(EPlatDevice3DKind kind, std::shared_ptr<SPlatSurfaceCore> pTarget)
        : CPlatDeviceBase(kind, std::move(pTarget)), mPath(PathOf(*mpTarget)), mSerial(NextSerial()) {}

    ~CGlDevice() override {
        // Names of a context that is gone are not this context's to delete.
        if (!Live()) return;
        CPlatGlScope gl;
        if (!gl.Ok()) return;
        for (const SArray& a : mArrays)
            glDeleteTextures(1, &a.mName);
        for (auto& [bits, p] : mPrograms)
            glDeleteProgram(p.mProgram);
        glDeleteSamplers(static_cast<GLsizei>(mSamplers.size()), mSamplers.data());
        glDeleteFramebuffers(1, &mFramebuffer);
        glDeleteTextures(1, &mDepthTexture);
        glDeleteTextures(2, mOrderTextures);
        glDeleteBuffers(1, &mBuffer);
        glDeleteBuffers(1, &mIndexBuffer);
        glDeleteVertexArrays(1, &mArray);
        // The pictures a surface still holds stay with it.
        mPool.clear();
    }

    // Makes the GL objects; false when the context or the driver cannot give them.
    bool Init() {
        CPlatGlScope gl;
        if (!gl.Ok()) return false;
        mGeneration = PlatGl_Generation();
        mClipX = mpTarget->mWidth - 1.0 / 64;
        mClipY = mpTarget->mHeight - 1.0 / 64;
        // An error another user of the context left is not this device's.
        while (glGetError() != GL_NO_ERROR) {}
        // The commonest program, made now so that a driver refusing the shaders refuses the device.
        SGlProgramKey common;
        common.mTextured = true;
        common.mColourOp = EGlOp::Modulate;
        common.mColourTex1 = true;
        if (!Program(common)) return false;
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        if (maxSize < static_cast<GLint>(std::max(mpTarget->mWidth, mpTarget->mHeight))) return false;
        mMaxTexture = static_cast<uint32_t>(maxSize);
        GLint maxLayers = 0;
        glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &maxLayers);
        mMaxLayers = static_cast<uint32_t>(std::max(maxLayers, 1));
        const auto w = static_cast<GLsizei>(mpTarget->mWidth), h = static_cast<GLsizei>(mpTarget->mHeight);
        glGenFramebuffers(1, &mFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        if (UsableDepth()) {
            glGenTextures(1, &mDepthTexture);
            glBindTexture(GL_TEXTURE_2D, mDepthTexture);
            mDepthBits = DepthBits();
            glTexImage2D(GL_TEXTURE_2D, 0, mDepthBits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, w, h, 0,
                         GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, mDepthTexture, 0);
        }
        CGlPixels* pFirst = FreePixels();
        if (!pFirst) return false;
        Attach(*pFirst);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
        glGenVertexArrays(1, &mArray);
        glBindVertexArray(mArray);
        glGenBuffers(1, &mBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        constexpr GLsizei STRIDE = sizeof(SGlVertex);
        const auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, STRIDE, at(offsetof(SGlVertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, STRIDE, at(offsetof(SGlVertex, mColour)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, STRIDE, at(offsetof(SGlVertex, u)));
        glEnableVertexAttribArray(3);
        glVertexAttribIPointer(3, 1, GL_UNSIGNED_INT, STRIDE, at(offsetof(SGlVertex, mLayerBlend)));
        glEnableVertexAttribArray(4);
        glVertexAttribIPointer(4, 1, GL_UNSIGNED_INT, STRIDE, at(offsetof(SGlVertex, mOrder)));
        glDisableVertexAttribArray(5);
        glGenBuffers(1, &mIndexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
        // The vertex format has no specular colour, so its fog factor is constant: unfogged.
        glDisableVertexAttribArray(6);
        glVertexAttrib1f(6, 1.0f);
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
        FixedStates();
        return glGetError() == GL_NO_ERROR;
    }

    // The states no draw changes, set again for every flush: other devices and the window share the
    // context.
    void FixedStates() {
        glViewport(0, 0, static_cast<GLsizei>(mpTarget->mWidth), static_cast<GLsizei>(mpTarget->mHeight));
        glDepthRange(0.0, 1.0);
        glEnable(GL_DEPTH_CLAMP);  // pre-transformed depth is never clipped, only kept in range
        glEnable(GL_SCISSOR_TEST);
        glDisable(GL_DITHER);
        glDisable(GL_CULL_FACE);  // culled fans never reach the GPU
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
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
            if (gl.Ok()) Flush();
        }
        Drop();
        return r;
    }

    PlatResult Clear(uint32_t flags, uint32_t argb, float depth, uint32_t) override {
        PlatResult r = PlatDisp_Injected("Clear");
        if (r < 0) return r;
        if (flags & ~(PLATCLEAR_TARGET | PLATCLEAR_ZBUFFER | PLATCLEAR_STENCIL)) return PLATERR_INVALIDPARAMS;
        if ((flags & PLATCLEAR_ZBUFFER) && !mpDepth) return PLATERR_INVALIDPARAMS;
        if (mpTarget->mLost || (mpDepth && mpDepth->mLost) || !Live()) return PLATERR_SURFACELOST;
        SSegment c;
        c.mClear = true;
        ViewportRect(c.mX0, c.mY0, c.mX1, c.mY1);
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
        mSegments.push_back(std::move(c));
        // Outside a scene nothing else would draw it.
        if (!mInScene) {
            CPlatGlScope gl;
            if (!gl.Ok()) return PLATERR_SURFACELOST;
            Flush();
            Drop();
        }
        return r;
    }

    PlatResult SetViewport(const SPlatViewport& vp) override {
        mStatesChanged = true;
        return CPlatDeviceBase::SetViewport(vp);
    }
    PlatResult SetRenderState(EPlatRenderState state, uint32_t value) override {
        mStatesChanged = true;
        return CPlatDeviceBase::SetRenderState(state, value);
    }
    PlatResult SetTextureStageState(uint32_t stage, EPlatTextureStageState state, uint32_t value) override {
        mStatesChanged = true;
        return CPlatDeviceBase::SetTextureStageState(stage, state, value);
    }

    PlatResult DrawPrimitive(EPlatPrimitive type, const SPlatTLVertex* pVertices, uint32_t count, uint32_t) override {
        PlatResult r = PlatDisp_Injected("DrawPrimitive");
        if (r < 0) return r;
        if (type != EPlatPrimitive::TriangleFan || (count > 0 && !pVertices)) return PLATERR_INVALIDPARAMS;
        if (!mInScene) return PLATERR_SCENE_NOT_IN_SCENE;
        if (mpTarget->mLost || (mpDepth && mpDepth->mLost) || !Live()) return PLATERR_SURFACELOST;
        if (count < 3) return r;
        // The fan's draw states, worked out again only when a state or the texture has changed; another
        // texture of the same array changes only the layer.
        if (mStatesChanged || mFan.mpTexture != mpTexture.get() ||
            (mpTexture && mpTexture->mVersion != mFan.mTextureVersion)) {
            SFanStates f;
            if (mpTexture) {
                auto it = mTextures.find(mpTexture->mId);
                if (it == mTextures.end() || it->second.mArray == UINT32_MAX ||
                    it->second.mVersion != mpTexture->mVersion) {
                    // Most fans need no GL call: the context is made current only for a texture to send.
                    CPlatGlScope gl;
                    if (!gl.Ok()) return PLATERR_SURFACELOST;
                    if (!SendTexture(mpTexture)) return r;
                    it = mTextures.find(mpTexture->mId);
                }
                const STexture& t = it->second;
                f.mArray = mArrays[t.mArray].mName;
                f.mLayer = t.mLayer;
                f.mpTexture = mpTexture.get();
                f.mTextureVersion = mpTexture->mVersion;
            }
            if (!mStatesChanged && f.mArray != 0 && f.mArray == mFan.mArray) {
                mFan.mLayer = f.mLayer;
                mFan.mpTexture = f.mpTexture;
                mFan.mTextureVersion = f.mTextureVersion;
            } else {
                Classify(f);
                mFan = f;
                mStatesChanged = false;
            }
        }
        using S = EPlatRenderState;
        SDraw d = mFan.mDraw;
        const bool writer = mFan.mWriter, writes = d.mKey.mZEnable && d.mKey.mZWrite;
        const uint32_t pack = mFan.mLayer | mFan.mBlendBits << 16;
        const uint32_t cull = Rs(S::CullMode);
        std::vector<SGlVertex>& out = writer ? mWriterVertices : mOtherVertices;
        std::vector<uint32_t>& indices = writer ? mWriterIndices : mOtherIndices;
        const uint32_t first = static_cast<uint32_t>(indices.size());
        const uint32_t order = ++mOrder;
        SBounds bounds;
        const auto vx0 = static_cast<float>(d.mKey.mX0), vx1 = static_cast<float>(d.mKey.mX1),
                   vy0 = static_cast<float>(d.mKey.mY0), vy1 = static_cast<float>(d.mKey.mY1);
        // Each corner once: its snapped place, whether it can be drawn, whether it is on the target, and
        // where it went in the vertices once a triangle used it.
        mCorners.resize(count);
        for (uint32_t k = 0; k < count; ++k) {
            SCorner& c = mCorners[k];
            c.mFinite = Finite(pVertices[k]);
            c.x = Snap(pVertices[k].x), c.y = Snap(pVertices[k].y);
            c.mInside = c.x >= 0 && c.x <= mClipX && c.y >= 0 && c.y <= mClipY;
            c.mIndex = UINT32_MAX;
        }
        // Triangle i of a fan is (v[i], v[i + 1], v[0]): its first vertex gives the flat colour.
        for (uint32_t i = 1; i + 1 < count; ++i) {
            const uint32_t ks[3] = {i, i + 1, 0};
            const SCorner* cs[3] = {&mCorners[i], &mCorners[i + 1], &mCorners[0]};
            if (!cs[0]->mFinite || !cs[1]->mFinite || !cs[2]->mFinite) continue;
            const float xs[3] = {cs[0]->x, cs[1]->x, cs[2]->x}, ys[3] = {cs[0]->y, cs[1]->y, cs[2]->y};
            // Positive area is clockwise with y down; the culled side never reaches the GPU.
            const double area = (static_cast<double>(xs[1]) - xs[0]) * (static_cast<double>(ys[2]) - ys[0]) -
                                (static_cast<double>(xs[2]) - xs[0]) * (static_cast<double>(ys[1]) - ys[0]);
            if ((cull == PLATCULL_CCW && area < 0) || (cull == PLATCULL_CW && area > 0)) continue;
            if (area == 0) continue;  // covers no pixel centre
            // Nor does a triangle wholly outside the viewport: it covers no pixel, and would cost Mesa a
            // clipping pass.
            if (std::max({xs[0], xs[1], xs[2]}) <= vx0 || std::min({xs[0], xs[1], xs[2]}) >= vx1 ||
                std::max({ys[0], ys[1], ys[2]}) <= vy0 || std::min({ys[0], ys[1], ys[2]}) >= vy1)
                continue;
            if (!cs[0]->mInside || !cs[1]->mInside || !cs[2]->mInside) {
                const SPlatTLVertex* tri[3] = {&pVertices[i], &pVertices[i + 1], &pVertices[0]};
                Cut(tri, xs, ys, d.mProgramKey, pack, order, out, indices, bounds);
                continue;
            }
            // Corners shared by the fan's triangles go to the GPU once.
            for (int k = 0; k < 3; ++k) {
                SCorner& c = mCorners[ks[k]];
                if (c.mIndex == UINT32_MAX) {
                    const SPlatTLVertex& v = pVertices[ks[k]];
                    c.mIndex = static_cast<uint32_t>(out.size());
                    out.push_back({c.x, c.y, v.z, v.rhw, v.mColour, v.u, v.v, pack, order});
                    bounds.Add({c.x, c.y, c.x, c.y});
                }
                indices.push_back(c.mIndex);
            }
        }
        const uint32_t added = static_cast<uint32_t>(indices.size()) - first;
        if (added == 0) return r;
        d.mFirst = first;
        d.mCount = added;
        const bool alone = !writer && writes;  // blends over what is under it and writes depth
        if (mSegments.empty() || mSegments.back().mClear || mSegments.back().mClosed || alone)
            mSegments.emplace_back();
        SSegment& seg = mSegments.back();
        if (writer) {
            if (seg.mOtherBounds.Overlaps(bounds)) seg.mOrdered = true;
        } else {
            seg.mOtherBounds.Add(bounds);
        }
        seg.mClosed = alone;
        std::vector<SDraw>& draws = writer ? seg.mWriters : seg.mOthers;
        if (!draws.empty() && draws.back().mKey == d.mKey && draws.back().mFirst + draws.back().mCount == first)
            draws.back().mCount += added;
        else
            draws.push_back(d);
        return r;
    }

private:
    bool Live() const { return GlLive(mGeneration); }

    // A fan's draw: its states, and whether it writes depth without reading what is under it.
    void Classify(SFanStates& f) const {
        using S = EPlatRenderState;
        SDraw& d = f.mDraw;
        d.mKey = Key(f.mArray);
        d.mProgramKey = ProgramKey(f.mArray != 0);
        d.mKey.mProgram = d.mProgramKey.Bits();
        const bool writes = d.mKey.mZEnable && d.mKey.mZWrite;
        const bool blends = Rs(S::AlphaBlendEnable) != 0 &&
                            !(Rs(S::SrcBlend) == PLATBLEND_ONE && Rs(S::DestBlend) == PLATBLEND_ZERO);
        f.mWriter = writes && !blends;
        f.mBlendBits = PLATBLEND_ONE | PLATBLEND_ZERO << 4;
        if (f.mWriter) {
            d.mKey.mBlend = 0;
        } else if (!blends || (Factorable(Rs(S::SrcBlend)) && Factorable(Rs(S::DestBlend)))) {
            // Without a second source where the target has no alpha to keep: the blend stage's cheapest.
            d.mKey.mBlend = mpTarget->mFormat.mAlphaMask == 0 && (!blends || Scalar(Rs(S::DestBlend))) ? 3 : 1;
            if (blends) f.mBlendBits = Rs(S::SrcBlend) | Rs(S::DestBlend) << 4;
        } else {
            d.mKey.mBlend = 2;
            d.mKey.mSrcBlend = Rs(S::SrcBlend);
            d.mKey.mDestBlend = Rs(S::DestBlend);
        }
    }


    // A triangle reaching off the target, cut to it. The GPU would clip it itself, but Mesa sends a
    // draw with anything to clip down a far slower path. What the GPU interpolates along the screen
    // is interpolated at the cut (texture coordinates times rhw when perspective-correct); the cut
    // stays inside the viewport's transform and keeps every pixel centre.
    void Cut(const SPlatTLVertex* const tri[3], const float xs[3], const float ys[3], const SGlProgramKey& key,
             uint32_t pack, uint32_t order, std::vector<SGlVertex>& out, std::vector<uint32_t>& indices,
             SBounds& bounds) const {
        struct SCut {
            double mV[10];  // x, y, z, w, b, g, r, a, s, t
        };
        SCut poly[12], next[12];
        uint32_t n = 3;
        for (int k = 0; k < 3; ++k) {
            const SPlatTLVertex& v = *tri[k];
            const double w = v.rhw > 0 ? v.rhw : 1.0;
            const uint32_t c = key.mFlat ? tri[0]->mColour : v.mColour;
            const double pw = key.mPerspective ? w : 1.0;
            poly[k] = {{xs[k], ys[k], v.z, w, static_cast<double>(c & 0xFF), static_cast<double>(c >> 8 & 0xFF),
                        static_cast<double>(c >> 16 & 0xFF), static_cast<double>(c >> 24), v.u * pw, v.v * pw}};
        }
        // Against x >= 0, x <= right, y >= 0, y <= bottom in turn.
        const double limits[4] = {0, mClipX, 0, mClipY};
        for (int plane = 0; plane < 4 && n >= 3; ++plane) {
            const int axis = plane / 2;
            const double sign = plane % 2 ? -1.0 : 1.0, limit = limits[plane];
            uint32_t m = 0;
            for (uint32_t i = 0; i < n; ++i) {
                const SCut& a = poly[i];
                const SCut& b = poly[(i + 1) % n];
                const double da = sign * (a.mV[axis] - limit), db = sign * (b.mV[axis] - limit);
                if (da >= 0) next[m++] = a;
                // A corner on the plane is kept as it is, never doubled by a cut of no length.
                if ((da > 0 && db < 0) || (da < 0 && db > 0)) {
                    const double t = da / (da - db);
                    SCut& c = next[m++];
                    for (int j = 0; j < 10; ++j)
                        c.mV[j] = a.mV[j] + t * (b.mV[j] - a.mV[j]);
                    c.mV[axis] = limit;
                }
            }
            n = m;
            std::copy(next, next + n, poly);
        }
        const auto emit = [&](const SCut& c) {
            const double pw = key.mPerspective ? c.mV[3] : 1.0;
            uint32_t colour = 0;
            for (int j = 0; j < 4; ++j)
                colour |= static_cast<uint32_t>(std::clamp(std::lround(c.mV[4 + j]), 0L, 255L)) << (8 * j);
            const auto x = static_cast<float>(c.mV[0]), y = static_cast<float>(c.mV[1]);
            indices.push_back(static_cast<uint32_t>(out.size()));
            out.push_back({x, y, static_cast<float>(c.mV[2]), static_cast<float>(c.mV[3]), colour,
                           static_cast<float>(c.mV[8] / pw), static_cast<float>(c.mV[9] / pw), pack, order});
            bounds.Add({x, y, x, y});
        };
        for (uint32_t i = 1; i + 1 < n; ++i) {
            emit(poly[0]);
            emit(poly[i]);
            emit(poly[i + 1]);
        }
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

    void ViewportRect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const {
        x0 = static_cast<int32_t>(mViewport.mX);
        y0 = static_cast<int32_t>(mViewport.mY);
        x1 = static_cast<int32_t>(std::min(mViewport.mX + mViewport.mWidth, mpTarget->mWidth));
        y1 = static_cast<int32_t>(std::min(mViewport.mY + mViewport.mHeight, mpTarget->mHeight));
    }

    // The draw states of the fan now, with those that cannot matter left at one value so that they
    // do not part draws.
    SDrawKey Key(GLuint array) const {
        using S = EPlatRenderState;
        using T = EPlatTextureStageState;
        SDrawKey k;
        ViewportRect(k.mX0, k.mY0, k.mX1, k.mY1);
        k.mArray = array;
        // The magnification filter decides for every pixel, as on the reference device.
        if (array)
            k.mSampler = (AddressIndex(Ts(T::AddressU)) * 3 + AddressIndex(Ts(T::AddressV))) * 2 +
                         (Ts(T::MagFilter) == PLATTFG_LINEAR ? 1 : 0);
        k.mZEnable = mDepthTexture && Rs(S::ZEnable) != 0;
        if (k.mZEnable) {
            k.mZWrite = Rs(S::ZWriteEnable) != 0;
            k.mZFunc = Rs(S::ZFunc);
        }
        const uint32_t func = Rs(S::AlphaFunc);
        if (Rs(S::AlphaTestEnable) != 0 && func >= PLATCMP_NEVER && func < PLATCMP_ALWAYS)
            k.mAlphaRef = Rs(S::AlphaRef) & 0xFF;
        if (Rs(S::FogEnable) != 0) k.mFogColour = Rs(S::FogColour) & 0xFFFFFF;
        return k;
    }

    SGlProgramKey ProgramKey(bool textured) const {
        using S = EPlatRenderState;
        using T = EPlatTextureStageState;
        const auto op = [](uint32_t o) {
            return o == PLATTOP_SELECTARG1 ? EGlOp::Arg1 : o == PLATTOP_MODULATE ? EGlOp::Modulate : EGlOp::Arg2;
        };
        SGlProgramKey p;
        p.mTextured = textured;
        p.mColourOp = op(Ts(T::ColourOp));
        p.mAlphaOp = op(Ts(T::AlphaOp));
        p.mColourTex1 = Ts(T::ColourArg1) == PLATTA_TEXTURE;
        p.mColourTex2 = Ts(T::ColourArg2) == PLATTA_TEXTURE;
        p.mAlphaTex1 = Ts(T::AlphaArg1) == PLATTA_TEXTURE;
        p.mAlphaTex2 = Ts(T::AlphaArg2) == PLATTA_TEXTURE;
        const uint32_t func = Rs(S::AlphaFunc);
        if (Rs(S::AlphaTestEnable) != 0 && func >= PLATCMP_NEVER && func < PLATCMP_ALWAYS) p.mAlphaFunc = func;
        p.mFog = Rs(S::FogEnable) != 0;
        p.mFlat = Rs(S::ShadeMode) == PLATSHADE_FLAT;
        p.mPerspective = textured && Rs(S::TexturePerspective) != 0;
        return p;
    }

    // The program of a key, made on first use; null when the driver refuses it.
    const SGlProgram* Program(const SGlProgramKey& key) {
        const uint32_t bits = key.Bits();
        auto it = mPrograms.find(bits);
        if (it != mPrograms.end()) return it->second.mProgram ? &it->second : nullptr;
        SGlProgram p;
        if (!PlatGl_MakeProgram(key, 2.0f / static_cast<float>(mpTarget->mWidth),
                                2.0f / static_cast<float>(mpTarget->mHeight), p))
            p = SGlProgram{};
        mLastProgram = UINT32_MAX;  // making it used it
        const SGlProgram& made = mPrograms[bits] = p;
        return made.mProgram ? &made : nullptr;
    }

    // A texture's texels into a layer of the array of its size, sent again whenever the surface has
    // changed; false when no layer can be had.
    bool SendTexture(const std::shared_ptr<SPlatSurfaceCore>& pCore) {
        const SPlatSurfaceCore& c = *pCore;
        STexture& t = mTextures[c.mId];
        // Draws already queued read the texels they were given.
        if (t.mArray != UINT32_MAX) Flush();
        if (t.mArray == UINT32_MAX) {
            t.mpCore = pCore;
            if (!Layer(c.mWidth, c.mHeight, t.mArray, t.mLayer)) {
                mTextures.erase(c.mId);
                return false;
            }
        }
        mScratch.resize(size_t{c.mWidth} * c.mHeight);
        for (uint32_t y = 0; y < c.mHeight; ++y) {
            const uint8_t* row = c.mMemory.data() + static_cast<size_t>(y) * c.mPitch;
            for (uint32_t x = 0; x < c.mWidth; ++x) {
                uint32_t texel = 0;
                std::memcpy(&texel, row + x * c.mBytesPerPixel, std::min<uint32_t>(c.mBytesPerPixel, 4));
                mScratch[size_t{y} * c.mWidth + x] = PlatRaster_Expand(texel, c.mFormat);
            }
        }
        glBindTexture(GL_TEXTURE_2D_ARRAY, mArrays[t.mArray].mName);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<GLint>(t.mLayer), static_cast<GLsizei>(c.mWidth),
                        static_cast<GLsizei>(c.mHeight), 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, mScratch.data());
        mLastArray = UINT32_MAX;
        t.mVersion = c.mVersion;
        return true;
    }

    // A free layer of an array of the size, a new array when every one is full.
    bool Layer(uint32_t width, uint32_t height, uint32_t& array, uint32_t& layer) {
        for (uint32_t i = 0; i < mArrays.size(); ++i) {
            SArray& a = mArrays[i];
            if (a.mWidth != width || a.mHeight != height) continue;
            if (!a.mFree.empty()) {
                array = i, layer = a.mFree.back();
                a.mFree.pop_back();
                return true;
            }
            if (a.mNext < a.mLayers) {
                array = i, layer = a.mNext++;
                return true;
            }
        }
        // About 16 MB an array, at most 256 layers.
        constexpr uint64_t BUDGET = 16u << 20;
        const uint64_t bytes = uint64_t{width} * height * 4;
        const auto layers =
            static_cast<uint32_t>(std::clamp<uint64_t>(BUDGET / std::max<uint64_t>(bytes, 1), 1, std::min(256u, mMaxLayers)));
        SArray a;
        a.mWidth = width, a.mHeight = height, a.mLayers = layers;
        while (glGetError() != GL_NO_ERROR) {}
        glGenTextures(1, &a.mName);
        glBindTexture(GL_TEXTURE_2D_ARRAY, a.mName);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                     static_cast<GLsizei>(layers), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
        mLastArray = UINT32_MAX;
        if (glGetError() != GL_NO_ERROR) {
            glDeleteTextures(1, &a.mName);
            return false;
        }
        a.mNext = 1;
        mArrays.push_back(std::move(a));
        array = static_cast<uint32_t>(mArrays.size() - 1), layer = 0;
        return true;
    }

    // A colour texture no surface holds, made when every one is held.
    CGlPixels* FreePixels() {
        for (const auto& p : mPool)
            if (p.use_count() == 1) return p.get();
        const auto w = static_cast<GLsizei>(mpTarget->mWidth), h = static_cast<GLsizei>(mpTarget->mHeight);
        const GLenum format = mPath == ETargetPath::Rgb565        ? GL_RGB565
                              : mpTarget->mFormat.mAlphaMask != 0 ? GL_RGBA8
                                                                  : GL_RGB8;
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        mPool.push_back(std::make_shared<CGlPixels>(mSerial, mGeneration, texture, mPath, mpTarget->mWidth,
                                                    mpTarget->mHeight));
        return mPool.back().get();
    }

    void Attach(CGlPixels& p) {
        if (mAttached == p.mTexture) return;
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p.mTexture, 0);
        mAttached = p.mTexture;
    }

    // The colour texture the target's picture is in, made so: the one the target holds when it is
    // this device's, else a free one loaded with the target's memory unless the queue starts by
    // clearing all of it. The depth buffer's memory likewise when the CPU wrote it.
    bool Target() {
        const SSegment* pFirst = mSegments.empty() || !mSegments.front().mClear ? nullptr : &mSegments.front();
        const bool whole = pFirst && pFirst->mX0 == 0 && pFirst->mY0 == 0 &&
                           pFirst->mX1 == static_cast<int32_t>(mpTarget->mWidth) &&
                           pFirst->mY1 == static_cast<int32_t>(mpTarget->mHeight);
        const bool colourCleared = whole && (pFirst->mClearFlags & PLATCLEAR_TARGET);
        const bool depthCleared = whole && (pFirst->mClearFlags & PLATCLEAR_ZBUFFER);
        auto* pHeld = dynamic_cast<CGlPixels*>(mpTarget->mpHeld.get());
        if (!pHeld || pHeld->mOwner != mSerial) {
            PlatDisp_Fetch(*mpTarget);
            glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
            pHeld = FreePixels();
            for (const auto& p : mPool)
                if (p.get() == pHeld) mpTarget->mpHeld = p;
            Attach(*pHeld);
            if (!colourCleared && !UploadColour(pHeld->mTexture)) return false;
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
            Attach(*pHeld);
        }
        if (mDepthTexture && mDepthVersion != mpDepth->mVersion) {
            if (!depthCleared && !UploadDepth()) return false;
            mDepthVersion = mpDepth->mVersion;
        }
        return true;
    }

    bool UploadColour(GLuint texture) {
        while (glGetError() != GL_NO_ERROR) {}
        const SPlatSurfaceCore& c = *mpTarget;
        const auto w = static_cast<GLsizei>(c.mWidth), h = static_cast<GLsizei>(c.mHeight);
        glBindTexture(GL_TEXTURE_2D, texture);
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
            glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(c.mPitch / static_cast<int32_t>(c.mBytesPerPixel)));
            if (mPath == ETargetPath::Rgb565)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, c.mMemory.data());
            else
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, c.mMemory.data());
        }
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        return glGetError() == GL_NO_ERROR;
    }

    bool UploadDepth() {
        while (glGetError() != GL_NO_ERROR) {}
        const SPlatSurfaceCore& d = *mpDepth;
        const auto w = static_cast<GLsizei>(d.mWidth), h = static_cast<GLsizei>(d.mHeight);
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
                    mScratch[size_t{y} * d.mWidth + x] = static_cast<uint32_t>(static_cast<uint64_t>(v) * 0xFFFFFFFFull / max);
                }
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, mScratch.data());
        }
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        return glGetError() == GL_NO_ERROR;
    }

    void Scissor(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        const std::array<int32_t, 4> s{x0, y0, x1, y1};
        if (s == mLastScissor) return;
        glScissor(x0, y0, x1 - x0, y1 - y0);
        mLastScissor = s;
    }

    void DepthMask(bool write) {
        if (static_cast<int>(write) == mLastZWrite) return;
        glDepthMask(write ? GL_TRUE : GL_FALSE);
        mLastZWrite = write;
    }

    // The states of one draw; false when its program cannot be had.
    bool Apply(const SDraw& d, EGlOutput output, bool orderTest) {
        const SDrawKey& k = d.mKey;
        SGlProgramKey pk = d.mProgramKey;
        pk.mOutput = output;
        pk.mOrderTest = orderTest;
        const uint32_t bits = pk.Bits();
        const SGlProgram* pProgram = Program(pk);
        if (!pProgram) return false;
        if (bits != mLastProgram) {
            glUseProgram(pProgram->mProgram);
            mLastProgram = bits;
            mLastUniformKey = nullptr;
        }
        if (mLastUniformKey == nullptr || mLastUniformKey->mAlphaRef != k.mAlphaRef ||
            mLastUniformKey->mFogColour != k.mFogColour || mUniformProgram != bits) {
            glUniform1f(pProgram->mAlphaRef, static_cast<float>(k.mAlphaRef));
            glUniform3f(pProgram->mFogColour, static_cast<float>(k.mFogColour >> 16 & 0xFF) / 255.0f,
                        static_cast<float>(k.mFogColour >> 8 & 0xFF) / 255.0f,
                        static_cast<float>(k.mFogColour & 0xFF) / 255.0f);
            mUniformProgram = bits;
        }
        mLastUniformKey = &k;
        Scissor(k.mX0, k.mY0, k.mX1, k.mY1);
        if (k.mArray != mLastArray) {
            glBindTexture(GL_TEXTURE_2D_ARRAY, k.mArray);
            mLastArray = k.mArray;
        }
        if (k.mArray && k.mSampler != mLastSampler) {
            glBindSampler(0, mSamplers[k.mSampler]);
            mLastSampler = k.mSampler;
        }
        const uint32_t depth = k.mZEnable ? 1 + k.mZFunc * 2 + (k.mZWrite ? 1 : 0) : 0;
        if (depth != mLastDepth) {
            if (k.mZEnable) {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(CompareOf(k.mZFunc));
            } else {
                glDisable(GL_DEPTH_TEST);
            }
            mLastDepth = depth;
        }
        DepthMask(k.mZEnable && k.mZWrite);
        const uint32_t blend = k.mBlend == 2 ? 2 + k.mSrcBlend * 16 + k.mDestBlend : k.mBlend;
        if (blend != mLastBlend) {
            if (k.mBlend == 0) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
                if (k.mBlend == 1)
                    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC1_COLOR, GL_ONE, GL_ONE_MINUS_SRC1_ALPHA);
                else if (k.mBlend == 3)
                    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                else
                    glBlendFunc(BlendOf(k.mSrcBlend), BlendOf(k.mDestBlend));
            }
            mLastBlend = blend;
        }
        return true;
    }

    // The draws of one kind: their indices follow indexBase earlier ones and count from its vertices' base.
    void DrawList(const std::vector<SDraw>& draws, GLint base, size_t indexBase, EGlOutput writerOutput, bool writers,
                  bool ordered) {
        for (const SDraw& d : draws) {
            const EGlOutput output = writers               ? writerOutput
                                     : d.mKey.mBlend == 1 ? EGlOutput::Factored
                                     : d.mKey.mBlend == 3 ? EGlOutput::Premultiplied
                                                          : EGlOutput::Plain;
            if (!Apply(d, output, !writers && ordered)) continue;
            // Sent in pieces with a flush after every few thousand triangles: llvmpipe rasterises only
            // what was flushed, so the pieces already sent are drawn while the rest is being set up.
            for (uint32_t at = 0; at < d.mCount;) {
                const uint32_t n = std::min((mFlushTriangles - mSinceFlush) * 3, d.mCount - at);
                glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(n), GL_UNSIGNED_INT,
                                         reinterpret_cast<void*>((indexBase + d.mFirst + at) * sizeof(uint32_t)), base);
                ++gDrawPieces;
                at += n;
                mSinceFlush += n / 3;
                if (mSinceFlush >= mFlushTriangles) {
                    glFlush();
                    mSinceFlush = 0;
                }
            }
            ++gDrawCalls;
        }
    }

    // The order target holds places up to the scene's last: 16 bits, half the traffic, while they fit.
    void OrderTarget(bool on) {
        GLuint& order = mOrderTextures[mOrder > 0xFFFF ? 1 : 0];
        if (on) {
            if (!order) {
                glGenTextures(1, &order);
                glBindTexture(GL_TEXTURE_2D, order);
                glTexImage2D(GL_TEXTURE_2D, 0, mOrder > 0xFFFF ? GL_R32UI : GL_R16UI,
                             static_cast<GLsizei>(mpTarget->mWidth), static_cast<GLsizei>(mpTarget->mHeight), 0,
                             GL_RED_INTEGER, mOrder > 0xFFFF ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            }
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, 0);
            glActiveTexture(GL_TEXTURE0);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, order, 0);
            static constexpr GLenum BOTH[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
            glDrawBuffers(2, BOTH);
            // Factors of a second source, which an earlier run's blended fans or another device on the
            // context leave set even with blending off, refuse every draw into two buffers.
            glDisable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ZERO);
            mLastBlend = 0;
            // Every pixel starts as shown by no fan of the run.
            glDisable(GL_SCISSOR_TEST);
            static constexpr GLuint ZERO[4] = {};
            glClearBufferuiv(GL_COLOR, 1, ZERO);
            glEnable(GL_SCISSOR_TEST);
        } else {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, 0, 0);
            static constexpr GLenum ONE[1] = {GL_COLOR_ATTACHMENT0};
            glDrawBuffers(1, ONE);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, order);
            glActiveTexture(GL_TEXTURE0);
        }
    }

    // Draws the queue into the target's colour texture, which the target then holds.
    void Flush() {
        if (mSegments.empty()) return;
        mLastProgram = mLastSampler = mLastArray = mLastDepth = mLastBlend = mUniformProgram = UINT32_MAX;
        mLastZWrite = -1;
        mLastScissor = {-1, -1, -1, -1};
        mLastUniformKey = nullptr;
        mSinceFlush = 0;
        if (!Target()) {
            Drop();
            return;
        }
        FixedStates();
        glBindVertexArray(mArray);
        glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
        const size_t writers = mWriterVertices.size(), others = mOtherVertices.size();
        const size_t writerIndices = mWriterIndices.size(), otherIndices = mOtherIndices.size();
        // A new store each time: the GPU may still read the last one.
        const auto upload = [](GLenum target, size_t unit, const void* pA, size_t a, const void* pB, size_t b) {
            if (a + b == 0) return;
            glBufferData(target, static_cast<GLsizeiptr>((a + b) * unit), nullptr, GL_STREAM_DRAW);
            if (a) glBufferSubData(target, 0, static_cast<GLsizeiptr>(a * unit), pA);
            if (b) glBufferSubData(target, static_cast<GLintptr>(a * unit), static_cast<GLsizeiptr>(b * unit), pB);
        };
        upload(GL_ARRAY_BUFFER, sizeof(SGlVertex), mWriterVertices.data(), writers, mOtherVertices.data(), others);
        upload(GL_ELEMENT_ARRAY_BUFFER, sizeof(uint32_t), mWriterIndices.data(), writerIndices, mOtherIndices.data(),
               otherIndices);
        glActiveTexture(GL_TEXTURE0);
        for (const SSegment& s : mSegments) {
            if (s.mClear) {
                Scissor(s.mX0, s.mY0, s.mX1, s.mY1);
                GLbitfield mask = 0;
                if (s.mClearFlags & PLATCLEAR_TARGET) {
                    glClearColor(s.mClearColour[0], s.mClearColour[1], s.mClearColour[2], s.mClearColour[3]);
                    mask |= GL_COLOR_BUFFER_BIT;
                }
                if (s.mClearFlags & PLATCLEAR_ZBUFFER) {
                    DepthMask(true);
                    glClearDepth(s.mClearDepth);
                    mask |= GL_DEPTH_BUFFER_BIT;
                }
                glClear(mask);
                continue;
            }
            const bool ordered = s.mOrdered && !s.mOthers.empty();
            if (ordered) OrderTarget(true);
            DrawList(s.mWriters, 0, 0, ordered ? EGlOutput::Order : EGlOutput::Plain, true, false);
            if (ordered) OrderTarget(false);
            DrawList(s.mOthers, static_cast<GLint>(writers), writerIndices, EGlOutput::Plain, false, ordered);
        }
        mpTarget->mpHeld.reset();
        for (const auto& p : mPool)
            if (p->mTexture == mAttached) mpTarget->mpHeld = p;
        Drop();
        // Textures whose surfaces are gone give their layers back.
        for (auto it = mTextures.begin(); it != mTextures.end();) {
            if (it->second.mpCore.expired()) {
                if (it->second.mArray != UINT32_MAX) mArrays[it->second.mArray].mFree.push_back(it->second.mLayer);
                it = mTextures.erase(it);
            } else {
                ++it;
            }
        }
    }

    void Drop() {
        mSegments.clear();
        mWriterVertices.clear();
        mOtherVertices.clear();
        mWriterIndices.clear();
        mOtherIndices.clear();
        mOrder = 0;
    }

    ETargetPath mPath;
    const uint32_t mSerial;

    uint32_t mGeneration = 0;
    // The cut's right and bottom edges: a little inside the target's, so that its transform cannot
    // round them outside.
    double mClipX = 0, mClipY = 0;
    std::unordered_map<uint32_t, SGlProgram> mPrograms;
    GLuint mFramebuffer = 0, mDepthTexture = 0, mArray = 0, mBuffer = 0, mIndexBuffer = 0;
    GLuint mOrderTextures[2] = {};  // 16 and 32 bits
    GLuint mAttached = 0;
    uint32_t mDepthBits = 0, mMaxLayers = 1;
    std::array<GLuint, 18> mSamplers{};
    uint32_t mDepthVersion = UINT32_MAX;
    std::vector<std::shared_ptr<CGlPixels>> mPool;
    std::vector<SArray> mArrays;
    std::unordered_map<uint32_t, STexture> mTextures;
    std::vector<SGlVertex> mWriterVertices, mOtherVertices;
    std::vector<uint32_t> mWriterIndices, mOtherIndices;
    struct SCorner {
        float x, y;
        uint32_t mIndex;
        bool mFinite, mInside;
    };
    std::vector<SCorner> mCorners;
    std::vector<SSegment> mSegments;
    uint32_t mOrder = 0;
    SFanStates mFan;
    bool mStatesChanged = true;
    std::vector<uint32_t> mScratch;
    // What the context has now, so that a draw sets only what changes.
    uint32_t mLastProgram = UINT32_MAX, mLastSampler = UINT32_MAX, mLastArray = UINT32_MAX,
             mLastDepth = UINT32_MAX, mLastBlend = UINT32_MAX, mUniformProgram = UINT32_MAX;
    int mLastZWrite = -1;
    uint32_t mSinceFlush = 0;
    const uint32_t mFlushTriangles = FlushTriangles(mpTarget->mWidth, mpTarget->mHeight);
    std::array<int32_t, 4> mLastScissor{-1, -1, -1, -1};
    const SDrawKey* mLastUniformKey = nullptr;
};
}  // namespace

std::unique_ptr<IPlatDevice3D> PlatGl_MakeDevice(EPlatDevice3DKind kind, std::shared_ptr<SPlatSurfaceCore> pTarget) {
    auto device = std::make_unique<CGlDevice>(kind, std::move(pTarget));
    if (!device->Init()) return nullptr;
    return device;
}

uint32_t PlatGl_DrawCalls() { return gDrawCalls; }
uint32_t PlatGl_DrawPieces() { return gDrawPieces; }
