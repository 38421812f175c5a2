#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the item stack, items, movers, the stack-item pool and the item interactions.
void RegisterStackTypes(engine::ComponentRegistry& registry);

}  // namespace game
