// The GL device's context: OpenGL 3.3 core, in the game's window when the sdl side offers one, else an
// EGL context without a surface (the device draws into its own framebuffer objects either way). Mesa
// serves the EGL one with llvmpipe on a machine without a GPU.
#include <dlfcn.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <string>

#include "platform/output.h"
#include "platform/plat_device_gl_internal.h"

namespace {
struct SGlContext {
    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLContext mContext = EGL_NO_CONTEXT;
    SPlatGlWindow mWindow{};
    bool mHasWindow = false;
    void* mpWindowContext = nullptr;  // the context, when it lives in the window
    uint32_t mGeneration = 0;
    bool mRefused = false;
    bool mFailed = false;  // a context was tried and could not be made: not tried again
    std::string mRenderer;
};

SGlContext& Ctx() {
    static SGlContext s;
    return s;
}

// libepoxy opens libEGL on its first EGL call and aborts the process when it cannot, and nothing makes
// the library a dependency of ours. It is opened here first, so that its absence only leaves the device
// without an EGL context. It stays open (libepoxy's own open then finds it loaded).
constexpr const char* EGL_LIBRARY = "libEGL.so.1";
struct SEglLibrary {
    const char* mpName = EGL_LIBRARY;
    int mLoaded = -1;  // not tried yet
};
SEglLibrary& EglLibrary() {
    static SEglLibrary s;
    return s;
}

bool EglLoads() {
    SEglLibrary& l = EglLibrary();
    if (l.mLoaded < 0) {
        l.mLoaded = dlopen(l.mpName, RTLD_LAZY | RTLD_LOCAL) != nullptr;
        if (!l.mLoaded) {
            const char* pWhy = dlerror();
            Plat_OutputF(EOutput::Trace, "%s cannot be loaded: %s\n", l.mpName, pWhy ? pWhy : "unknown reason");
        }
    }
    return l.mLoaded == 1;
}

EGLDisplay OpenDisplay() {
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
        return eglGetDisplay(EGL_DEFAULT_DISPLAY);
    return eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

bool Live(const SGlContext& c) { return c.mContext != EGL_NO_CONTEXT || c.mpWindowContext; }

void Made(SGlContext& c) {
    ++c.mGeneration;
    const auto* pName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    c.mRenderer = pName ? pName : "";
}

bool MakeInWindow(SGlContext& c) {
    if (!c.mHasWindow) return false;
    void* pContext = c.mWindow.pCreate(c.mWindow.pUser);
    if (!pContext) return false;
    c.mpWindowContext = pContext;
    Made(c);
    return true;
}

bool Make(SGlContext& c) {
    if (MakeInWindow(c)) return true;
    if (!EglLoads()) return false;
    if (c.mDisplay == EGL_NO_DISPLAY) {
        EGLDisplay d = OpenDisplay();
        if (d == EGL_NO_DISPLAY) return false;
        EGLint major = 0, minor = 0;
        if (!eglInitialize(d, &major, &minor)) return false;
        c.mDisplay = d;
    }
    if (!epoxy_has_egl_extension(c.mDisplay, "EGL_KHR_surfaceless_context") ||
        !epoxy_has_egl_extension(c.mDisplay, "EGL_KHR_no_config_context") || !eglBindAPI(EGL_OPENGL_API))
        return false;
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(c.mDisplay, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) return false;
    if (!eglMakeCurrent(c.mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        eglDestroyContext(c.mDisplay, context);
        return false;
    }
    c.mContext = context;
    Made(c);
    return true;
}
}  // namespace

bool PlatGl_Acquire() {
    SGlContext& c = Ctx();
    if (c.mRefused) return false;
    if (c.mpWindowContext)
        return c.mWindow.pCurrent(c.mWindow.pUser) == c.mpWindowContext ||
               c.mWindow.pMakeCurrent(c.mWindow.pUser, c.mpWindowContext);
    if (c.mContext != EGL_NO_CONTEXT)
        return eglGetCurrentContext() == c.mContext ||
               eglMakeCurrent(c.mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, c.mContext);
    if (c.mFailed) return false;
    c.mFailed = !Make(c);
    return !c.mFailed;
}

uint32_t PlatGl_Generation() { return Live(Ctx()) ? Ctx().mGeneration : 0; }

CPlatGlScope::CPlatGlScope() {
    // The window's context is the only one its thread uses: nothing to give back.
    if (Ctx().mpWindowContext) {
        mOk = PlatGl_Acquire();
        return;
    }
    // Without libEGL no EGL context can be current, and asking would end the process.
    if (!EglLoads()) {
        mOk = PlatGl_Acquire();
        return;
    }
    EGLContext previous = eglGetCurrentContext();
    if (previous != EGL_NO_CONTEXT && previous != Ctx().mContext) {
        mpDisplay = eglGetCurrentDisplay();
        mpContext = previous;
        mpDraw = eglGetCurrentSurface(EGL_DRAW);
        mpRead = eglGetCurrentSurface(EGL_READ);
    }
    mOk = PlatGl_Acquire();
}

CPlatGlScope::~CPlatGlScope() {
    if (mpContext)
        eglMakeCurrent(static_cast<EGLDisplay>(mpDisplay), static_cast<EGLSurface>(mpDraw),
                       static_cast<EGLSurface>(mpRead), static_cast<EGLContext>(mpContext));
}

void PlatGl_LoseContext() {
    SGlContext& c = Ctx();
    if (c.mpWindowContext) {
        c.mWindow.pDestroy(c.mWindow.pUser, c.mpWindowContext);
        c.mpWindowContext = nullptr;
        return;
    }
    if (c.mContext == EGL_NO_CONTEXT) return;
    eglMakeCurrent(c.mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(c.mDisplay, c.mContext);
    c.mContext = EGL_NO_CONTEXT;
}

void PlatGl_RefuseContexts(bool refuse) { Ctx().mRefused = refuse; }

void PlatGl_SetEglLibrary(const char* pName) {
    EglLibrary() = SEglLibrary{pName ? pName : EGL_LIBRARY, -1};
    Ctx().mFailed = false;
}
bool PlatGl_ContextsRefused() { return Ctx().mRefused; }

const char* PlatGl_Renderer() { return Live(Ctx()) ? Ctx().mRenderer.c_str() : ""; }

void PlatGl_SetWindow(const SPlatGlWindow* pWindow) {
    SGlContext& c = Ctx();
    if (!pWindow) PlatGl_LoseContext();
    c.mHasWindow = pWindow != nullptr;
    c.mWindow = pWindow ? *pWindow : SPlatGlWindow{};
    // A new window may make the context that could not be made before.
    c.mFailed = false;
}

void PlatGl_AbandonWindow() {
    SGlContext& c = Ctx();
    c.mpWindowContext = nullptr;
    c.mHasWindow = false;
    c.mWindow = SPlatGlWindow{};
    c.mFailed = true;  // no EGL context in its place either: the game is ending
}

bool PlatGl_InWindow() { return Ctx().mpWindowContext != nullptr; }

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
// Mesa's software rasteriser (llvmpipe, in swrast_dri.so) hands work to its own threads through locks
// and atomics in code built without ThreadSanitizer, which then sees only half of each hand-over. Only
// races reported with that library on their stacks are passed over.
extern "C" const char* __tsan_default_suppressions() { return "race:swrast_dri.so\n"; }
#endif
#endif
