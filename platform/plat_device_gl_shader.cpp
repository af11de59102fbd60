// The GL device's programs: pre-transformed vertices in; the stage-0 colour and alpha operations, the
// alpha test and fog out, each written into the program only when its key asks for it, so that a
// fragment does no work its state does not need and `discard` stands only where something drops it.
// Blending and depth are the fixed stages' work, except that a factored program hands the blend
// stage its source and destination factors, so that fans of different blends share one draw.
#include <epoxy/gl.h>

#include <string>

#include "platform/plat_device_gl_shader.h"

namespace {
// The text has no #version line and is not GLSL by itself: Header() writes that line and the
// macros tested here. aLayerBlend 0x00650003 unpacks to layer 3, source factor 5 and destination
// factor 6. With a 640 pixel wide target uScale.x is 2 / 640, so x = 320 lands on 0, the middle of
// clip space. An rhw of zero or less becomes 1, which keeps the fragment's division by the
// interpolated rhw away from zero.
const char* const VERTEX = R"(
layout(location = 0) in vec4 aPos;  // screen x, y (snapped), z, rhw
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aUv;
layout(location = 3) in uint aLayerBlend;  // the texture's layer | (source factor | destination factor << 4) << 16
layout(location = 4) in uint aOrder;  // the fan's place in the scene, from 1
layout(location = 6) in float aFog;   // the specular alpha: 1 unfogged, 0 all fog colour
uniform vec2 uScale;                  // 2 / target width, 2 / target height
#if FLAT
flat out vec4 vColour;
#else
noperspective out vec4 vColour;
#endif
#if PERSPECTIVE
noperspective out vec3 vUvw;  // u * rhw, v * rhw, rhw: divided per pixel for perspective-correct texels
#else
noperspective out vec2 vUv;
#endif
flat out float vLayer;
flat out uint vOrder;
flat out vec3 vSource, vDest;  // the blend factors as k.x + k.y * colour + k.z * alpha
noperspective out float vFog;

// The blend factors a fragment can give itself: zero, one, source colour, its inverse, source alpha
// and its inverse (the classic values 1 to 6).
vec3 Factor(uint f) {
    if (f == 1u) return vec3(0.0, 0.0, 0.0);
    if (f == 3u) return vec3(0.0, 1.0, 0.0);
    if (f == 4u) return vec3(1.0, -1.0, 0.0);
    if (f == 5u) return vec3(0.0, 0.0, 1.0);
    if (f == 6u) return vec3(1.0, 0.0, -1.0);
    return vec3(1.0, 0.0, 0.0);
}

void main() {
    // Positions, depth and colours stay linear on the screen, as the classic device interpolates them,
    // and w stays 1 so that the clipper never moves a vertex off the screen's plane of depth.
    float rhw = aPos.w > 0.0 ? aPos.w : 1.0;
    gl_Position = vec4(aPos.xy * uScale - 1.0, aPos.z * 2.0 - 1.0, 1.0);
    vColour = aColour;
#if PERSPECTIVE
    vUvw = vec3(aUv * rhw, rhw);
#else
    vUv = aUv;
#endif
    vLayer = float(aLayerBlend & 0xFFFFu);
    vOrder = aOrder;
    vSource = Factor(aLayerBlend >> 16u & 15u);
    vDest = Factor(aLayerBlend >> 20u & 15u);
    vFog = aFog;
}
)";

// The alpha test reads alpha before fog, and fog changes only rgb. The order test also drops equal
// places, so a fan cannot draw twice on a pixel that already holds its number. With factors 5 and
// 6 and alpha 0.25, OUTPUT 2 scales the colour by 0.25 and gives 1 - 0.75 = 0.25 as oFactor.
// OUTPUT 3 puts that same 0.25 in alpha; having one number for all channels, it puts alpha in
// place of colour in destination factors 3 and 4, so it cannot express those two.
const char* const FRAGMENT = R"(
#if FLAT
flat in vec4 vColour;
#else
noperspective in vec4 vColour;
#endif
#if PERSPECTIVE
noperspective in vec3 vUvw;
#else
noperspective in vec2 vUv;
#endif
flat in float vLayer;
flat in uint vOrder;
flat in vec3 vSource, vDest;
noperspective in float vFog;
uniform sampler2DArray uTexture;
uniform usampler2D uOrder;
uniform float uAlphaRef;  // 0 to 255
uniform vec3 uFogColour;
#if OUTPUT == 2
layout(location = 0, index = 0) out vec4 oColour;
layout(location = 0, index = 1) out vec4 oFactor;
#else
layout(location = 0) out vec4 oColour;
#endif
#if OUTPUT == 1
layout(location = 1) out uint oOrder;
#endif

vec4 Factor(vec3 k, vec4 s) { return vec4(k.x) + k.y * s + vec4(k.z * s.a); }

void main() {
#if ORDER_TEST
    if (vOrder <= texelFetch(uOrder, ivec2(gl_FragCoord.xy), 0).r) discard;
#endif
    vec4 diffuse = vColour;
#if TEXTURED
#if PERSPECTIVE
    vec2 uv = vUvw.xy / vUvw.z;
#else
    vec2 uv = vUv;
#endif
    vec4 texel = texture(uTexture, vec3(uv, vLayer));
#else
    vec4 texel = vec4(1.0);
#endif
    vec3 rgb = (COLOUR_OP).rgb;
    float a = (ALPHA_OP).a;
#if ALPHA_FUNC
    float a8 = floor(a * 255.0 + 0.5);
    if (!(ALPHA_PASSES)) discard;
#endif
#if FOG
    rgb = mix(uFogColour, rgb, clamp(vFog, 0.0, 1.0));
#endif
    vec4 s = vec4(rgb, a);
#if OUTPUT == 2
    oColour = s * Factor(vSource, s);
    oFactor = vec4(1.0) - Factor(vDest, s);
#elif OUTPUT == 3
    oColour = vec4(rgb * Factor(vSource, s).rgb, 1.0 - (vDest.x + (vDest.y + vDest.z) * a));
#else
    oColour = s;
#endif
#if OUTPUT == 1
    oOrder = vOrder;
#endif
}
)";

// Gives a GLSL expression without parentheses. The shader has to write (COLOUR_OP).rgb, since in
// "texel * diffuse.rgb" the swizzle would bind to the last operand alone.
std::string OpText(EGlOp op, bool tex1, bool tex2) {
    const std::string a1 = tex1 ? "texel" : "diffuse", a2 = tex2 ? "texel" : "diffuse";
    switch (op) {
        case EGlOp::Arg1: return a1;
        case EGlOp::Modulate: return a1 + " * " + a2;
        default: return a2;
    }
}

// Both sides are on the 0 to 255 scale: alpha 0.5 becomes a8 = 128, which passes function 5
// against a reference of 127. As a8 is a whole number, functions 3 and 6 need a whole reference to
// be of use.
const char* PassesText(uint32_t func) {
    switch (func) {
        case 1: return "false";
        case 2: return "a8 < uAlphaRef";
        case 3: return "a8 == uAlphaRef";
        case 4: return "a8 <= uAlphaRef";
        case 5: return "a8 > uAlphaRef";
        case 6: return "a8 != uAlphaRef";
        case 7: return "a8 >= uAlphaRef";
        default: return "true";
    }
}

// #version has to come before everything else in the source. Each switch is defined even when off,
// because the bodies test values with #if and GLSL does not take an undefined name there as 0.
std::string Header(const SGlProgramKey& k) {
    std::string h = "#version 330 core\n";
    const auto def = [&](const char* name, const std::string& value) {
        h += std::string("#define ") + name + " " + value + "\n";
    };
    def("FLAT", k.mFlat ? "1" : "0");
    def("PERSPECTIVE", k.mPerspective ? "1" : "0");
    def("TEXTURED", k.mTextured ? "1" : "0");
    def("COLOUR_OP", OpText(k.mColourOp, k.mColourTex1, k.mColourTex2));
    def("ALPHA_OP", OpText(k.mAlphaOp, k.mAlphaTex1, k.mAlphaTex2));
    def("ALPHA_FUNC", k.mAlphaFunc ? "1" : "0");
    def("ALPHA_PASSES", PassesText(k.mAlphaFunc));
    def("FOG", k.mFog ? "1" : "0");
    // The number itself is compared in FRAGMENT, so the order of EGlOutput's values and the OUTPUT
    // tests must change together.
    def("OUTPUT", std::to_string(static_cast<uint32_t>(k.mOutput)));
    def("ORDER_TEST", k.mOrderTest ? "1" : "0");
    return h;
}

// The caller owns the shader returned; 0 means that it did not compile and has already been
// deleted.
GLuint Compile(GLenum kind, const std::string& header, const char* pBody) {
    GLuint s = glCreateShader(kind);
    const char* parts[2] = {header.c_str(), pBody};
    glShaderSource(s, 2, parts, nullptr);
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

// Each field has bits of its own, so keys that differ get different numbers as long as each value
// fits. The default key with mTextured, mColourTex1 and a Modulate colour operation gives 1 + 4 +
// 8 + 32 + 32768 = 32813. The operations and the output have two bits each: an enum value above 3
// would spill into the next field.
uint32_t SGlProgramKey::Bits() const {
    uint32_t b = 0;
    b |= uint32_t{mTextured};
    b |= static_cast<uint32_t>(mColourOp) << 1;
    b |= static_cast<uint32_t>(mAlphaOp) << 3;
    b |= uint32_t{mColourTex1} << 5 | uint32_t{mColourTex2} << 6 | uint32_t{mAlphaTex1} << 7 |
         uint32_t{mAlphaTex2} << 8;
    // The mask keeps a larger value out of the fog bit, at the price that 16 would give the same
    // bits as 0.
    b |= (mAlphaFunc & 15) << 9;
    b |= uint32_t{mFog} << 13 | uint32_t{mFlat} << 14 | uint32_t{mPerspective} << 15;
    b |= static_cast<uint32_t>(mOutput) << 16;
    b |= uint32_t{mOrderTest} << 18;
    return b;
}

// Needs the context to be current. On success the new program is left in use and belongs to the
// caller; on failure out keeps its defaults, program 0 and locations -1.
bool PlatGl_MakeProgram(const SGlProgramKey& key, float scaleX, float scaleY, SGlProgram& out) {
    out = SGlProgram{};
    const std::string header = Header(key);
    GLuint vs = Compile(GL_VERTEX_SHADER, header, VERTEX), fs = Compile(GL_FRAGMENT_SHADER, header, FRAGMENT);
    // One stage may have compiled while the other did not, so whichever exists is deleted here.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // The shaders are still attached, so GL only marks them and frees them with the program. Doing
    // this before the link check covers both outcomes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p);
        return false;
    }
    out.mProgram = p;
    // A location is -1 when the key's program does not use the uniform, as uFogColour without fog;
    // GL ignores a glUniform call on -1.
    out.mAlphaRef = glGetUniformLocation(p, "uAlphaRef");
    out.mFogColour = glGetUniformLocation(p, "uFogColour");
    // glUniform writes to the program in use, so this must come first. The values stay with the
    // program, which ties it to the target size behind scaleX and scaleY.
    glUseProgram(p);
    glUniform2f(glGetUniformLocation(p, "uScale"), scaleX, scaleY);
    glUniform1i(glGetUniformLocation(p, "uTexture"), 0);
    // Samplers start at unit 0, and GL refuses draws where two sampler types share a unit, so the
    // order texture gets unit 1.
    glUniform1i(glGetUniformLocation(p, "uOrder"), 1);
    return true;
}
