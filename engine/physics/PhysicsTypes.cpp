#include "engine/data/ComponentRegistry.h"
#include "engine/data/EngineTypes.h"
#include "engine/physics/Physics.h"

namespace engine {

void RegisterPhysicsTypes(ComponentRegistry& registry) {
    registry.Register<Rigidbody>("Rigidbody");
    registry.Register<Collider>("Collider");
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    registry.Register<MeshCollider>("MeshCollider");
    registry.Register<BallJoint>("BallJoint");
    registry.RegisterAsset<LayerCollisionMatrix>("LayerCollisionMatrix");
}

}  // namespace engine
