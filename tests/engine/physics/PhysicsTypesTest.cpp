#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/core/Core.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Physics.h"
#include "engine/view/Rendering.h"

using namespace engine;

namespace {

TEST(PhysicsTypesTest, ContentMakesEveryPhysicsTypeAndMeshCollidersUseTheMeshFilter) {
    RegisterEngineTypes();
    auto& registry = ComponentRegistry::Instance();
    World world;
    auto& physics = world.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);
    for (const char* name : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider",
                             "MeshCollider", "BallJoint", "DistanceLimit"}) {
        const ComponentTypeEntry* type = registry.FindComponentType(name);
        ASSERT_NE(type, nullptr) << name;
        ASSERT_NE(type->add, nullptr) << name;
        EXPECT_NE(type->fields, nullptr) << name;
    }
    EXPECT_NE(registry.FindAssetType("LayerCollisionMatrix"), nullptr);

    SceneObject& ball = world.CreateObject("ball");
    ball.transform().SetPosition(Vec3(0, 10, 0));
    ball.AddComponent<MeshFilter>().SetPrimitive(PrimitiveType::Sphere);
    auto& hull = static_cast<MeshCollider&>(*registry.FindComponentType("MeshCollider")->add(ball));
    world.RunFrames(1);
    EXPECT_EQ(hull.mesh(), ball.GetComponent<MeshFilter>()->sharedMesh());
    ASSERT_EQ(physics.OverlapSphere(Vec3(0, 10.45f, 0), 0.02f), 1);  // diameter 1, on its surface
    EXPECT_EQ(physics.OverlapSphere(Vec3(0, 10.6f, 0), 0.05f), 0);
}

}  // namespace
