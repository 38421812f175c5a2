/*
 * Reads four of the base's references from content and finds the fifth, the base zone, on its own
 * object.
 */
#include "game/core/BaseController.h"

#include "game/trigger_zones/BaseTriggerZone.h"
#include "game/trigger_zones/Factory.h"
#include "game/trigger_zones/NextLevelTriggerZone.h"
#include "game/trigger_zones/Shop.h"

namespace game {

void BaseController::Fields(engine::FieldVisitor& f) {
    f("_factory", _factory);
    f("_shop", _shop);
    f("_nextLevelTriggerZone", _nextLevelTriggerZone);
    f("_baseFrontWall", _baseFrontWall);
}

void BaseController::Create() {
    // Not a content field, so BaseTriggerZone() gives null until this step.
    _baseTriggerZone.Reset(GetComponent<game::BaseTriggerZone>());
}

}  // namespace game
