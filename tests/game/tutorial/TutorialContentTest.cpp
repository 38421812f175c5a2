#include <gtest/gtest.h>

#include <cmath>

#include "engine/data/SceneLoader.h"
#include "game/core/StoreKeys.h"
#include "game/tutorial/NavigateArrow.h"
#include "game/tutorial/Tutorial.h"
#include "tests/game/ContentWorld.h"

using namespace engine;

namespace {

// A tutorial wired as a level scene describes it: a new player's first step shows, the arrow
// turns to the first building and its marker bobs; the factory then starts the shop step.
TEST(TutorialContentTest, ATutorialFromContentShowsTheFirstStepAndReactsToTheFactory) {
    game::test::ContentWorld content;
    World& world = content.world;
    LoadSceneFile(world, "tutorial/scene.json");
    world.RunFrames(2, 0.02f);

    ASSERT_NE(game::Tutorial::singleton.Get(), nullptr);
    SceneObject* arrowObject = world.Find("Demolisher/Arrow");
    ASSERT_NE(arrowObject, nullptr);
    auto* arrow = arrowObject->GetComponent<game::NavigateArrow>();
    SceneObject* building = world.Find("FirstBuilding");
    EXPECT_TRUE(world.Find("KillBlobsText"));
    EXPECT_EQ(arrow->smth.Get(), &building->transform());
    const Vec3 towards =
        glm::normalize(building->transform().position() - arrow->transform().position());
    EXPECT_NEAR(glm::dot(arrow->transform().forward(), towards), 1.0f, 1e-4f);

    // The marker over the building bobs with its content amplitude (1) and frequency (2).
    SceneObject* marker = world.Find("FirstBuilding/Marker");
    ASSERT_NE(marker, nullptr);
    world.RunFrames(20, 0.02f);
    const float shown = marker->transform().position().y;
    EXPECT_GT(std::abs(shown - 5.0f), 0.1f);
    EXPECT_LE(std::abs(shown - 5.0f), 1.0f + 1e-4f);

    world.Find("Demolisher")->transform().SetPosition(Vec3(20.0f, 0.0f, 0.0f));
    world.RunFrames(2, 0.02f);
    EXPECT_TRUE(world.Find("ShopArrow")) << "the factory started the shop step";
    EXPECT_EQ(arrow->smth.Get(), &world.Find("Shop")->transform());
    EXPECT_EQ(content.save.store().GetInt(game::StoreKeys::CanUseShop, 0), 1);
}

}  // namespace
