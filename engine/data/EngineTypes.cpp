/*
 * Passes the shared component registry to the physics, motion, view and services modules, which
 * register their types.
 */
#include "engine/data/EngineTypes.h"

#include "engine/data/ComponentRegistry.h"

namespace engine {

void RegisterEngineTypes() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    RegisterPhysicsTypes(registry);
    RegisterMotionTypes(registry);
    RegisterViewTypes(registry);
    RegisterServicesTypes(registry);
}

}  // namespace engine
