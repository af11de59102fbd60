// The SDL backend: one borderless window, its close button and key presses as window messages; the
// input devices get every event too.
#include <SDL.h>

#include <string>

#include "platform/output.h"
#include "platform/plat_internal.h"
#include "platform/text.h"

uint32_t PlatSdl_KeyToVk(int32_t key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return PLATKEY_F1 + static_cast<uint32_t>(key - SDLK_F1);
    switch (key) {
        case SDLK_TAB: return PLATKEY_TAB;
        case SDLK_RETURN:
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
        default: return 0;
    }
}

bool PlatSdl_KeyMessage(PlatWindowId window, bool down, int32_t key, uint16_t mod, uint8_t repeat, int32_t scancode,
                        SPlatMsg& out) {
    uint32_t vk = PlatSdl_KeyToVk(key);
    if (vk == 0) return false;
    // With Alt held (or Alt itself) the classic system sends the system-key forms.
    bool alt = (mod & KMOD_ALT) != 0 || vk == PLATKEY_ALT;
    // lParam as the classic key message has it: repeat count, scan code, Alt context, previous state,
    // transition.
    uint32_t l = 1u | (static_cast<uint32_t>(scancode & 0xFF) << 16);
    if (alt) l |= 1u << 29;
    if (!down || repeat) l |= 1u << 30;
    if (!down) l |= 1u << 31;
    out.mWindow = window;
    out.mMessage = down ? (alt ? PLATMSG_SYSKEYDOWN : PLATMSG_KEYDOWN) : (alt ? PLATMSG_SYSKEYUP : PLATMSG_KEYUP);
    out.mWParam = vk;
    out.mLParam = static_cast<intptr_t>(static_cast<int32_t>(l));
    return true;
}

namespace {
class CSdlWindow final : public CPlatWindowBase {
public:
    ~CSdlWindow() override {
        ReleaseNative();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    const char* Name() const override { return "sdl"; }

    void ScreenSize(int& width, int& height) const override {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            width = mode.w;
            height = mode.h;
        } else {
            width = 640;
            height = 480;
        }
    }

protected:
    bool NativeCreate(const char* pTitle, int x, int y, int width, int height) override {
        mpWindow = SDL_CreateWindow(pTitle, x, y, width, height, SDL_WINDOW_BORDERLESS);
        if (!mpWindow) {
            Plat_Output(EOutput::Trace, (std::string("SDL_CreateWindow failed: ") + SDL_GetError()).c_str());
            return false;
        }
        return true;
    }

    void NativeDestroy() override {
        DropRenderer();
        if (mpWindow) SDL_DestroyWindow(mpWindow);
        mpWindow = nullptr;
    }

    void CollectEvents() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            PlatSdlInput_HandleEvent(e);
            PlatWindowId window = CurrentWindow();
            if (window == 0) continue;
            switch (e.type) {
                case SDL_QUIT: PostMessage(window, PLATMSG_CLOSE, 0, 0); break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE && mpWindow &&
                        e.window.windowID == SDL_GetWindowID(mpWindow))
                        PostMessage(window, PLATMSG_CLOSE, 0, 0);
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    SPlatMsg m;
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
        if (mpWindow) SDL_ShowWindow(mpWindow);
    }
    void NativeFocus() override {
        if (mpWindow) SDL_RaiseWindow(mpWindow);
    }
    void NativeCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }
    bool NativeMessageBox(const char* pText, const char* pCaption) override {
        return mpWindow && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, pCaption, pText, mpWindow) == 0;
    }

    void Present(const SPlatLock& frame) override {
        if (!mpWindow || !frame.mpPixels || frame.mWidth == 0 || frame.mHeight == 0) return;
        const uint32_t format = frame.mFormat.mBitCount == 16   ? SDL_PIXELFORMAT_RGB565
                                : frame.mFormat.mBitCount == 32 ? SDL_PIXELFORMAT_RGB888
                                                                : SDL_PIXELFORMAT_UNKNOWN;
        if (format == SDL_PIXELFORMAT_UNKNOWN) return;
        if (!mpRenderer) mpRenderer = SDL_CreateRenderer(mpWindow, -1, 0);
        if (!mpRenderer) return;
        if (!mpTexture || mTextureFormat != format || mTextureWidth != frame.mWidth ||
            mTextureHeight != frame.mHeight) {
            if (mpTexture) SDL_DestroyTexture(mpTexture);
            mpTexture = SDL_CreateTexture(mpRenderer, format, SDL_TEXTUREACCESS_STREAMING,
                                          static_cast<int>(frame.mWidth), static_cast<int>(frame.mHeight));
            mTextureFormat = format;
            mTextureWidth = frame.mWidth;
            mTextureHeight = frame.mHeight;
            if (!mpTexture) return;
        }
        SDL_UpdateTexture(mpTexture, nullptr, frame.mpPixels, frame.mPitch);
        // Letterboxed: the largest rectangle of the frame's aspect that fits the window, centred.
        int ww = 0, wh = 0;
        SDL_GetRendererOutputSize(mpRenderer, &ww, &wh);
        SDL_Rect dst{0, 0, ww, wh};
        if (int64_t{ww} * frame.mHeight > int64_t{wh} * frame.mWidth) {
            dst.w = static_cast<int>(int64_t{wh} * frame.mWidth / frame.mHeight);
            dst.x = (ww - dst.w) / 2;
        } else {
            dst.h = static_cast<int>(int64_t{ww} * frame.mHeight / frame.mWidth);
            dst.y = (wh - dst.h) / 2;
        }
        SDL_SetRenderDrawColor(mpRenderer, 0, 0, 0, 255);
        SDL_RenderClear(mpRenderer);
        SDL_RenderCopy(mpRenderer, mpTexture, nullptr, &dst);
        SDL_RenderPresent(mpRenderer);
    }

private:
    void DropRenderer() {
        if (mpTexture) SDL_DestroyTexture(mpTexture);
        if (mpRenderer) SDL_DestroyRenderer(mpRenderer);
        mpTexture = nullptr;
        mpRenderer = nullptr;
    }

    SDL_Window* mpWindow = nullptr;
    SDL_Renderer* mpRenderer = nullptr;
    SDL_Texture* mpTexture = nullptr;
    uint32_t mTextureFormat = 0;
    uint32_t mTextureWidth = 0;
    uint32_t mTextureHeight = 0;
};
}  // namespace

std::unique_ptr<CPlatWindowBase> Plat_MakeSdlWindow(bool requireDisplay) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Plat_Output(EOutput::Trace, (std::string("SDL video unavailable: ") + SDL_GetError()).c_str());
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing; that is no display for us.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = Plat_EnvSdlVideoDriver();
    if (requireDisplay && driver && (Plat_EqualNoCase(driver, "offscreen") || Plat_EqualNoCase(driver, "dummy")) &&
        !(asked && Plat_EqualNoCase(asked, driver))) {
        Plat_Output(EOutput::Trace, (std::string("SDL video has no display (driver ") + driver + ")").c_str());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::make_unique<CSdlWindow>();
}

void PlatSdl_Quit() { SDL_Quit(); }
