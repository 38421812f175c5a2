#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

struct SDL_Window;

namespace engine {

class World;

struct WindowOptions {
    std::string title = "Rubble";
    int width = 540;  // window units; portrait like a phone
    int height = 960;
    bool vsync = true;
    GlTarget gl = BuildGlTarget;  // the desktop can open an ES context too (tests)
};

// The game window: SDL2 with an OpenGL 3.3 core context (ES 3.0 / WebGL 2 on the web) and the
// renderer on it. With SDL_VIDEODRIVER=offscreen it renders through EGL without any display.
class Window {
public:
    // Null, with the reason, when SDL video, the GL context or the renderer cannot start.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Delivers pending window events to the world: pointers (mouse, touch) in canvas units, the
    // keys and game controllers (Gamepads.h) to its Input (Escape is the game's pause, not a
    // quit), focus changes as application pause calls, and losing focus, being hidden or
    // minimised as a request to open the pause. Closing the window sets closeRequested(); the
    // caller ends the run (and sends the application quit call, so the game saves).
    void PollEvents(World& world);
    bool closeRequested() const { return _closeRequested; }
    // Whether leaving the window asks for the pause (on unless a bot plays, which cannot resume).
    void SetPausesWhenAway(bool on) { _pausesWhenAway = on; }

    // Draws the list over the whole surface, letterboxed.
    void Draw(const DrawList& list);
    // The pixels of the frame drawn last and not yet presented (RGBA, top row first).
    void ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;
    bool SaveScreenshot(const std::string& path, std::string* error) const;
    // Shows the frame, waits until the frame before it is drawn (Renderer::FrameShown), then
    // waits out the rest of the frame period when the display did not:
    // targetFrameRate > 0 paces to it; Uncapped returns at once; otherwise vsync paces, or 60
    // frames a second without it. In the browser the page's animation frames pace it, and it
    // never waits.
    static constexpr int Uncapped = -1;
    void Present(int targetFrameRate);

    void SetSize(int width, int height);
    void GetDrawableSize(int& width, int& height) const;
    void GetWindowSize(int& width, int& height) const;
    Renderer& renderer() { return *_renderer; }
    bool vsync() const { return _vsync; }

private:
    Window() = default;
    void HandlePointer(World& world, int type, int id, const Vec2& windowPoint);

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    std::unique_ptr<Renderer> _renderer;
    std::unique_ptr<class Gamepads> _pads;
    bool _padsStarted = false;
    bool _vsync = false;
    bool _closeRequested = false;
    bool _focused = true;
    bool _pausesWhenAway = true;
    bool _mouseDown = false;
    std::chrono::steady_clock::time_point _nextFrame{};
    // Touch fingers (SDL ids) by pointer id; pointer 0 is the mouse.
    static constexpr int MaxFingers = 10;
    long long _fingers[MaxFingers] = {};
    bool _fingerUsed[MaxFingers] = {};
};

}  // namespace engine
