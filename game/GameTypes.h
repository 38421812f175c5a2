#pragma once

// Start-up registration of the game's component and tuning asset types with the content
// registry, under their class names, with the operations content may bind to buttons. Each game
// folder registers its own types (<folder>/<Folder>Types.h); RegisterGameTypes calls them all.

namespace engine {
class ComponentRegistry;
}

namespace game {

// Safe to call more than once.
void RegisterGameTypes(engine::ComponentRegistry& registry);

}  // namespace game
