#pragma once

// The engine systems every game world runs, installed in one place: the executable, the bot
// and end-to-end tests use this; module tests add just the systems they exercise.

#include "engine/core/World.h"
#include "engine/motion/Tween.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/view/Input.h"

namespace engine {

// Input first in the frame; tweens before the physics world within a physics step. Scene
// loading and rendering need more than a world (a build list, a window) and are added by the
// caller.
inline void InstallEngineSystems(World& world) {
    Input::Of(world);
    TweenManager::Of(world);
    if (!world.GetSystem<PhysicsWorld>()) world.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);
}

}  // namespace engine
