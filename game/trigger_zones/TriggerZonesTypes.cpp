#include "game/trigger_zones/TriggerZonesTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "game/trigger_zones/BaseSweeper.h"
#include "game/trigger_zones/BaseTriggerZone.h"
#include "game/trigger_zones/Factory.h"
#include "game/trigger_zones/NextLevelTriggerZone.h"
#include "game/trigger_zones/Shop.h"

namespace game {

void RegisterTriggerZonesTypes(engine::ComponentRegistry& registry) {
    registry.Register<BaseTriggerZone>("BaseTriggerZone");
    registry.Register<BaseSweeper>("BaseSweeper");
    registry.Register<NextLevelTriggerZone>("NextLevelTriggerZone");
    registry.Register<Factory>("Factory");
    registry.Register<Shop>("Shop");
}

}  // namespace game
