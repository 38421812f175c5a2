#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the random-list demo component.
void RegisterCommonTypes(engine::ComponentRegistry& registry);

}  // namespace game
