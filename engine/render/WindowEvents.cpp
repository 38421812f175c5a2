// Window events into the world: pointers and keys to Input, focus to pause, close to quit.
#include <SDL2/SDL.h>

#include "engine/core/World.h"
#include "engine/render/Gamepads.h"
#include "engine/render/Window.h"
#include "engine/view/Input.h"

namespace engine {
namespace {

// Matches SDL keycodes, which follow the user's keyboard layout rather than physical positions, so
// W, A, S and D are the keys that type those letters. For a keycode not listed it returns false
// and leaves key untouched, so the caller must test the result before reading key.
bool KeyFor(SDL_Keycode code, Key& key) {
    switch (code) {
        case SDLK_LEFT:
            key = Key::Left;
            return true;
        case SDLK_RIGHT:
            key = Key::Right;
            return true;
        case SDLK_UP:
            key = Key::Up;
            return true;
        case SDLK_DOWN:
            key = Key::Down;
            return true;
        case SDLK_w:
            key = Key::W;
            return true;
        case SDLK_a:
            key = Key::A;
            return true;
        case SDLK_s:
            key = Key::S;
            return true;
        case SDLK_d:
            key = Key::D;
            return true;
        case SDLK_SPACE:
            key = Key::Space;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            key = Key::Enter;
            return true;
        case SDLK_ESCAPE:
            key = Key::Escape;
            return true;
        default:
            return false;
    }
}

constexpr int PointerDown = 0, PointerMove = 1, PointerUp = 2;

}  // namespace

// Mouse and finger events both end here. The point arrives in window coordinates and is converted
// with the window size read at that moment, so a resize between events is taken into account. The
// event is then queued in Input, and widgets see it when Input::FrameBegin runs. A type other than
// PointerDown or PointerMove counts as an up.
void Window::HandlePointer(World& world, int type, int id, const Vec2& windowPoint) {
    int w = 0, h = 0;
    GetWindowSize(w, h);
    PointerEvent e;
    e.type = type == PointerDown   ? PointerEvent::Type::Down
             : type == PointerMove ? PointerEvent::Type::Move
                                   : PointerEvent::Type::Up;
    e.id = id;
    e.position = WindowToCanvas(windowPoint, w, h);
    Input::Of(world).PushPointer(e);
}

void Window::PollEvents(World& world) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                _closeRequested = true;
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE) _closeRequested = true;
                // The player is away: the game's pause opens. On the web, SDL reports the
                // page being hidden (visibilitychange) as HIDDEN and a blur as FOCUS_LOST.
                if (_pausesWhenAway && (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                        ev.window.event == SDL_WINDOWEVENT_HIDDEN ||
                                        ev.window.event == SDL_WINDOWEVENT_MINIMIZED))
                    Input::Of(world).RequestPause(PauseRequest::Open);
                // Pause and resume calls once per change, whatever the driver repeats.
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST && _focused) {
                    _focused = false;
                    world.SendApplicationPause(true);
                } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !_focused) {
                    _focused = true;
                    world.SendApplicationPause(false);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                Key key;
                if (!ev.key.repeat && KeyFor(ev.key.keysym.sym, key))
                    Input::Of(world).SetKey(key, ev.type == SDL_KEYDOWN);
                break;
            }
            // Touches also arrive as synthetic mouse events; the finger events carry them.
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT &&
                    !_mouseDown) {
                    _mouseDown = true;
                    HandlePointer(
                        world, PointerDown, 0,
                        Vec2(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
                }
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which != SDL_TOUCH_MOUSEID && _mouseDown)
                    HandlePointer(
                        world, PointerMove, 0,
                        Vec2(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT &&
                    _mouseDown) {
                    _mouseDown = false;
                    HandlePointer(
                        world, PointerUp, 0,
                        Vec2(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int slot = -1;
                for (int i = 0; i < MaxFingers; ++i)
                    if (_fingerUsed[i] && _fingers[i] == ev.tfinger.fingerId) slot = i;
                if (ev.type == SDL_FINGERDOWN && slot < 0) {
                    for (int i = 0; i < MaxFingers && slot < 0; ++i)
                        if (!_fingerUsed[i]) slot = i;
                    if (slot < 0) break;  // more fingers than we track
                    _fingerUsed[slot] = true;
                    _fingers[slot] = ev.tfinger.fingerId;
                } else if (slot < 0) {
                    break;  // a finger that went down before we tracked it
                }
                int w = 0, h = 0;
                GetWindowSize(w, h);
                // Finger positions are normalised to the window.
                const Vec2 p(ev.tfinger.x * static_cast<float>(w),
                             ev.tfinger.y * static_cast<float>(h));
                const int type = ev.type == SDL_FINGERDOWN ? PointerDown
                                 : ev.type == SDL_FINGERUP ? PointerUp
                                                           : PointerMove;
                HandlePointer(world, type, slot + 1, p);
                if (type == PointerUp) _fingerUsed[slot] = false;
                break;
            }
            default:
                if (_pads) _pads->Handle(world, ev);
                break;
        }
    }
}

}  // namespace engine
