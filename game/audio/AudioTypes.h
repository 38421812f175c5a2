#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the game's audio component.
void RegisterAudioTypes(engine::ComponentRegistry& registry);

}  // namespace game
