#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the tutorial and the navigation arrows under their content names.
void RegisterTutorialTypes(engine::ComponentRegistry& registry);

}  // namespace game
