#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the game's component and tuning asset types with the content registry, under
// their class names, with the operations content may bind to buttons.
void RegisterGameTypes(engine::ComponentRegistry& registry);

}  // namespace game
