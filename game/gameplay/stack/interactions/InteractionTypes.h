#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the item sources and receivers that are not stacks themselves.
void RegisterInteractionTypes(engine::ComponentRegistry& registry);

}  // namespace game
