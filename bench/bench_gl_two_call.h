// Mesa's own floor for a scene: its polygons drawn by the same GL (llvmpipe without a GPU) in two draw
// calls, the opaque ones and then the blended ones, from a vertex buffer and a texture array made
// beforehand, with one texture-times-colour program, into the same 5-6-5 target and 16-bit depth as
// the devices'. Every blended polygon is drawn as an alpha blend, and an untextured one reads a white
// layer: the pixels' cost, not their picture. Each frame clears, draws and waits for the GPU.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/device3d.h"

namespace bench_gl {
struct STwoCallPoly {
    const SPlatTLVertex* mpVertices = nullptr;
    uint32_t mCount = 0;
    uint32_t mLayer = 0;  // in the texture array
    bool mBlended = false;
};

class CTwoCall {
public:
    CTwoCall() = default;
    CTwoCall(const CTwoCall&) = delete;
    CTwoCall& operator=(const CTwoCall&) = delete;
    ~CTwoCall() {
        if (mProgram) glDeleteProgram(mProgram);
        if (mBuffer) glDeleteBuffers(1, &mBuffer);
        if (mVao) glDeleteVertexArrays(1, &mVao);
        if (mFramebuffer) glDeleteFramebuffers(1, &mFramebuffer);
        const GLuint textures[3] = {mColour, mDepth, mArray};
        glDeleteTextures(3, textures);
    }

    // In the current context: a w x h target, the polygons' vertices scaled by (sx, sy) and the layers'
    // texels (ARGB8888, size x size each); false when the program or the framebuffer cannot be made.
    bool Make(GLsizei w, GLsizei h, float sx, float sy, const std::vector<STwoCallPoly>& polys,
              const std::vector<const uint32_t*>& layers, GLsizei width, GLsizei height, GLint wrap) {
        std::vector<SVertex> opaque, blended;
        for (const STwoCallPoly& p : polys) {
            std::vector<SVertex>& out = p.mBlended ? blended : opaque;
            for (uint32_t i = 1; i + 1 < p.mCount; ++i) {
                const SPlatTLVertex* tri[3] = {&p.mpVertices[i], &p.mpVertices[i + 1], &p.mpVertices[0]};
                // A triangle wholly off the screen draws nothing: it is left out beforehand.
                const auto off = [&](auto coordinate, float limit) {
                    return (coordinate(*tri[0]) <= 0 && coordinate(*tri[1]) <= 0 && coordinate(*tri[2]) <= 0) ||
                           (coordinate(*tri[0]) >= limit && coordinate(*tri[1]) >= limit &&
                            coordinate(*tri[2]) >= limit);
                };
                if (off([&](const SPlatTLVertex& v) { return v.x * sx; }, static_cast<float>(w)) ||
                    off([&](const SPlatTLVertex& v) { return v.y * sy; }, static_cast<float>(h)))
                    continue;
                for (const SPlatTLVertex* v : tri)
                    out.push_back({v->x * sx, v->y * sy, v->z, v->rhw, v->mColour, v->u, v->v, static_cast<float>(p.mLayer)});
            }
        }
        mOpaque = static_cast<GLsizei>(opaque.size());
        mBlended = static_cast<GLsizei>(blended.size());
        glGenTextures(1, &mColour);
        glBindTexture(GL_TEXTURE_2D, mColour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        glGenTextures(1, &mDepth);
        glBindTexture(GL_TEXTURE_2D, mDepth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glGenFramebuffers(1, &mFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mColour, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, mDepth, 0);
        glGenTextures(1, &mArray);
        glBindTexture(GL_TEXTURE_2D_ARRAY, mArray);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, width, height, static_cast<GLsizei>(layers.size()), 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        for (size_t t = 0; t < layers.size(); ++t)
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<GLint>(t), width, height, 1, GL_BGRA,
                            GL_UNSIGNED_INT_8_8_8_8_REV, layers[t]);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, wrap);
        glGenVertexArrays(1, &mVao);
        glBindVertexArray(mVao);
        glGenBuffers(1, &mBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        std::vector<SVertex> all = opaque;
        all.insert(all.end(), blended.begin(), blended.end());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(SVertex)), all.data(), GL_STATIC_DRAW);
        constexpr GLsizei STRIDE = sizeof(SVertex);
        const auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, STRIDE, at(offsetof(SVertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, STRIDE, at(offsetof(SVertex, mColour)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, STRIDE, at(offsetof(SVertex, u)));
        mProgram = glCreateProgram();
        const GLuint vs = Shader(GL_VERTEX_SHADER, VERTEX), fs = Shader(GL_FRAGMENT_SHADER, FRAGMENT);
        glAttachShader(mProgram, vs);
        glAttachShader(mProgram, fs);
        glLinkProgram(mProgram);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint linked = 0;
        glGetProgramiv(mProgram, GL_LINK_STATUS, &linked);
        if (!linked || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
        glUseProgram(mProgram);
        glUniform2f(glGetUniformLocation(mProgram, "uScale"), 2.0f / static_cast<float>(w), 2.0f / static_cast<float>(h));
        glUniform1i(glGetUniformLocation(mProgram, "uTexture"), 0);
        // The context is shared with the devices: none of their states may stay.
        glViewport(0, 0, w, h);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glActiveTexture(GL_TEXTURE0);
        glBindSampler(0, 0);
        glBindTexture(GL_TEXTURE_2D_ARRAY, mArray);
        glBlendEquation(GL_FUNC_ADD);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_DEPTH_CLAMP);
        glDisable(GL_DITHER);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        return true;
    }

    void Frame() const {
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        if (mOpaque) glDrawArrays(GL_TRIANGLES, 0, mOpaque);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (mBlended) glDrawArrays(GL_TRIANGLES, mOpaque, mBlended);
        glFinish();
    }

    // The calls a frame makes.
    int Calls() const { return (mOpaque ? 1 : 0) + (mBlended ? 1 : 0); }

private:
    struct SVertex {
        float x, y, z, rhw;
        uint32_t mColour;
        float u, v, mLayer;
    };

    static constexpr const char* VERTEX = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec3 aUvLayer;
uniform vec2 uScale;
noperspective out vec4 vColour;
noperspective out vec3 vUvw;
flat out float vLayer;
void main() {
    gl_Position = vec4(aPos.xy * uScale - 1.0, aPos.z * 2.0 - 1.0, 1.0);
    vColour = aColour;
    vUvw = vec3(aUvLayer.xy * aPos.w, aPos.w);
    vLayer = aUvLayer.z;
}
)";
    static constexpr const char* FRAGMENT = R"(#version 330 core
noperspective in vec4 vColour;
noperspective in vec3 vUvw;
flat in float vLayer;
uniform sampler2DArray uTexture;
out vec4 oColour;
void main() { oColour = texture(uTexture, vec3(vUvw.xy / vUvw.z, vLayer)) * vColour; }
)";

    static GLuint Shader(GLenum kind, const char* pSource) {
        GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &pSource, nullptr);
        glCompileShader(s);
        return s;
    }

    GLuint mColour = 0, mDepth = 0, mFramebuffer = 0, mArray = 0, mBuffer = 0, mVao = 0, mProgram = 0;
    GLsizei mOpaque = 0, mBlended = 0;
};
}  // namespace bench_gl
