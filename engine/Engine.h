#pragma once

// The engine's start-up in one place: every engine content type registered, and the systems
// every game world runs. The executable, the bot and end-to-end tests use this; module tests
// add just the systems they exercise.

namespace engine {

class World;

// Input first in the frame; tweens before the physics world within a physics step. Scene
// loading and rendering need more than a world (a build list, a window) and are added by the
// caller.
void InstallEngineSystems(World& world);

// Registers every engine component and asset type with ComponentRegistry::Instance(), each
// module through its own <Module>Types.h. Safe to call more than once.
void RegisterEngineTypes();

}  // namespace engine
