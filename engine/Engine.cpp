#include "engine/Engine.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/SceneManager.h"
#include "engine/motion/Animator.h"
#include "engine/motion/MotionTypes.h"
#include "engine/motion/Tween.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/ServicesTypes.h"
#include "engine/view/Input.h"
#include "engine/view/Joystick.h"
#include "engine/view/ViewTypes.h"
#include "engine/view/VirtualCamera.h"

namespace engine {
namespace {

// Changes of the save that met another program's lock are retried at the end of every frame,
// so they reach the file soon after the lock is free even when the game writes nothing new.
class SaveRetry final : public WorldSystem {
public:
    static constexpr int SystemOrder = 9000;
    void EndOfFrame() override { RetrySaveWrites(); }
};

}  // namespace

// The engine's orders as ARCHITECTURE.md lists them. Systems run by SystemOrder in every phase;
// components by ExecutionOrder (lower first).
static_assert(Input::SystemOrder == -100, "pointer and key events dispatched before anything");
static_assert(TweenManager::SystemOrder == 100 && PhysicsWorld::SystemOrder == 200,
              "physics tweens move bodies before the physics world steps");
static_assert(SceneManager::SystemOrder == 10000, "a pending scene load replaces the scene last");
static_assert(Component::ExecutionOrder == 0, "the default");
static_assert(Joystick::ExecutionOrder == -1000, "the axes are read before the updates use them");
static_assert(Animator::ExecutionOrder == 9000, "clips pose objects after ordinary updates");
static_assert(CameraBrain::ExecutionOrder == 10000, "the camera follows every other late update");

void InstallEngineSystems(World& world) {
    Input::Of(world);
    TweenManager::Of(world);
    if (!world.GetSystem<PhysicsWorld>()) world.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);
    if (!world.GetSystem<SaveRetry>()) world.AddSystem<SaveRetry>(SaveRetry::SystemOrder);
}

void RegisterEngineTypes() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    RegisterPhysicsTypes(registry);
    RegisterMotionTypes(registry);
    RegisterViewTypes(registry);
    RegisterServicesTypes(registry);
}

}  // namespace engine
