#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the game manager, data storage, base controller, camera manager and the tuning assets.
void RegisterCoreTypes(engine::ComponentRegistry& registry);

}  // namespace game
