#pragma once

namespace engine {

class ComponentRegistry;

// Registers rigid bodies, colliders, joints, the distance limit and the layer matrix asset; mesh
// colliders without a mesh of their own take their object's mesh filter's.
void RegisterPhysicsTypes(ComponentRegistry& registry);

}  // namespace engine
