#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the item framework's components, the loot and the item config with the content
// registry, under their class names, with the operations content may bind.
void RegisterItemTypes(engine::ComponentRegistry& registry);

}  // namespace game
