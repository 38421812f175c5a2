#pragma once

// A level scene for the heads-up display's tests: the game scene plus a base (front wall and an
// inactive next-level zone), a row of islands with breakable parts, and the in-game menu's
// labels, stars, congratulation screen (title and confetti) and next-level button.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/motion/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Analytics.h"
#include "engine/view/UI.h"
#include "game/buildings/BuildPart.h"
#include "game/core/BaseController.h"
#include "game/core/Tags.h"
#include "game/level_management/Island.h"
#include "game/trigger_zones/NextLevelTriggerZone.h"
#include "game/ui/CongratulationScreen.h"
#include "game/ui/ProgressBarStar.h"
#include "tests/game/GameScene.h"

namespace hudtest {

// An island is complete once broken / counted parts reaches percentToComplete: with the defaults
// the sixth break does it (6 / 10 = 0.6), with {0.5f, 2} the first (1 / 2).
struct IslandSpec {
    float percentToComplete = 0.6f;
    int parts = 10;
};

class HudScene {
public:
    static constexpr float Frame = 1.0f / 60.0f;

    explicit HudScene(std::vector<IslandSpec> islands = {{}, {}, {}}) : _specs(std::move(islands)) {
        scene.AddBuildParams(10.0f, 1);  // every part drops one loot item
        // A build list whose loading scene (index 4) is a small fixture.
        engine::BuildList list;
        for (int i = 0; i < 4; ++i)
            list.scenes.push_back({"Level" + std::to_string(i), "x.json"});
        list.scenes.push_back({"Loading", "hud/loading.json"});
        scenes = &scene.UseScenes(list);
    }

    void Build() {
        scene.Build([this] { AddObjects(); });
    }

    engine::AnalyticsRecorder& analytics() { return *scene.analytics; }
    // The attribution events sent so far with their level number, e.g. "LEVEL_COMPLETE 3".
    std::vector<std::string> LevelEvents() {
        std::vector<std::string> out;
        for (const auto& call : analytics().calls)
            if (call.service == "attribution" && call.call == "SendEvent")
                out.push_back(call.name + " " + call.params.at("LEVEL_NUMBER"));
        return out;
    }

    // Runs whole frames, rounded to the nearest: 0.25 s gives 15 frames, 1 s gives 60.
    void Run(float seconds) {
        scene.world.RunFrames(static_cast<int>(seconds / Frame + 0.5f), Frame);
    }
    // Breaks part `index` of island `islandIndex`; its next frame counts the break.
    void Break(int islandIndex, int index) {
        // Neither index is checked, so both must lie within the specs given to the constructor.
        parts[static_cast<size_t>(islandIndex)][static_cast<size_t>(index)]->HP = 0.0f;
        scene.world.RunFrames(1, Frame);
    }
    // Breaks the first `count` parts of an island one per frame and lets the bar settle.
    void BreakParts(int islandIndex, int count) {
        // Counting starts at part 0 on each call, so a second call for the same island would begin
        // with parts already broken.
        for (int i = 0; i < count; ++i)
            Break(islandIndex, i);
        // The bar takes 0.2 s to reach its new value, so 0.3 s leaves it at rest and any
        // completion handled.
        Run(0.3f);
    }
    float fill() const { return scene.progressBar->fillAmount(); }

    testscene::GameScene scene;
    engine::SceneManager* scenes = nullptr;
    // Refers to the game scene's own pointer, so it shows whatever that scene stores there later.
    game::InGameMenu*& menu = scene.menu;

    // The pointers from here on do not own their objects. They belong to the level scene and must
    // not be used once the loading scene has replaced it.
    engine::SceneObject* wall = nullptr;
    engine::SceneObject* zone = nullptr;
    std::vector<game::Island*> islands;
    std::vector<engine::SceneObject*> buildings;  // each island's one building
    // Indexed as parts[island][part], in the order the walls were created.
    std::vector<std::vector<game::BuildPart*>> parts;
    engine::Text* cashText = nullptr;
    engine::Text* levelText = nullptr;
    engine::SceneObject* stars[3] = {};
    engine::SceneObject* congrats = nullptr;
    engine::Image* title = nullptr;
    std::vector<engine::Animator*> confetti;
    engine::SceneObject* nextButton = nullptr;
    engine::SceneObject* maxStackText = nullptr;

private:
    void AddObjects() {
        engine::World& w = scene.world;
        using game::test::SetField;

        engine::SceneObject& base = w.CreateObject("Base");
        wall = &w.CreateObject("FrontWall", &base.transform());
        // Off at the start; NextIsland switches it on and it goes off again when the islands have
        // finished sliding.
        wall->SetActive(false);
        zone = &w.CreateObject("NextLevelZone", &base.transform());
        zone->transform().SetPosition(engine::Vec3(0.0f, 0.0f, -50.0f));
        auto& box = zone->AddComponent<engine::BoxCollider>();
        // Centred on the zone, the box reaches from z -52 to -48, clear of the first island's
        // parts at z 0 and above.
        box.SetSize(engine::Vec3(4.0f));
        box.SetIsTrigger(true);
        zone->AddComponent<game::NextLevelTriggerZone>();
        zone->SetActive(false);  // opened by the menu when an island is complete
        auto& controller = base.AddComponent<game::BaseController>();
        SetField(controller, "_baseFrontWall", wall);
        SetField(controller, "_nextLevelTriggerZone", zone);
        SetField(*scene.gameManager, "BaseController", &base);

        // Added in order, so an island's position in the game manager's list equals its index in
        // the specs.
        for (size_t i = 0; i < _specs.size(); ++i)
            AddIsland(static_cast<int>(i));

        engine::Transform& hud = menu->transform();
        cashText = &w.CreateObject("Cash", &hud).AddComponent<engine::Text>();
        levelText = &w.CreateObject("Level", &hud).AddComponent<engine::Text>();
        // The menu's fields take the scene object that carries the component, not the component
        // itself.
        SetField(*menu, "_cashAmountText", &cashText->sceneObject());
        SetField(*menu, "_levelNumText", &levelText->sceneObject());
        // In the order they light up: the first at the island's threshold, the second at 0.8 and
        // the third at 0.9.
        const char* starFields[3] = {"_activeFirstStar", "_activeSecondStar", "_activeThirdStar"};
        for (int i = 0; i < 3; ++i) {
            stars[i] = &w.CreateObject("Star" + std::to_string(i), &hud);
            stars[i]->AddComponent<engine::Image>();
            stars[i]->AddComponent<game::ProgressBarStar>();
            stars[i]->SetActive(false);
            SetField(*menu, starFields[i], stars[i]);
        }

        congrats = &w.CreateObject("Congratulations", &hud);
        auto& screen = congrats->AddComponent<game::CongratulationScreen>();
        title = &w.CreateObject("Title", &congrats->transform()).AddComponent<engine::Image>();
        // Differs from 0 so that a test can tell a title growing from 0 from one that starts at
        // the scene's scale.
        title->transform().SetLocalScale(engine::Vec3(0.5f));  // as the scene sets it
        auto clip = std::make_shared<engine::AnimationClip>();
        clip->SetLoop(false);
        // Both keys hold scale 1, so the clip changes nothing visible. Its 100 s outlast the
        // tests, so a small playingTime on a later showing proves a restart.
        clip->scale() = {{0.0f, engine::Vec3(1.0f)}, {100.0f, engine::Vec3(1.0f)}};
        std::vector<engine::SceneObject*> confettiObjects;
        for (int i = 0; i < 2; ++i) {
            engine::SceneObject& o =
                w.CreateObject("Confetti" + std::to_string(i), &congrats->transform());
            auto& animator = o.AddComponent<engine::Animator>();
            animator.SetClip("Play", clip);
            confetti.push_back(&animator);
            confettiObjects.push_back(&o);
        }
        SetField(screen, "CompleteText", &title->sceneObject());
        SetField(screen, "Confetties", confettiObjects);
        // Switched off only after its fields are set; completing an island switches it on.
        congrats->SetActive(false);
        SetField(*menu, "_congratulationScreen", congrats);

        nextButton = &w.CreateObject("NextLevelButton", &hud);
        nextButton->AddComponent<engine::Button>();
        // The resting place below the screen: the zone slides the button up to y 300 and back, and
        // x stays at 540.
        nextButton->transform().SetPosition(engine::Vec3(540.0f, -100.0f, 0.0f));
        SetField(*menu, "_nextLevelButton", nextButton);

        maxStackText = &w.CreateObject("MaxStack", &hud);
        maxStackText->AddComponent<engine::Text>();
        // Scale 0 hides the label until MaxStackTextSwitcher(true) grows it to 1.
        maxStackText->transform().SetLocalScale(engine::Vec3(0.0f));
        SetField(*menu, "_maxStackText", maxStackText);
    }

    // Builds Island/Buildings/Building/Wall/Part, with one wall holder for each part, and records
    // the island in the game manager and in the three vectors.
    void AddIsland(int i) {
        engine::World& w = scene.world;
        engine::SceneObject& root = w.CreateObject("Island" + std::to_string(i));
        // Islands stand 200 apart at x 0, 200, 400; moving on slides the next one to x 0.
        root.transform().SetPosition(engine::Vec3(200.0f * static_cast<float>(i), 0.0f, 0.0f));
        engine::SceneObject& holder = w.CreateObject("Buildings", &root.transform());
        engine::SceneObject& building = w.CreateObject("Building", &holder.transform());
        std::vector<game::BuildPart*> islandParts;
        for (int p = 0; p < _specs[static_cast<size_t>(i)].parts; ++p) {
            engine::SceneObject& wallHolder =
                w.CreateObject("Wall" + std::to_string(p), &building.transform());
            wallHolder.transform().SetLocalPosition(
                engine::Vec3(0.0f, 0.0f, 5.0f * static_cast<float>(p)));
            islandParts.push_back(
                &w.CreateObject("Part", &wallHolder.transform()).AddComponent<game::BuildPart>());
            w.CreateObject("Fragment", &wallHolder.transform());
        }
        // Parts count themselves when they start, so an active later building would add its parts
        // to the first island's total: 30 instead of 10 with the defaults.
        building.SetActive(i == 0);  // later islands wake their buildings on arrival
        auto& island = root.AddComponent<game::Island>();
        island.PercentToComplete = _specs[static_cast<size_t>(i)].percentToComplete;
        game::test::SetField(island, "_buildingsParent", &holder);
        // True for island 0 alone, whatever island number the save holds.
        game::test::SetField(island, "_first", i == 0);
        scene.gameManager->Islands.emplace_back(&island);
        islands.push_back(&island);
        buildings.push_back(&building);
        // Comes last because the move empties islandParts.
        parts.push_back(std::move(islandParts));
    }

    std::vector<IslandSpec> _specs;
};

}  // namespace hudtest
