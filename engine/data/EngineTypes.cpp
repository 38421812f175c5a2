#include "engine/data/EngineTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/data/SceneStarter.h"

namespace engine {

void RegisterEngineTypes() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    RegisterPhysicsTypes(registry);
    RegisterMotionTypes(registry);
    RegisterViewTypes(registry);
    RegisterServicesTypes(registry);
    registry.Register<SceneStarter>("SceneStarter");
}

}  // namespace engine
