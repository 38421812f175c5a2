#include "engine/Engine.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/motion/Tween.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/view/Input.h"

namespace engine {

void InstallEngineSystems(World& world) {
    Input::Of(world);
    TweenManager::Of(world);
    if (!world.GetSystem<PhysicsWorld>()) world.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);
}

void RegisterEngineTypes() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    RegisterPhysicsTypes(registry);
    RegisterMotionTypes(registry);
    RegisterViewTypes(registry);
    RegisterServicesTypes(registry);
}

}  // namespace engine
