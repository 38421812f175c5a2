#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers breakable parts and buildings, obstacles, loot and the stack-item pool.
void RegisterBuildingsTypes(engine::ComponentRegistry& registry);

}  // namespace game
