/*
 * Exercises the virtual cameras and the brain that moves the real camera to the pose of the chosen
 * one. The fixture has a main virtual camera that follows the player and a base one that starts
 * switched off. Tests change activation, priority or noise, then read the current camera or the
 * resulting pose; the brain's part needs frames to run, while Current and Pose answer directly.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/view/Rendering.h"
#include "engine/view/VirtualCamera.h"

using namespace engine;

namespace {

class CameraTest : public ::testing::Test {
protected:
    CameraTest() {
        main.SetTag("MainCamera");
        main.AddComponent<Camera>();
        player.transform().SetPosition(Vec3(5.0f, 0.0f, 5.0f));
        mainCam.SetFollow(&player.transform());
        mainCam.SetFollowOffset(Vec3(0.0f, 10.0f, -10.0f));
        mainCam.SetLookAt(&player.transform());
        baseObject.transform().SetPosition(Vec3(100.0f, 20.0f, 0.0f));
        baseCam.SetFieldOfView(40.0f);
        // Ties go to the latest activated camera, so the base camera, created last, would win the
        // first frame if it stayed on.
        baseObject.SetActive(false);
        brain.SetBlendTime(1.0f);
    }
    // Members initialise in declaration order, so the world must stay first: the references below
    // are all made through it.
    World world;
    SceneObject& main = world.CreateObject("Main Camera");
    CameraBrain& brain = main.AddComponent<CameraBrain>();
    SceneObject& player = world.CreateObject("player");
    SceneObject& mainObject = world.CreateObject("main vcam");
    VirtualCamera& mainCam = mainObject.AddComponent<VirtualCamera>();
    SceneObject& baseObject = world.CreateObject("base vcam");
    VirtualCamera& baseCam = baseObject.AddComponent<VirtualCamera>();
};

TEST_F(CameraTest, BrainCutsToTheFirstCameraThenBlendsWhenTheActiveOneChanges) {
    world.RunFrames(1);
    EXPECT_EQ(brain.activeCamera(), &mainCam);
    // The player at (5, 0, 5) plus the offset (0, 10, -10), reached at once with no blend.
    EXPECT_EQ(main.transform().position(), Vec3(5.0f, 10.0f, -5.0f));
    EXPECT_EQ(Camera::Main(), main.GetComponent<Camera>());

    // As the base zone does: the main camera off, then the base camera on.
    mainObject.SetActive(false);
    baseObject.SetActive(true);
    world.RunFrames(31);  // the switch frame, then 0.5 s
    EXPECT_EQ(brain.activeCamera(), &baseCam);
    EXPECT_TRUE(brain.isBlending());
    const Vec3 halfway = main.transform().position();
    // Half of the one-second blend has passed, so x is (5 + 100) / 2 = 52.5. The field of view is
    // midway too: 50 lies between 60 and the base camera's 40.
    EXPECT_NEAR(halfway.x, 52.5f, 0.01f);  // the ease in and out is symmetric
    EXPECT_NEAR(main.GetComponent<Camera>()->fieldOfView(), 50.0f, 0.01f);

    world.RunFrames(30);
    EXPECT_FALSE(brain.isBlending());
    EXPECT_EQ(main.transform().position(), Vec3(100.0f, 20.0f, 0.0f));
    EXPECT_EQ(main.GetComponent<Camera>()->fieldOfView(), 40.0f);
}

TEST_F(CameraTest, HigherPriorityWinsAndTiesGoToTheLatestActivated) {
    baseObject.SetActive(true);
    world.RunFrames(1);
    EXPECT_EQ(VirtualCamera::Current(), &baseCam);
    mainCam.SetPriority(20);
    // The new priority counts at once, with no frame run in between.
    EXPECT_EQ(VirtualCamera::Current(), &mainCam);
}

TEST_F(CameraTest, NoiseAddsNothingAtGainZeroAndShakesOtherwise) {
    const CameraPose still = mainCam.Pose(0.0);
    for (double t : {0.3, 1.7, 4.2}) {
        const CameraPose p = mainCam.Pose(t);
        EXPECT_EQ(p.position, still.position);
        EXPECT_EQ(p.rotation, still.rotation);
    }
    mainCam.noise().amplitudeGain = 5.0f;
    mainCam.noise().frequencyGain = 3.0f;
    float moved = 0.0f;
    // The largest of three samples is used because noise can pass close to zero at a single
    // moment.
    for (double t : {0.3, 1.7, 4.2})
        moved = std::max(moved, glm::distance(mainCam.Pose(t).position, still.position));
    EXPECT_GT(moved, 0.01f);
    // The limit is 1.0. With each axis within 5 x 0.1 = 0.5, the distance stays below 0.5 x
    // sqrt(3), about 0.87.
    EXPECT_LT(moved, 5.0f * 0.1f * 2.0f);  // bounded by gain x amplitude per axis
    mainCam.noise().amplitudeGain = 0.0f;
    EXPECT_EQ(mainCam.Pose(1.7).position, still.position);
}

}  // namespace
