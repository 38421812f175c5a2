#include "game/GameTypes.h"

#include "engine/view/VirtualCamera.h"
#include "game/analytics/AnalyticsTypes.h"
#include "game/audio/AudioTypes.h"
#include "game/audio/GameAudio.h"
#include "game/buildings/BuildingsTypes.h"
#include "game/common/CommonTypes.h"
#include "game/configs/ConfigsTypes.h"
#include "game/core/CoreTypes.h"
#include "game/core/DataStorage.h"
#include "game/core/GameManager.h"
#include "game/core/SeeThrough.h"
#include "game/demolisher/Demolisher.h"
#include "game/demolisher/DemolisherTypes.h"
#include "game/demolisher/StackController.h"
#include "game/gameplay/stack/StackTypes.h"
#include "game/level_management/LevelManagementTypes.h"
#include "game/trigger_zones/TriggerZonesTypes.h"
#include "game/tutorial/Tutorial.h"
#include "game/tutorial/TutorialTypes.h"
#include "game/ui/BaseSign.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiTypes.h"
#include "game/utils/UtilsTypes.h"

namespace game {

// The start-up orders the game relies on across areas, declared beside the types.
static_assert(DataStorage::ExecutionOrder < Demolisher::ExecutionOrder,
              "the vehicle reads its start stats from DataStorage at its creation step");
static_assert(GameManager::ExecutionOrder < StackController::ExecutionOrder,
              "the cargo controller subscribes through GameManager::Instance at creation");
static_assert(InGameMenu::ExecutionOrder < GameManager::ExecutionOrder,
              "the cash label subscribes before the game manager announces the loaded cash");

// The numbers ARCHITECTURE.md lists.
static_assert(DataStorage::ExecutionOrder == -300 && InGameMenu::ExecutionOrder == -250 &&
              GameManager::ExecutionOrder == -200);
static_assert(Demolisher::ExecutionOrder == 0 && StackController::ExecutionOrder == 0 &&
              UIManager::ExecutionOrder == 0);
static_assert(Tutorial::ExecutionOrder == 100, "a finished tutorial reaches the UI manager");
static_assert(GameAudio::ExecutionOrder == 500, "listens to the events of what started before");
static_assert(BaseSign::ExecutionOrder > engine::CameraBrain::ExecutionOrder,
              "a sign follows its place where the camera shows it this frame");
static_assert(SeeThrough::ExecutionOrder > engine::CameraBrain::ExecutionOrder,
              "sweeps from where the camera is this frame");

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
    RegisterAudioTypes(registry);
}

}  // namespace game
