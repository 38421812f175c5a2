#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the heads-up display's components and the operations its buttons are bound to.
void RegisterHudTypes(engine::ComponentRegistry& registry);

}  // namespace game
