// The SDL backend: one borderless window, its close button and key presses as window messages; the
// input devices get every event too. The window carries the OpenGL device's context when it can, and
// then presents through it; otherwise through SDL's renderer.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <string>

#include "platform/output.h"
#include "platform/plat_device_gl_internal.h"
#include "platform/plat_internal.h"
#include "platform/text.h"

// Opens the game's window through SDL, shows its frames and turns key presses and close requests
// into window messages. Plat_MakeSdlWindow starts SDL video and returns a CSdlWindow, whose
// NativeCreate tries an OpenGL window first and offers it to the GL device through callbacks.
// Present uses PresentGl while that device is in the window, and an SDL renderer made on first
// need otherwise. CollectEvents and Present ask DisplayGone first: after the X connection is lost,
// native objects are forgotten rather than destroyed, and PlatSdl_Quit leaves the video side
// alone.
uint32_t PlatSdl_KeyToVk(int32_t key) {
    // SDL's letter and digit keys have their ASCII values, so an offset is enough: SDLK_c is two
    // past SDLK_a and gives 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return PLATKEY_F1 + static_cast<uint32_t>(key - SDLK_F1);
    switch (key) {
        case SDLK_TAB: return PLATKEY_TAB;
        case SDLK_RETURN:
        // The keypad's Enter and the main one become the same key here, as do left and right
        // Shift, Control and Alt. Only the scan code in the message still tells them apart.
        case SDLK_KP_ENTER: return PLATKEY_RETURN;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return PLATKEY_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return PLATKEY_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT: return PLATKEY_ALT;
        case SDLK_ESCAPE: return PLATKEY_ESCAPE;
        case SDLK_SPACE: return PLATKEY_SPACE;
        case SDLK_LGUI: return PLATKEY_LWIN;
        case SDLK_RGUI: return PLATKEY_RWIN;
        case SDLK_APPLICATION:
        case SDLK_MENU: return PLATKEY_APPS;
        // Zero stands for a key without a counterpart, and PlatSdl_KeyMessage then makes no
        // message.
        default: return 0;
    }
}

bool PlatSdl_KeyMessage(PlatWindowId window, bool down, int32_t key, uint16_t mod, uint8_t repeat, int32_t scancode,
                        SPlatMsg& out) {
    uint32_t vk = PlatSdl_KeyToVk(key);
    // The message is left untouched in this case, so callers must check the result before using
    // it.
    if (vk == 0) return false;
    // With Alt held (or Alt itself) the classic system sends the system-key forms.
    bool alt = (mod & KMOD_ALT) != 0 || vk == PLATKEY_ALT;
    // lParam as the classic key message has it: repeat count, scan code, Alt context, previous state,
    // transition.
    uint32_t l = 1u | (static_cast<uint32_t>(scancode & 0xFF) << 16);
    // Alt's own events count whatever modifiers they carry, so its release is a system key too.
    if (alt) l |= 1u << 29;
    // The key was down before a repeat and before a release. A first press with scan code 4 gives
    // 0x00040001, its release 0xC0040001.
    if (!down || repeat) l |= 1u << 30;
    if (!down) l |= 1u << 31;
    out.mWindow = window;
    out.mMessage = down ? (alt ? PLATMSG_SYSKEYDOWN : PLATMSG_KEYDOWN) : (alt ? PLATMSG_SYSKEYUP : PLATMSG_KEYUP);
    out.mWParam = vk;
    // Passes through int32_t so that bit 31 extends as the sign where intptr_t has 64 bits: a
    // release has a negative lParam.
    out.mLParam = static_cast<intptr_t>(static_cast<int32_t>(l));
    return true;
}

// Tries an OpenGL window, then one without. The steps come in through the maker, so the order here
// does not depend on SDL itself. Null is returned only when the plain window could not be made
// either, and gl tells which kind came back.
void* PlatSdl_MakeWindowFallingBack(const SPlatWindowMaker& maker, bool& gl) {
    maker.pBeginTrap(maker.pUser);
    void* pWindow = maker.pCreate(maker.pUser, true);
    // The trap is ended before the pointer is tested, so it is closed even when the creation
    // returned null.
    if (maker.pEndTrap(maker.pUser, pWindow) && pWindow) {
        Plat_Output(EOutput::Trace, "the OpenGL window raised an X error: a window without OpenGL instead\n");
        maker.pDestroy(maker.pUser, pWindow);
        pWindow = nullptr;
    }
    // Settled before the plain attempt below, whose window must not count as an OpenGL one.
    gl = pWindow != nullptr;
    if (!pWindow) pWindow = maker.pCreate(maker.pUser, false);
    return pWindow;
}

namespace {
// The game's display was lost: what remains of SDL's video side is not shut down.
bool DisplayLostSeen = false;

// Owns the window, the renderer and its texture, the GL objects used for presenting, and the hold
// on SDL's video subsystem that Plat_MakeSdlWindow took.
class CSdlWindow final : public CPlatWindowBase {
public:
    ~CSdlWindow() override {
        ReleaseNative();
        // Gives back that hold after the native side was released. With the display lost, the
        // video subsystem is left as it is.
        if (!mGone) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    const char* Name() const override { return "sdl"; }

    void ScreenSize(int& width, int& height) const override {
        SDL_DisplayMode mode;
        // A failed query and a mode with an empty size both end in 640x480, so callers get a
        // usable size in either case.
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            width = mode.w;
            height = mode.h;
        } else {
            width = 640;
            height = 480;
        }
    }

    // Every size the display's modes have from 640x480 up, and the desktop's own, at most MAX_SIZES of
    // them (the largest kept): with two depths each they stay within the game's list of 64 modes.
    void DisplayModeSizes(std::vector<SPlatModeSize>& out) const override {
        constexpr size_t MAX_SIZES = 24;
        out.clear();
        // Modes that differ only in refresh rate or depth collapse into one size here.
        auto add = [&](int w, int h) {
            if (w < 640 || h < 480) return;
            SPlatModeSize size{uint32_t(w), uint32_t(h)};
            if (std::find(out.begin(), out.end(), size) == out.end()) out.push_back(size);
        };
        SDL_DisplayMode mode;
        // The desktop's own size may be missing from the mode list, so it is added separately.
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) add(mode.w, mode.h);
        // A negative count, which SDL returns on an error, makes the loop run zero times.
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i)
            if (SDL_GetDisplayMode(0, i, &mode) == 0) add(mode.w, mode.h);
        std::sort(out.begin(), out.end(), [](const SPlatModeSize& a, const SPlatModeSize& b) {
            return a.mWidth != b.mWidth ? a.mWidth < b.mWidth : a.mHeight < b.mHeight;
        });
        // Sorted ascending, so the surplus at the front is the smallest: of 30 sizes the first 6
        // go.
        if (out.size() > MAX_SIZES) out.erase(out.begin(), out.end() - MAX_SIZES);
    }

protected:
    bool NativeCreate(const char* pTitle, int x, int y, int width, int height) override {
        // Lives on the stack, which is enough because the maker is used only within the call
        // below.
        SWindowArgs args{pTitle, x, y, width, height};
        const SPlatWindowMaker maker{&CreateSdl, &DestroySdl, &BeginTrap, &EndTrap, &args};
        bool gl = false;
        mpWindow = static_cast<SDL_Window*>(PlatSdl_MakeWindowFallingBack(maker, gl));
        if (!mpWindow) {
            Plat_Output(EOutput::Trace, (std::string("SDL_CreateWindow failed: ") + SDL_GetError()).c_str());
            return false;
        }
        if (gl) {
            // The callbacks receive this object as their user pointer, so the offer has to be
            // withdrawn before the window goes; mOffersGl remembers that for NativeDestroy.
            const SPlatGlWindow glWindow{&CreateGl, &MakeGlCurrent, &CurrentGl, &DestroyGl, this};
            PlatGl_SetWindow(&glWindow);
        }
        mOffersGl = gl;
        // SDL's own renderer would make the window again with OpenGL, and meet the same driver.
        mSoftwareRenderer = !gl;
        PlatX11_WatchConnection(mpWindow);
        return true;
    }

    void NativeDestroy() override {
        // After a lost display the pointer is only forgotten, as destroying the window would use
        // the dead connection.
        if (mGone) {
            mpWindow = nullptr;
            return;
        }
        // What depends on the window goes first: the renderer with its texture, then the GL offer,
        // and the window itself last.
        DropRenderer();
        if (mOffersGl) PlatGl_SetWindow(nullptr);
        mOffersGl = false;
        if (mpWindow) SDL_DestroyWindow(mpWindow);
        mpWindow = nullptr;
    }

    void CollectEvents() override {
        if (DisplayGone()) return;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // The input devices get the event before the window is looked up, so they receive it
            // even when there is no window to post to.
            PlatSdlInput_HandleEvent(e);
            PlatWindowId window = CurrentWindow();
            if (window == 0) continue;
            switch (e.type) {
                case SDL_QUIT: PostMessage(window, PLATMSG_CLOSE, 0, 0); break;
                case SDL_WINDOWEVENT:
                    // Only a close of this very window counts, told by its SDL window id.
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE && mpWindow &&
                        e.window.windowID == SDL_GetWindowID(mpWindow))
                        PostMessage(window, PLATMSG_CLOSE, 0, 0);
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    SPlatMsg m;
                    // Keys without a counterpart post nothing.
                    if (PlatSdl_KeyMessage(window, e.type == SDL_KEYDOWN, e.key.keysym.sym, e.key.keysym.mod,
                                           e.key.repeat, e.key.keysym.scancode, m))
                        PostMessage(window, m.mMessage, m.mWParam, m.mLParam);
                    break;
                }
                default: break;
            }
        }
    }

    void NativeShow() override {
        if (mpWindow && !DisplayGone()) SDL_ShowWindow(mpWindow);
    }
    void NativeFocus() override {
        if (mpWindow && !DisplayGone()) SDL_RaiseWindow(mpWindow);
    }
    void NativeCursor(bool show) override {
        if (!DisplayGone()) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
    bool NativeMessageBox(const char* pText, const char* pCaption) override {
        // True only if the box was really shown, so the caller can tell when the text reached
        // nobody.
        return mpWindow && !DisplayGone() &&
               SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, pCaption, pText, mpWindow) == 0;
    }

    void Present(const SPlatLock& frame) override {
        if (!mpWindow || DisplayGone() || !frame.mpPixels || frame.mWidth == 0 || frame.mHeight == 0) return;
        // A false result, as for a pitch that is no whole number of pixels, goes on to the
        // renderer below.
        if (PlatGl_InWindow() && PresentGl(frame)) return;
        // 16 bits are taken as 5-6-5 and 32 bits as 8-8-8 with an unused top byte. Frames of other
        // depths are not shown.
        const uint32_t format = frame.mFormat.mBitCount == 16   ? SDL_PIXELFORMAT_RGB565
                                : frame.mFormat.mBitCount == 32 ? SDL_PIXELFORMAT_RGB888
                                                                : SDL_PIXELFORMAT_UNKNOWN;
        if (format == SDL_PIXELFORMAT_UNKNOWN) return;
        // Made with the first frame that needs it. If that fails, the next frame tries again.
        if (!mpRenderer) MakeRenderer();
        if (!mpRenderer) return;
        // The streaming texture is reused from frame to frame and made anew only when the frame's
        // format or size changes.
        if (!mpTexture || mTextureFormat != format || mTextureWidth != frame.mWidth ||
            mTextureHeight != frame.mHeight) {
            if (mpTexture) SDL_DestroyTexture(mpTexture);
            mpTexture = SDL_CreateTexture(mpRenderer, format, SDL_TEXTUREACCESS_STREAMING,
                                          static_cast<int>(frame.mWidth), static_cast<int>(frame.mHeight));
            mTextureFormat = format;
            mTextureWidth = frame.mWidth;
            mTextureHeight = frame.mHeight;
            // Size and format are already noted, but the null pointer alone makes the next frame
            // try again.
            if (!mpTexture) return;
        }
        SDL_UpdateTexture(mpTexture, nullptr, frame.mpPixels, frame.mPitch);
        // Letterboxed: the largest rectangle of the frame's aspect that fits the window, centred.
        int ww = 0, wh = 0;
        SDL_GetRendererOutputSize(mpRenderer, &ww, &wh);
        const SDL_Rect dst = Letterbox(frame, ww, wh);
        // Black for the bars beside or above the picture, cleared each frame because the back
        // buffer's content is not kept after a present.
        SDL_SetRenderDrawColor(mpRenderer, 0, 0, 0, 255);
        SDL_RenderClear(mpRenderer);
        SDL_RenderCopy(mpRenderer, mpTexture, nullptr, &dst);
        SDL_RenderPresent(mpRenderer);
    }

    // Shows a frame that a device already holds in a GL texture, without an upload; the lock
    // supplies its size. With no window there is nothing to show and it counts as done, while
    // false means the frame was not shown this way.
    bool PresentHeld(uint32_t glTexture, const SPlatLock& frame) override {
        if (!mpWindow) return true;
        return glTexture && PlatGl_InWindow() && PresentGl(frame, glTexture);
    }

private:
    // Carries NativeCreate's arguments through the maker's untyped user pointer to CreateSdl.
    struct SWindowArgs {
        const char* mpTitle;
        int mX, mY, mWidth, mHeight;
    };
    static void* CreateSdl(void* pUser, bool gl) {
        const auto* a = static_cast<const SWindowArgs*>(pUser);
        return SDL_CreateWindow(a->mpTitle, a->mX, a->mY, a->mWidth, a->mHeight,
                                SDL_WINDOW_BORDERLESS | (gl ? SDL_WINDOW_OPENGL : 0));
    }
    static void DestroySdl(void*, void* pWindow) { SDL_DestroyWindow(static_cast<SDL_Window*>(pWindow)); }
    static void BeginTrap(void*) { PlatX11_BeginTrap(); }
    static bool EndTrap(void*, void* pWindow) { return PlatX11_EndTrap(static_cast<SDL_Window*>(pWindow)); }

    // The display's connection is gone (a logout, the X server's end): nothing more is asked of it, the
    // window and its context are left as they are, and the game is told to quit as if it were closed.
    bool DisplayGone() {
        if (mGone) return true;
        // Without a window the connection is not asked about.
        if (!mpWindow || !PlatX11_ConnectionLost()) return false;
        // Set before the rest, so the steps below, the message and the close request happen once
        // per window.
        mGone = true;
        DisplayLostSeen = true;
        if (mOffersGl) PlatGl_AbandonWindow();
        mOffersGl = false;
        // Dropped without being destroyed, which would talk to the lost display. Later calls find
        // them null.
        mpRenderer = nullptr;
        mpTexture = nullptr;
        Plat_Output(EOutput::Error, "vantor: the connection to the display was lost; the game ends\n");
        PostMessage(CurrentWindow(), PLATMSG_CLOSE, 0, 0);
        return true;
    }

    // The largest rectangle of the frame's aspect that fits the window, centred.
    static SDL_Rect Letterbox(const SPlatLock& frame, int ww, int wh) {
        SDL_Rect dst{0, 0, ww, wh};
        // Compares the two aspects by cross-multiplying in 64 bits, which avoids rounding and
        // overflow. A 640x480 frame in a 1920x1080 window compares 921600 with 691200, so the
        // window is wider: the picture is 1440 wide with 240 on each side.
        if (int64_t{ww} * frame.mHeight > int64_t{wh} * frame.mWidth) {
            dst.w = static_cast<int>(int64_t{wh} * frame.mWidth / frame.mHeight);
            dst.x = (ww - dst.w) / 2;
        } else {
            // One side of the frame divides in each branch, so neither may be zero. For 640x480 in
            // an 800x800 window the height is 600 and the top bar 100.
            dst.h = static_cast<int>(int64_t{ww} * frame.mHeight / frame.mWidth);
            dst.y = (wh - dst.h) / 2;
        }
        return dst;
    }

    static void* CreateGl(void* pUser) {
        auto* self = static_cast<CSdlWindow*>(pUser);
        // Attributes act only on contexts made after them, so they come before the creation.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        PlatX11_BeginTrap();
        SDL_GLContext context = self->mpWindow ? SDL_GL_CreateContext(self->mpWindow) : nullptr;
        // The trap ends first, whether or not a context came back. A context made along with an X
        // error is not kept.
        if (PlatX11_EndTrap(self->mpWindow) && context) {
            SDL_GL_DeleteContext(context);
            // Set after the deletion, so the trace line below has this reason to print.
            SDL_SetError("an X error while the context was made");
            context = nullptr;
        }
        if (!context) {
            // Keeps MakeRenderer from reaching for OpenGL after the context failed.
            self->mSoftwareRenderer = true;
            Plat_Output(EOutput::Trace, (std::string("SDL_GL_CreateContext failed: ") + SDL_GetError()).c_str());
            return nullptr;
        }
        // The frame rate is the game's own timer's: the swap does not wait for the display as well.
        SDL_GL_SetSwapInterval(0);
        return context;
    }
    static bool MakeGlCurrent(void* pUser, void* pContext) {
        auto* self = static_cast<CSdlWindow*>(pUser);
        return self->mpWindow && SDL_GL_MakeCurrent(self->mpWindow, pContext) == 0;
    }
    static void* CurrentGl(void*) { return SDL_GL_GetCurrentContext(); }
    static void DestroyGl(void* pUser, void* pContext) {
        auto* self = static_cast<CSdlWindow*>(pUser);
        // These objects belong to this context, so it must be current while they are deleted.
        // Either name may be 0, which GL ignores.
        if (self->mPresentTexture || self->mPresentFramebuffer) {
            SDL_GL_MakeCurrent(self->mpWindow, pContext);
            glDeleteTextures(1, &self->mPresentTexture);
            glDeleteFramebuffers(1, &self->mPresentFramebuffer);
        }
        self->mPresentTexture = self->mPresentFramebuffer = 0;
        // Zero sizes make UploadFrame allocate storage again for a later context.
        self->mPresentWidth = self->mPresentHeight = self->mPresentFormat = 0;
        SDL_GL_DeleteContext(pContext);
    }

    // The frame into a texture of the window's context (or straight from the texture a device drew it
    // in), stretched into the window's framebuffer and swapped. The GL device's bindings, scissor and
    // clear state are as it left them afterwards.
    bool PresentGl(const SPlatLock& frame, GLuint source = 0) {
        const uint32_t bits = frame.mFormat.mBitCount;
        // The row length is given to GL in pixels, so the pitch must divide evenly: 1281 bytes at
        // 16 bits is refused. A source texture needs no upload and skips the test.
        if (!source && ((bits != 16 && bits != 32) || frame.mPitch % (bits / 8) != 0)) return false;
        CPlatGlScope gl;
        if (!gl.Ok()) return false;
        GLint drawFb = 0, readFb = 0, texture = 0, active = 0, rowLength = 0, alignment = 0;
        GLfloat clear[4] = {};
        GLboolean mask[4] = {};
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFb);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFb);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        // The device's active unit is read before this switch and the texture binding after it, so
        // the binding saved is that of unit 0, the one UploadFrame changes.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        const auto w = static_cast<GLsizei>(frame.mWidth), h = static_cast<GLsizei>(frame.mHeight);
        // Kept between frames and deleted with the context in DestroyGl.
        if (!mPresentFramebuffer) glGenFramebuffers(1, &mPresentFramebuffer);
        if (!source) UploadFrame(frame);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mPresentFramebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               source ? source : mPresentTexture, 0);
        // Framebuffer 0 is the window itself.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The scissor and the colour mask would both limit the clear, and the scissor the blit as
        // well; the bars must be black over the whole window.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        int ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(mpWindow, &ww, &wh);
        // Letterbox counts from the top and GL from the bottom, hence wh - y - h below. With wh
        // 800, y 100 and a height of 600 the picture covers rows 100 to 700.
        const SDL_Rect dst = Letterbox(frame, ww, wh);
        // Rows run top down in memory and bottom up in GL: the source is read upside down.
        glBlitFramebuffer(0, h, w, 0, dst.x, wh - dst.y - dst.h, dst.x + dst.w, wh - dst.y, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        // The device's texture stays its own: only the window's is kept attached.
        if (source) glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        // An error changes only the result: the swap and the restoring below happen either way.
        const bool ok = glGetError() == GL_NO_ERROR;
        SDL_GL_SwapWindow(mpWindow);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFb));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFb));
        // Unit 0 is still active here and gets its texture back; only then is the device's own
        // unit selected again.
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glActiveTexture(static_cast<GLenum>(active));
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glColorMask(mask[0], mask[1], mask[2], mask[3]);
        // It was disabled above, so only the enabled case needs restoring.
        if (scissor) glEnable(GL_SCISSOR_TEST);
        return ok;
    }

    // Leaves the texture bound to the active unit and the unpack settings changed; PresentGl has
    // saved both and puts them back.
    void UploadFrame(const SPlatLock& frame) {
        const uint32_t bits = frame.mFormat.mBitCount;
        const auto w = static_cast<GLsizei>(frame.mWidth), h = static_cast<GLsizei>(frame.mHeight);
        if (!mPresentTexture) glGenTextures(1, &mPresentTexture);
        glBindTexture(GL_TEXTURE_2D, mPresentTexture);
        if (mPresentWidth != frame.mWidth || mPresentHeight != frame.mHeight || mPresentFormat != bits) {
            // Reserves storage without filling it, so the null pixels are intended. Later frames
            // of the same size and depth only replace the contents.
            glTexImage2D(GL_TEXTURE_2D, 0, bits == 16 ? GL_RGB565 : GL_RGB8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
            // GL's default minifying filter expects mipmaps, and without them the texture would
            // count as incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            mPresentWidth = frame.mWidth;
            mPresentHeight = frame.mHeight;
            mPresentFormat = bits;
        }
        // No padding is assumed at row ends, since the row length below already covers the pitch:
        // 2560 bytes at 32 bits are 640 pixels.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(frame.mPitch / (bits / 8)));
        if (bits == 16)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, frame.mpPixels);
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, frame.mpPixels);
    }

    // Without the window's own context SDL's renderer must not reach for OpenGL either (its accelerated
    // renderers and its texture framebuffer would meet the same broken driver).
    void MakeRenderer() {
        // The hint has to be in place before the renderer is made.
        if (mSoftwareRenderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        PlatX11_BeginTrap();
        // Flags of 0 leave the choice of renderer to SDL.
        mpRenderer = SDL_CreateRenderer(mpWindow, -1, mSoftwareRenderer ? SDL_RENDERER_SOFTWARE : 0);
        // The trap is ended in both cases, but an X error counts only against a renderer SDL chose
        // itself; a software one is kept.
        if (PlatX11_EndTrap(mpWindow) && !mSoftwareRenderer) {
            if (mpRenderer) SDL_DestroyRenderer(mpRenderer);
            mpRenderer = nullptr;
            // Set before the second attempt, so that one cannot call itself again.
            mSoftwareRenderer = true;
            MakeRenderer();
        }
    }

    void DropRenderer() {
        // The texture goes first, because destroying the renderer frees its textures too.
        if (mpTexture) SDL_DestroyTexture(mpTexture);
        if (mpRenderer) SDL_DestroyRenderer(mpRenderer);
        mpTexture = nullptr;
        mpRenderer = nullptr;
    }

    // Set from NativeCreate to NativeDestroy, and kept even after the display is lost.
    SDL_Window* mpWindow = nullptr;
    SDL_Renderer* mpRenderer = nullptr;
    SDL_Texture* mpTexture = nullptr;
    uint32_t mTextureFormat = 0;
    uint32_t mTextureWidth = 0;
    uint32_t mTextureHeight = 0;
    // True while the GL device has been given this window and the offer must be withdrawn.
    bool mOffersGl = false;
    bool mSoftwareRenderer = false;
    bool mGone = false;  // the display's connection is lost
    GLuint mPresentTexture = 0, mPresentFramebuffer = 0;
    // The size and bit count mPresentTexture has storage for, all 0 when it has none.
    uint32_t mPresentWidth = 0, mPresentHeight = 0, mPresentFormat = 0;
};
}  // namespace

// Null means that SDL has no usable video here, with the reason in the trace output. The window
// returned takes over the hold on the video subsystem.
std::unique_ptr<CPlatWindowBase> Plat_MakeSdlWindow(bool requireDisplay) {
    // SIGTERM and SIGINT are the platform's own (Plat_Startup), in every state of the game.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Plat_Output(EOutput::Trace, (std::string("SDL video unavailable: ") + SDL_GetError()).c_str());
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing; that is no display for us.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = Plat_EnvSdlVideoDriver();
    // With a display required, the offscreen and dummy drivers are accepted only if asked for by
    // name: "dummy" chosen by SDL itself is refused, the same driver requested is kept.
    if (requireDisplay && driver && (Plat_EqualNoCase(driver, "offscreen") || Plat_EqualNoCase(driver, "dummy")) &&
        !(asked && Plat_EqualNoCase(asked, driver))) {
        Plat_Output(EOutput::Trace, (std::string("SDL video has no display (driver ") + driver + ")").c_str());
        // No window exists yet whose destructor would give the subsystem back, so it is done here.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::make_unique<CSdlWindow>();
}

void PlatSdl_Quit() {
    if (!DisplayLostSeen) {
        SDL_Quit();
        return;
    }
    // SDL_WasInit(0) returns the set of running subsystems. Video and events are taken out of it,
    // so the rest, such as audio, is still shut down.
    SDL_QuitSubSystem(SDL_WasInit(0) & ~(SDL_INIT_VIDEO | SDL_INIT_EVENTS));
    // Both marks of the loss are cleared, so that a window made later does not start out as lost.
    DisplayLostSeen = false;
    PlatX11_SetConnectionLost(false);
}

// True from the loss until PlatSdl_Quit, even after the window object is gone.
bool Plat_DisplayLost() { return DisplayLostSeen; }
