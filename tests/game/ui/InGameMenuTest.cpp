#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/motion/Tween.h"
#include "game/core/StoreKeys.h"
#include "game/level_management/SceneCycle.h"
#include "tests/game/trigger_zones/ZoneTestSupport.h"
#include "tests/game/ui/HudScene.h"

using engine::Vec3;
using game::StoreKeys;
using hudtest::HudScene;
using hudtest::IslandSpec;

namespace {

using Strings = std::vector<std::string>;

// Ten parts and a threshold of 0.6: each break animates the bar for 0.2 s towards broken /
// counted; the sixth completes the island once its animation ends, the eighth lights the
// second star (0.8), the ninth the third (0.9); later breaks never report the island again.
TEST(InGameMenuTest, BreaksFillTheBarCompleteTheIslandAndLightTheStars) {
    HudScene hud;
    hud.scene.save.store().SetInt(StoreKeys::LevelCounter, 3);
    hud.Build();
    hud.Run(0.1f);
    ASSERT_EQ(hud.menu->BuildPartsCount(), 10) << "the parts count themselves at scene start";
    hud.analytics().calls.clear();

    struct Step {
        int brokenAfter;
        bool first, second, third, completed;
    };
    const Step steps[] = {
        {1, false, false, false, false}, {5, false, false, false, false},
        {6, true, false, false, true},   {7, true, false, false, true},
        {8, true, true, false, true},    {9, true, true, true, true},
        {10, true, true, true, true},
    };
    int broken = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("after " + std::to_string(s.brokenAfter) + " breaks");
        while (broken < s.brokenAfter - 1)
            hud.Break(0, broken++);
        hud.Run(0.3f);
        const float before = hud.fill();
        hud.Break(0, broken++);
        const float target = static_cast<float>(s.brokenAfter) / 10.0f;
        hud.Run(0.1f);
        EXPECT_GT(hud.fill(), before);
        EXPECT_LT(hud.fill(), target) << "halfway through its 0.2 s";
        if (s.completed && s.brokenAfter == 6) {
            EXPECT_FALSE(hud.congrats->activeSelf()) << "not before the bar arrives";
            EXPECT_TRUE(hud.LevelEvents().empty());
        }
        hud.Run(0.15f);
        EXPECT_FLOAT_EQ(hud.fill(), target);
        EXPECT_EQ(hud.stars[0]->activeSelf(), s.first);
        EXPECT_EQ(hud.stars[1]->activeSelf(), s.second);
        EXPECT_EQ(hud.stars[2]->activeSelf(), s.third);
        EXPECT_EQ(hud.LevelEvents(), s.completed ? Strings{"LEVEL_COMPLETE 3"} : Strings{})
            << "once per island";
    }
    EXPECT_EQ(hud.menu->BrokenBuildPartsCount(), 10);
}

// A break while no part is counted aims the bar at nothing rather than dividing by zero, which
// would complete an island nobody has touched.
TEST(InGameMenuTest, ABreakWithNoPartCountedLeavesTheBarEmpty) {
    HudScene hud;
    hud.Build();
    hud.Run(0.1f);
    hud.analytics().calls.clear();
    hud.menu->SetBuildPartsCount(0);
    hud.Break(0, 0);
    hud.Run(0.3f);
    EXPECT_EQ(hud.menu->BrokenBuildPartsCount(), 1);
    EXPECT_FLOAT_EQ(hud.fill(), 0.0f);
    EXPECT_TRUE(hud.LevelEvents().empty());
    EXPECT_FALSE(hud.congrats->activeSelf());
}

// Completion opens the congratulation screen and the next-level zone; 2 s of real time later
// (also at time scale 0) the finish event fires and the screen shrinks away and switches off.
TEST(InGameMenuTest, CompletionShowsTheScreenOpensTheZoneAndFinishesAfterTwoRealSeconds) {
    HudScene hud;
    hud.Build();
    int finished = 0;
    hud.menu->OnCongratsFinishEvent.Subscribe([&] { ++finished; });
    hud.Run(0.1f);
    for (int i = 0; i < 5; ++i)
        hud.Break(0, i);
    hud.Break(0, 5);
    EXPECT_FALSE(hud.zone->activeSelf());
    hud.Run(0.25f);

    ASSERT_TRUE(hud.congrats->activeSelf());
    EXPECT_TRUE(hud.zone->activeSelf());
    for (engine::Animator* confetti : hud.confetti) {
        EXPECT_EQ(confetti->playingTrigger(), engine::Animator::StringToHash("Play"));
    }
    hud.Run(1.0f);
    EXPECT_FLOAT_EQ(hud.title->transform().localScale().x, 1.0f) << "grown in over 1 s";

    engine::Time::SetTimeScale(0.0f);
    hud.Run(0.8f);  // about 1.9 s of real time since completion
    EXPECT_EQ(finished, 0);
    hud.Run(0.2f);
    EXPECT_EQ(finished, 1);
    engine::Time::SetTimeScale(1.0f);
    hud.Run(0.6f);
    EXPECT_FALSE(hud.congrats->activeSelf());
    EXPECT_FLOAT_EQ(hud.title->transform().localScale().x, 0.0f);
    EXPECT_TRUE(hud.zone->activeSelf()) << "the zone stays open until the player moves on";
}

// The vehicle entering the open next-level zone slides the button in to y 300 over 0.5 s;
// leaving slides it out to -100. While the zone is closed nothing moves.
TEST(InGameMenuTest, NextLevelZoneSlidesTheButtonInAndOut) {
    HudScene hud;
    engine::SceneObject* vehicle = nullptr;
    hud.Build();
    vehicle = &zone_test::MakeBody(hud.scene.world, "Vehicle", {"Player"}, zone_test::Outside);
    hud.Run(0.1f);
    const Vec3 inZone = hud.zone->transform().position();
    auto buttonY = [&] { return hud.nextButton->transform().position().y; };

    zone_test::MoveTo(hud.scene.world, *vehicle, inZone);
    hud.Run(0.6f);
    EXPECT_FLOAT_EQ(buttonY(), -100.0f) << "the zone is closed before the island is complete";
    zone_test::MoveTo(hud.scene.world, *vehicle, zone_test::Outside);

    hud.BreakParts(0, 6);
    ASSERT_TRUE(hud.zone->activeSelf());
    zone_test::MoveTo(hud.scene.world, *vehicle, inZone);
    hud.Run(0.2f);
    EXPECT_GT(buttonY(), -100.0f);
    EXPECT_LT(buttonY(), 840.0f);
    hud.Run(0.3f);
    EXPECT_FLOAT_EQ(buttonY(), 840.0f);
    EXPECT_FLOAT_EQ(hud.nextButton->transform().position().x, 540.0f);

    zone_test::MoveTo(hud.scene.world, *vehicle, zone_test::Outside);
    hud.Run(0.5f);
    EXPECT_FLOAT_EQ(buttonY(), -100.0f);
}

// With a stored counter of 41: moving on from the first of three islands resets the progress,
// returns the island's lying loot, closes the base, advances and saves island and counter,
// reports "LEVEL_STARTED" with 42 and slides the islands; the next island then counts its own
// parts and completes on its own.
TEST(InGameMenuTest, NextIslandResetsAdvancesSavesAndSlidesTheIslands) {
    HudScene hud;
    hud.scene.save.store().SetInt(StoreKeys::LevelCounter, 41);
    hud.Build();
    int nextIslandEvents = 0, nextSceneEvents = 0;
    hud.menu->OnNextIslandEvent.Subscribe([&] { ++nextIslandEvents; });
    hud.menu->OnNextSceneActivate.Subscribe([&] { ++nextSceneEvents; });
    hud.Run(0.1f);
    EXPECT_EQ(hud.levelText->text(), "Level 41");

    hud.BreakParts(0, 8);
    ASSERT_EQ(hud.scene.gameManager->unreceiveItems.size(), 8u);
    std::vector<engine::ObjPtr<game::SomeItem>> loot = hud.scene.gameManager->unreceiveItems;
    hud.scene.gameManager->SetCashAmount(77);
    hud.analytics().calls.clear();

    hud.menu->NextIsland();
    EXPECT_EQ(hud.menu->BuildPartsCount(), 0);
    EXPECT_EQ(hud.menu->BrokenBuildPartsCount(), 0);
    EXPECT_FLOAT_EQ(hud.fill(), 0.0f) << "at once";
    EXPECT_TRUE(hud.scene.gameManager->unreceiveItems.empty());
    for (const auto& item : loot)
        EXPECT_FALSE(item->sceneObject().activeSelf());
    EXPECT_TRUE(hud.wall->activeSelf());
    EXPECT_EQ(hud.scene.gameManager->CurrentIslandNumber, 1);
    EXPECT_EQ(hud.levelText->text(), "Level 42");
    EXPECT_EQ(hud.scene.save.store().GetInt(StoreKeys::LevelCounter), 42);
    EXPECT_EQ(hud.scene.save.store().GetInt(StoreKeys::CurrentIslandNumber), 1);
    EXPECT_EQ(hud.scene.save.store().GetInt(StoreKeys::CashAmount), 77);
    EXPECT_FALSE(hud.zone->activeSelf());
    for (engine::SceneObject* star : hud.stars)
        EXPECT_FALSE(star->activeSelf());
    EXPECT_EQ(nextIslandEvents, 1);
    EXPECT_EQ(nextSceneEvents, 0);
    EXPECT_EQ(hud.LevelEvents(), Strings{"LEVEL_STARTED 42"});

    hud.Run(3.0f);
    EXPECT_NEAR(hud.islands[1]->transform().position().x, 100.0f, 60.0f) << "sliding";
    EXPECT_EQ(hud.menu->BuildPartsCount(), 0) << "the next island's parts wait for its arrival";
    hud.Run(3.1f);
    EXPECT_FLOAT_EQ(hud.islands[1]->transform().position().x, 0.0f);
    EXPECT_FALSE(hud.islands[0]->sceneObject().activeSelf());
    EXPECT_FALSE(hud.wall->activeSelf());
    hud.Run(0.1f);
    EXPECT_EQ(hud.menu->BuildPartsCount(), 10);

    hud.BreakParts(1, 6);
    EXPECT_TRUE(hud.congrats->activeSelf());
    EXPECT_EQ(hud.LevelEvents(), (Strings{"LEVEL_STARTED 42", "LEVEL_COMPLETE 42"}));
}

// Only a completed island moves on: a press before completion, or a second press while the
// button slides out, changes nothing.
TEST(InGameMenuTest, NextIslandMovesOnOncePerCompletedIsland) {
    HudScene hud;
    hud.Build();
    hud.Run(0.1f);
    hud.menu->NextIsland();
    EXPECT_EQ(hud.scene.gameManager->CurrentIslandNumber, 0);
    EXPECT_EQ(hud.menu->_levelCounter, 1);

    hud.BreakParts(0, 6);
    hud.menu->NextIsland();
    hud.Run(0.1f);
    hud.menu->NextIsland();
    EXPECT_EQ(hud.scene.gameManager->CurrentIslandNumber, 1);
    EXPECT_EQ(hud.menu->_levelCounter, 2);
    EXPECT_EQ(hud.scene.save.store().GetInt(StoreKeys::LevelCounter), 2);
    hud.Run(6.0f);
    EXPECT_FLOAT_EQ(hud.islands[1]->transform().position().x, 0.0f) << "one slide only";
}

// Finishing the last island of a scene moves no island: the progress is reset, the island
// number is saved as 0, OnNextIslandEvent comes before OnNextSceneActivate (which pays the
// cargo still on board), the scene number advances through 1 -> 2 -> 3 -> 1 and the loading
// scene (build index 4) replaces the level.
struct SceneCase {
    const char* name;
    int stored;  // 0: never stored
    int next;
};
void PrintTo(const SceneCase& c, std::ostream* os) {
    *os << c.name;
}
class LastIslandTest : public ::testing::TestWithParam<SceneCase> {};

TEST_P(LastIslandTest, LoadsTheNextSceneThroughTheLoadingScene) {
    HudScene hud({{0.6f, 10}, {0.5f, 2}});
    if (GetParam().stored != 0)
        hud.scene.save.store().SetInt(StoreKeys::CurrentSceneNumber, GetParam().stored);
    hud.scene.save.store().SetInt(StoreKeys::CurrentIslandNumber, 1);
    hud.scene.save.store().SetInt(StoreKeys::LevelCounter, 7);
    hud.Build();
    Strings order;
    hud.menu->OnNextIslandEvent.Subscribe([&] { order.push_back("next island"); });
    hud.menu->OnNextSceneActivate.Subscribe([&] {
        order.push_back("next scene");
        // The cargo controller sells the cargo still on board here.
        hud.scene.gameManager->SetCashAmount(hud.scene.gameManager->CashAmount() + 30);
    });
    hud.Run(3.2f);  // the catch-up slide to the saved island
    ASSERT_EQ(hud.menu->BuildPartsCount(), 2);
    hud.BreakParts(1, 1);
    ASSERT_TRUE(hud.zone->activeSelf());
    hud.analytics().calls.clear();
    const float lastX = hud.islands[1]->transform().position().x;

    hud.menu->NextIsland();
    EXPECT_EQ(order, (Strings{"next island", "next scene"}));
    EXPECT_EQ(hud.scene.gameManager->CurrentIslandNumber, 0);
    auto& store = hud.scene.save.store();
    EXPECT_EQ(store.GetInt(StoreKeys::CurrentIslandNumber, -1), 0);
    EXPECT_EQ(store.GetInt(StoreKeys::CashAmount), 30);
    EXPECT_EQ(store.GetInt(StoreKeys::LevelCounter), 8);
    EXPECT_EQ(store.GetInt(StoreKeys::CurrentSceneNumber), GetParam().next);
    EXPECT_TRUE(hud.LevelEvents().empty()) << "the next scene's start reports the level";
    EXPECT_EQ(engine::TweenManager::Of(hud.scene.world).Kill(hud.islands[1]->transform()), 0);
    EXPECT_FLOAT_EQ(hud.islands[1]->transform().position().x, lastX);

    hud.scene.world.RunFrames(1, HudScene::Frame);
    EXPECT_EQ(hud.scenes->activeSceneIndex(), game::SceneCycle::LoadingScene);
    EXPECT_NE(hud.scene.world.Find("LoadingMarker"), nullptr);
    EXPECT_FALSE(game::GameManager::Instance) << "the level scene is gone";
}

INSTANTIATE_TEST_SUITE_P(Cycle, LastIslandTest,
                         ::testing::Values(SceneCase{"NeverStored", 0, 2}, SceneCase{"One", 1, 2},
                                           SceneCase{"Two", 2, 3}, SceneCase{"Three", 3, 1},
                                           SceneCase{"OutsideTheCycle", 7, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two completions in a row: the title grows from 0 again and every confetti plays again.
TEST(InGameMenuTest, ASecondCompletionReplaysTheCongratulations) {
    HudScene hud;
    hud.Build();
    hud.Run(0.1f);
    hud.BreakParts(0, 6);
    hud.Run(3.0f);
    ASSERT_FALSE(hud.congrats->activeSelf());
    hud.menu->NextIsland();
    hud.Run(6.2f);

    for (int i = 0; i < 5; ++i)
        hud.Break(1, i);
    hud.Break(1, 5);
    hud.Run(0.25f);
    ASSERT_TRUE(hud.congrats->activeSelf());
    const float scale = hud.title->transform().localScale().x;
    EXPECT_GT(scale, 0.0f);
    EXPECT_LT(scale, 0.5f) << "growing from 0, not from the scene's 0.5";
    for (engine::Animator* confetti : hud.confetti) {
        EXPECT_TRUE(confetti->isPlaying());
        EXPECT_LT(confetti->playingTime(), 0.5f) << "restarted by the second showing";
    }
}

// The full-cargo label scales in over 1 s and out over 0.5 s; a change of mind mid-way ends
// where the latest call wants it.
TEST(InGameMenuTest, FullCargoLabelScalesInAndOut) {
    HudScene hud;
    hud.Build();
    auto scale = [&] { return hud.maxStackText->transform().localScale().x; };
    hud.menu->MaxStackTextSwitcher(true);
    hud.Run(0.5f);
    EXPECT_GT(scale(), 0.0f);
    EXPECT_LT(scale(), 1.0f);
    hud.Run(0.55f);
    EXPECT_FLOAT_EQ(scale(), 1.0f);

    hud.menu->MaxStackTextSwitcher(false);
    hud.Run(0.55f);
    EXPECT_FLOAT_EQ(scale(), 0.0f);

    hud.menu->MaxStackTextSwitcher(true);
    hud.Run(0.2f);
    hud.menu->MaxStackTextSwitcher(false);
    hud.Run(1.2f);
    EXPECT_FLOAT_EQ(scale(), 0.0f);
}

// Cash shows as a plain decimal without separators, from the game manager's event.
TEST(InGameMenuTest, CashIsAPlainDecimal) {
    HudScene hud;
    hud.scene.save.store().SetInt(StoreKeys::CashAmount, 1234567);
    hud.Build();
    hud.Run(0.1f);
    EXPECT_EQ(hud.cashText->text(), "1234567");
    hud.scene.gameManager->SetCashAmount(-5);
    EXPECT_EQ(hud.cashText->text(), "-5");
}

// The buttons reach the menu through its registered operations.
TEST(InGameMenuTest, ButtonOperationsAreRegistered) {
    HudScene hud;
    hud.Build();
    hud.Run(0.1f);
    hud.BreakParts(0, 6);

    ASSERT_TRUE(engine::InvokeOperation(*hud.menu, "NextIsland", nullptr));
    EXPECT_EQ(hud.scene.gameManager->CurrentIslandNumber, 1);
    engine::ButtonBinding off;
    off.argKind = engine::ButtonBinding::ArgKind::Bool;
    off.boolArg = false;
    EXPECT_TRUE(engine::InvokeOperation(*hud.menu, "AudioStatusSwitcher", &off));
    EXPECT_FALSE(hud.scene.gameManager->IsAudioActive);
}

}  // namespace
