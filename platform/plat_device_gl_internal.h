// The OpenGL context the GL 3D device draws with: one per process, made on first use, current on the
// main thread. Only the GL device's files include this.
#pragma once

#include <cstdint>

// Makes the shared context current, creating it when there is none; false when no context can be made.
// Every context made gets a new generation, so a device can tell that the one it was made on is gone.
bool PlatGl_Acquire();
uint32_t PlatGl_Generation();

// The shared context current for the scope's life; the context that was current before (the window's,
// say, made by SDL, which keeps its own note of what is current) is current again afterwards.
class CPlatGlScope {
public:
    CPlatGlScope();
    ~CPlatGlScope();
    CPlatGlScope(const CPlatGlScope&) = delete;
    CPlatGlScope& operator=(const CPlatGlScope&) = delete;
    bool Ok() const { return mOk; }

private:
    bool mOk = false;
    void* mpDisplay = nullptr;
    void* mpContext = nullptr;
    void* mpDraw = nullptr;
    void* mpRead = nullptr;
};
// The context is lost: it is dropped, and devices made on it answer PLATERR_SURFACELOST from then on.
void PlatGl_LoseContext();
// While refused, no context can be made (for the fallback on a machine without OpenGL).
void PlatGl_RefuseContexts(bool refuse);
bool PlatGl_ContextsRefused();
// The EGL library to open before libepoxy would ("libEGL.so.1"; null puts that back), tried again at the
// next context. One that does not load leaves only the window's context (tests: a machine without it).
void PlatGl_SetEglLibrary(const char* pName);
// The renderer's name, for the start-up trace; empty without a context.
const char* PlatGl_Renderer();

// A window that can carry the context (the sdl side's): while one is set, the context is made in it, so
// the device draws on the window's GPU and the window presents with the same context; without one (or
// when it cannot make a context) the context is EGL's, without a surface.
struct SPlatGlWindow {
    void* (*pCreate)(void* pUser);                    // a new context, current; null on failure
    bool (*pMakeCurrent)(void* pUser, void* pContext);  // false when it cannot be made current
    void* (*pCurrent)(void* pUser);                   // the context current now
    void (*pDestroy)(void* pUser, void* pContext);
    void* pUser;
};
// Set before the first context is made; null drops the window's context (devices on it are lost).
void PlatGl_SetWindow(const SPlatGlWindow* pWindow);
// The window's display is gone: its context is forgotten without a call into it (which would wait on the
// dead connection), devices on it are lost, and no other context is made.
void PlatGl_AbandonWindow();
// True while the context lives in the window, so that the window may present with it.
bool PlatGl_InWindow();
// Draw calls the GL devices of the process have made so far (a benchmark's count per scene): one per
// run of fans drawn with the same states.
uint32_t PlatGl_DrawCalls();
// The pieces those draws went to the driver in: a long run is sent a few thousand triangles at a time,
// with a flush between, so that a software rasteriser starts on the first while the rest is set up.
uint32_t PlatGl_DrawPieces();
