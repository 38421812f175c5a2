#pragma once

#include "engine/core/Core.h"
#include "engine/view/Joystick.h"
#include "engine/view/UI.h"

namespace rubble::bot {

// How the bot acts: one finger on the on-screen stick and one for taps, pushed into the world's
// input as a player's touches would be.
class Hands {
public:
    explicit Hands(engine::World& world) : _world(world) {}

    // Holds the stick deflected along `direction` (`amount` of a full deflection, clamped);
    // lets go when there is no stick or no direction.
    void Steer(const engine::Joystick* stick, engine::Vec2 direction, float amount = 1.0f);
    void LetGo();
    void Tap(const engine::Button& b);

    // Whether the stick was let go since the flag was last cleared: a vehicle at rest then is
    // not stuck.
    bool restedSinceCheck = true;

private:
    engine::World& _world;
    bool _holding = false;
};

}  // namespace rubble::bot
