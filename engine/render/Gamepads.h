#pragma once

// The window's game controllers (SDL's game controller API): opened as they are plugged in,
// closed as they go. The left stick steers through Input's pad stick (with a dead zone), the
// D-pad presses the arrow keys, South and East are Input's pad buttons, Start and Back press
// Escape (the pause). While any is open, haptic pulses that ask for it rumble the controllers.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

class World;

class Gamepads {
public:
    // A share of the stick's travel that reads as rest: worn sticks do not sit at 0.
    static constexpr float DeadZone = 0.2f;

    Gamepads();
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // True when the event was a controller's.
    bool Handle(World& world, const SDL_Event& event);
    int count() const { return static_cast<int>(_open.size()); }

    // Raw axes in -1..1 (y up) to the stick's reading: 0 within the dead zone, then rising
    // from 0 to 1 over the rest of the travel.
    static Vec2 ApplyDeadZone(Vec2 raw);

private:
    struct Pad {
        _SDL_GameController* controller;
        int32_t instance;
        Vec2 stick{0.0f};
    };
    void Rumble(int impact, int controllerId);
    void UpdateStick(World& world, Pad& pad);

    std::vector<Pad> _open;
};

}  // namespace engine
