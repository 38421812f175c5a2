#include "game/core/GameTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "game/analytics/AnalyticsTypes.h"
#include "game/audio/AudioTypes.h"
#include "game/buildings/Obstacle.h"
#include "game/core/BaseController.h"
#include "game/core/CameraManager.h"
#include "game/core/DataStorage.h"
#include "game/core/GameManager.h"
#include "game/core/TuningAssets.h"
#include "game/demolisher/Demolisher.h"
#include "game/demolisher/StackController.h"
#include "game/demolisher/VehicleTypes.h"
#include "game/gameplay/stack/ItemTypes.h"
#include "game/gameplay/stack/interactions/InteractionTypes.h"
#include "game/level_management/Island.h"
#include "game/level_management/LevelTypes.h"
#include "game/trigger_zones/BaseTriggerZone.h"
#include "game/trigger_zones/Factory.h"
#include "game/trigger_zones/NextLevelTriggerZone.h"
#include "game/trigger_zones/Shop.h"
#include "game/tutorial/TutorialTypes.h"
#include "game/ui/HudTypes.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeTypes.h"
#include "game/utils/SmallBehaviours.h"

namespace game {

// The start-up orders the game relies on, declared beside the types.
static_assert(DataStorage::ExecutionOrder < Demolisher::ExecutionOrder,
              "the vehicle reads its start stats from DataStorage at its creation step");
// Lower orders run first. With DataStorage at -300, GameManager at -200 and Demolisher at 0, the
// cargo controller needs an order above -200, or it would find Instance still empty.
static_assert(GameManager::ExecutionOrder < StackController::ExecutionOrder,
              "the cargo controller subscribes through GameManager::Instance at creation");
// The menu's order must stay below -200, because the start-up raise is not repeated for a listener
// that subscribes after it.
static_assert(InGameMenu::ExecutionOrder < GameManager::ExecutionOrder,
              "the cash label subscribes before the game manager announces the loaded cash");

void RegisterGameTypes(engine::ComponentRegistry& registry) {
    registry.RegisterAsset<DemolisherStartParams>("DemolisherStartParams");
    registry.RegisterAsset<UpgradesSetting>("UpgradesSetting");
    registry.RegisterAsset<BuildParams>("BuildParams");
    registry.RegisterAsset<LevelManagerSettings>("LevelManagerSettings");

    registry.Register<DataStorage>("DataStorage");
    registry.Register<GameManager>("GameManager");
    registry.Register<BaseController>("BaseController");
    registry.Register<CameraManager>("CameraManager");
    registry.Register<BaseTriggerZone>("BaseTriggerZone");
    registry.Register<NextLevelTriggerZone>("NextLevelTriggerZone");
    registry.Register<Factory>("Factory");
    registry.Register<Shop>("Shop");
    registry.Register<Island>("Island");
    registry.Register<Demolisher>("Demolisher");
    registry.Register<StackController>("StackController");
    registry.Register<UIManager>("UIManager");

    RegisterItemTypes(registry);
    RegisterVehicleTypes(registry);
    RegisterLevelTypes(registry);
    RegisterAnalyticsTypes(registry);
    RegisterHudTypes(registry);
    RegisterUpgradeTypes(registry);
    RegisterObstacleTypes(registry);
    RegisterInteractionTypes(registry);
    RegisterUtilityTypes(registry);
    RegisterTutorialTypes(registry);
    RegisterAudioTypes(registry);
}

}  // namespace game
