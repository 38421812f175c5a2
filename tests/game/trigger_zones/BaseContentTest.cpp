#include <gtest/gtest.h>

#include "engine/data/SceneLoader.h"
#include "game/core/BaseController.h"
#include "game/trigger_zones/BaseTriggerZone.h"
#include "game/trigger_zones/Factory.h"
#include "game/trigger_zones/NextLevelTriggerZone.h"
#include "game/trigger_zones/Shop.h"
#include "tests/game/ContentWorld.h"

using namespace engine;

namespace {

// A base as a level scene describes it: the controller lists what the scene wired, the
// factory takes its price from the tuning, and the cameras follow the base zone.
TEST(BaseContentTest, ABaseFromContentIsWiredAndSwitchesTheCameras) {
    game::test::ContentWorld content;
    World& world = content.world;
    LoadSceneFile(world, "scenes/game/base.json");
    world.RunFrames(1, 0.02f);

    auto* base = world.Find("Base")->GetComponent<game::BaseController>();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->BaseTriggerZone(), world.Find("Base")->GetComponent<game::BaseTriggerZone>());
    ASSERT_NE(base->Factory(), nullptr);
    EXPECT_NE(base->Shop(), nullptr);
    EXPECT_NE(base->NextLevelTriggerZone(), nullptr);
    EXPECT_EQ(base->BaseFrontWall().Get(), &base->transform().Find("FrontWall")->sceneObject());
    EXPECT_EQ(base->Factory()->BlobPrice, 4);
    EXPECT_EQ(base->Factory()->Container(), &world.Find("Base/Factory/Intake")->transform());

    SceneObject* mainCamera = world.Find("Cameras/MainPlayerCamera");
    SceneObject* baseCamera =
        &mainCamera->transform().parent()->Find("BasePlayerCamera")->sceneObject();
    SceneObject* vehicle = world.Find("Demolisher");
    vehicle->transform().SetPosition(Vec3(0.0f));
    world.RunFrames(2, 0.02f);
    EXPECT_FALSE(mainCamera->activeSelf());
    EXPECT_TRUE(baseCamera->activeSelf());
    vehicle->transform().SetPosition(Vec3(-30.0f, 0.0f, 0.0f));
    world.RunFrames(2, 0.02f);
    EXPECT_TRUE(mainCamera->activeSelf());
    EXPECT_FALSE(baseCamera->activeSelf());
}

}  // namespace
