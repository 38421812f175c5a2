// The game's real content, played headless the way the executable plays it: the build list, the
// boot scene and the level scenes, and a drive that swings the wrecking ball into a house.
#include <gtest/gtest.h>

#include "Scratch.h"

#include <cstdlib>
#include <functional>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Content.h"
#include "engine/data/SceneManager.h"
#include "engine/motion/LineRenderer.h"
#include "engine/physics/BallJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/DistanceLimit.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/services/Analytics.h"
#include "engine/view/Input.h"
#include "engine/view/Joystick.h"
#include "engine/view/Rendering.h"
#include "engine/view/UI.h"
#include "engine/view/VirtualCamera.h"
#include "game/GameTypes.h"
#include "game/buildings/BuildPart.h"
#include "game/buildings/BuildingBreak.h"
#include "game/buildings/SomeItem.h"
#include "game/buildings/SuperBuilding.h"
#include "game/core/BaseController.h"
#include "game/core/DataStorage.h"
#include "game/core/GameManager.h"
#include "game/core/Layers.h"
#include "game/core/StoreKeys.h"
#include "game/core/TuningAssets.h"
#include "game/demolisher/ChainGuard.h"
#include "game/demolisher/Demolisher.h"
#include "game/demolisher/SwingAssist.h"
#include "game/gameplay/stack/ItemStack.h"
#include "game/level_management/Island.h"
#include "game/level_management/LevelManager.h"
#include "game/tutorial/NavigateArrow.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/UIManager.h"
#include "tests/HeapCalls.h"
#include "tests/game/ContentWorld.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// Milestones of a scripted steady play, in game seconds from its start.
struct SteadyPlay {
    double firstPurchase = -1;
    std::vector<double> purchases;  // when each upgrade was bought
    std::vector<double> islands;    // when each island was completed
};

class LevelContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterEngineTypes();
        game::RegisterGameTypes(engine::ComponentRegistry::Instance());
        engine::Analytics::UseRecorder();
        engine::SetContentRoot(RUBBLE_CONTENT_DIR);
        engine::InstallEngineSystems(world);
        scenes = &world.AddSystem<engine::SceneManager>(engine::SceneManager::SystemOrder, world,
                                                        engine::BuildList::Load());
    }

    template <class T>
    std::vector<T*> All() {
        std::vector<T*> out;
        world.FindObjectsOfType(out, true);
        return out;
    }

    const engine::Text* Label(const char* path) {
        engine::SceneObject* o = world.Find(path);
        return o ? o->GetComponent<engine::Text>() : nullptr;
    }

    // Holds the on-screen stick with a finger, deflected fully towards `direction`.
    void Steer(Vec2 direction) {
        const engine::SceneObject* ring = world.Find("UI/Joystick/Background");
        ASSERT_NE(ring, nullptr);
        const Vec2 centre(ring->transform().position());
        const Vec2 at = centre + direction * 400.0f;
        auto& input = engine::Input::Of(world);
        if (!_touching) input.PushPointer({engine::PointerEvent::Type::Down, 1, centre});
        input.PushPointer({engine::PointerEvent::Type::Move, 1, at});
        _touching = true;
    }
    void Release() {
        if (_touching)
            engine::Input::Of(world).PushPointer({engine::PointerEvent::Type::Up, 1, Vec2(0)});
        _touching = false;
    }

    // Steers straight at `target` until the vehicle is within `within` of it, or `stop` says
    // so (15 s at most).
    void DriveTo(const engine::SceneObject& vehicle, Vec3 target, float within,
                 const std::function<bool()>& stop = nullptr) {
        for (int frame = 0; frame < 900 && !(stop && stop()); ++frame) {
            Vec3 to = target - vehicle.transform().position();
            to.y = 0;
            if (glm::length(to) < within) break;
            Steer(Vec2(to.x, to.z) / glm::length(to));
            world.RunFrames(1);
        }
        Release();
    }

    // A tap on the UI object at `path` (a button), as a finger would give it.
    void Tap(const char* path) {
        const engine::SceneObject* button = world.Find(path);
        ASSERT_NE(button, nullptr) << path;
        const Vec2 at(button->transform().position());
        auto& input = engine::Input::Of(world);
        input.PushPointer({engine::PointerEvent::Type::Down, 7, at});
        input.PushPointer({engine::PointerEvent::Type::Up, 7, at});
        world.RunFrames(2);
    }

    // Runs frames until `name` is active; a background read finishes after each frame.
    bool RunUntilActive(const std::string& name) {
        for (int frame = 0; frame < 3000 && scenes->activeSceneName() != name; ++frame)
            game::test::RunFrames(world);
        return scenes->activeSceneName() == name;
    }

    void ClearIslandAndPressNext();
    // A steady player, scripted: from the nearest building still standing, circle it until
    // it is down, sweep up its loot, sell whenever the cargo is full, buy the cheapest upgrade
    // the cash pays for, and move on when the island is complete.
    SteadyPlay PlaySteadily(int islands, double maxSeconds);

    // The way to play that works: round a house with the stick held, the vehicle about three
    // units off its walls (a chain's length from its middle), so the trailing ball sweeps them.
    static constexpr float CircleRadius = 5.75f;
    static constexpr int SceneIslands = 6;  // islands in each level scene
    // Circles `centre` at `radius` (the heading turns at speed / radius) for up to `seconds`
    // or until `done` says so. Returns the seconds taken.
    float CircleAround(Vec3 centre, float radius, float seconds,
                       const std::function<bool()>& done) {
        const float speed = game::GameManager::Instance->Demolisher->GetDemolisherData(
            game::DemolisherDataType::Speed);
        (void)centre;
        float heading = 0.0f;
        int frame = 0;
        for (; frame < static_cast<int>(seconds * 60.0f) && !done(); ++frame) {
            Steer(Vec2(std::cos(heading), std::sin(heading)));
            world.RunFrames(1);
            heading += speed / radius / 60.0f;
        }
        Release();
        return static_cast<float>(frame) / 60.0f;
    }

    game::test::TempSave save;
    std::unique_ptr<engine::Window> window;  // outlives the world, whose renderer draws into it
    engine::World world;
    engine::SceneManager* scenes = nullptr;
    bool _touching = false;
};

TEST_F(LevelContentTest, BuildListAndEverySceneLoadAndRun) {
    const std::vector<std::string> expected = {"Boot", "Level1", "Level2", "Level3", "Loading"};
    ASSERT_EQ(scenes->buildList().scenes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(scenes->buildList().scenes[i].name, expected[i]);

    // Each level dresses its base in its own palette; what a player learned stays put.
    std::set<std::string> baseGrounds;
    std::vector<std::array<Vec3, 3>> landmarks;
    for (int index = 0; index < static_cast<int>(expected.size()); ++index) {
        SCOPED_TRACE(expected[static_cast<size_t>(index)]);
        ASSERT_NO_THROW(scenes->LoadSceneNow(index));
        // A level's tuning names the levels by the names in the build list.
        world.RunFrames(3);
        EXPECT_EQ(scenes->lastError(), "");
        if (index < 1 || index > 3) continue;
        EXPECT_EQ(scenes->activeSceneIndex(), index);

        ASSERT_NE(game::GameManager::Instance.Get(), nullptr);
        ASSERT_NE(game::UIManager::Instance.Get(), nullptr);
        const game::DataStorage* storage = game::DataStorage::Instance.Get();
        ASSERT_NE(storage, nullptr);
        game::UIManager& ui = *game::UIManager::Instance;
        EXPECT_NE(ui.OnScreenJoystick.Get(), nullptr);
        EXPECT_NE(ui.UpgradeMenu.Get(), nullptr);
        ASSERT_NE(ui.InGameMenu.Get(), nullptr);
        EXPECT_NE(game::GameManager::Instance->ItemsPool, nullptr);
        EXPECT_NE(game::GameManager::Instance->Demolisher.Get(), nullptr);

        // A row of islands 200 apart along x; only the first one's buildings are awake. Each
        // island has its own layout and its own ground.
        const game::GameManager& gm = *game::GameManager::Instance;
        ASSERT_EQ(gm.Islands.size(), static_cast<size_t>(SceneIslands));
        std::set<std::string> layouts, grounds;
        for (size_t i = 0; i < gm.Islands.size(); ++i) {
            ASSERT_NE(gm.Islands[i].Get(), nullptr);
            const engine::Transform& island = gm.Islands[i]->transform();
            EXPECT_FLOAT_EQ(island.position().x, 200.0f * static_cast<float>(i));
            const engine::Transform* buildings = island.Find("Buildings");
            const engine::Transform* grass = island.Find("IslandGround/Grass");
            ASSERT_TRUE(buildings && grass);
            std::string layout;
            for (int b = 0; b < buildings->childCount(); ++b) {
                const engine::Transform& building = *buildings->GetChild(b);
                layout += building.sceneObject().name() + "@" +
                          std::to_string(static_cast<int>(building.localPosition().x)) + "," +
                          std::to_string(static_cast<int>(building.localPosition().z)) + ";";
            }
            layouts.insert(layout);
            const auto* paint = grass->sceneObject().GetComponent<engine::MeshRenderer>();
            ASSERT_NE(paint, nullptr);
            const engine::Color c = paint->color();
            grounds.insert(std::to_string(c.r) + std::to_string(c.g) + std::to_string(c.b));
        }
        EXPECT_EQ(layouts.size(), gm.Islands.size()) << "an island repeats another's layout";
        EXPECT_EQ(grounds.size(), gm.Islands.size()) << "an island repeats another's ground";
        const engine::SceneObject* baseGround = world.Find("Base/Ground");
        ASSERT_NE(baseGround, nullptr);
        const engine::Color g = baseGround->GetComponent<engine::MeshRenderer>()->color();
        baseGrounds.insert(std::to_string(g.r) + std::to_string(g.g) + std::to_string(g.b));
        const engine::Transform& base = gm.BaseController->transform();
        const engine::Transform* factory = base.Find("Factory");
        const engine::Transform* shop = base.Find("Shop");
        const engine::Transform* pad = base.Find("NextLevelZone");
        ASSERT_TRUE(factory && shop && pad);
        landmarks.push_back({factory->position(), shop->position(), pad->position()});

        // What nothing checks at run time: every part sits on the building layer, names a
        // level of the tuning table, and its parent's child 1 is its fragment version, which
        // stays hidden until the part breaks. Only the first island's parts are counted.
        const auto parts = All<game::BuildPart>();
        const auto towers = All<game::SuperBuilding>();
        int awake = 0;
        for (game::BuildPart* part : parts) {
            SCOPED_TRACE(part->transform().parent()->sceneObject().name());
            EXPECT_EQ(part->sceneObject().layer(), game::Layers::Building);
            EXPECT_GE(part->BuildPartLevel, 0);
            EXPECT_LT(part->BuildPartLevel, static_cast<int>(storage->BuildingParams.size()));
            const engine::Transform* parent = part->transform().parent();
            ASSERT_NE(parent, nullptr);
            ASSERT_GE(parent->childCount(), 2);
            EXPECT_NE(parent->GetChild(1), &part->transform());
            EXPECT_FALSE(parent->GetChild(1)->sceneObject().activeSelf());
            if (!part->sceneObject().activeInHierarchy()) continue;
            ++awake;
            EXPECT_EQ(part->HP, storage->BuildingParams[part->BuildPartLevel]->BuildPartHP);
        }
        for (game::SuperBuilding* tower : towers)
            awake += tower->sceneObject().activeInHierarchy();
        EXPECT_GE(awake, 30);
        EXPECT_EQ(ui.InGameMenu->BuildPartsCount(), awake);
        EXPECT_GE(towers.size(), 3u);
        for (game::SuperBuilding* tower : towers)
            EXPECT_EQ(tower->sceneObject().layer(), game::Layers::Building);

        // A few seconds of play without a single error.
        world.RunSeconds(3.0f);
        EXPECT_EQ(scenes->lastError(), "");
    }
    EXPECT_EQ(baseGrounds.size(), 3u);
    ASSERT_EQ(landmarks.size(), 3u);
    for (size_t level = 1; level < landmarks.size(); ++level)
        for (size_t i = 0; i < landmarks[0].size(); ++i)
            EXPECT_LT(glm::distance(landmarks[level][i], landmarks[0][i]), 0.01f)
                << "level " << level + 1 << ", landmark " << i;
}

// Once the level has played in, a frame makes no heap call, even a busy one: loot thrown up
// over the island comes down and settles, hundreds of contacts starting and ending.
TEST_F(LevelContentTest, ASteadyFrameMakesNoHeapCall) {
    if (!test::HeapCallsCounted()) GTEST_SKIP() << "sanitizer builds keep their own allocator";
    ASSERT_NO_THROW(scenes->LoadSceneNow(1));
    world.RunFrames(5);
    game::GameManager& gm = *game::GameManager::Instance;
    const game::DataStorage& storage = *game::DataStorage::Instance;
    ASSERT_FALSE(storage.BuildingParams.empty());
    auto* physics = world.GetSystem<engine::PhysicsWorld>();
    std::vector<engine::Rigidbody*> loot;
    // On open ground over the island's north part, out of the vehicle's reach.
    for (int i = 0; i < 60 * 60 && loot.size() < 400; ++i) {
        const Vec3 at(-18.0f + 0.6f * static_cast<float>(i % 60), 0.3f,
                      -4.0f + 0.6f * static_cast<float>(i / 60));
        if (physics->OverlapSphere(at, 0.28f) > 0) continue;
        game::SomeItem* item = gm.ItemsPool->Get(at);
        ASSERT_NE(item, nullptr);
        item->Load(storage.BuildingParams[0]->ItemConfig);
        loot.push_back(item->GetComponent<engine::Rigidbody>());
        ASSERT_NE(loot.back(), nullptr);
    }
    auto throwUp = [&] {
        for (size_t i = 0; i < loot.size(); ++i)
            loot[i]->SetVelocity(Vec3(0.0f, 3.0f + static_cast<float>(i % 7), 0.0f));
    };
    world.RunFrames(300);
    throwUp();  // once to play in: every buffer and pool reaches its size
    world.RunFrames(300);
    throwUp();
    long calls = 0;
    {
        test::HeapCallCount count;
        world.RunFrames(180);
        calls = count.calls();
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(scenes->lastError(), "");
}

// Start-up resumes the level scene the player had reached (the stored scene number, level 1 on a
// fresh save) behind the loading bar; the attribution SDK has started and hears the level start.
TEST_F(LevelContentTest, BootSceneResumesTheStoredLevelScene) {
    struct Case {
        int storedScene;  // -1: nothing stored
        const char* level;
    };
    for (const Case c : {Case{-1, "Level1"}, Case{3, "Level3"}}) {
        SCOPED_TRACE(c.level);
        save.store().DeleteAll();
        if (c.storedScene >= 0)
            save.store().SetInt(game::StoreKeys::CurrentSceneNumber, c.storedScene);
        engine::AnalyticsRecorder& analytics = engine::Analytics::UseRecorder();
        scenes->LoadSceneNow(0);
        EXPECT_EQ(scenes->activeSceneName(), "Boot");
        world.RunFrames(1);
        const engine::SceneObject* fill = world.Find("Canvas/ProgressFill");
        ASSERT_NE(fill, nullptr);
        const engine::Image* bar = fill->GetComponent<engine::Image>();
        ASSERT_NE(bar, nullptr);
        EXPECT_GE(bar->fillAmount(), 0.05f) << "the bar shows while the level loads";
        ASSERT_TRUE(RunUntilActive(c.level)) << scenes->lastError();
        world.RunFrames(2);
        EXPECT_EQ(scenes->lastError(), "");
        ASSERT_NE(game::GameManager::Instance.Get(), nullptr);
        const engine::Text* level = Label("UI/InGameMenu/Level");
        const engine::Text* cash = Label("UI/InGameMenu/Cash");
        ASSERT_NE(level, nullptr);
        ASSERT_NE(cash, nullptr);
        EXPECT_EQ(level->text(), "Level 1");
        EXPECT_EQ(cash->text(), "0");

        bool started = false, levelStarted = false;
        for (const engine::AnalyticsCall& call : analytics.calls) {
            started |= call.service == "attribution" && call.call == "Start";
            if (call.name == "LEVEL_STARTED" && call.params.count("LEVEL_NUMBER"))
                levelStarted = call.params.at("LEVEL_NUMBER") == "1";
        }
        EXPECT_TRUE(started);
        EXPECT_TRUE(levelStarted);
    }
}

// After a level scene's last island the game goes through the loading scene, which loads the
// stored scene number's level in the background.
TEST_F(LevelContentTest, LoadingSceneLoadsTheStoredLevel) {
    save.store().SetInt(game::StoreKeys::CurrentSceneNumber, 2);
    scenes->LoadSceneNow(4);
    ASSERT_TRUE(RunUntilActive("Level2")) << scenes->lastError();
    world.RunFrames(2);
    EXPECT_NE(game::GameManager::Instance.Get(), nullptr);
    EXPECT_NE(world.Find("Island1/Buildings/HouseBlue1"), nullptr) << "level 2's own layout";
}

// Drives off the base onto the island and circles the first house with the stick held, until
// the trailing ball has knocked a part down.
TEST_F(LevelContentTest, CirclingAHouseBreaksPartsAndDropsTheirLoot) {
    scenes->LoadSceneNow(1);
    world.RunFrames(10);
    engine::SceneObject* vehicle = world.Find("Demolisher");
    engine::SceneObject* house = world.Find("Island1/Buildings/HouseCream1");
    ASSERT_NE(vehicle, nullptr);
    ASSERT_NE(house, nullptr);
    game::GameManager& gm = *game::GameManager::Instance;
    game::InGameMenu& menu = *game::UIManager::Instance->InGameMenu;
    ASSERT_TRUE(gm.unreceiveItems.empty());
    // The level opens in the base, seen by the base camera.
    ASSERT_NE(engine::VirtualCamera::Current(), nullptr);
    EXPECT_EQ(engine::VirtualCamera::Current()->name(), "BaseCamera");

    // To the point south of the house where the circle starts, steering straight at it.
    const float radius = CircleRadius;
    const Vec3 centre = house->transform().position();
    const Vec3 start = centre - Vec3(0, 0, radius);
    for (int frame = 0; frame < 600; ++frame) {
        Vec3 to = start - vehicle->transform().position();
        to.y = 0;
        if (glm::length(to) < 0.3f) break;
        Steer(Vec2(to.x, to.z) / glm::length(to));
        world.RunFrames(1);
    }
    ASSERT_LT(glm::distance(Vec2(start.x, start.z), Vec2(vehicle->transform().position().x,
                                                         vehicle->transform().position().z)),
              0.5f)
        << "the vehicle did not reach the house";
    ASSERT_NE(engine::VirtualCamera::Current(), nullptr);
    EXPECT_EQ(engine::VirtualCamera::Current()->name(), "FollowCamera") << "out of the base";
    EXPECT_EQ(menu.BrokenBuildPartsCount(), 0);

    game::BuildPart* broken = nullptr;
    CircleAround(centre, radius, 40.0f, [&] {
        for (game::BuildPart* part : All<game::BuildPart>())
            if (part->_isDestroyed) broken = part;
        return broken != nullptr;
    });
    ASSERT_NE(broken, nullptr) << "forty seconds round the house broke nothing";

    // The part swapped itself for its fragments and dropped its level's loot where it stood.
    world.RunFrames(1);
    EXPECT_FALSE(broken->sceneObject().activeSelf());
    EXPECT_TRUE(broken->transform().parent()->GetChild(1)->sceneObject().activeSelf());
    EXPECT_GE(menu.BrokenBuildPartsCount(), 1);
    const int perPart =
        game::DataStorage::Instance->BuildingParams[broken->BuildPartLevel]->ItemsCount;
    ASSERT_GE(static_cast<int>(gm.unreceiveItems.size()), perPart);
    for (const auto& item : gm.unreceiveItems) {
        ASSERT_NE(item.Get(), nullptr);
        EXPECT_TRUE(item->sceneObject().activeInHierarchy());
        EXPECT_TRUE(item->ItemConfig());
    }

    // The loot drops onto the ground or the rubble and becomes collectable a second later (the
    // ball, still swinging, may knock down more meanwhile).
    const game::SomeItem& loot = *gm.unreceiveItems.front();
    world.RunSeconds(1.5f);
    EXPECT_TRUE(loot.ReadyToCollect());
    EXPECT_LT(loot.transform().position().y, 2.0f);
    EXPECT_GT(loot.transform().position().y, -0.1f) << "loot fell through the island";

    // The fragments sink through the ground and go a few seconds after the break, and what lay
    // on them is down on the ground.
    world.RunSeconds(4.0f);
    const engine::Transform& fragments = *broken->transform().parent()->GetChild(1);
    ASSERT_GT(fragments.childCount(), 0);
    for (int i = 0; i < fragments.childCount(); ++i)
        EXPECT_FALSE(fragments.GetChild(i)->sceneObject().activeSelf());
    if (loot.sceneObject().activeInHierarchy()) {
        EXPECT_LT(loot.transform().position().y, 1.0f);
        EXPECT_GT(loot.transform().position().y, -0.1f) << "loot fell through the island";
    }
}

// The swing as the README tells it: from the start of a fresh game, circling the first house
// knocks every part of it down within a minute.
TEST_F(LevelContentTest, CirclingTheFirstHouseBreaksItWithinAMinute) {
    scenes->LoadSceneNow(1);
    world.RunFrames(10);
    engine::SceneObject* vehicle = world.Find("Demolisher");
    engine::SceneObject* house = world.Find("Island1/Buildings/HouseCream1");
    ASSERT_TRUE(vehicle && house);
    std::vector<game::BuildPart*> parts;
    house->GetComponentsInChildren(parts, true);
    ASSERT_GE(parts.size(), 5u) << "four walls and a roof";
    const Vec3 centre = house->transform().position();
    DriveTo(*vehicle, centre - Vec3(0, 0, CircleRadius), 0.3f);
    auto standing = [&] {
        int n = 0;
        for (const game::BuildPart* part : parts)
            n += !part->_isDestroyed;
        return n;
    };
    const engine::SceneObject* assistObject = world.Find("SwingAssist");
    ASSERT_NE(assistObject, nullptr);
    const game::SwingAssist& assist = *assistObject->GetComponent<game::SwingAssist>();
    EXPECT_TRUE(assist.Active()) << "it helps the first swing";
    const float took = CircleAround(centre, CircleRadius, 60.0f, [&] { return standing() == 0; });
    EXPECT_EQ(standing(), 0) << "parts still standing after a minute of circling";
    EXPECT_LT(took, 60.0f);
    world.RunFrames(2);
    EXPECT_FALSE(assist.Active()) << "the later houses take the swing as it is";
    const game::ChainGuard* guard =
        world.Find("Demolisher/Chain")->GetComponent<game::ChainGuard>();
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->resets(), 0) << "an ordinary swing put the chain back";
    EXPECT_GE(game::UIManager::Instance->InGameMenu->BrokenBuildPartsCount(),
              static_cast<int>(parts.size()));
}

SteadyPlay LevelContentTest::PlaySteadily(int islands, double maxSeconds) {
    SteadyPlay play;
    engine::SceneObject* vehicle = world.Find("Demolisher");
    auto now = [&] { return world.clock().time; };
    const double start = now();
    auto elapsed = [&] { return now() - start; };
    auto gm = [] { return game::GameManager::Instance.Get(); };
    auto carried = [&] {
        std::vector<game::ItemStack*> stacks;
        world.Find("Demolisher")->GetComponentsInChildren(stacks);
        int n = 0;
        for (game::ItemStack* s : stacks)
            n += s->Count();
        return n;
    };
    auto standing = [&](const engine::Transform& building) {
        int n = 0;
        std::vector<game::BuildPart*> parts;
        building.sceneObject().GetComponentsInChildren(parts);
        for (const game::BuildPart* p : parts)
            n += !p->_isDestroyed;
        std::vector<game::SuperBuilding*> single;
        building.sceneObject().GetComponentsInChildren(single);
        for (const game::SuperBuilding* b : single)
            n += b->HP > 0.0f;
        return n;
    };
    auto radiusFor = [](const std::string& name) {
        if (name.rfind("LongHouse", 0) == 0) return 6.3f;
        if (name.rfind("Barn", 0) == 0 || name.rfind("Bungalow", 0) == 0) return 5.8f;
        if (name.rfind("Silo", 0) == 0) return 4.8f;
        if (name.rfind("Shed", 0) == 0) return 4.5f;
        if (name.rfind("Tower", 0) == 0) return 5.0f;
        return 5.5f;
    };
    // Straight at the target like DriveTo, but a player who is blocked (a house in the way, a
    // snag) steers aside for a moment, to alternate sides, and tries again.
    // A menu that slid up over the stick (the shop's pad rolled over) ends the drive: the main
    // loop closes it.
    auto stickHidden = [&] { return world.Find("UI/Joystick/Background") == nullptr; };
    int backings = 0;
    auto go = [&](Vec3 target, float within, const std::function<bool()>& stop = nullptr) {
        Vec3 last = vehicle->transform().position();
        int side = 1;
        int blocked = 0;
        for (int frame = 0; frame < 60 * 15 && !(stop && stop()) && !stickHidden(); ++frame) {
            Vec3 to = target - vehicle->transform().position();
            to.y = 0;
            if (glm::length(to) < within) break;
            Vec2 dir = Vec2(to.x, to.z) / glm::length(to);
            if (frame % 30 == 29) {
                const Vec3 at = vehicle->transform().position();
                if (glm::distance(at, last) < 0.8f) {
                    // Aside, half back, for 0.8 s; now and then straight back for longer, the
                    // way it came in, or towards the ball, which may be what holds the vehicle
                    // (its chain caught round a tree or a corner).
                    const bool backOut = ++blocked % 4 == 2;
                    const Vec3 ball = world.Find("Demolisher/Chain/Ball")->transform().position();
                    const Vec2 toBall(ball.x - at.x, ball.z - at.z);
                    const bool freeBall =
                        backOut && ++backings % 2 == 0 && glm::length(toBall) > 1.0f;
                    const bool reverse = backOut && !freeBall;
                    const Vec2 aside =
                        freeBall  ? toBall / glm::length(toBall)
                        : reverse ? -dir
                                  : Vec2(-dir.y, dir.x) * static_cast<float>(side) - dir * 0.5f;
                    for (int i = 0; i < (reverse || freeBall ? 90 : 48) && !stickHidden(); ++i) {
                        Steer(glm::normalize(aside));
                        world.RunFrames(1);
                    }
                    // Backed out: round what was in the way, not straight back into it.
                    for (int i = 0; i < (backOut ? 60 : 0) && !stickHidden(); ++i) {
                        Steer(Vec2(-dir.y, dir.x) * static_cast<float>(side));
                        world.RunFrames(1);
                    }
                    side = -side;
                    // Walled in (inside the ruins of a house): turn on the spot for a few
                    // seconds, so the ball swings through what holds the vehicle.
                    if (blocked % 4 == 0) {
                        float heading = std::atan2(dir.y, dir.x);
                        for (int i = 0; i < 180 && !stickHidden(); ++i) {
                            Steer(Vec2(std::cos(heading), std::sin(heading)));
                            world.RunFrames(1);
                            heading += 2.5f / 60.0f;
                        }
                    }
                } else {
                    blocked = 0;
                }
                last = vehicle->transform().position();
            }
            Steer(dir);
            world.RunFrames(1);
        }
        Release();
    };
    auto sellAndShop = [&] {
        engine::SceneObject* factory = world.Find("Base/Factory");
        go(factory->transform().position() + Vec3(0, 0, 4.5f), 0.6f);
        for (int i = 0; i < 300 && carried() > 0; ++i)
            world.RunFrames(1);
        world.RunSeconds(0.5f);
        if (!gm()->CanUseShop) return;
        // The cheapest upgrade the cash pays for, as often as there is one.
        engine::SceneObject* shop = world.Find("Base/Shop");
        engine::SceneObject* joystick = world.Find("UI/Joystick");
        auto cheapest = [&]() -> std::string {
            std::string best;
            int bestPrice = 1 << 30;
            for (const char* row : {"Speed", "Ball", "Body", "Stack"}) {
                const std::string buy = std::string("UI/UpgradeMenu/") + row + "/Buy";
                engine::SceneObject* button = world.Find(buy);
                const engine::Text* label = Label((buy + "/Label").c_str());
                if (!button || !button->activeInHierarchy() || !label) continue;
                const int price = std::atoi(label->text().c_str());
                if (price <= gm()->CashAmount() && price < bestPrice) {
                    bestPrice = price;
                    best = buy;
                }
            }
            return best;
        };
        int affordable = 0;
        go(shop->transform().position(), 0.4f, [&] { return !joystick->activeSelf(); });
        world.RunSeconds(1.5f);
        for (std::string buy; !(buy = cheapest()).empty() && affordable < 20; ++affordable) {
            const int cash = gm()->CashAmount();
            Tap(buy.c_str());
            world.RunFrames(2);
            if (gm()->CashAmount() < cash) play.purchases.push_back(elapsed());
            if (play.firstPurchase < 0) play.firstPurchase = elapsed();
        }
        Tap("UI/UpgradeMenu/Close");
        world.RunSeconds(1.2f);
        // Off the pad, so the menu does not open again on the way out.
        go(shop->transform().position() + Vec3(-4, 0, 5), 0.6f);
    };
    double lastNote = 0;
    // Where loot proved out of reach, and until when: the heap round it waits a minute too.
    std::vector<std::pair<Vec3, double>> unreachable;
    auto outOfReach = [&](Vec3 at) {
        return std::any_of(unreachable.begin(), unreachable.end(), [&](const auto& u) {
            return elapsed() < u.second && glm::distance(u.first, at) < 3.0f;
        });
    };
    std::map<const engine::Transform*, int> fruitless;
    std::map<const engine::Transform*, double> leftAlone;
    while (static_cast<int>(play.islands.size()) < islands && elapsed() < maxSeconds) {
        // A new level scene brings a new vehicle.
        vehicle = world.Find("Demolisher");
        game::GameManager* g = gm();
        if (!vehicle || !g) {
            // The loading scene: its background read takes a moment of real time, not frames.
            game::test::RunFrames(world);
            continue;
        }
        if (std::getenv("PACE_LOG") && elapsed() - lastNote > std::atof(std::getenv("PACE_LOG"))) {
            lastNote = elapsed();
            const Vec3 p = vehicle->transform().position();
            const Vec3 b = world.Find("Demolisher/Chain/Ball")->transform().position();
            std::printf(
                "t=%.0f scene=%s island=%d cash=%d carried=%d at %.1f %.1f ball %.1f %.1f %.1f\n",
                elapsed(), scenes->activeSceneName().c_str(), g ? g->CurrentIslandNumber : -1,
                g ? g->CashAmount() : -1, carried(), p.x, p.z, b.x, b.y, b.z);
        }
        // Rolled onto the shop's pad on the way elsewhere: close the menu and drive off it.
        if (engine::SceneObject* stick = world.Find("UI/Joystick");
            !stick || !stick->activeSelf()) {
            Tap("UI/UpgradeMenu/Close");
            world.RunSeconds(1.2f);
            go(world.Find("Base/Shop")->transform().position() + Vec3(-4, 0, 5), 0.6f);
            continue;
        }
        engine::SceneObject* zone = world.Find("Base/NextLevelZone");
        if (zone && zone->activeSelf()) {
            play.islands.push_back(elapsed());
            if (static_cast<int>(play.islands.size()) >= islands) break;
            if (carried() > 0) sellAndShop();
            go(zone->transform().position(), 0.4f);
            world.RunSeconds(1.0f);
            Tap("UI/InGameMenu/NextLevelButton");
            world.RunSeconds(7.0f);
            continue;
        }
        if (g->Demolisher->IsStackFull) {
            sellAndShop();
            continue;
        }
        // Loot lying ready: the nearest, driven over.
        const game::SomeItem* nearest = nullptr;
        float nearestDistance = 1e9f;
        for (const auto& item : g->unreceiveItems) {
            if (!item || !item->sceneObject().activeInHierarchy() || !item->ReadyToCollect() ||
                outOfReach(item->transform().position()))
                continue;
            const float d =
                glm::distance(item->transform().position(), vehicle->transform().position());
            if (d < nearestDistance && item->transform().position().y > -0.5f) {
                nearestDistance = d;
                nearest = item.Get();
            }
        }
        if (nearest) {
            // A full cargo ("MAX" on it) takes no more: off to sell instead.
            go(nearest->transform().position(), 0.8f, [&] { return g->Demolisher->IsStackFull; });
            world.RunFrames(10);
            if (g->Demolisher->IsStackFull) continue;
            // Loot behind walls still standing waits, with its heap, for a while.
            if (nearest->sceneObject().activeInHierarchy())
                unreachable.emplace_back(nearest->transform().position(), elapsed() + 60.0);
            continue;
        }
        // The nearest building still standing on the current island: round it.
        const game::Island* island = g->Islands[static_cast<size_t>(g->CurrentIslandNumber)].Get();
        const engine::Transform* buildings =
            island ? island->transform().Find("Buildings") : nullptr;
        const engine::Transform* target = nullptr;
        float targetDistance = 1e9f;
        for (int i = 0; buildings && i < buildings->childCount(); ++i) {
            const engine::Transform* b = buildings->GetChild(i);
            if (!b->sceneObject().activeInHierarchy() || standing(*b) == 0) continue;
            if (const auto left = leftAlone.find(b);
                left != leftAlone.end() && elapsed() < left->second)
                continue;
            const float d = glm::distance(b->position(), vehicle->transform().position());
            if (d < targetDistance) {
                targetDistance = d;
                target = b;
            }
        }
        if (!target) {
            if (carried() > 0) sellAndShop();
            world.RunSeconds(1.0f);
            continue;
        }
        const float r = radiusFor(target->sceneObject().name());
        const Vec3 centre = target->position();
        const int standingBefore = standing(*target);
        Vec3 away = vehicle->transform().position() - centre;
        away.y = 0;
        const float a = std::atan2(away.z, away.x);
        go(centre + Vec3(std::cos(a), 0, std::sin(a)) * r, 0.5f);
        const float speed = g->Demolisher->GetDemolisherData(game::DemolisherDataType::Speed);
        float heading = a + 1.5707963f;
        for (int f = 0;
             f < 60 * 20 && standing(*target) > 0 && !g->Demolisher->IsStackFull && !stickHidden();
             ++f) {
            Steer(Vec2(std::cos(heading), std::sin(heading)));
            world.RunFrames(1);
            heading += speed / r / 60.0f;
        }
        Release();
        // A house that a few rounds did not touch (the way round it is blocked) waits while the
        // others come down.
        if (standing(*target) < standingBefore || g->Demolisher->IsStackFull)
            fruitless[target] = 0;
        else if (++fruitless[target] >= 2)
            leftAlone[target] = elapsed() + 60.0, fruitless[target] = 0;
    }
    return play;
}

// The pace of a game, played steadily from a fresh save through the whole cycle of the three
// level scenes: the first purchase within a minute, each island 3 to 6 minutes, the cycle 60 to
// 90, the last of the upgrades in its last third. A long run, so off by default; ISLANDS=N
// plays only the first N islands (and checks nothing), PACE_LOG=SECONDS prints the state that
// often.
TEST_F(LevelContentTest, DISABLED_ASteadyPlayerKeepsTheGamesPace) {
    constexpr int Cycle = 18;
    constexpr int Upgrades = 20;
    const int islands = std::getenv("ISLANDS") ? std::atoi(std::getenv("ISLANDS")) : Cycle;
    scenes->LoadSceneNow(1);
    world.RunFrames(10);
    const SteadyPlay play = PlaySteadily(islands, 2 * 3600);
    std::printf("PACE firstPurchase=%.0f", play.firstPurchase);
    for (double t : play.islands)
        std::printf(" island=%.0f", t);
    std::printf(" purchases=%zu last=%.0f scene=%s\n", play.purchases.size(),
                play.purchases.empty() ? -1.0 : play.purchases.back(),
                scenes->activeSceneName().c_str());
    if (islands != Cycle) return;
    EXPECT_GE(play.firstPurchase, 0.0);
    EXPECT_LE(play.firstPurchase, 60.0);
    ASSERT_EQ(play.islands.size(), static_cast<size_t>(Cycle));
    // Each island 3 to 6 minutes. A scripted run is one throw of the dice: a wall that falls the
    // other way sends the loot elsewhere, and an island may take a minute more or less than its
    // content would give on average; one island in the cycle may fall outside, by a minute at
    // most.
    int outside = 0;
    for (size_t i = 0; i < play.islands.size(); ++i) {
        const double took = play.islands[i] - (i ? play.islands[i - 1] : 0.0);
        outside += took < 3 * 60.0 || took > 6 * 60.0;
        EXPECT_GE(took, 2 * 60.0) << "island " << i + 1;
        EXPECT_LE(took, 7 * 60.0) << "island " << i + 1;
    }
    EXPECT_LE(outside, 1) << "islands outside 3 to 6 minutes";
    const double cycle = play.islands.back();
    EXPECT_GE(cycle / Cycle, 3 * 60.0);
    EXPECT_LE(cycle / Cycle, 6 * 60.0);
    EXPECT_GE(cycle, 60 * 60.0);
    EXPECT_LE(cycle, 90 * 60.0);
    ASSERT_EQ(play.purchases.size(), static_cast<size_t>(Upgrades));
    EXPECT_GE(play.purchases.back(), cycle * 2 / 3) << "the last upgrade comes late";
    EXPECT_LE(play.purchases.back(), cycle);
}

// The start of that pace, on by default: the first purchase within a minute and the first island
// cleared in a few minutes.
TEST_F(LevelContentTest, ASteadyPlayerBuysInTheFirstMinuteAndClearsTheFirstIsland) {
    scenes->LoadSceneNow(1);
    world.RunFrames(10);
    const SteadyPlay play = PlaySteadily(1, 15 * 60);
    EXPECT_GE(play.firstPurchase, 0.0);
    EXPECT_LE(play.firstPurchase, 60.0);
    ASSERT_EQ(play.islands.size(), 1u);
    EXPECT_GE(play.islands[0], 90.0);
    EXPECT_LE(play.islands[0], 8 * 60.0);
}

// The congratulation screen as a player sees it, rendered offscreen: once grown, its title
// banner covers a good share of the picture.
TEST_F(LevelContentTest, TheCongratulationTitleFillsAGoodShareOfTheScreen) {
    testenv::ScopedEnv env;
    env.Set("SDL_VIDEODRIVER", "offscreen");
    std::string error;
    window = engine::Window::Open(engine::WindowOptions{}, &error);
    ASSERT_TRUE(window) << "cannot render offscreen: " << error;
    world.AddSystem<engine::RenderSystem>(engine::RenderSystem::SystemOrder, world, *window);
    scenes->LoadSceneNow(1);
    world.RunFrames(5);
    for (game::BuildPart* part : All<game::BuildPart>())
        if (part->sceneObject().activeInHierarchy()) part->HP = 0.0f;
    world.RunSeconds(1.3f);  // the title grows in over a second
    ASSERT_TRUE(world.Find("UI/InGameMenu/Congratulations"));

    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    window->ReadPixels(rgba, width, height);
    ASSERT_GT(width * height, 0);
    // The banner's own colour (#F2A93B), which nothing else on the screen shows this much.
    int banner = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        banner += std::abs(rgba[i] - 0xF2) < 12 && std::abs(rgba[i + 1] - 0xA9) < 12 &&
                  std::abs(rgba[i + 2] - 0x3B) < 12;
    const double share = static_cast<double>(banner) / (static_cast<double>(width) * height);
    EXPECT_GT(share, 0.15) << "the title covers " << share * 100 << "% of the screen";
    // scripts/screenshots.sh keeps this picture for the README.
    if (const char* keep = std::getenv("RUBBLE_CONGRATULATIONS_PNG")) {
        EXPECT_TRUE(window->SaveScreenshot(keep, &error)) << error;
    }
}

// The island's end as a player meets it: everything awake knocked down, the congratulation
// screen, the next-level zone at the base, and the button that moves on.
void LevelContentTest::ClearIslandAndPressNext() {
    for (game::BuildPart* part : All<game::BuildPart>())
        if (part->sceneObject().activeInHierarchy()) part->HP = 0.0f;
    for (game::SuperBuilding* tower : All<game::SuperBuilding>())
        if (tower->sceneObject().activeInHierarchy()) tower->HP = 0.0f;
    world.RunSeconds(0.5f);
    engine::SceneObject* congrats = world.Find("UI/InGameMenu/Congratulations");
    engine::SceneObject* zone = world.Find("Base/NextLevelZone");
    ASSERT_NE(congrats, nullptr);
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(congrats->activeSelf());
    EXPECT_TRUE(zone->activeSelf());
    world.RunSeconds(2.5f);
    EXPECT_FALSE(congrats->activeSelf()) << "the screen closes after 2 s";

    // Drive back onto the zone's pad, then let go of the stick.
    engine::SceneObject* vehicle = world.Find("Demolisher");
    DriveTo(*vehicle, zone->transform().position(), 0.4f);
    world.RunSeconds(1.0f);
    engine::SceneObject* next = world.Find("UI/InGameMenu/NextLevelButton");
    ASSERT_NE(next, nullptr);
    EXPECT_NEAR(next->transform().position().y, 840.0f, 1.0f) << "the button slid in";
    const engine::Widget* button = next->GetComponent<engine::Button>();
    const engine::Widget* stick = world.Find("UI/Joystick")->GetComponent<engine::Joystick>();
    EXPECT_GT(button->WorldRect().min.y, stick->WorldRect().max.y)
        << "clear of the joystick's touch area";
    auto& input = engine::Input::Of(world);
    const Vec2 at(next->transform().position());
    input.PushPointer({engine::PointerEvent::Type::Down, 2, at});
    input.PushPointer({engine::PointerEvent::Type::Up, 2, at});
}

// Island 1 done: the base closes, the row slides 200 units over 6 s, and island 2 arrives with
// its buildings awake and counted; the base opens again.
TEST_F(LevelContentTest, ClearingTheFirstIslandSlidesTheSecondIn) {
    scenes->LoadSceneNow(1);
    world.RunFrames(5);
    game::GameManager& gm = *game::GameManager::Instance;
    game::Island* first = gm.Islands[0].Get();
    game::Island* second = gm.Islands[1].Get();
    ASSERT_TRUE(first && second);
    const engine::Transform* buildingsAt = second->transform().Find("Buildings");
    ASSERT_NE(buildingsAt, nullptr);
    const engine::SceneObject* wall = gm.BaseController->BaseFrontWall().Get();
    ASSERT_NE(wall, nullptr);
    ASSERT_GT(buildingsAt->childCount(), 0);
    EXPECT_FALSE(buildingsAt->GetChild(0)->sceneObject().activeSelf());

    // The HUD tells the island within its scene and marks where the bar completes it; the
    // next-level pad's sign shows only once the pad is open.
    auto expectIslandShown = [&](size_t island) {
        SCOPED_TRACE("island " + std::to_string(island));
        EXPECT_EQ(Label("UI/InGameMenu/Island")->text(),
                  "Island " + std::to_string(island + 1) + "/" + std::to_string(gm.Islands.size()));
        const engine::Rect bar =
            world.Find("UI/InGameMenu/ProgressFill")->GetComponent<engine::Image>()->WorldRect();
        EXPECT_NEAR(world.Find("UI/InGameMenu/CompletionMark")->transform().position().x,
                    bar.min.x + bar.size().x * gm.Islands[island]->PercentToComplete, 0.5f);
    };
    expectIslandShown(0);
    EXPECT_FALSE(world.Find("UI/BaseSigns/NextIslandSign/Look"));
    ClearIslandAndPressNext();
    EXPECT_TRUE(world.Find("UI/BaseSigns/NextIslandSign/Look")) << "over the open pad";
    world.RunFrames(2);
    expectIslandShown(1);
    EXPECT_EQ(gm.CurrentIslandNumber, 1);
    EXPECT_EQ(save.store().GetInt(game::StoreKeys::CurrentIslandNumber), 1);
    EXPECT_TRUE(wall->activeSelf()) << "the base closes while the islands move";
    // The camera turns with the arriving island: no half second of the slide shows the same
    // picture.
    engine::Quat seen = engine::Camera::Main()->transform().rotation();
    for (int half = 0; half < 6; ++half) {
        world.RunSeconds(0.5f);
        const engine::Quat now = engine::Camera::Main()->transform().rotation();
        EXPECT_LT(std::fabs(glm::dot(seen, now)), 0.99999f) << "still at " << 0.5 * (half + 1);
        seen = now;
    }
    EXPECT_GT(second->transform().position().x, 1.0f);
    EXPECT_LT(second->transform().position().x, 199.0f) << "half way";
    world.RunSeconds(3.5f);
    EXPECT_NEAR(second->transform().position().x, 0.0f, 0.01f);
    EXPECT_FALSE(first->sceneObject().activeSelf());
    EXPECT_TRUE(buildingsAt->GetChild(0)->sceneObject().activeInHierarchy());
    EXPECT_FALSE(wall->activeSelf()) << "the base opens again";
    world.RunFrames(2);
    int awake = 0;
    for (game::BuildPart* part : All<game::BuildPart>())
        awake += part->sceneObject().activeInHierarchy() && !part->_isDestroyed;
    for (game::SuperBuilding* tower : All<game::SuperBuilding>())
        awake += tower->sceneObject().activeInHierarchy();
    EXPECT_EQ(game::UIManager::Instance->InGameMenu->BuildPartsCount(), awake);
    EXPECT_GE(awake, 30);
}

// After the last island of a scene the button leads through the loading scene to the next one.
TEST_F(LevelContentTest, TheLastIslandLeadsToTheNextLevelScene) {
    constexpr int Last = SceneIslands - 1;
    save.store().SetInt(game::StoreKeys::CurrentIslandNumber, Last);
    save.store().SetInt(game::StoreKeys::LevelCounter, SceneIslands);
    scenes->LoadSceneNow(1);
    world.RunSeconds(3.5f);
    ASSERT_EQ(game::GameManager::Instance->Islands.size(), static_cast<size_t>(SceneIslands));
    ASSERT_NEAR(game::GameManager::Instance->Islands[Last]->transform().position().x, 0.0f, 0.01f);
    ClearIslandAndPressNext();
    ASSERT_TRUE(RunUntilActive("Level2")) << scenes->lastError();
    world.RunFrames(2);
    const engine::Text* level = Label("UI/InGameMenu/Level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->text(), "Level " + std::to_string(SceneIslands + 1))
        << "one level per island, counted across scenes";
    EXPECT_EQ(save.store().GetInt(game::StoreKeys::CurrentSceneNumber, 1), 2);
    EXPECT_EQ(game::GameManager::Instance->CurrentIslandNumber, 0);
}

// A player who quit on island 5 of the second scene starts there again: the boot scene loads
// the scene, the row catches up in 3 s and only island 5 is awake, with its own layout.
TEST_F(LevelContentTest, ASaveOnIslandFiveOfSceneTwoResumesThere) {
    constexpr int Island = 4;
    save.store().SetInt(game::StoreKeys::CurrentSceneNumber, 2);
    save.store().SetInt(game::StoreKeys::CurrentIslandNumber, Island);
    save.store().SetInt(game::StoreKeys::LevelCounter, SceneIslands + Island + 1);
    scenes->LoadSceneNow(0);
    ASSERT_TRUE(RunUntilActive("Level2")) << scenes->lastError();
    world.RunFrames(2);
    game::GameManager& gm = *game::GameManager::Instance;
    ASSERT_EQ(gm.Islands.size(), static_cast<size_t>(SceneIslands));
    EXPECT_EQ(gm.CurrentIslandNumber, Island);
    for (int i = 0; i < SceneIslands; ++i)
        EXPECT_EQ(gm.Islands[i]->sceneObject().activeSelf(), i == Island) << "island " << i + 1;
    world.RunSeconds(3.5f);
    const game::Island& current = *gm.Islands[Island];
    EXPECT_EQ(current.sceneObject().name(), "Island5");
    EXPECT_NEAR(current.transform().position().x, 0.0f, 0.01f);
    const engine::Transform& buildings = *current.transform().Find("Buildings");
    for (int i = 0; i < buildings.childCount(); ++i)
        EXPECT_TRUE(buildings.GetChild(i)->sceneObject().activeInHierarchy());
    EXPECT_FALSE(gm.BaseController->BaseFrontWall()->activeSelf());
    EXPECT_EQ(Label("UI/InGameMenu/Level")->text(),
              "Level " + std::to_string(SceneIslands + Island + 1));
    // What the menu counts is what stands on that island.
    int awake = 0;
    for (game::BuildPart* part : All<game::BuildPart>())
        awake += part->sceneObject().activeInHierarchy();
    for (game::SuperBuilding* tower : All<game::SuperBuilding>())
        awake += tower->sceneObject().activeInHierarchy();
    EXPECT_GT(awake, 0);
    EXPECT_EQ(game::UIManager::Instance->InGameMenu->BuildPartsCount(), awake);
}

// The loot's road: a broken wall's loot, swept up by the vehicle's magnetic field onto its
// cargo stacks, sold to the factory at the base for cash.
TEST_F(LevelContentTest, LootIsSweptIntoTheCargoAndSoldAtTheFactory) {
    scenes->LoadSceneNow(1);
    world.RunFrames(5);
    engine::SceneObject* vehicle = world.Find("Demolisher");
    engine::SceneObject* wall = world.Find("Island1/Buildings/HouseCream1/WallFront/Part");
    engine::SceneObject* factory = world.Find("Base/Factory");
    ASSERT_TRUE(vehicle && wall && factory);
    wall->GetComponent<game::BuildPart>()->HP = 0.0f;
    world.RunSeconds(1.5f);
    game::GameManager& gm = *game::GameManager::Instance;
    ASSERT_FALSE(gm.unreceiveItems.empty());

    auto driveTo = [&](Vec3 target, float within) { DriveTo(*vehicle, target, within); };
    // The field sweeps ahead of the vehicle (north): come at the loot from the south.
    const Vec3 loot = gm.unreceiveItems.back()->transform().position();
    driveTo(loot - Vec3(0, 0, 3.5f), 0.5f);
    world.RunSeconds(1.0f);
    int collected = 0;
    for (const auto& item : gm.unreceiveItems)
        collected += item && !item->sceneObject().activeSelf();
    EXPECT_GT(collected, 0) << "nothing was swept up";
    std::vector<game::ItemStack*> stacks;
    vehicle->GetComponentsInChildren(stacks);
    int carried = 0;
    for (game::ItemStack* stack : stacks)
        carried += stack->Count();
    EXPECT_EQ(carried, collected);
    EXPECT_EQ(gm.CashAmount(), 0);

    // Into the base and up to the factory: each item flies in and is paid on arrival.
    driveTo(factory->transform().position() + Vec3(0, 0, 4.5f), 0.5f);
    world.RunSeconds(3.0f);
    const int price = game::DataStorage::Instance->UpgradesSetting->MoneyPerOneStone;
    EXPECT_EQ(gm.CashAmount(), carried * price);
    EXPECT_EQ(Label("UI/InGameMenu/Cash")->text(), std::to_string(carried * price));
}

// Loot knocked over the island's edge falls out of reach: it goes back to the loot pool and off
// the island's list, while loot that stays on the island lies there as before.
TEST_F(LevelContentTest, LootThrownOffTheIslandGoesBackToThePool) {
    scenes->LoadSceneNow(1);
    world.RunFrames(5);
    engine::SceneObject* wall = world.Find("Island1/Buildings/HouseCream1/WallFront/Part");
    ASSERT_NE(wall, nullptr);
    wall->GetComponent<game::BuildPart>()->HP = 0.0f;
    world.RunSeconds(1.5f);
    game::GameManager& gm = *game::GameManager::Instance;
    ASSERT_GE(gm.unreceiveItems.size(), 3u);
    const int freeBefore = gm.ItemsPool->FreeCount();

    struct Case {
        const char* where;
        Vec3 at;
        bool lost;
    };
    const Case cases[] = {
        {"past the north curb", {0.0f, 2.0f, 45.0f}, true},
        {"past the east curb", {25.0f, 2.0f, 10.0f}, true},
        {"inside the north curb", {0.0f, 2.0f, 40.0f}, false},
    };
    std::vector<engine::ObjPtr<game::SomeItem>> thrown;
    for (size_t i = 0; i < std::size(cases); ++i) {
        game::SomeItem* item = gm.unreceiveItems[i].Get();
        ASSERT_NE(item, nullptr);
        item->transform().SetPosition(cases[i].at);
        item->GetComponent<engine::Rigidbody>()->SetVelocity(Vec3(0.0f, 3.0f, 0.0f));
        thrown.emplace_back(item);
    }
    world.RunSeconds(5.0f);
    int lost = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].where);
        game::SomeItem* item = thrown[i].Get();
        ASSERT_NE(item, nullptr);
        const bool listed = std::any_of(gm.unreceiveItems.begin(), gm.unreceiveItems.end(),
                                        [&](const auto& l) { return l.Get() == item; });
        EXPECT_EQ(item->sceneObject().activeSelf(), !cases[i].lost);
        EXPECT_EQ(listed, !cases[i].lost);
        if (cases[i].lost) {
            ++lost;
            EXPECT_EQ(item->GetComponent<engine::Rigidbody>()->velocity(), Vec3(0.0f));
        } else {
            EXPECT_GT(item->transform().position().y, -0.5f) << "it lies on the island";
        }
    }
    EXPECT_EQ(gm.ItemsPool->FreeCount(), freeBefore + lost);
}

// Parked in a far corner of the island (driven into it), the vehicle leaves along either curb
// with the stick pushed that way: neither the curbs nor what stands near the corner hold it.
TEST_F(LevelContentTest, AVehicleParkedInACornerLeavesAlongEitherCurb) {
    struct Case {
        const char* corner;
        Vec3 near;  // where the vehicle is put before it drives into the corner
        Vec2 into;
        Vec2 along;
    };
    constexpr float D = 0.7071f;
    const Case cases[] = {
        {"north-east, west along the north curb", {20.0f, 0.75f, 40.0f}, {D, D}, {-1, 0}},
        {"north-east, south along the east curb", {20.0f, 0.75f, 40.0f}, {D, D}, {0, -1}},
        {"north-west, east along the north curb", {-20.0f, 0.75f, 40.0f}, {-D, D}, {1, 0}},
        {"north-west, south along the west curb", {-20.0f, 0.75f, 40.0f}, {-D, D}, {0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        scenes->LoadSceneNow(1);
        world.RunFrames(5);
        engine::SceneObject* vehicle = world.Find("Demolisher");
        ASSERT_NE(vehicle, nullptr);
        vehicle->transform().SetPosition(c.near);
        world.RunFrames(2);
        for (int frame = 0; frame < 90; ++frame) {  // into the corner, and held there
            Steer(c.into);
            world.RunFrames(1);
        }
        Release();
        world.RunSeconds(0.5f);
        const Vec3 parked = vehicle->transform().position();
        EXPECT_GT(std::abs(parked.x), 20.0f) << "it reached the corner";
        EXPECT_GT(parked.z, 40.0f) << "it reached the corner";

        for (int frame = 0; frame < 60; ++frame) {
            Steer(c.along);
            world.RunFrames(1);
        }
        Release();
        const Vec3 moved = vehicle->transform().position() - parked;
        const float speed = game::GameManager::Instance->Demolisher->GetDemolisherData(
            game::DemolisherDataType::Speed);
        EXPECT_GT(moved.x * c.along.x + moved.z * c.along.y, 0.9f * speed)
            << "a second along the curb at full speed";
    }
}

// The shop at the base, once unlocked: driving onto its pad slides the upgrade menu up over the
// joystick, and the speed row's buy button buys a level.
TEST_F(LevelContentTest, TheShopOpensTheUpgradeMenuAndItsButtonsBuy) {
    save.store().SetInt(game::StoreKeys::CanUseShop, 1);
    save.store().SetInt(game::StoreKeys::CashAmount, 120);
    scenes->LoadSceneNow(1);
    world.RunFrames(5);
    engine::SceneObject* vehicle = world.Find("Demolisher");
    engine::SceneObject* shop = world.Find("Base/Shop");
    engine::SceneObject* menu = world.Find("UI/UpgradeMenu");
    engine::SceneObject* joystick = world.Find("UI/Joystick");
    ASSERT_TRUE(vehicle && shop && menu && joystick);
    const Vec3 target = shop->transform().position();
    // Until the menu takes the stick away.
    DriveTo(*vehicle, target, 0.4f, [&] { return !joystick->activeSelf(); });
    world.RunSeconds(1.5f);
    EXPECT_NEAR(menu->transform().position().y, 407.5f, 1.0f) << "the menu slid up";
    EXPECT_FALSE(joystick->activeSelf());

    engine::SceneObject* buy = world.Find("UI/UpgradeMenu/Speed/Buy");
    ASSERT_NE(buy, nullptr);
    const engine::Text* price = Label("UI/UpgradeMenu/Speed/Buy/Label");
    ASSERT_NE(price, nullptr);
    const game::UpgradesSetting& setting = *game::DataStorage::Instance->UpgradesSetting;
    const int first = setting.StartSpeedUpgradePrice;
    ASSERT_LT(first, 120);
    EXPECT_EQ(price->text(), std::to_string(first));
    auto& input = engine::Input::Of(world);
    const Vec2 at(buy->transform().position());
    input.PushPointer({engine::PointerEvent::Type::Down, 3, at});
    input.PushPointer({engine::PointerEvent::Type::Up, 3, at});
    world.RunFrames(2);
    EXPECT_EQ(save.store().GetInt(game::StoreKeys::SpeedLevel), 1);
    EXPECT_EQ(game::GameManager::Instance->CashAmount(), 120 - first);
    EXPECT_EQ(Label("UI/InGameMenu/Cash")->text(), std::to_string(120 - first));
    EXPECT_EQ(price->text(), std::to_string(first * setting.PriceMultipler));
    EXPECT_FLOAT_EQ(
        game::GameManager::Instance->Demolisher->GetDemolisherData(game::DemolisherDataType::Speed),
        9.0f);
    EXPECT_TRUE(world.Find("UI/UpgradeMenu/Speed/Level1")->activeSelf());
}

// A new player's first trip: the hint and the marker point at the first house until the ball's
// first hit; the first arrival at the factory unlocks the shop and shows its marker.
TEST_F(LevelContentTest, TheTutorialLeadsFromTheFirstHitToTheShop) {
    scenes->LoadSceneNow(1);
    world.RunFrames(5);
    engine::SceneObject* vehicle = world.Find("Demolisher");
    engine::SceneObject* house = world.Find("Island1/Buildings/HouseCream1");
    engine::SceneObject* hint = world.Find("UI/KillBlobsText");
    engine::SceneObject* marker = world.Find("FirstEnemyArrow");
    engine::SceneObject* factory = world.Find("Base/Factory");
    ASSERT_TRUE(vehicle && house && hint && marker && factory) << "the first step shows";
    const engine::Transform* shopArrowAt = factory->transform().parent()->Find("ShopArrow");
    ASSERT_NE(shopArrowAt, nullptr);
    const engine::SceneObject* shopArrow = &shopArrowAt->sceneObject();
    EXPECT_FALSE(shopArrow->activeSelf());
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_TRUE(world.Find("Demolisher/Arrow")->activeSelf());
    game::GameManager& gm = *game::GameManager::Instance;
    EXPECT_FALSE(gm.CanUseShop);
    // The guides to the swing: a ring on the ground round the house where to drive, and a
    // finger drawing the circle on the stick.
    engine::SceneObject* ring = world.Find("CircleGuide");
    engine::SceneObject* finger = world.Find("UI/Joystick/Background/StickGuide");
    ASSERT_TRUE(ring && finger);
    EXPECT_TRUE(ring->activeInHierarchy());
    EXPECT_TRUE(finger->activeInHierarchy());
    const Vec3 centre = house->transform().position();
    const engine::LineRenderer* line = ring->GetComponent<engine::LineRenderer>();
    ASSERT_NE(line, nullptr);
    ASSERT_GE(line->positionCount(), 12);
    for (int i = 0; i < line->positionCount(); ++i) {
        const Vec3 off = line->WorldPosition(i) - centre;
        EXPECT_NEAR(std::hypot(off.x, off.z), 6.0f, 0.5f) << "point " << i;
        EXPECT_LT(std::fabs(line->WorldPosition(i).y), 0.2f) << "on the ground";
    }
    const Vec3 fingerWas = finger->transform().position();
    world.RunFrames(30);
    EXPECT_GT(glm::distance(finger->transform().position(), fingerWas), 50.0f) << "it draws";

    auto driveTo = [&](Vec3 target, float within) { DriveTo(*vehicle, target, within); };
    driveTo(centre - Vec3(0, 0, CircleRadius), 0.3f);
    EXPECT_EQ(save.store().GetInt(game::StoreKeys::TutorialFirstStep), 0);
    // Round the house until the ball first lands a hit.
    CircleAround(centre, CircleRadius, 40.0f,
                 [&] { return save.store().GetInt(game::StoreKeys::TutorialFirstStep) != 0; });
    ASSERT_EQ(save.store().GetInt(game::StoreKeys::TutorialFirstStep), 1) << "no hit in 40 s";
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_FALSE(ring->activeInHierarchy()) << "the guides go at the first hit";
    EXPECT_FALSE(finger->activeInHierarchy());
    world.RunFrames(1);
    EXPECT_EQ(world.Find("FirstEnemyArrow"), nullptr) << "the marker goes";
    EXPECT_FALSE(gm.CanUseShop);

    // Out from the house and round it, well clear, until the way back to the bridge is free;
    // then over the bridge to the factory.
    const Vec3 bridge = world.Find("Base/Bridge")->transform().position() + Vec3(0, 0, 4.0f);
    auto flat = [](Vec3 v) { return Vec3(v.x, 0.0f, v.z); };
    const Vec3 out = flat(vehicle->transform().position() - centre);
    float angle = std::atan2(out.z, out.x);
    const Vec3 toBridge = flat(bridge - centre);
    const float bridgeAngle = std::atan2(toBridge.z, toBridge.x);
    for (int step = 0; step < 8; ++step) {
        const Vec3 at = centre + Vec3(std::cos(angle), 0.0f, std::sin(angle)) * 8.5f;
        driveTo(at, 1.0f);
        const Vec3 d = flat(bridge - at);
        const float t = std::clamp(glm::dot(flat(centre - at), d) / glm::dot(d, d), 0.0f, 1.0f);
        if (glm::length(flat(at + d * t - centre)) > 5.0f) break;
        angle += std::sin(bridgeAngle - angle) > 0.0f ? 0.785f : -0.785f;
    }
    driveTo(bridge, 1.0f);
    driveTo(factory->transform().position() + Vec3(0, 0, 4.5f), 0.5f);
    world.RunFrames(5);
    EXPECT_TRUE(gm.CanUseShop);
    EXPECT_EQ(save.store().GetInt(game::StoreKeys::CanUseShop), 1);
    EXPECT_TRUE(shopArrow->activeSelf());
}

// A save past the first step never shows its guides again, on any level scene.
TEST_F(LevelContentTest, TheSwingGuidesNeverShowPastTheFirstStep) {
    save.store().SetInt(game::StoreKeys::TutorialFirstStep, 1);
    for (int scene : {1, 2, 3}) {
        SCOPED_TRACE(scene);
        scenes->LoadSceneNow(scene);
        for (int frame = 0; frame < 30; ++frame) {
            world.RunFrames(1);
            // Found shown or not: a world's own search skips what is switched off.
            const engine::SceneObject* ring = nullptr;
            for (const engine::Transform* root : world.roots())
                if (root->sceneObject().name() == "CircleGuide") ring = &root->sceneObject();
            const engine::Transform* finger =
                world.Find("UI")->transform().Find("Joystick/Background/StickGuide");
            ASSERT_NE(finger, nullptr);
            EXPECT_FALSE(ring && ring->activeInHierarchy());
            EXPECT_FALSE(finger->sceneObject().activeInHierarchy());
        }
    }
}

// Runs the executable with `args`, returning its exit status, stdout and stderr.
struct RunOutcome {
    int status = -1;
    std::string out, err;
};
RunOutcome RunRubble(const std::string& args) {
    const std::string err = testenv::ScratchPath("check.stderr");
    const std::string cmd = std::string("'") + RUBBLE_BINARY + "' " + args + " 2>'" + err + "'";
    RunOutcome run;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        run.out.append(buffer.data(), n);
    run.status = pclose(pipe);
    if (FILE* f = std::fopen(err.c_str(), "r")) {
        for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), f)) > 0;)
            run.err.append(buffer.data(), n);
        std::fclose(f);
    }
    std::filesystem::remove(err);
    return run;
}

// The content check passes on the game's content, and on a damaged copy names every damaged
// file (a prefab, a tuning asset, a picture) and fails.
TEST(LevelContentCheck, CheckContentPassesAndReportsEveryProblem) {
    const RunOutcome good = RunRubble("--check-content");
    ASSERT_TRUE(WIFEXITED(good.status));
    EXPECT_EQ(WEXITSTATUS(good.status), 0) << good.err;
    EXPECT_EQ(good.err, "");

    namespace fs = std::filesystem;
    const fs::path copy = testenv::ScratchPath("bad-content");
    fs::remove_all(copy);
    fs::copy(RUBBLE_CONTENT_DIR, copy, fs::copy_options::recursive);
    auto replace = [&](const char* file, const std::string& from, const std::string& to) {
        const fs::path path = copy / file;
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << file;
        text.replace(at, from.size(), to);
        std::ofstream(path) << text;
    };
    replace("prefabs/obstacles/Fence.json", "\"_isSpecific\"", "\"_isSpecifik\"");
    replace("tuning/BuildParams2.json", "\"ItemsCount\"", "\"ItemCount\"");
    std::ofstream(copy / "broken.png") << "not a picture";
    const RunOutcome bad = RunRubble("--check-content --content '" + copy.string() + "'");
    fs::remove_all(copy);
    ASSERT_TRUE(WIFEXITED(bad.status));
    EXPECT_EQ(WEXITSTATUS(bad.status), 1);
    EXPECT_NE(bad.err.find("prefabs/obstacles/Fence.json"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("_isSpecifik"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("tuning/BuildParams2.json"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("broken.png"), std::string::npos) << bad.err;

    // A scene that loads but would play wrong: the hill town's slate houses with their level's
    // table entry gone would fall at the first touch.
    fs::copy(RUBBLE_CONTENT_DIR, copy, fs::copy_options::recursive);
    replace("scenes/Level3.json", ",\n              \"tuning/BuildParams4.json\"", "");
    const RunOutcome shortTable = RunRubble("--check-content --content '" + copy.string() + "'");
    fs::remove_all(copy);
    ASSERT_TRUE(WIFEXITED(shortTable.status));
    EXPECT_EQ(WEXITSTATUS(shortTable.status), 1);
    EXPECT_NE(shortTable.err.find("scenes/Level3.json: part"), std::string::npos) << shortTable.err;
    EXPECT_NE(shortTable.err.find("building level 4, but the tuning table has 4 levels"),
              std::string::npos)
        << shortTable.err;
}

// A new player's cautious first trip: one wall's three items sold, then the shop before any
// upgrade is affordable. The upgrade step starts, yet the menu's close button works and the
// vehicle drives on; the next visit opens the menu with the step's pointer again.
TEST_F(LevelContentTest, AShopVisitWithNothingAffordableClosesAndTheStepComesBackNextVisit) {
    scenes->LoadSceneNow(1);
    world.RunFrames(5);
    engine::SceneObject* vehicle = world.Find("Demolisher");
    engine::SceneObject* shed = world.Find("Island1/Buildings/Shed2/Building");
    engine::SceneObject* factory = world.Find("Base/Factory");
    engine::SceneObject* shop = world.Find("Base/Shop");
    engine::SceneObject* menu = world.Find("UI/UpgradeMenu");
    engine::SceneObject* joystick = world.Find("UI/Joystick");
    ASSERT_TRUE(vehicle && shed && factory && shop && menu && joystick);
    game::GameManager& gm = *game::GameManager::Instance;
    engine::SceneObject* pointer = game::UIManager::Instance->UpgradeFinger1.Get();
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->transform().parent(), &menu->transform()) << "it rides on the panel";
    EXPECT_FALSE(pointer->activeSelf());
    shed->GetComponent<game::SuperBuilding>()->HP = 0.0f;
    world.RunSeconds(1.5f);
    ASSERT_EQ(gm.unreceiveItems.size(), 3u) << "a level-0 shed drops three";
    const Vec3 loot = gm.unreceiveItems.back()->transform().position();
    DriveTo(*vehicle, loot - Vec3(0, 0, 3.5f), 0.5f);
    world.RunSeconds(1.0f);
    DriveTo(*vehicle, factory->transform().position() + Vec3(0, 0, 4.5f), 0.5f);
    world.RunSeconds(3.0f);
    const int price = game::DataStorage::Instance->UpgradesSetting->MoneyPerOneStone;
    ASSERT_EQ(gm.CashAmount(), 3 * price) << "three items sold";
    ASSERT_TRUE(gm.CanUseShop) << "the factory unlocked the shop";

    DriveTo(*vehicle, shop->transform().position(), 0.4f, [&] { return !joystick->activeSelf(); });
    world.RunSeconds(1.5f);
    ASSERT_NEAR(menu->transform().position().y, 407.5f, 1.0f) << "the menu slid up";
    ASSERT_TRUE(game::UIManager::Instance->ItsATutor) << "the upgrade step runs";
    EXPECT_TRUE(pointer->activeSelf());

    Tap("UI/UpgradeMenu/Close");
    world.RunSeconds(1.2f);
    EXPECT_NEAR(menu->transform().position().y, -465.0f, 1.0f) << "the menu closed";
    EXPECT_TRUE(joystick->activeSelf());
    EXPECT_TRUE(game::UIManager::Instance->ItsATutor) << "the step stays open";
    EXPECT_EQ(save.store().GetInt(game::StoreKeys::TutorialThirdStep), 0);

    // Drive on, off the pad to the north, and come back.
    const Vec3 pad = shop->transform().position();
    DriveTo(*vehicle, pad + Vec3(0, 0, 8.0f), 0.5f);
    EXPECT_LT(glm::distance(vehicle->transform().position(), pad + Vec3(0, 0, 8.0f)), 1.0f)
        << "the vehicle drives again";
    DriveTo(*vehicle, pad, 0.4f, [&] { return !joystick->activeSelf(); });
    world.RunSeconds(1.5f);
    EXPECT_NEAR(menu->transform().position().y, 407.5f, 1.0f) << "open again";
    EXPECT_TRUE(pointer->activeSelf()) << "with the step's pointer";
}

// With the price of an upgrade on hand, the upgrade step still wants its purchase before the
// menu lets the vehicle go.
TEST_F(LevelContentTest, AShopVisitWithAnAffordableUpgradeMustBuyBeforeClosing) {
    save.store().SetInt(game::StoreKeys::CashAmount, 120);
    scenes->LoadSceneNow(1);
    world.RunFrames(5);
    engine::SceneObject* vehicle = world.Find("Demolisher");
    engine::SceneObject* factory = world.Find("Base/Factory");
    engine::SceneObject* shop = world.Find("Base/Shop");
    engine::SceneObject* menu = world.Find("UI/UpgradeMenu");
    engine::SceneObject* joystick = world.Find("UI/Joystick");
    ASSERT_TRUE(vehicle && factory && shop && menu && joystick);
    // Straight to the factory, before breaking anything: the shop unlocks.
    DriveTo(*vehicle, factory->transform().position() + Vec3(0, 0, 4.5f), 0.5f);
    world.RunFrames(5);
    ASSERT_TRUE(game::GameManager::Instance->CanUseShop);
    DriveTo(*vehicle, shop->transform().position(), 0.4f, [&] { return !joystick->activeSelf(); });
    world.RunSeconds(1.5f);
    ASSERT_TRUE(game::UIManager::Instance->ItsATutor);

    Tap("UI/UpgradeMenu/Close");
    world.RunSeconds(1.2f);
    EXPECT_NEAR(menu->transform().position().y, 407.5f, 1.0f) << "refused: 120 pays for one";
    EXPECT_FALSE(joystick->activeSelf());

    Tap("UI/UpgradeMenu/Stack/Buy");
    EXPECT_EQ(save.store().GetInt(game::StoreKeys::StackLevel), 1);
    EXPECT_FALSE(game::UIManager::Instance->ItsATutor) << "the purchase ends the step";
    EXPECT_EQ(save.store().GetInt(game::StoreKeys::IsTutorialDone), 1);
    Tap("UI/UpgradeMenu/Close");
    world.RunSeconds(1.2f);
    EXPECT_NEAR(menu->transform().position().y, -465.0f, 1.0f);
    EXPECT_TRUE(joystick->activeSelf());
}

// The ball snagged behind a wall while the vehicle drives off: the chain never stretches past
// its length; the snag holds the vehicle back or the ball frees itself.
TEST_F(LevelContentTest, ABallHeldBehindAWallNeverStretchesTheChain) {
    scenes->LoadSceneNow(1);
    world.RunFrames(120);  // the chain settles behind the standing vehicle
    engine::SceneObject* vehicle = world.Find("Demolisher");
    engine::SceneObject* hook = world.Find("Demolisher/Chain");
    engine::SceneObject* ball = world.Find("Demolisher/Chain/Ball");
    ASSERT_TRUE(vehicle && hook && ball);
    const engine::DistanceLimit* limit = ball->GetComponent<engine::DistanceLimit>();
    ASSERT_NE(limit, nullptr);
    const float length = limit->maxDistance();
    float links = 0.0f;  // each link's joint reaches back to the one before
    for (const char* link : {"Link1", "Link2", "Link3", "Link4"})
        links += glm::length(hook->transform()
                                 .Find(link)
                                 ->sceneObject()
                                 .GetComponent<engine::BallJoint>()
                                 ->anchor());
    EXPECT_NEAR(length, links, 0.05f) << "the links' length";

    // A wall across the way, just ahead of the ball and higher than the hook, so the ball cannot
    // ride over it.
    const Vec3 b = ball->transform().position();
    engine::SceneObject& wall = world.CreateObject("Wall");
    const float height = 4.0f;
    const float ground = b.y - 0.6f;  // the ball's radius
    wall.transform().SetPosition(Vec3(b.x, ground + height / 2, b.z + 0.75f));
    wall.AddComponent<engine::BoxCollider>().SetSize(Vec3(8.0f, height, 0.2f));

    const Vec3 start = vehicle->transform().position();
    float worst = 0.0f;
    for (int frame = 0; frame < 180; ++frame) {  // 3 s north, away from the ball
        Steer(Vec2(0.0f, 1.0f));
        world.RunFrames(1);
        worst = std::max(worst,
                         glm::distance(hook->transform().position(), ball->transform().position()));
    }
    Release();
    EXPECT_LE(worst, length * 1.1f) << "the chain stretched";
    const float travelled = glm::distance(start, vehicle->transform().position());
    const bool freed = ball->transform().position().z > wall.transform().position().z;
    EXPECT_TRUE(travelled < 12.0f || freed)
        << "the vehicle drove on " << travelled << " with the ball held";
}

// A link wedged in a wall and torn off its joint: the chain is put back behind the vehicle in
// one piece, and the vehicle drives on with the ball on its chain.
TEST_F(LevelContentTest, AChainTornByAWedgedLinkIsPutBackWhole) {
    scenes->LoadSceneNow(1);
    world.RunFrames(120);
    engine::SceneObject* vehicle = world.Find("Demolisher");
    engine::SceneObject* chain = world.Find("Demolisher/Chain");
    ASSERT_TRUE(vehicle && chain);
    const game::ChainGuard* guard = chain->GetComponent<game::ChainGuard>();
    ASSERT_NE(guard, nullptr);
    std::vector<engine::BallJoint*> joints;
    chain->GetComponentsInChildren(joints);
    ASSERT_EQ(joints.size(), 5u) << "four links and the ball";
    auto widestGap = [&] {
        float widest = 0.0f;
        for (const engine::BallJoint* j : joints)
            widest = std::max(widest, glm::distance(j->transform().TransformPoint(j->anchor()),
                                                    j->connectedBody()->transform().TransformPoint(
                                                        j->connectedAnchor())));
        return widest;
    };
    EXPECT_LT(widestGap(), 0.3f) << "the chain at rest";
    EXPECT_EQ(guard->resets(), 0);

    // The wedge: the middle link held fast eight units off to the side, where the joints
    // cannot pull it back; while it is held there the chain stays torn.
    engine::Rigidbody* link =
        world.Find("Demolisher/Chain/Link2")->GetComponent<engine::Rigidbody>();
    ASSERT_NE(link, nullptr);
    link->SetIsKinematic(true);
    link->MovePosition(link->position() + Vec3(8, 0, 0));
    world.RunFrames(10);
    EXPECT_GT(widestGap(), game::ChainGuard::MaxGap) << "the chain is torn";
    EXPECT_EQ(guard->resets(), 0) << "a moment's stretch is left alone";
    world.RunFrames(50);
    EXPECT_EQ(guard->resets(), 1);
    EXPECT_LT(widestGap(), 0.3f) << "the link is back in its place";
    link->SetIsKinematic(false);
    world.RunSeconds(1.0f);
    EXPECT_LT(widestGap(), 0.3f) << "whole";

    // And nothing holds the vehicle back: it drives on, the ball following on its chain.
    const Vec3 start = vehicle->transform().position();
    DriveTo(*vehicle, start + Vec3(0, 0, 12), 0.5f);
    EXPECT_GT(glm::distance(start, vehicle->transform().position()), 10.0f);
    EXPECT_LT(widestGap(), game::ChainGuard::MaxGap);
    EXPECT_LT(glm::distance(chain->transform().position(),
                            world.Find("Demolisher/Chain/Ball")->transform().position()),
              6.5f);
}

// What breaking leaves about never lies on the base: loot that lands there is put back on the
// island past the bridge, still to be collected, and fragments are cleared away; the same on the
// island stay where they fell.
TEST_F(LevelContentTest, DebrisLandingOnTheBaseIsKeptOffIt) {
    scenes->LoadSceneNow(1);
    world.RunFrames(5);
    game::GameManager& gm = *game::GameManager::Instance;
    const game::BuildParams& level0 = *game::DataStorage::Instance->BuildingParams[0];
    const float baseNorth = -22.0f;  // the base's island side
    struct Drop {
        const char* where;
        Vec3 at;
        bool onBase;
    };
    const Drop drops[] = {{"on the base", {5, 3, -30}, true},
                          {"over the base's edge", {-4, 6, -23}, true},
                          {"by the base's side wall", {11.8f, 2, -35}, true},
                          {"on the island", {16, 3, 2}, false}};
    std::vector<std::pair<const Drop*, engine::ObjPtr<game::SomeItem>>> loot;
    for (const Drop& d : drops) {
        const size_t before = gm.unreceiveItems.size();
        ASSERT_TRUE(game::CountBreakAndDropLoot(d.at, 2, level0.ItemConfig));
        for (size_t i = before; i < gm.unreceiveItems.size(); ++i)
            loot.emplace_back(&d, gm.unreceiveItems[i]);
    }
    // A wall's fragments, shown where the loot of the first drop fell.
    engine::SceneObject* wall = world.Find("Island1/Buildings/LongHouse3/WallLeft");
    ASSERT_NE(wall, nullptr);
    engine::SceneObject& fragments = wall->transform().GetChild(1)->sceneObject();
    fragments.transform().SetPosition(drops[0].at);
    fragments.SetActive(true);
    world.RunSeconds(1.5f);  // well before fragments bury themselves

    for (const auto& [drop, item] : loot) {
        SCOPED_TRACE(drop->where);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->sceneObject().activeSelf()) << "still there to be collected";
        const Vec3 at = item->transform().position();
        EXPECT_GT(at.z, baseNorth) << "off the base";
        EXPECT_GT(at.y, -0.1f) << "on the ground";
        EXPECT_LT(at.y, 1.0f);
        if (!drop->onBase) {
            EXPECT_NEAR(at.x, drop->at.x, 1.5f) << "left where it fell";
        }
    }
    for (int i = 0; i < fragments.transform().childCount(); ++i)
        EXPECT_FALSE(fragments.transform().GetChild(i)->sceneObject().activeSelf())
            << "fragment " << i;
}

// A chain torn while the vehicle heads north, south, east or west: the guard brings the links
// and the ball back behind the vehicle's heading, gliding there without a jump.
TEST_F(LevelContentTest, AChainPutBackLiesBehindTheHeadingAndGlidesThere) {
    struct Heading {
        const char* name;
        Vec2 way;  // stick direction, screen right / up = world +x / +z
    };
    for (const Heading& h : {Heading{"north", {0, 1}}, Heading{"south", {0, -1}},
                             Heading{"east", {1, 0}}, Heading{"west", {-1, 0}}}) {
        SCOPED_TRACE(h.name);
        scenes->LoadSceneNow(1);
        world.RunFrames(60);
        engine::SceneObject* chain = world.Find("Demolisher/Chain");
        engine::SceneObject* ball = world.Find("Demolisher/Chain/Ball");
        ASSERT_TRUE(chain && ball);
        const game::ChainGuard& guard = *chain->GetComponent<game::ChainGuard>();
        // Drive a second that way and stop: the vehicle faces it, the ball trails behind.
        for (int frame = 0; frame < 60; ++frame) {
            Steer(h.way);
            world.RunFrames(1);
        }
        Release();
        world.RunFrames(60);
        const int before = guard.resets();

        // A link wedged far off to one side tears the chain.
        engine::Rigidbody* link =
            world.Find("Demolisher/Chain/Link2")->GetComponent<engine::Rigidbody>();
        link->SetIsKinematic(true);
        link->MovePosition(link->position() + Vec3(-h.way.y, 0, h.way.x) * 8.0f);
        float longestStep = 0.0f;
        bool glided = false;
        Vec3 last = ball->transform().position();
        for (int frame = 0; frame < 120 && !(glided && !guard.puttingBack()); ++frame) {
            world.RunFrames(1);
            const Vec3 at = ball->transform().position();
            if (guard.puttingBack()) {
                glided = true;
                longestStep = std::max(longestStep, glm::distance(at, last));
            }
            last = at;
        }
        link->SetIsKinematic(false);
        ASSERT_EQ(guard.resets(), before + 1);
        ASSERT_FALSE(guard.puttingBack()) << "the glide ends";
        EXPECT_LE(longestStep, 1.5f) << "the ball jumped";
        const Vec3 off = ball->transform().position() - chain->transform().position();
        const float behind = -(off.x * h.way.x + off.z * h.way.y);
        const float aside = std::fabs(off.x * h.way.y - off.z * h.way.x);
        EXPECT_GT(behind, 4.5f) << "behind the vehicle";
        EXPECT_LT(aside, 1.0f);
    }
}

// A long play as a player makes it: every island of every level cleared, loot swept up and sold,
// and on through the next-level zone, scene 1 -> 2 -> 3 -> 1. Collected loot goes back to its
// pool, so the world ends the cycle as big as it was after the first scene; and the arrow always
// points where the player must go.
TEST_F(LevelContentTest, ACycleOfTheThreeLevelsKeepsTheWorldItsSizeAndTheArrowOnTheWay) {
    save.store().SetInt(game::StoreKeys::IsTutorialDone, 1);  // the tutorial drives no arrow
    scenes->LoadSceneNow(1);
    world.RunFrames(5);
    auto lootObjects = [&] { return static_cast<int>(All<game::SomeItem>().size()); };
    // The building (a child of the island's "Buildings") a part belongs to.
    auto buildingOf = [](const engine::Transform& part) {
        const engine::Transform* t = &part;
        while (t->parent() && t->parent()->sceneObject().name() != "Buildings")
            t = t->parent();
        return t;
    };
    // Breaks the awake parts (of one building, or all) and returns the loot they drop.
    auto breakParts = [&](bool oneBuilding) {
        int loot = 0;
        const auto& params = game::DataStorage::Instance->BuildingParams;
        const engine::Transform* first = nullptr;
        for (game::BuildPart* part : All<game::BuildPart>()) {
            if (!part->sceneObject().activeInHierarchy() || part->_isDestroyed) continue;
            if (oneBuilding) {
                if (!first) first = buildingOf(part->transform());
                if (buildingOf(part->transform()) != first) continue;
            }
            loot += params[part->BuildPartLevel]->ItemsCount;
            part->HP = 0.0f;
        }
        if (!oneBuilding) {
            for (game::SuperBuilding* tower : All<game::SuperBuilding>()) {
                if (!tower->sceneObject().activeInHierarchy() || tower->HP <= 0.0f) continue;
                loot += tower->ItemCount;
                tower->HP = 0.0f;
            }
        }
        world.RunSeconds(5.0f);  // the rubble sinks away, the loot lies ready
        return loot;
    };
    engine::SceneObject* vehicle = nullptr;
    game::NavigateArrow* arrow = nullptr;
    auto arrowAt = [&](const char* path) {
        return arrow->sceneObject().activeSelf() &&
               arrow->smth.Get() == &world.Find(path)->transform();
    };
    auto distanceTo = [&](const game::SomeItem& item) {
        return glm::distance(item.transform().position(), vehicle->transform().position());
    };
    // Sweeps loot up, nearest first, coming at it from the south, until the cargo is full.
    auto collect = [&] {
        game::Demolisher& demolisher = *game::GameManager::Instance->Demolisher;
        for (int trip = 0; trip < 12 && !demolisher.IsStackFull; ++trip) {
            const game::SomeItem* nearest = nullptr;
            for (const auto& item : game::GameManager::Instance->unreceiveItems) {
                if (!item || !item->sceneObject().activeInHierarchy()) continue;
                if (!nearest || distanceTo(*item) < distanceTo(*nearest)) nearest = item.Get();
            }
            if (!nearest) break;
            const Vec3 at = nearest->transform().position();
            DriveTo(*vehicle, at - Vec3(0, 0, 3.5f), 0.6f);
            DriveTo(*vehicle, at, 0.6f);
            world.RunFrames(20);
        }
        return demolisher.IsStackFull;
    };
    auto bridge = [&] { return world.Find("Base/Bridge")->transform().position(); };
    auto intoTheBase = [&] {
        DriveTo(*vehicle, bridge() + Vec3(0, 0, 2), 1.0f);
        DriveTo(*vehicle, bridge() - Vec3(0, 0, 4), 0.6f);
    };
    auto deliver = [&] {
        intoTheBase();
        const Vec3 factory = world.Find("Base/Factory")->transform().position();
        DriveTo(*vehicle, factory + Vec3(0, 0, 4.5f), 0.5f);
        world.RunSeconds(2.0f);
    };
    // Onto the zone and the button: the next island slides in, or after the last island the
    // next scene loads.
    auto moveOn = [&](const char* nextScene) {
        intoTheBase();
        DriveTo(*vehicle, world.Find("Base/NextLevelZone")->transform().position(), 0.4f);
        world.RunSeconds(1.0f);
        Tap("UI/InGameMenu/NextLevelButton");
        if (nextScene) {
            ASSERT_TRUE(RunUntilActive(nextScene)) << scenes->lastError();
            world.RunFrames(5);
        } else {
            world.RunSeconds(6.5f);
        }
    };
    auto enterScene = [&] {
        vehicle = world.Find("Demolisher");
        ASSERT_NE(vehicle, nullptr);
        arrow =
            vehicle->transform().Find("Arrow")->sceneObject().GetComponent<game::NavigateArrow>();
        ASSERT_NE(arrow, nullptr);
    };
    int mostLoot = 0;  // the most loot out at once: one island's

    // Scene 1, island 1: the island first, then a full cargo: the factory first, then the zone.
    enterScene();
    mostLoot = std::max(mostLoot, breakParts(false));
    EXPECT_TRUE(arrowAt("Base/Bridge")) << "the island is complete";
    game::ComponentPool<game::SomeItem>& pool = *game::GameManager::Instance->ItemsPool;
    const int freeBefore = pool.FreeCount();
    ASSERT_TRUE(collect()) << "the cargo filled up";
    EXPECT_GT(pool.FreeCount(), freeBefore) << "collected loot went back to its pool";
    EXPECT_TRUE(arrowAt("Base/Bridge"));
    intoTheBase();
    EXPECT_TRUE(arrowAt("Base/Factory")) << "the cargo first";
    deliver();
    EXPECT_TRUE(arrowAt("Base/NextLevelZone")) << "then on to the zone";
    moveOn(nullptr);

    // Island 2: a cargo delivered first and the island completed later: the base sends the
    // player to the zone, not to the factory again.
    int loot = breakParts(true);
    ASSERT_TRUE(collect());
    deliver();
    EXPECT_FALSE(arrow->sceneObject().activeSelf()) << "the factory trip is over";
    loot += breakParts(false);
    mostLoot = std::max(mostLoot, loot);
    EXPECT_TRUE(arrowAt("Base/Bridge"));
    intoTheBase();
    EXPECT_TRUE(arrowAt("Base/NextLevelZone"));
    moveOn(nullptr);

    // Every other island: cleared, a cargo swept up and sold, on.
    auto playIsland = [&](const char* nextScene) {
        mostLoot = std::max(mostLoot, breakParts(false));
        collect();
        deliver();
        moveOn(nextScene);
    };
    for (int island = 3; island < SceneIslands; ++island)
        playIsland(nullptr);
    playIsland("Level2");
    const int objectsAfterFirst = world.objectCount();
    const int lootAfterFirst = lootObjects();
    for (const char* next : {"Level3", "Level1"}) {
        enterScene();
        for (int island = 1; island < SceneIslands; ++island)
            playIsland(nullptr);
        playIsland(next);
    }
    enterScene();

    const int objects = world.objectCount();
    EXPECT_LE(objects, objectsAfterFirst * 11 / 10)
        << "after the first scene: " << objectsAfterFirst;
    EXPECT_GE(objects, objectsAfterFirst * 9 / 10);
    EXPECT_LE(lootObjects(), mostLoot + 1)  // and the template
        << "loot is reused, not cloned again; after the first scene: " << lootAfterFirst;
}

// `make run` as a player starts it: the executable on the content it was built with, headless
// here, reaches the first level with nothing said on stderr.
// The executable on a fresh save: its exit status, its report and what it wrote on stderr.
struct ExecutableRun {
    int status = -1;
    nlohmann::json report;
    std::string errors;
};

ExecutableRun RunExecutable(const std::string& args) {
    static int runs = 0;
    const std::string scratch = testenv::ScratchPath("play-" + std::to_string(++runs));
    const std::string save = scratch + ".db";
    const std::string err = scratch + ".stderr";
    for (const std::string& file : {save, save + "-wal", save + "-shm"})
        std::filesystem::remove(file);
    const std::string cmd = std::string("'") + RUBBLE_BINARY + "' " + args + " --report --save '" +
                            save + "' 2>'" + err + "'";
    ExecutableRun run;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return run;
    std::string out;
    std::array<char, 4096> buffer;
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        out.append(buffer.data(), n);
    run.status = pclose(pipe);
    if (FILE* f = std::fopen(err.c_str(), "r")) {
        for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), f)) > 0;)
            run.errors.append(buffer.data(), n);
        std::fclose(f);
    }
    for (const std::string& file : {save, save + "-wal", save + "-shm", err})
        std::filesystem::remove(file);
    run.report = nlohmann::json::parse(out, nullptr, false);
    return run;
}

TEST(LevelContentPlay, TheExecutableStartsTheFirstLevel) {
    const ExecutableRun run = RunExecutable("--headless --frames 120 --seed 3");
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.report["scene"], "Level1");
    EXPECT_EQ(run.report["frames"], 120);
}

// The README's scripted circle, played by the executable from a fresh start: up the path, left
// to the first house's south side, then round it with the stick held and turning; the house is
// down within the minute.
TEST(LevelContentPlay, TheReadmesScriptedCircleBreaksTheFirstHouse) {
    const std::string script = testenv::ScratchPath("circle.txt");
    {
        std::ofstream out(script);
        out << "0.3 key Up down\n3.4 key Up up\n3.4 key Left down\n4.3 key Left up\n"
               "4.3 stick 0 80\n";
    }
    const ExecutableRun run =
        RunExecutable("--headless --seconds 60 --seed 1 --input '" + script + "'");
    std::filesystem::remove(script);
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.errors;
    EXPECT_GE(run.report["partsBroken"].get<int>(), 5) << "the first house has five parts";
    EXPECT_EQ(run.report["tutorial"]["TutorialFirstStep"], 1);
}

}  // namespace

// A gamepad in the shop: South buys the first upgrade the cash covers (nothing while none is)
// and East closes the menu.
TEST_F(LevelContentTest, AGamepadBuysTheFirstAffordableUpgradeAndClosesTheShop) {
    save.store().SetInt(game::StoreKeys::CanUseShop, 1);
    save.store().SetInt(game::StoreKeys::IsTutorialDone, 1);
    save.store().SetInt(game::StoreKeys::CashAmount, 0);
    scenes->LoadSceneNow(1);
    world.RunFrames(5);
    engine::SceneObject* vehicle = world.Find("Demolisher");
    engine::SceneObject* menu = world.Find("UI/UpgradeMenu");
    engine::SceneObject* joystick = world.Find("UI/Joystick");
    ASSERT_TRUE(vehicle && menu && joystick);
    const Vec3 shop = world.Find("Base/Shop")->transform().position();
    auto& input = engine::Input::Of(world);
    auto visitShop = [&] {
        DriveTo(*vehicle, shop, 0.4f, [&] { return !joystick->activeSelf(); });
        world.RunSeconds(1.5f);
        ASSERT_NEAR(menu->transform().position().y, 407.5f, 1.0f) << "the menu slid up";
    };
    auto press = [&](engine::PadButton button) {
        input.PressPad(button);
        world.RunFrames(2);
    };

    visitShop();
    press(engine::PadButton::South);
    for (std::string_view key : {game::StoreKeys::SpeedLevel, game::StoreKeys::DamageLevel,
                                 game::StoreKeys::BodySpeedLevel, game::StoreKeys::StackLevel})
        EXPECT_EQ(save.store().GetInt(key), 0) << key << ": nothing is affordable";
    press(engine::PadButton::East);
    world.RunSeconds(1.5f);
    EXPECT_LT(menu->transform().position().y, 0.0f) << "the menu slid away";

    EXPECT_FALSE(world.Find("UI/Joystick/Background")) << "the stick's ring hides for the pad";
    // A touch brings the on-screen stick back.
    input.PushPointer({engine::PointerEvent::Type::Down, 2, Vec2(540, 300)});
    input.PushPointer({engine::PointerEvent::Type::Up, 2, Vec2(540, 300)});
    world.RunFrames(2);
    ASSERT_TRUE(world.Find("UI/Joystick/Background"));

    game::GameManager::Instance->SetCashAmount(100000);
    DriveTo(*vehicle, shop + Vec3(-6, 0, 6), 0.6f);
    visitShop();
    press(engine::PadButton::South);
    EXPECT_EQ(save.store().GetInt(game::StoreKeys::SpeedLevel), 1) << "the first row's upgrade";
    EXPECT_EQ(save.store().GetInt(game::StoreKeys::DamageLevel), 0);
}
