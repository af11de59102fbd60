// A window whose display is gone: its context is forgotten without a call into it, and no context of
// EGL's is made in its place, since the game is ending.
#include <epoxy/egl.h>
#include <gtest/gtest.h>

#include "platform/plat_device_gl_internal.h"

namespace {
// The window's context stands in as a surfaceless EGL one of the test's own, so that the device can ask
// it its renderer.
struct SFakeWindow {
    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLContext mContext = EGL_NO_CONTEXT;
    int mCreated = 0, mDestroyed = 0;
};
void* Create(void* pUser) {
    auto* w = static_cast<SFakeWindow*>(pUser);
    ++w->mCreated;
    return eglMakeCurrent(w->mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, w->mContext) ? w->mContext : nullptr;
}
bool MakeCurrent(void* pUser, void* pContext) {
    auto* w = static_cast<SFakeWindow*>(pUser);
    return eglMakeCurrent(w->mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(pContext));
}
void* Current(void*) { return eglGetCurrentContext(); }
void Destroy(void* pUser, void*) { ++static_cast<SFakeWindow*>(pUser)->mDestroyed; }

// A surfaceless OpenGL 3.3 core context; false where EGL cannot make one.
bool MakeEglContext(SFakeWindow& w) {
    if (!PlatGl_Acquire()) return false;  // the device's own context: EGL works here
    w.mDisplay = eglGetCurrentDisplay();
    if (w.mDisplay == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API)) return false;
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    w.mContext = eglCreateContext(w.mDisplay, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    return w.mContext != EGL_NO_CONTEXT;
}
}  // namespace

TEST(PlatGlAbandon, AWindowWhoseDisplayIsGoneLeavesNoContextAtAll) {
    SFakeWindow fake;
    if (!MakeEglContext(fake)) GTEST_SKIP() << "no EGL context on this machine";
    PlatGl_LoseContext();  // the device's own goes: nothing left to fall back on
    const SPlatGlWindow window{&Create, &MakeCurrent, &Current, &Destroy, &fake};
    PlatGl_SetWindow(&window);
    ASSERT_TRUE(PlatGl_Acquire());
    ASSERT_TRUE(PlatGl_InWindow());
    EXPECT_EQ(fake.mCreated, 1);

    PlatGl_AbandonWindow();
    EXPECT_FALSE(PlatGl_InWindow());
    EXPECT_FALSE(PlatGl_Acquire());  // neither the window's again nor one of EGL's
    EXPECT_EQ(PlatGl_Generation(), 0u);
    EXPECT_STREQ(PlatGl_Renderer(), "");
    EXPECT_EQ(fake.mCreated, 1);
    EXPECT_EQ(fake.mDestroyed, 0);  // nothing asked of the dead connection

    PlatGl_SetWindow(nullptr);  // as before: contexts may be made again
    EXPECT_EQ(fake.mDestroyed, 0);
    eglMakeCurrent(fake.mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(fake.mDisplay, fake.mContext);
}
