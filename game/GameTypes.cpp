#include "game/GameTypes.h"

#include "game/core/DataStorage.h"
#include "game/core/GameManager.h"
#include "game/demolisher/Demolisher.h"
#include "game/demolisher/StackController.h"
#include "game/ui/InGameMenu.h"

namespace game {

// The start-up orders the game relies on across areas, declared beside the types.
static_assert(DataStorage::ExecutionOrder < Demolisher::ExecutionOrder,
              "the vehicle reads its start stats from DataStorage at its creation step");
static_assert(GameManager::ExecutionOrder < StackController::ExecutionOrder,
              "the cargo controller subscribes through GameManager::Instance at creation");
static_assert(InGameMenu::ExecutionOrder < GameManager::ExecutionOrder,
              "the cash label subscribes before the game manager announces the loaded cash");

void RegisterGameTypes(engine::ComponentRegistry& registry) {
    // A registered base before the types derived from it: lookups of a derived type take the
    // base registered last.
    RegisterCoreTypes(registry);
    RegisterConfigsTypes(registry);
    RegisterStackTypes(registry);
    RegisterBuildingsTypes(registry);
    RegisterDemolisherTypes(registry);
    RegisterTriggerZonesTypes(registry);
    RegisterLevelManagementTypes(registry);
    RegisterUiTypes(registry);
    RegisterTutorialTypes(registry);
    RegisterAnalyticsTypes(registry);
    RegisterUtilsTypes(registry);
    RegisterCommonTypes(registry);
}

}  // namespace game
