#include "engine/render/Gamepads.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/World.h"
#include "engine/services/Haptics.h"
#include "engine/view/Input.h"

namespace engine {
namespace {

bool ArrowFor(uint8_t button, Key& key) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            key = Key::Left;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            key = Key::Right;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            key = Key::Up;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            key = Key::Down;
            return true;
        default:
            return false;
    }
}

float Axis(SDL_GameController* c, SDL_GameControllerAxis axis) {
    return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(c, axis)) / 32767.0f, -1.0f,
                      1.0f);
}

}  // namespace

Gamepads::Gamepads() {
    _open.reserve(4);
    Haptics::SetControllerRumble([this](HapticImpact impact, int controllerId) {
        Rumble(static_cast<int>(impact), controllerId);
    });
}

Gamepads::~Gamepads() {
    Haptics::SetControllerRumble(nullptr);
    for (Pad& p : _open)
        SDL_GameControllerClose(p.controller);
}

Vec2 Gamepads::ApplyDeadZone(Vec2 raw) {
    const float length = glm::length(raw);
    if (!(length > DeadZone)) return Vec2(0.0f);
    const float scaled = std::min(1.0f, (length - DeadZone) / (1.0f - DeadZone));
    return raw / length * scaled;
}

void Gamepads::UpdateStick(World& world, Pad& pad) {
    pad.stick = ApplyDeadZone(Vec2(Axis(pad.controller, SDL_CONTROLLER_AXIS_LEFTX),
                                   -Axis(pad.controller, SDL_CONTROLLER_AXIS_LEFTY)));
    // The stick that moved last steers; the others wait their turn.
    Input::Of(world).SetPadStick(pad.stick);
}

bool Gamepads::Handle(World& world, const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which);
            if (!c) return true;
            const int32_t instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            const bool known = std::any_of(_open.begin(), _open.end(),
                                           [&](const Pad& p) { return p.instance == instance; });
            if (known)
                SDL_GameControllerClose(c);  // each open adds a reference; keep one
            else
                _open.push_back(Pad{c, instance});
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = std::find_if(_open.begin(), _open.end(),
                                   [&](const Pad& p) { return p.instance == ev.cdevice.which; });
            if (it != _open.end()) {
                SDL_GameControllerClose(it->controller);
                _open.erase(it);
                Input::Of(world).SetPadStick(Vec2(0.0f));
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (ev.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX &&
                ev.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY)
                return true;
            for (Pad& p : _open)
                if (p.instance == ev.caxis.which) UpdateStick(world, p);
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
            Input& input = Input::Of(world);
            Key key;
            switch (ev.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A:
                    if (down) input.PressPad(PadButton::South);
                    break;
                case SDL_CONTROLLER_BUTTON_B:
                    if (down) input.PressPad(PadButton::East);
                    break;
                case SDL_CONTROLLER_BUTTON_START:
                case SDL_CONTROLLER_BUTTON_BACK:
                    input.SetKey(Key::Escape, down);
                    break;
                default:
                    if (ArrowFor(ev.cbutton.button, key)) input.SetKey(key, down);
                    break;
            }
            return true;
        }
        default:
            return false;
    }
}

void Gamepads::Rumble(int impact, int controllerId) {
    // Short pulses, stronger for heavier impacts: low-frequency motor, then high.
    static constexpr uint16_t Low[] = {0x3000, 0x6000, 0xC000};
    static constexpr uint16_t High[] = {0x5000, 0x8000, 0xE000};
    static constexpr uint32_t Ms[] = {40, 70, 120};
    const size_t i = static_cast<size_t>(std::clamp(impact, 0, 2));
    for (size_t k = 0; k < _open.size(); ++k)
        if (controllerId < 0 || controllerId == static_cast<int>(k))
            SDL_GameControllerRumble(_open[k].controller, Low[i], High[i], Ms[i]);
}

}  // namespace engine
