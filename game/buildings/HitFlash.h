#pragma once

#include "engine/core/Core.h"

namespace game {

// The brief bright tint a struck part or building shows: every mesh of `target` and below it
// turns near white and fades back to its own colour over FlashSeconds. A second strike while a
// flash runs starts it over.
void FlashHit(engine::SceneObject& target);

inline constexpr float FlashSeconds = 0.18f;

}  // namespace game
