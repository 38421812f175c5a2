#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the audio component, with the landing call the cargo stacks are bound to.
void RegisterAudioTypes(engine::ComponentRegistry& registry);

}  // namespace game
