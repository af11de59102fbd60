// The bound the OpenGL device is measured against: the benchmark frame's pixels drawn by the same GL
// (Mesa's llvmpipe without a GPU) in two draw calls, the opaque quads and then the blended ones, from
// a vertex buffer and a texture array made beforehand, with one texture-times-colour program. The
// same 5-6-5 target and 16-bit depth as the device's; each iteration clears, draws and waits for the
// GPU. (The device itself: BM_GlDeviceScenes and BM_GlDeviceFrame.)
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_scene.h"
#include "platform/plat_device_gl_internal.h"

namespace {
const char* const VERTEX = R"(#version 330 core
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
const char* const FRAGMENT = R"(#version 330 core
noperspective in vec4 vColour;
noperspective in vec3 vUvw;
flat in float vLayer;
uniform sampler2DArray uTexture;
out vec4 oColour;
void main() { oColour = texture(uTexture, vec3(vUvw.xy / vUvw.z, vLayer)) * vColour; }
)";

struct SVertex {
    float x, y, z, rhw;
    uint32_t mColour;
    float u, v, mLayer;
};

GLuint Shader(GLenum kind, const char* pSource) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &pSource, nullptr);
    glCompileShader(s);
    return s;
}

void BM_GlTwoCallFrame(benchmark::State& state) {
    const bool large = state.range(0) == 1920;
    const GLsizei w = large ? 1920 : 640, h = large ? 1080 : 480;
    if (!PlatGl_Acquire()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    CPlatGlScope gl;
    const SBenchScene scene = Bench_MakeScene();
    const float sx = static_cast<float>(w) / BENCH_WIDTH, sy = static_cast<float>(h) / BENCH_HEIGHT;
    std::vector<SVertex> opaque, blended;
    for (const SBenchPoly& p : scene.mPolys) {
        std::vector<SVertex>& out = p.mBlend == EBenchBlend::Opaque ? opaque : blended;
        for (uint32_t i = 1; i + 1 < p.mCount; ++i)
            for (uint32_t k : {i, i + 1, 0u}) {
                const SPlatTLVertex& v = p.mVertices[k];
                out.push_back({v.x * sx, v.y * sy, v.z, v.rhw, v.mColour, v.u, v.v, static_cast<float>(p.mTexture)});
            }
    }
    GLuint colour = 0, depth = 0, framebuffer = 0, array = 0, buffer = 0, vao = 0;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glGenTextures(1, &depth);
    glBindTexture(GL_TEXTURE_2D, depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    glGenTextures(1, &array);
    glBindTexture(GL_TEXTURE_2D_ARRAY, array);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, BENCH_TEXTURE_SIZE, BENCH_TEXTURE_SIZE, BENCH_TEXTURES, 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    for (uint32_t t = 0; t < BENCH_TEXTURES; ++t)
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<GLint>(t), BENCH_TEXTURE_SIZE, BENCH_TEXTURE_SIZE, 1,
                        GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, scene.mTextures[t].data());
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    std::vector<SVertex> all = opaque;
    all.insert(all.end(), blended.begin(), blended.end());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(SVertex)), all.data(), GL_STATIC_DRAW);
    constexpr GLsizei STRIDE = sizeof(SVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, STRIDE, reinterpret_cast<void*>(offsetof(SVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, STRIDE, reinterpret_cast<void*>(offsetof(SVertex, mColour)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, STRIDE, reinterpret_cast<void*>(offsetof(SVertex, u)));
    const GLuint program = glCreateProgram();
    const GLuint vs = Shader(GL_VERTEX_SHADER, VERTEX), fs = Shader(GL_FRAGMENT_SHADER, FRAGMENT);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        state.SkipWithError("the program or the framebuffer could not be made");
        return;
    }
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "uScale"), 2.0f / static_cast<float>(w), 2.0f / static_cast<float>(h));
    glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
    // The context is shared with the devices: none of their states may stay.
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, array);
    glBlendEquation(GL_FUNC_ADD);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_CLAMP);
    glDisable(GL_DITHER);
    const auto frame = [&] {
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(opaque.size()));
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(opaque.size()), static_cast<GLsizei>(blended.size()));
        glFinish();
    };
    frame();  // Mesa compiles its code for the states on their first draw
    for (auto _ : state)
        frame();
    glDeleteProgram(program);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vao);
    glDeleteFramebuffers(1, &framebuffer);
    const GLuint textures[3] = {colour, depth, array};
    glDeleteTextures(3, textures);
    const char* pThreads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(std::string("bench_frame") + (large ? " 1920x1080" : " 640x480") + " LP_NUM_THREADS=" +
                   (pThreads ? pThreads : "default"));
    state.counters["draw_calls"] = 2;
}
BENCHMARK(BM_GlTwoCallFrame)->Arg(640)->Arg(1920)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
