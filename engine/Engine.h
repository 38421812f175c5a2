#pragma once

// The engine's start-up in one place: every engine content type registered, and the systems
// every game world runs. The executable, the bot and end-to-end tests use this; module tests
// add just the systems they exercise.

namespace engine {

class ComponentRegistry;
class World;

// Input first in the frame; tweens before the physics world within a physics step. Scene
// loading and rendering need more than a world (a build list, a window) and are added by the
// caller.
void InstallEngineSystems(World& world);

// Registers every engine component and asset type with ComponentRegistry::Instance(). Safe to
// call more than once.
void RegisterEngineTypes();

// Each module registers its own types, in engine/<module>/<Module>Types.cpp.
void RegisterPhysicsTypes(ComponentRegistry& registry);
void RegisterMotionTypes(ComponentRegistry& registry);
void RegisterViewTypes(ComponentRegistry& registry);
void RegisterServicesTypes(ComponentRegistry& registry);

}  // namespace engine
