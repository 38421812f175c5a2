#pragma once

// A small level scene for the game's tests: a content world (the save store in a temporary file,
// every type registered, physics, tweens and input), the tuning storage, the UI (joystick, in-game
// menu, upgrade menu), the camera manager and the game manager with its loot pool. Tests add their
// own objects in Build().

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/Core.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/Haptics.h"
#include "engine/view/Input.h"
#include "engine/view/Joystick.h"
#include "game/buildings/SomeItem.h"
#include "game/core/CameraManager.h"
#include "game/core/DataStorage.h"
#include "game/core/GameManager.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeMenu.h"
#include "tests/game/ContentWorld.h"
#include "tests/game/GameTestSupport.h"

namespace testscene {

class GameScene : public game::test::ContentWorld {
public:
    GameScene() {
        auto recorder = std::make_unique<engine::Haptics::RecordingBackend>();
        haptics = recorder.get();
        engine::Haptics::SetBackend(std::move(recorder));
        physics = world.GetSystem<engine::PhysicsWorld>();
        physics->SetGravity(engine::Vec3(0.0f));  // nothing here needs to fall
        input = world.GetSystem<engine::Input>();
        startParams = std::make_shared<game::DemolisherStartParams>();
    }
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;

    // Adds a building tuning entry: hit points, loot count and a loot kind of its own.
    void AddBuildParams(float hp, int itemsCount) {
        auto params = std::make_shared<game::BuildParams>();
        params->BuildPartHP = hp;
        params->ItemsCount = itemsCount;
        params->ItemConfig = std::make_shared<game::ItemConfigBase>();
        buildParams.push_back(params);
    }

    // Builds the scene in one activation batch; `more` adds the test's own objects to it.
    void Build(const std::function<void()>& more = {}) {
        engine::World::ActivationBatch batch(world);

        storage = &world.CreateObject("DataStorage").AddComponent<game::DataStorage>();
        storage->DemolisherStartParams = startParams;
        storage->BuildingParams = buildParams;

        engine::SceneObject& uiObject = world.CreateObject("UI");
        ui = &uiObject.AddComponent<game::UIManager>();
        joystick =
            &world.CreateObject("Joystick", &uiObject.transform()).AddComponent<engine::Joystick>();
        menu = &world.CreateObject("InGameMenu", &uiObject.transform())
                    .AddComponent<game::InGameMenu>();
        progressBar =
            &world.CreateObject("ProgressBar", &menu->transform()).AddComponent<engine::Image>();
        progressBar->SetFillAmount(0.0f);
        game::test::SetField(*menu, "_progressBarFillImage", &progressBar->sceneObject());
        upgradeMenu = &world.CreateObject("UpgradeMenu", &uiObject.transform())
                           .AddComponent<game::UpgradeMenu>();

        cameras = &world.CreateObject("Cameras").AddComponent<game::CameraManager>();

        lootTemplate = &world.CreateObject("Loot").AddComponent<game::SomeItem>();
        lootTemplate->sceneObject().SetActive(false);

        gameManager = &world.CreateObject("GameManager").AddComponent<game::GameManager>();
        gameManager->CameraManager = cameras;
        game::test::SetField(*gameManager, "_item", &lootTemplate->sceneObject());

        if (more) more();
    }

    engine::PhysicsWorld* physics = nullptr;
    engine::Input* input = nullptr;
    engine::Haptics::RecordingBackend* haptics = nullptr;

    std::shared_ptr<game::DemolisherStartParams> startParams;
    std::vector<engine::AssetRef<game::BuildParams>> buildParams;

    game::DataStorage* storage = nullptr;
    game::UIManager* ui = nullptr;
    engine::Joystick* joystick = nullptr;
    game::InGameMenu* menu = nullptr;
    engine::Image* progressBar = nullptr;
    game::UpgradeMenu* upgradeMenu = nullptr;
    game::CameraManager* cameras = nullptr;
    game::SomeItem* lootTemplate = nullptr;
    game::GameManager* gameManager = nullptr;
};

}  // namespace testscene
