#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the item config assets.
void RegisterConfigsTypes(engine::ComponentRegistry& registry);

}  // namespace game
