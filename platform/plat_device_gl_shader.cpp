// The GL device's one shader pair: pre-transformed vertices in, the stage-0 colour and alpha operations,
// alpha test and fog out. Blending and depth are the fixed stages' work.
#include <epoxy/gl.h>

#include "platform/plat_device_gl_shader.h"

namespace {
const char* const VERTEX = R"(#version 330 core
layout(location = 0) in vec4 aPos;  // screen x, y (snapped), z, rhw
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aUv;
layout(location = 3) in float aFog;  // the specular alpha: 1 unfogged, 0 all fog colour
uniform vec2 uScale;  // 2 / target width, 2 / target height
noperspective out vec4 vColour;
flat out vec4 vFlat;
noperspective out vec3 vUvw;  // u * rhw, v * rhw, rhw: divided per pixel for perspective-correct texels
noperspective out vec2 vUvAffine;
noperspective out float vFog;
void main() {
    // Positions, depth and colours stay linear on the screen, as the classic device interpolates them,
    // and w stays 1 so that the clipper never moves a vertex off the screen's plane of depth.
    float rhw = aPos.w > 0.0 ? aPos.w : 1.0;
    gl_Position = vec4(aPos.xy * uScale - 1.0, aPos.z * 2.0 - 1.0, 1.0);
    vColour = aColour;
    vFlat = aColour;
    vUvw = vec3(aUv * rhw, rhw);
    vUvAffine = aUv;
    vFog = aFog;
}
)";

const char* const FRAGMENT = R"(#version 330 core
noperspective in vec4 vColour;
flat in vec4 vFlat;
noperspective in vec3 vUvw;
noperspective in vec2 vUvAffine;
noperspective in float vFog;
uniform sampler2D uTexture;
uniform bool uTextured;
uniform bool uFlat;
uniform bool uPerspective;
uniform ivec3 uColourOp;  // operation, argument 1, argument 2
uniform ivec3 uAlphaOp;
uniform bool uAlphaTest;
uniform int uAlphaFunc;
uniform float uAlphaRef;  // 0 to 255
uniform bool uFog;
uniform vec3 uFogColour;
out vec4 oColour;

const int SELECTARG1 = 2;
const int SELECTARG2 = 3;
const int MODULATE = 4;
const int TEXTURE = 2;

vec4 Arg(int arg, vec4 diffuse, vec4 texel) { return arg == TEXTURE ? texel : diffuse; }

vec4 Op(int op, vec4 a1, vec4 a2) {
    if (op == SELECTARG1) return a1;
    if (op == MODULATE) return a1 * a2;
    return a2;  // disabled or select argument 2: the second argument passes
}

bool Passes(int func, float a, float ref) {
    if (func == 1) return false;
    if (func == 2) return a < ref;
    if (func == 3) return a == ref;
    if (func == 4) return a <= ref;
    if (func == 5) return a > ref;
    if (func == 6) return a != ref;
    if (func == 7) return a >= ref;
    return true;
}

void main() {
    vec4 diffuse = uFlat ? vFlat : vColour;
    vec4 texel = uTextured ? texture(uTexture, uPerspective ? vUvw.xy / vUvw.z : vUvAffine) : vec4(1.0);
    vec4 colour = Op(uColourOp.x, Arg(uColourOp.y, diffuse, texel), Arg(uColourOp.z, diffuse, texel));
    vec4 alpha = Op(uAlphaOp.x, Arg(uAlphaOp.y, diffuse, texel), Arg(uAlphaOp.z, diffuse, texel));
    float a = alpha.a;
    if (uAlphaTest && !Passes(uAlphaFunc, floor(a * 255.0 + 0.5), uAlphaRef)) discard;
    vec3 rgb = colour.rgb;
    if (uFog) rgb = mix(uFogColour, rgb, clamp(vFog, 0.0, 1.0));
    oColour = vec4(rgb, a);
}
)";

GLuint Compile(GLenum kind, const char* pSource) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &pSource, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

bool PlatGl_MakeProgram(SPlatGlProgram& out) {
    out = SPlatGlProgram{};
    GLuint vs = Compile(GL_VERTEX_SHADER, VERTEX), fs = Compile(GL_FRAGMENT_SHADER, FRAGMENT);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p);
        return false;
    }
    out.mProgram = p;
    out.mScale = glGetUniformLocation(p, "uScale");
    out.mTexture = glGetUniformLocation(p, "uTexture");
    out.mTextured = glGetUniformLocation(p, "uTextured");
    out.mFlat = glGetUniformLocation(p, "uFlat");
    out.mPerspective = glGetUniformLocation(p, "uPerspective");
    out.mColourOp = glGetUniformLocation(p, "uColourOp");
    out.mAlphaOp = glGetUniformLocation(p, "uAlphaOp");
    out.mAlphaTest = glGetUniformLocation(p, "uAlphaTest");
    out.mAlphaFunc = glGetUniformLocation(p, "uAlphaFunc");
    out.mAlphaRef = glGetUniformLocation(p, "uAlphaRef");
    out.mFog = glGetUniformLocation(p, "uFog");
    out.mFogColour = glGetUniformLocation(p, "uFogColour");
    return true;
}
