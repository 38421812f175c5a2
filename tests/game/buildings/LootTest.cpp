/*
 * Runs loot items through a real World and checks three things: when they become collectable,
 * which visual variant they show and how the explosion throws them. Time moves only through
 * RunFrames with a step of 0.02 s, so delays can be counted in steps. The tests that depend on
 * steps or forces add the physics system before creating any loot.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "game/buildings/SomeItem.h"
#include "tests/game/gameplay/stack/ItemTestSupport.h"

using namespace engine;
using namespace game;
using namespace item_test;

namespace {

TEST(SomeItemTest, BecomesCollectableAtTheStepWhereOneSecondOfStepsHasPassed) {
    World world;
    world.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);
    SomeItem& loot = world.CreateObject("Loot").AddComponent<SomeItem>();
    ASSERT_NE(loot.GetComponent<Rigidbody>(), nullptr);  // required parts are added
    ItemConfigRef config = MakeConfig({1.0f, 2.0f});
    loot.Load(config);
    EXPECT_EQ(loot.ItemConfig(), config);
    int steps = 0;
    // The cap of 100 steps ends the loop if the loot never becomes ready. The expected count is 1
    // s / 0.02 s = 50.
    while (!loot.ReadyToCollect() && steps < 100) {
        world.RunFrames(1, 0.02f);
        ++steps;
    }
    EXPECT_EQ(steps, 50);

    // Loading again restarts the delay; while inactive the delay does not run.
    loot.Load(config);
    EXPECT_FALSE(loot.ReadyToCollect());
    loot.sceneObject().SetActive(false);
    // 60 steps are 1.2 s, longer than the delay, so a delay that ran while inactive would already
    // be over.
    world.RunFrames(60, 0.02f);
    loot.sceneObject().SetActive(true);
    EXPECT_FALSE(loot.ReadyToCollect());
    world.RunFrames(50, 0.02f);
    EXPECT_TRUE(loot.ReadyToCollect());
}

TEST(SomeItemTest, ReloadingDrawsTheVariantAnew) {
    World world;
    SomeItem& loot = world.CreateObject("Loot").AddComponent<SomeItem>();
    ItemConfigRef config = MakeConfig({1.0f, 1.0f});
    config->Visuals()[1].templateRenderer.primitive = PrimitiveType::Sphere;
    config->Visuals()[1].OnMeshRendererChanged();
    bool sawBox = false, sawSphere = false;
    // If both variants are equally likely, twenty loads show just one of them about twice in a
    // million runs.
    for (int i = 0; i < 20; ++i) {
        loot.Load(config);
        const PrimitiveType shown =
            loot.GetComponent<MeshFilter>()->sharedMesh() == Mesh::Primitive(PrimitiveType::Box)
                ? PrimitiveType::Box
                : PrimitiveType::Sphere;
        sawBox = sawBox || shown == PrimitiveType::Box;
        sawSphere = sawSphere || shown == PrimitiveType::Sphere;
    }
    EXPECT_TRUE(sawBox && sawSphere);
}

TEST(SomeItemTest, TheExplosionPushesUpAndSidewaysWithinASquare) {
    World world;
    world.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);
    bool sawWideCorner = false;
    for (int i = 0; i < 30; ++i) {
        SomeItem& loot = world.CreateObject("Loot").AddComponent<SomeItem>();
        auto* body = loot.GetComponent<Rigidbody>();
        // Without gravity the vertical velocity comes from the explosion force alone.
        body->SetUseGravity(false);
        loot.AddExplosionForce();
        world.RunFrames(1, 0.02f);
        // A force of 5000 over one 0.02 s step on a unit mass: 100 units per second per 5000.
        const Vec3 v = body->velocity() / (0.02f / body->mass());
        EXPECT_NEAR(v.y, 5000.0f, 1.0f);
        EXPECT_LE(std::abs(v.x), 5000.0f + 1.0f);
        EXPECT_LE(std::abs(v.z), 5000.0f + 1.0f);
        // With each axis limited to 5000, a length above 5000 needs large x and z together, up to
        // about 7071 at a corner.
        sawWideCorner = sawWideCorner || std::hypot(v.x, v.z) > 5000.0f;
        Destroy(loot.sceneObject());
    }
    EXPECT_TRUE(sawWideCorner);  // the corners of the square, outside the circle, are reached
}

}  // namespace
