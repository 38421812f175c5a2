/*
 * Turns the physics enter and exit callbacks into two argument-free events, letting through only
 * colliders whose scene object carries the player tag.
 */
#include "game/trigger_zones/BaseTriggerZone.h"

#include "engine/physics/Collider.h"
#include "game/core/Tags.h"

namespace game {

void BaseTriggerZone::OnTriggerEnter(engine::Collider& other) {
    if (other.sceneObject().CompareTag(Tags::Player)) OnComeToBaseEvent.Raise();
}

void BaseTriggerZone::OnTriggerExit(engine::Collider& other) {
    if (other.sceneObject().CompareTag(Tags::Player)) OnLeaveBaseEvent.Raise();
}

}  // namespace game
