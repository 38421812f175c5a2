#include <gtest/gtest.h>

#include "engine/data/SceneLoader.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/Analytics.h"
#include "engine/view/Input.h"
#include "game/buildings/BuildPart.h"
#include "game/core/GameManager.h"
#include "game/ui/InGameMenu.h"
#include "tests/game/ContentWorld.h"

using namespace engine;

namespace {

constexpr float Frame = 1.0f / 60.0f;

// The menu wired in a scene file: a break completes the island, the vehicle drives into the
// opened zone, and a press on the slid-in button, bound by name to NextIsland, moves on.
TEST(HudContentTest, ABoundNextLevelButtonMovesOnFromAContentScene) {
    game::test::ContentWorld content;
    World& world = content.world;
    AnalyticsRecorder& analytics = *content.analytics;
    world.GetSystem<PhysicsWorld>()->SetGravity(Vec3(0.0f));
    LoadSceneFile(world, "hud/level.json");
    auto run = [&](float s) { world.RunFrames(static_cast<int>(s / Frame + 0.5f), Frame); };
    run(0.1f);

    game::InGameMenu* menu = world.Find("UI/InGameMenu")->GetComponent<game::InGameMenu>();
    ASSERT_EQ(menu->BuildPartsCount(), 2);
    world.Find("Island0/Buildings/House/Wall0/Part")->GetComponent<game::BuildPart>()->HP = 0.0f;
    run(0.3f);
    SceneObject* congrats = world.Find("UI/InGameMenu/Congratulations");
    ASSERT_TRUE(congrats && congrats->activeSelf());
    EXPECT_TRUE(world.Find("UI/InGameMenu/Star1")->activeSelf());
    EXPECT_TRUE(world.Find("Base/NextLevelZone")->activeSelf());

    world.Find("Vehicle")->transform().SetPosition(Vec3(0.0f, 0.0f, -50.0f));
    run(0.6f);
    SceneObject* button = world.Find("UI/InGameMenu/NextLevelButton");
    ASSERT_FLOAT_EQ(button->transform().position().y, 840.0f);

    analytics.calls.clear();
    Input* input = world.GetSystem<Input>();
    input->PushPointer({PointerEvent::Type::Down, 0, Vec2(540.0f, 840.0f)});
    input->PushPointer({PointerEvent::Type::Up, 0, Vec2(540.0f, 840.0f)});
    run(2 * Frame);
    EXPECT_EQ(game::GameManager::Instance->CurrentIslandNumber, 1);
    ASSERT_EQ(analytics.calls.size(), 1u);
    EXPECT_EQ(analytics.calls[0].name, "LEVEL_STARTED");
    EXPECT_EQ(analytics.calls[0].params.at("LEVEL_NUMBER"), "2");
    EXPECT_FALSE(world.Find("UI/InGameMenu/Star1")) << "the stars are off again";
}

}  // namespace
