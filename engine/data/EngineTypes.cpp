#include "engine/data/EngineTypes.h"

#include "engine/data/ComponentRegistry.h"

namespace engine {

void RegisterEngineTypes() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    // The modules' registration functions are called here once each module provides its own:
    // RegisterPhysicsTypes still to come.
    RegisterMotionTypes(registry);
    RegisterViewTypes(registry);
    RegisterServicesTypes(registry);
}

}  // namespace engine
