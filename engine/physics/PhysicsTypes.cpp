#include "engine/physics/PhysicsTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Physics.h"
#include "engine/view/Rendering.h"

namespace engine {

void RegisterPhysicsTypes(ComponentRegistry& registry) {
    registry.Register<Rigidbody>("Rigidbody");
    registry.Register<Collider>("Collider");
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    registry.Register<MeshCollider>("MeshCollider");
    registry.Register<BallJoint>("BallJoint");
    registry.Register<DistanceLimit>("DistanceLimit");
    registry.RegisterAsset<LayerCollisionMatrix>("LayerCollisionMatrix");
    // Mesh colliders without a mesh of their own take their object's mesh filter's.
    MeshCollider::SetMeshSource([](const SceneObject& o) -> MeshHandle {
        const MeshFilter* filter = o.GetComponent<MeshFilter>();
        return filter ? filter->sharedMesh() : nullptr;
    });
}

}  // namespace engine
