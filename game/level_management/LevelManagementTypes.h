#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers islands, the loading screen, the level manager and its scene-start loader.
void RegisterLevelManagementTypes(engine::ComponentRegistry& registry);

}  // namespace game
