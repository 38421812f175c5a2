#include "game/level_management/LevelManagementTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "game/level_management/Island.h"
#include "game/level_management/LevelManager.h"
#include "game/level_management/LoadingScreen.h"

namespace game {

void RegisterLevelManagementTypes(engine::ComponentRegistry& registry) {
    registry.Register<Island>("Island");
    registry.Register<LevelManager>("LevelManager")
        .Operation("LevelComplete", &LevelManager::LevelComplete)
        .Operation("LoadLevel", &LevelManager::LoadLevel)
        .Operation("LoadLevelAsync", &LevelManager::LoadLevelAsync)
        .Operation("RestartCurrentLevel", &LevelManager::RestartCurrentLevel)
        .Operation("RestartCurrentLevelAsync", &LevelManager::RestartCurrentLevelAsync);
    registry.Register<NextLevelInitScene>("NextLevelInitScene");
    registry.Register<LoadingScreen>("LoadingScreen");
}

}  // namespace game
