#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"
#include "game/core/BaseController.h"
#include "game/core/GameManager.h"
#include "game/core/StoreKeys.h"
#include "game/level_management/Island.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/UIManager.h"
#include "tests/game/ContentWorld.h"

using namespace engine;
using namespace game;
using game::test::SetField;

namespace {

// A level scene with the parts the game manager talks to: a base with its front wall, a row
// of islands 200 units apart, each with one building, and the interface with its menu.
struct LevelScene {
    // A null lootTemplate leaves the manager's _item unset; only the loot test passes one.
    explicit LevelScene(World& world, int islandCount = 3, SceneObject* lootTemplate = nullptr) {
        // Holds back activation until the constructor returns, so that the fields set below are in
        // place before any component's creation step runs. Without it the manager would be created
        // with an empty Islands list and no base.
        World::ActivationBatch batch(world);
        SceneObject& base = world.CreateObject("Base");
        wall = &world.CreateObject("FrontWall", &base.transform());
        wall->SetActive(false);
        SetField(base.AddComponent<BaseController>(), "_baseFrontWall", wall);

        for (int i = 0; i < islandCount; ++i) {
            SceneObject& root = world.CreateObject("Island" + std::to_string(i));
            root.transform().SetPosition(Vec3(200.0f * i, 0, 0));
            SceneObject& buildings = world.CreateObject("Buildings", &root.transform());
            SceneObject& building = world.CreateObject("Building", &buildings.transform());
            building.SetActive(i == 0);  // only the first island's buildings stand awake
            Island& island = root.AddComponent<Island>();
            SetField(island, "_buildingsParent", &buildings);
            SetField(island, "_first", i == 0);
            islands.push_back(&island);
            this->buildings.push_back(&building);
        }

        SceneObject& ui = world.CreateObject("UI");
        ui.AddComponent<UIManager>();
        menu = &world.CreateObject("InGameMenu", &ui.transform()).AddComponent<InGameMenu>();

        gameObject = &world.CreateObject("GameManager");
        gm = &gameObject->AddComponent<GameManager>();
        SetField(*gm, "BaseController", &base);
        if (lootTemplate) SetField(*gm, "_item", lootTemplate);
        for (Island* island : islands)
            gm->Islands.emplace_back(island);
        // Subscribed while the batch still holds the manager back, so the announcement made at
        // creation is recorded too. The handler captures this, so a LevelScene must stay at the
        // address where it was built.
        gm->OnCashAmountChangedEvent.Subscribe([this](int cash) { cashEvents.push_back(cash); });
    }

    SceneObject* wall = nullptr;
    std::vector<Island*> islands;
    std::vector<SceneObject*> buildings;
    InGameMenu* menu = nullptr;
    SceneObject* gameObject = nullptr;
    GameManager* gm = nullptr;
    std::vector<int> cashEvents;
};

class GameManagerTest : public ::testing::Test, protected game::test::ContentWorld {};

TEST_F(GameManagerTest, FirstRunStartsWithNothingAndLeavesTheIslandsAsBuilt) {
    LevelScene scene(world);
    EXPECT_EQ(GameManager::Instance.Get(), scene.gm);
    EXPECT_EQ(scene.cashEvents, std::vector<int>{0}) << "the loaded cash is announced at creation";
    world.RunFrames(1);

    EXPECT_EQ(scene.gm->CashAmount(), 0);
    EXPECT_EQ(scene.gm->CurrentIslandNumber, 0);
    EXPECT_FALSE(scene.gm->CanUseShop);
    EXPECT_TRUE(scene.gm->IsVibrationActive);
    EXPECT_EQ(scene.cashEvents, (std::vector<int>{0, 0})) << "and again at scene start";
    EXPECT_EQ(Time::targetFrameRate(), 60);
    EXPECT_FALSE(Log::Enabled());

    // Longer than the 3 second slide, so an island set moving by mistake would have left its place
    // by now.
    world.RunSeconds(4.0f);
    EXPECT_FALSE(scene.wall->activeSelf());
    for (size_t i = 0; i < scene.islands.size(); ++i) {
        EXPECT_TRUE(scene.islands[i]->sceneObject().activeSelf()) << i;
        EXPECT_FLOAT_EQ(scene.islands[i]->transform().position().x, 200.0f * i) << i;
    }
}

TEST_F(GameManagerTest, ResumedRunClosesTheBaseAndSlidesTheSavedIslandIntoPlace) {
    // These writes have to come before LevelScene, whose constructor already makes the manager
    // load them.
    save.store().SetInt(StoreKeys::CashAmount, 120);
    save.store().SetInt(StoreKeys::CurrentIslandNumber, 2);
    save.store().SetInt(StoreKeys::CanUseShop, 1);
    LevelScene scene(world);

    EXPECT_EQ(scene.gm->CashAmount(), 120);
    EXPECT_EQ(scene.gm->CurrentIslandNumber, 2);
    EXPECT_TRUE(scene.gm->CanUseShop);
    EXPECT_TRUE(scene.wall->activeSelf()) << "the base is closed while the islands move";
    EXPECT_FALSE(scene.islands[0]->sceneObject().activeSelf());
    EXPECT_FALSE(scene.islands[1]->sceneObject().activeSelf());
    EXPECT_TRUE(scene.islands[2]->sceneObject().activeSelf());
    EXPECT_FALSE(scene.buildings[2]->activeSelf()) << "buildings wake when their island arrives";

    // Every island slides by 2 x 200 units in 3 seconds.
    world.RunSeconds(3.2f);
    // Island i starts at 200 * i and moves by -400, which gives -400, -200 and 0: the saved island
    // ends at the origin. The extra 0.2 s leaves room for the frame steps.
    EXPECT_NEAR(scene.islands[0]->transform().position().x, -400.0f, 1e-3f);
    EXPECT_NEAR(scene.islands[1]->transform().position().x, -200.0f, 1e-3f);
    EXPECT_NEAR(scene.islands[2]->transform().position().x, 0.0f, 1e-3f);
    EXPECT_TRUE(scene.buildings[2]->activeSelf());
    EXPECT_FALSE(scene.wall->activeSelf()) << "the base opens once the island has arrived";
    EXPECT_FALSE(scene.islands[0]->sceneObject().activeSelf());
}

TEST_F(GameManagerTest, EveryCashWriteStoresAndAnnouncesEvenAnUnchangedValue) {
    LevelScene scene(world);
    world.RunFrames(1);
    scene.cashEvents.clear();

    scene.gm->SetCashAmount(35);
    EXPECT_EQ(save.store().GetInt(StoreKeys::CashAmount), 35);
    // Removing the key exposes a setter that skips unchanged values: the second write of 35 would
    // then store nothing, and the read below would return its default of -1.
    save.store().DeleteKey(StoreKeys::CashAmount);
    scene.gm->SetCashAmount(35);
    EXPECT_EQ(save.store().GetInt(StoreKeys::CashAmount, -1), 35) << "the second write stored too";
    scene.gm->SetCashAmount(-5);  // no bound: writers check affordability themselves
    EXPECT_EQ(scene.cashEvents, (std::vector<int>{35, 35, -5}));
}

TEST_F(GameManagerTest, SavesOnResumeAndQuitButNotWhenPaused) {
    LevelScene scene(world);
    world.RunFrames(1);
    // A plain field: assigning it stores nothing, so the key stays absent until a save is
    // triggered.
    scene.gm->CurrentIslandNumber = 1;

    world.SendApplicationPause(true);
    EXPECT_FALSE(save.store().HasKey(StoreKeys::CurrentIslandNumber));
    world.SendApplicationPause(false);
    EXPECT_EQ(save.store().GetInt(StoreKeys::CurrentIslandNumber), 1);

    // A different value from the one saved on resume, so that the check after quitting can't pass
    // on the earlier write.
    scene.gm->CurrentIslandNumber = 2;
    world.SendApplicationQuit();
    EXPECT_EQ(save.store().GetInt(StoreKeys::CurrentIslandNumber), 2);
}

TEST_F(GameManagerTest, SecondManagerRemovesItsOwnObjectAndMovesNothing) {
    save.store().SetInt(StoreKeys::CurrentIslandNumber, 1);
    LevelScene scene(world, 2);
    // ObjPtr turns false once its object is destroyed, so it can still be tested after the frame
    // that removes the second manager.
    ObjPtr<SceneObject> second;
    {
        // The second manager needs its islands before its creation step as well; with an empty
        // list it could not move them, and the check for a double slide would prove nothing.
        World::ActivationBatch batch(world);
        SceneObject& o = world.CreateObject("SecondGameManager");
        GameManager& other = o.AddComponent<GameManager>();
        for (Island* island : scene.islands)
            other.Islands.emplace_back(island);
        second = &o;
    }
    world.RunFrames(1);
    EXPECT_FALSE(second) << "the newcomer's object is destroyed";
    EXPECT_EQ(GameManager::Instance.Get(), scene.gm);

    // With island 1 saved, one slide takes it from 200 to 0; a second slide would carry it on to
    // -200.
    world.RunSeconds(3.2f);
    EXPECT_NEAR(scene.islands[1]->transform().position().x, 0.0f, 1e-3f)
        << "the islands slid once, not twice";
}

TEST_F(GameManagerTest, NextSceneManagerRegistersOverTheDestroyedOne) {
    {
        LevelScene first(world);
        world.RunFrames(1);
        Destroy(*first.gameObject);
    }
    // The destroyed manager is gone from Instance after this frame, so the next one finds the
    // place free and is not treated as a duplicate.
    world.RunFrames(1);
    EXPECT_FALSE(GameManager::Instance);

    SceneObject& next = world.CreateObject("NextGameManager");
    GameManager& gm = next.AddComponent<GameManager>();
    EXPECT_EQ(GameManager::Instance.Get(), &gm);
}

TEST_F(GameManagerTest, LootPoolHandsOutHiddenSurvivingItemsAndTakesBackWhatStillLies) {
    SceneObject& lootTemplate = world.CreateObject("Loot");
    lootTemplate.SetActive(false);
    lootTemplate.AddComponent<SomeItem>();
    LevelScene scene(world, 3, &lootTemplate);
    world.RunFrames(1);
    ComponentPool<SomeItem>* pool = scene.gm->ItemsPool;
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->FreeCount(), 0) << "no pre-fill";

    SomeItem* lying = pool->Get(Vec3(5, 0, 0));
    SomeItem* collected = pool->Get(Vec3(6, 0, 0));
    EXPECT_EQ(static_cast<int>(lying->sceneObject().hideFlags()), 3);
    EXPECT_TRUE(lying->sceneObject().surviveSceneLoads());
    scene.gm->unreceiveItems.emplace_back(lying);
    scene.gm->unreceiveItems.emplace_back(collected);
    collected->sceneObject().SetActive(false);  // switched off by hand: outside the pool
    SceneObject& gone = world.CreateObject("Gone");
    scene.gm->unreceiveItems.emplace_back(&gone.AddComponent<SomeItem>());
    Destroy(gone);
    world.RunFrames(1);

    scene.gm->ClearUnReceiveItems();
    EXPECT_TRUE(scene.gm->unreceiveItems.empty());
    EXPECT_FALSE(lying->sceneObject().activeSelf());
    EXPECT_EQ(pool->FreeCount(), 1) << "only the item still lying went back";
    EXPECT_EQ(pool->Get(), lying);
    scene.gm->ClearUnReceiveItems();  // empty: nothing to do
}

TEST_F(GameManagerTest, PulsesOnlyWhileVibrationIsOnFromTheSceneStart) {
    Haptics::SetBackend(std::make_unique<Haptics::RecordingBackend>());
    LevelScene scene(world);
    scene.gm->UseVibration(HapticImpact::Medium);
    EXPECT_TRUE(Haptics::Recorder()->pulses.empty()) << "off until the scene starts";
    world.RunFrames(1);

    scene.gm->UseVibration(HapticImpact::Medium);
    scene.menu->VibrationStatusSwitcher(false);
    scene.gm->UseVibration(HapticImpact::Heavy);
    const auto& pulses = Haptics::Recorder()->pulses;
    ASSERT_EQ(pulses.size(), 1u);
    EXPECT_EQ(pulses[0].impact, HapticImpact::Medium);
    EXPECT_FALSE(pulses[0].options.fallbackToVibration);
    EXPECT_TRUE(pulses[0].options.controllerRumble) << "a gamepad rumbles under the same toggle";
    EXPECT_EQ(pulses[0].options.controllerId, -1);
}

TEST_F(GameManagerTest, ReportsTheLevelStartWithTheMenusLevelCounter) {
    save.store().SetInt(StoreKeys::LevelCounter, 41);
    LevelScene scene(world);
    world.RunFrames(2);
    ASSERT_EQ(analytics->calls.size(), 1u);
    const AnalyticsCall& call = analytics->calls[0];
    EXPECT_EQ(call.service, "attribution");
    EXPECT_EQ(call.name, "LEVEL_STARTED");
    EXPECT_EQ(call.params, (std::map<std::string, std::string>{{"LEVEL_NUMBER", "41"}}));
}

}  // namespace
