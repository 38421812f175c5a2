#pragma once

#include <string>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "game/core/TuningAssets.h"

namespace game {

// A level list with its own saved place: the levels of its settings are played in order up to
// levelsRange.y, then drawn at random from levelsRange.x to levelsRange.y - 1, never the level
// just completed. Its operations are for the scene's interface to bind; the game's own scene
// cycle (SceneCycle, the loading scene) does not go through it.
class LevelManager final : public engine::Component {
public:
    // The saved keys: literal strings of the level list's own, not part of StoreKeys.
    static constexpr std::string_view LevelIndexKey = "levelIndex";
    static constexpr std::string_view LevelNumKey = "levelNum";
    static constexpr std::string_view LastLevelKey = "LastLevel";
    static constexpr std::string_view AllLevelsCompleteKey = "AllLevelsComplete";

    // Records the active level as completed and stores the index of the next one. Loads nothing.
    void LevelComplete();
    // Loads the level to play next in place of the loaded scenes, at the end of this frame.
    void LoadLevel();
    // Starts loading the level to play next in the background; GetLoadProgress follows it.
    void LoadLevelAsync();
    // Sets the time scale back to 1 and loads the active scene again, at the end of this frame.
    void RestartCurrentLevel();
    // Sets the time scale back to 1 and loads the active scene again in the background.
    void RestartCurrentLevelAsync();
    // Progress (0..1) of the running background load.
    float GetLoadProgress() const { return loadingProgress; }
    // The level number to show: completed levels plus one. Written back and flushed.
    int GetLevelNumber();
    std::string GetCurrentLevelName() const;

    // The index into the settings' levels of the level to load next.
    int LevelLoadIndex() const { return levelLoadIndex; }

    void Fields(engine::FieldVisitor& f) { f("settings", settings); }

protected:
    void Create() override;

private:
    void DrawNextIndex(int completed);
    // The name of entry levelLoadIndex, or nullptr (with a line on stderr) when there is none.
    const std::string* LevelToLoad() const;
    engine::Routine LoadAsync(std::string sceneName);

    engine::AssetRef<LevelManagerSettings> settings;
    int levelLoadIndex = 0;
    float loadingProgress = 0.0f;
};

// Loads the level manager's current level as soon as its scene starts: a boot scene's way in.
class NextLevelInitScene final : public engine::Component {
public:
    void Fields(engine::FieldVisitor& f) { f("_levelManager", _levelManager); }

protected:
    void Start() override;

private:
    engine::ObjPtr<LevelManager> _levelManager;
};

}  // namespace game
