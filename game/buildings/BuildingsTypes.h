#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers breakable parts and buildings, obstacles and loot.
void RegisterBuildingsTypes(engine::ComponentRegistry& registry);

}  // namespace game
