#include "engine/data/EngineTypes.h"

#include "engine/data/ComponentRegistry.h"

namespace engine {

void RegisterEngineTypes() {
    [[maybe_unused]] ComponentRegistry& registry = ComponentRegistry::Instance();
    // The modules' registration functions are called here once each module provides its own:
    // RegisterPhysicsTypes, RegisterMotionTypes, RegisterViewTypes, RegisterServicesTypes.
}

}  // namespace engine
