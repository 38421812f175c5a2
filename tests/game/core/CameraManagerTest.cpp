/*
 * Checks how the camera manager switches between two virtual cameras as the vehicle enters and
 * leaves the base zone, and how a hit shakes the picture through the main camera's noise gain. The
 * fixture wires zone, controller, cameras and brain, then runs one frame before a test goes on.
 * The tests move a tagged body or call CameraShake, step the world by chosen frame times, and read
 * back the active flags, the brain's choice and the gain.
 */
#include <gtest/gtest.h>

#include "engine/view/VirtualCamera.h"
#include "game/core/BaseController.h"
#include "game/core/CameraManager.h"
#include "game/trigger_zones/BaseTriggerZone.h"
#include "tests/game/GameScene.h"
#include "tests/game/trigger_zones/ZoneTestSupport.h"

using engine::Vec3;
using game::test::SetField;
using namespace zone_test;

namespace {

class CameraManagerTest : public ::testing::Test {
protected:
    // The base (its zone and controller on one root), the follow camera with noise, the base
    // camera switched off as scenes start, and the brain that shows the live one at once.
    void Build() {
        scene.Build([&] {
            engine::World& w = scene.world;
            engine::SceneObject& baseObject = MakeZone(w, "Base", Vec3(0.0f));
            zone = &baseObject.AddComponent<game::BaseTriggerZone>();
            base = &baseObject.AddComponent<game::BaseController>();

            mainCamera = &w.CreateObject("MainPlayerCamera").AddComponent<engine::VirtualCamera>();
            baseCamera = &w.CreateObject("BasePlayerCamera").AddComponent<engine::VirtualCamera>();
            // With both cameras active the brain would have two to choose from; leaving one makes
            // the main camera the expected first choice.
            baseCamera->sceneObject().SetActive(false);
            brain = &w.CreateObject("MainCamera").AddComponent<engine::CameraBrain>();
            brain->SetBlendTime(0.0f);

            SetField(*scene.cameras, "_baseTriggerZone", &baseObject);
            SetField(*scene.cameras, "_mainPlayerCamera", &mainCamera->sceneObject());
            SetField(*scene.cameras, "_basePlayerCamera", &baseCamera->sceneObject());
        });
        scene.world.RunFrames(1);
    }

    // Reads the main camera whichever camera is live; the hidden-camera test relies on this.
    float Gain() const { return mainCamera->noise().amplitudeGain; }

    testscene::GameScene scene;
    game::BaseTriggerZone* zone = nullptr;
    game::BaseController* base = nullptr;
    engine::VirtualCamera* mainCamera = nullptr;
    engine::VirtualCamera* baseCamera = nullptr;
    engine::CameraBrain* brain = nullptr;
};

TEST_F(CameraManagerTest, TheBaseCameraIsLiveWhileTheVehicleIsInTheBase) {
    Build();
    EXPECT_EQ(base->BaseTriggerZone(), zone) << "found on the controller's own object";
    EXPECT_EQ(brain->activeCamera(), mainCamera);

    engine::SceneObject& vehicle = MakeBody(scene.world, "Vehicle", {"Player"}, Outside);
    // One frame with the body still outside, so that the move to the origin is a real entry into
    // the zone.
    scene.world.RunFrames(1, 0.02f);
    MoveTo(scene.world, vehicle, Vec3(0.0f));
    EXPECT_FALSE(mainCamera->sceneObject().activeSelf());
    EXPECT_TRUE(baseCamera->sceneObject().activeSelf());
    EXPECT_EQ(brain->activeCamera(), baseCamera);

    MoveTo(scene.world, vehicle, Outside);
    EXPECT_TRUE(mainCamera->sceneObject().activeSelf());
    EXPECT_FALSE(baseCamera->sceneObject().activeSelf());
    EXPECT_EQ(brain->activeCamera(), mainCamera);
}

TEST_F(CameraManagerTest, AHitShakesAtFullStrengthUntilItsTimeHasPassedThenStops) {
    // At the game's own 60 frames per second, six frames make the 0.1 s of a hit.
    const struct {
        float frameTime;
        int framesToEnd;
    } cases[] = {{1.0f / 60.0f, 6}, {0.02f, 5}, {1.0f / 30.0f, 3}, {0.03f, 4}};
    Build();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameTime);
        scene.cameras->CameraShake(5.0f, 0.1f);
        EXPECT_EQ(Gain(), 5.0f);
        // Full gain is expected on each frame but the last: at 0.03 s, three frames make 0.09 s,
        // still short of 0.1 s, and the fourth passes it.
        for (int frame = 1; frame < c.framesToEnd; ++frame) {
            scene.world.RunFrames(1, c.frameTime);
            EXPECT_EQ(Gain(), 5.0f) << "frame " << frame;
        }
        scene.world.RunFrames(1, c.frameTime);
        EXPECT_EQ(Gain(), 0.0f);
    }

    // A new hit while one runs restarts the strength and the time.
    scene.cameras->CameraShake(5.0f, 0.1f);
    // The first shake has used 0.08 s when the second starts. After another 0.08 s the first would
    // be over, so a gain of 3 shows a fresh 0.1 s, which the fifth frame completes.
    scene.world.RunFrames(4, 0.02f);
    scene.cameras->CameraShake(3.0f, 0.1f);
    scene.world.RunFrames(4, 0.02f);
    EXPECT_EQ(Gain(), 3.0f);
    scene.world.RunFrames(1, 0.02f);
    EXPECT_EQ(Gain(), 0.0f);

    // With no shake running, frames leave the noise alone.
    mainCamera->noise().amplitudeGain = 0.5f;
    // 0.5 is neither zero nor a strength used above, so a manager that kept writing the gain while
    // idle would be noticed.
    scene.world.RunFrames(10, 0.02f);
    EXPECT_EQ(Gain(), 0.5f);
}

TEST_F(CameraManagerTest, AShakeWhileTheBaseCameraIsLiveRunsOnTheHiddenMainCamera) {
    Build();
    engine::SceneObject& vehicle = MakeBody(scene.world, "Vehicle", {"Player"}, Outside);
    scene.world.RunFrames(1, 0.02f);
    MoveTo(scene.world, vehicle, Vec3(0.0f));
    ASSERT_EQ(brain->activeCamera(), baseCamera);
    scene.cameras->CameraShake(5.0f, 0.1f);
    EXPECT_EQ(Gain(), 5.0f);
    EXPECT_EQ(baseCamera->noise().amplitudeGain, 0.0f);
    // Five frames of 0.02 s make the full 0.1 s, so the countdown has to go on while the main
    // camera's object is inactive.
    scene.world.RunFrames(5, 0.02f);
    EXPECT_EQ(Gain(), 0.0f);
}

}  // namespace
