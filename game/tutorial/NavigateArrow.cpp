/*
 * Reads the target's position anew every frame, so a moving target stays tracked.
 */
#include "game/tutorial/NavigateArrow.h"

namespace game {

void NavigateArrow::Update() {
    if (engine::Transform* target = smth.Get()) transform().LookAt(target->position());
}

}  // namespace game
