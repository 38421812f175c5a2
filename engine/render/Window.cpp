#include "engine/render/Window.h"

#include "engine/render/Gamepads.h"

#include <SDL2/SDL.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif

#include <string_view>
#include <thread>

namespace engine {
namespace {

#ifndef __EMSCRIPTEN__

// Keeps the GL driver mapped until the process ends. Unloading it when the window closes gains
// nothing, and once it is unmapped, leak checkers no longer see the memory its globals hold and
// report it as lost.
void KeepGlDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string_view::npos ||
                name.find("libgallium") != std::string_view::npos)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#endif

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
    const auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        if (error) *error = why;
        return nullptr;
    };
#ifndef __EMSCRIPTEN__
    // Without a display SDL falls back to drivers that draw nowhere, and the game would run
    // unseen: those only when asked for by name.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool driverAsked = asked && *asked;
    const char* const noDisplay =
        "no display found (DISPLAY and WAYLAND_DISPLAY are unset; SDL_VIDEODRIVER=offscreen "
        "draws without one)";
    if (!driverAsked && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY"))
        return fail(noDisplay);
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("cannot start SDL video: ") + SDL_GetError());
#ifndef __EMSCRIPTEN__
    if (!driverAsked) {
        const char* current = SDL_GetCurrentVideoDriver();
        const std::string_view chosen = current ? current : "";
        if (chosen == "offscreen" || chosen == "dummy") {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return fail(noDisplay);
        }
    }
#endif
    std::unique_ptr<Window> w(new Window());
    const bool es = options.gl == GlTarget::Es30;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    w->_window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(options.width, 1), std::max(options.height, 1),
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->_window) return fail(std::string("cannot open a window: ") + SDL_GetError());
    w->_context = SDL_GL_CreateContext(w->_window);
    if (!w->_context)
        return fail(std::string(es ? "cannot create an OpenGL ES 3.0 context: "
                                   : "cannot create an OpenGL 3.3 core context: ") +
                    SDL_GetError());
#ifndef __EMSCRIPTEN__
    KeepGlDriverLoaded();
#endif
    // The offscreen driver accepts a swap interval but never waits for a display.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool offscreen = driver && std::string_view(driver) == "offscreen";
    w->_vsync = options.vsync && !offscreen && SDL_GL_SetSwapInterval(1) == 0;
    w->_renderer = Renderer::Create(error, options.gl);
    if (!w->_renderer) return nullptr;
    // Controllers are a bonus: without them the stick, keys and mouse still play.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        w->_padsStarted = true;
        w->_pads = std::make_unique<Gamepads>();
    }
    w->_nextFrame = std::chrono::steady_clock::now();
    return w;
}

Window::~Window() {
    _pads.reset();
    if (_padsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    // GL objects go while their context is still current.
    _renderer.reset();
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

void Window::SetSize(int width, int height) {
    SDL_SetWindowSize(_window, std::max(width, 1), std::max(height, 1));
}

void Window::GetDrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(_window, &width, &height);
}

void Window::GetWindowSize(int& width, int& height) const {
    SDL_GetWindowSize(_window, &width, &height);
}

void Window::Draw(const DrawList& list) {
    int w = 0, h = 0;
    GetDrawableSize(w, h);
    _renderer->Draw(list, w, h);
}

void Window::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    GetDrawableSize(width, height);
    _renderer->ReadPixels(width, height, rgba);
}

bool Window::SaveScreenshot(const std::string& path, std::string* error) const {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ReadPixels(rgba, w, h);
    return WritePng(path, w, h, rgba, error);
}

void Window::Present(int targetFrameRate) {
    SDL_GL_SwapWindow(_window);
    _renderer->FrameShown();
#ifdef __EMSCRIPTEN__
    (void)targetFrameRate;
#else
    if (targetFrameRate == Uncapped) return;
    using Clock = std::chrono::steady_clock;
    double fps = targetFrameRate > 0 ? targetFrameRate : (_vsync ? 0.0 : 60.0);
    // Some drivers accept vsync and never block; a generous cap keeps them from spinning.
    if (fps <= 0.0) fps = 240.0;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    const auto now = Clock::now();
    _nextFrame += period;
    if (_nextFrame < now - period) _nextFrame = now;  // fell far behind: do not try to catch up
    if (_nextFrame > now) std::this_thread::sleep_until(_nextFrame);
#endif
}

}  // namespace engine
