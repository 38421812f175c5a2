#include "game/level_management/SceneCycle.h"

#include "engine/data/KeyValueStore.h"
#include "engine/data/SceneManager.h"
#include "game/core/StoreKeys.h"

namespace game::SceneCycle {

int NextLevelScene(int sceneNumber) {
    if (sceneNumber < FirstLevelScene || sceneNumber > LastLevelScene) return 0;
    return sceneNumber == LastLevelScene ? FirstLevelScene : sceneNumber + 1;
}

bool LoadNextLevelScene(engine::World& world) {
    engine::KeyValueStore& store = engine::SaveStore();
    int next = NextLevelScene(store.GetInt(StoreKeys::CurrentSceneNumber, FirstLevelScene));
    // A stored number outside the cycle cannot come from the game itself: restart the cycle
    // rather than leave the player on a finished scene with nowhere to go.
    if (next == 0) next = FirstLevelScene;
    engine::SceneManager* scenes = world.GetSystem<engine::SceneManager>();
    if (!scenes) {
        engine::Log::Problem("scene cycle: the world has no scene manager");
        return false;
    }
    store.SetInt(StoreKeys::CurrentSceneNumber, next);
    return scenes->LoadScene(LoadingScene);
}

}  // namespace game::SceneCycle
