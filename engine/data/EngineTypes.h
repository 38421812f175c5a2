#pragma once

// Registration of every engine component and asset type with the content registry. Each module
// registers its own types in one function; RegisterEngineTypes calls them all.

namespace engine {

class ComponentRegistry;

void RegisterPhysicsTypes(ComponentRegistry& registry);   // engine/physics/PhysicsTypes.cpp
void RegisterMotionTypes(ComponentRegistry& registry);    // engine/motion/MotionTypes.cpp
void RegisterViewTypes(ComponentRegistry& registry);      // engine/view/ViewTypes.cpp
void RegisterServicesTypes(ComponentRegistry& registry);  // engine/services/ServicesTypes.cpp

// Registers every engine type with ComponentRegistry::Instance(). Safe to call more than once.
void RegisterEngineTypes();

}  // namespace engine
