#include <gtest/gtest.h>

#include "game/tutorial/ArrownController.h"
#include "game/tutorial/NavigateArrow.h"
#include "tests/game/ui/HudScene.h"

namespace {

// The in-game menu's real island completion: 2 s of real time after the island is complete
// the arrow points the way back to the base, and moving on to the next island hides it again.
TEST(ArrowsIslandTest, ACompletedIslandShowsTheWayUntilThePlayerMovesOn) {
    hudtest::HudScene hud;
    hud.Build();
    game::NavigateArrow* arrow = nullptr;
    engine::SceneObject* bridge = nullptr;
    engine::SceneObject* marker = nullptr;
    {
        engine::World& w = hud.scene.world;
        engine::World::ActivationBatch batch(w);
        arrow = &w.CreateObject("Arrow").AddComponent<game::NavigateArrow>();
        arrow->sceneObject().SetActive(false);
        bridge = &w.CreateObject("Bridge");
        marker = &w.CreateObject("NextLevelZoneArrow");
        marker->SetActive(false);
        auto& arrows = w.CreateObject("Arrows").AddComponent<game::ArrownController>();
        using game::test::SetField;
        SetField(arrows, "_navigateArrow", &arrow->sceneObject());
        SetField(arrows, "_bridge", bridge);
        SetField(arrows, "_nextLevelZone", hud.zone);
        SetField(arrows, "_nextLevelZoneArrow", marker);
    }
    hud.Run(0.1f);

    hud.BreakParts(0, 6);
    ASSERT_TRUE(hud.zone->activeSelf()) << "the island is complete";
    EXPECT_FALSE(arrow->sceneObject().activeSelf()) << "not while the screen shows";
    hud.Run(2.1f);
    EXPECT_TRUE(arrow->sceneObject().activeSelf());
    EXPECT_EQ(arrow->smth.Get(), &bridge->transform());
    EXPECT_TRUE(marker->activeSelf());

    hud.menu->NextIsland();
    hud.Run(0.1f);
    EXPECT_FALSE(arrow->sceneObject().activeSelf());
    EXPECT_FALSE(marker->activeSelf());
}

}  // namespace
