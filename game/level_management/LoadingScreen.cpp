#include "game/level_management/LoadingScreen.h"

#include "engine/data/KeyValueStore.h"
#include "engine/data/SceneManager.h"
#include "game/core/StoreKeys.h"
#include "game/level_management/SceneCycle.h"

namespace game {

namespace {
constexpr float MinimumFill = 0.05f;  // the bar shows before anything has loaded
}  // namespace

void LoadingScreen::Create() {
    sceneToLoad =
        engine::SaveStore().GetInt(StoreKeys::CurrentSceneNumber, SceneCycle::FirstLevelScene);
    // Only a level scene can be resumed: another index would load the boot or loading scene
    // over and over, or nothing at all. The sound value is the first level scene.
    if (SceneCycle::NextLevelScene(sceneToLoad) == 0) sceneToLoad = SceneCycle::FirstLevelScene;
}

void LoadingScreen::Start() {
    StartRoutine(LoadSceneRoutine());
}

engine::Routine LoadingScreen::LoadSceneRoutine() {
    engine::SceneManager* scenes = world().GetSystem<engine::SceneManager>();
    if (!scenes) {
        engine::Log::Problem("LoadingScreen: the world has no scene manager to load scene {}",
                             sceneToLoad);
        co_return;
    }
    // An unknown index gives an operation that is done and failed at once (the scene manager
    // says why); the loading scene then stays.
    auto operation = scenes->LoadSceneAsync(sceneToLoad);
    while (!operation->isDone()) {
        if (fillSlider) fillSlider->SetFillAmount(operation->progress() + MinimumFill);
        co_await engine::NextFrame();
    }
}

}  // namespace game
