#pragma once

#include "engine/data/ComponentRegistry.h"

namespace game {

// The level list, its boot component and the loading scene's bar. Island is registered with
// the game's core types.
void RegisterLevelTypes(engine::ComponentRegistry& registry);

}  // namespace game
