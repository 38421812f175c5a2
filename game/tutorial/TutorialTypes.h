#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the tutorial and its navigation arrows.
void RegisterTutorialTypes(engine::ComponentRegistry& registry);

}  // namespace game
