#include "game/level_management/LevelManager.h"

#include <algorithm>
#include <iterator>

#include "engine/data/KeyValueStore.h"
#include "engine/data/SceneManager.h"
#include "game/utils/Saturate.h"

namespace game {

namespace {

engine::SceneManager* Scenes(const engine::Component& owner) {
    engine::SceneManager* scenes = owner.world().GetSystem<engine::SceneManager>();
    if (!scenes) engine::Log::Problem("LevelManager: the world has no scene manager");
    return scenes;
}

}  // namespace

void LevelManager::Create() {
    levelLoadIndex = engine::SaveStore().GetInt(LevelIndexKey, 0);
}

void LevelManager::LevelComplete() {
    engine::KeyValueStore& store = engine::SaveStore();
    int completed = -1;
    if (settings) {
        const std::string name = GetCurrentLevelName();
        const auto& levels = settings->levels;
        auto found = std::find(levels.begin(), levels.end(), name);
        if (found != levels.end())
            completed = static_cast<int>(std::distance(levels.begin(), found));
    }
    levelLoadIndex = completed;

    store.SetInt(LevelNumKey, SaturatingAdd(store.GetInt(LevelNumKey, 0), 1));
    if (store.GetInt(AllLevelsCompleteKey, 0) == 1) {
        store.SetInt(LastLevelKey, completed);
        store.Flush();
        DrawNextIndex(completed);
    } else if (settings && completed + 1 > settings->levelsRange.y) {
        store.SetInt(LastLevelKey, completed);
        store.SetInt(AllLevelsCompleteKey, 1);
        store.Flush();
        DrawNextIndex(completed);
    } else {
        levelLoadIndex = completed + 1;
    }
    store.SetInt(LevelIndexKey, levelLoadIndex);
    store.Flush();
}

void LevelManager::DrawNextIndex(int completed) {
    if (!settings) return;
    const int from = settings->levelsRange.x;
    const int to = settings->levelsRange.y;
    // With at most one index to draw from, that index is taken even when it was just played: a
    // draw that excludes it could never end.
    if (to - from <= 1) {
        levelLoadIndex = from;
        return;
    }
    const int last = engine::SaveStore().GetInt(LastLevelKey, 0);
    // Redraws until the index differs from the level just played. With a range of 2 to 5 and level
    // 3 completed, the result is 2 or 4.
    do {
        levelLoadIndex = engine::Random::Range(from, to);
    } while (levelLoadIndex == completed || levelLoadIndex == last);
}

const std::string* LevelManager::LevelToLoad() const {
    if (!settings || levelLoadIndex < 0 ||
        levelLoadIndex >= static_cast<int>(settings->levels.size())) {
        engine::Log::Problem("LevelManager: no level with index {} in the level list",
                             levelLoadIndex);
        return nullptr;
    }
    return &settings->levels[static_cast<size_t>(levelLoadIndex)];
}

void LevelManager::LoadLevel() {
    const std::string* name = LevelToLoad();
    // The scene manager is looked up only for a valid name, so a bad index prints one message, not
    // two.
    engine::SceneManager* scenes = name ? Scenes(*this) : nullptr;
    if (scenes) scenes->LoadScene(*name);  // a name not in the build is refused there
}

void LevelManager::LoadLevelAsync() {
    if (const std::string* name = LevelToLoad()) StartRoutine(LoadAsync(*name));
}

void LevelManager::RestartCurrentLevel() {
    engine::Time::SetTimeScale(1.0f);
    if (engine::SceneManager* scenes = Scenes(*this)) scenes->LoadScene(scenes->activeSceneName());
}

void LevelManager::RestartCurrentLevelAsync() {
    engine::Time::SetTimeScale(1.0f);
    StartRoutine(LoadAsync(GetCurrentLevelName()));
}

// The name is taken by value so that the coroutine owns its copy across suspensions; a reference
// to the caller's temporary would dangle.
engine::Routine LevelManager::LoadAsync(std::string sceneName) {
    engine::SceneManager* scenes = Scenes(*this);
    if (!scenes) co_return;
    auto operation = scenes->LoadSceneAsync(sceneName);
    while (!operation->isDone()) {
        loadingProgress = operation->progress();
        co_await engine::NextFrame();
    }
}

int LevelManager::GetLevelNumber() {
    engine::KeyValueStore& store = engine::SaveStore();
    const int number = store.GetInt(LevelNumKey, 1);
    // Written back so that the default of 1 becomes a stored value, which LevelComplete then
    // increments.
    store.SetInt(LevelNumKey, number);
    store.Flush();
    return number;
}

std::string LevelManager::GetCurrentLevelName() const {
    const engine::SceneManager* scenes = world().GetSystem<engine::SceneManager>();
    return scenes ? scenes->activeSceneName() : std::string();
}

void NextLevelInitScene::Start() {
    // Relies on the manager's Create having already read the stored index.
    if (LevelManager* manager = _levelManager.Get()) manager->LoadLevel();
}

}  // namespace game
