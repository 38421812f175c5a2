/*
 * Exercises small game behaviours by building a throwaway World per case, adding a component to an
 * object, stepping frames and reading back the result. Most effects are read from the component or
 * its transform, but the quitting flag and the published camera are read through static calls,
 * outside any one World. Those checks therefore depend on the order of calls within the test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Core.h"
#include "engine/view/Rendering.h"
#include "game/utils/SmallBehaviours.h"

using namespace engine;
using namespace game;

namespace {

TEST(SmallBehavioursTest, QuittingReadsTrueOnlyOnceTheApplicationQuits) {
    // Runs before the first check because Quitting() is not tied to the World built below.
    ApplicationExt::GameInit();
    World world;
    world.CreateObject("Anything");
    world.RunFrames(10);
    EXPECT_FALSE(ApplicationExt::Quitting());
    world.SendApplicationQuit();
    EXPECT_TRUE(ApplicationExt::Quitting());
}

TEST(SmallBehavioursTest, KeepAcrossScenesMarksItsWholeTree) {
    World world;
    SceneObject& root = world.CreateObject("Root");
    SceneObject& child = world.CreateObject("Child", &root.transform());
    EXPECT_FALSE(root.surviveSceneLoads());
    // Added to the child on purpose: the mark has to travel up to the root.
    child.AddComponent<KeepAcrossScenes>();
    EXPECT_TRUE(root.surviveSceneLoads());
}

TEST(SmallBehavioursTest, MainCameraPublishesItsCameraAddingOneWhenMissing) {
    World world;
    EXPECT_EQ(MainCamera::Camera(), nullptr);
    SceneObject& bare = world.CreateObject("Bare");
    bare.AddComponent<MainCamera>();
    ASSERT_NE(bare.GetComponent<Camera>(), nullptr);
    EXPECT_EQ(MainCamera::Camera(), bare.GetComponent<Camera>());

    SceneObject& other = world.CreateObject("Other");
    Camera& cam = other.AddComponent<Camera>();
    other.AddComponent<MainCamera>();
    EXPECT_EQ(MainCamera::Camera(), &cam);
    // Bare and its camera are still alive here, so the null below also shows there is no fallback
    // to the earlier camera.
    world.Destroy(other);
    world.RunFrames(1);
    EXPECT_EQ(MainCamera::Camera(), nullptr) << "never cleared, but a gone camera reads empty";

    // Woken with the rest of a scene, as a load wakes it.
    SceneObject* loaded = nullptr;
    {
        // The inner scope ends the batch before the frame runs; the pointer is declared outside so
        // it can be checked afterwards.
        World::ActivationBatch batch(world);
        loaded = &world.CreateObject("Loaded");
        loaded->AddComponent<MainCamera>();
    }
    world.RunFrames(1);
    ASSERT_NE(loaded->GetComponent<Camera>(), nullptr);
    EXPECT_EQ(MainCamera::Camera(), loaded->GetComponent<Camera>());
    EXPECT_TRUE(loaded->GetComponent<Camera>()->isActiveAndEnabled());
}

TEST(SmallBehavioursTest, TheRotatorTurnsByItsEulersEveryPhysicsStep) {
    for (float step : {0.02f, 0.01f}) {
        SCOPED_TRACE(step);
        World world;
        world.clock().fixedDeltaTime = step;
        auto& rotator = world.CreateObject("Spinner").AddComponent<RotatorPhysicsStep>();
        rotator.eulers = {0, 2, 0};
        // Ten and a half steps of time keeps the count away from a step boundary; ten steps would
        // give 20 degrees.
        world.RunFrames(1, step * 10.5f);
        const uint64_t steps = world.clock().physicsStepCount;
        // Without this, zero steps would pass the angle check as 0 against 0.
        ASSERT_GE(steps, 9u);
        EXPECT_NEAR(rotator.transform().localEulerAngles().y, 2.0f * static_cast<float>(steps),
                    1e-3)
            << "2 degrees per step whatever its length";
    }
}

TEST(SmallBehavioursTest, TheScalerReachesItsTargetOverItsDurationAndStops) {
    World world;
    auto& scaler = world.CreateObject("Pop").AddComponent<ScalerSmooth>();
    EXPECT_FALSE(scaler.enabled()) << "idle when added";
    scaler.SetTargetScale(0.0f);
    EXPECT_FALSE(scaler.enabled()) << "the target starts at zero";

    scaler.transform().SetLocalScale(Vec3(0.0f));
    scaler.SetTargetScale(1.0f);
    ASSERT_TRUE(scaler.enabled());
    std::vector<float> scales;
    // Each 0.1 s frame adds 0.4, so a full change takes 0.25 s; the third frame would reach 1.2
    // but stops at 1.
    for (int i = 0; i < 3; ++i) {
        world.RunFrames(1, 0.1f);
        scales.push_back(scaler.transform().localScale().x);
    }
    EXPECT_NEAR(scales[0], 0.4f, 1e-5);
    EXPECT_NEAR(scales[1], 0.8f, 1e-5);
    EXPECT_NEAR(scales[2], 1.0f, 1e-5);
    EXPECT_FALSE(scaler.enabled()) << "disabled on the frame it arrived";
    EXPECT_EQ(scaler.transform().localScale(), Vec3(1.0f));

    scaler.SetTargetScale(1.005f);
    EXPECT_FALSE(scaler.enabled()) << "within 0.01 of the target";

    // A new target mid-way starts from the scale reached so far.
    scaler.SetTargetScale(2.0f);
    world.RunFrames(1, 0.1f);
    EXPECT_NEAR(scaler.transform().localScale().x, 1.4f, 1e-5);
    scaler.SetTargetScale(0.0f);
    world.RunFrames(1, 0.1f);
    // From 1.4 towards 0, one frame covers 40 percent, leaving 0.84.
    EXPECT_NEAR(scaler.transform().localScale().y, 1.4f * 0.6f, 1e-5);
}

}  // namespace
