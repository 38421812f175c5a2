/*
 * Raises the activate event when a player-tagged collider enters and the deactivate event when one
 * leaves, keeping no count of those inside.
 */
#include "game/trigger_zones/NextLevelTriggerZone.h"

#include "engine/physics/Collider.h"
#include "game/core/Tags.h"

namespace game {

void NextLevelTriggerZone::OnTriggerEnter(engine::Collider& other) {
    if (other.sceneObject().CompareTag(Tags::Player)) OnNextLevelZoneActivateEvent.Raise();
}

void NextLevelTriggerZone::OnTriggerExit(engine::Collider& other) {
    if (other.sceneObject().CompareTag(Tags::Player)) OnNextLevelZoneDeactivateEvent.Raise();
}

}  // namespace game
