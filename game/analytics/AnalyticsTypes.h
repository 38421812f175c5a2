#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the analytics start-up components.
void RegisterAnalyticsTypes(engine::ComponentRegistry& registry);

}  // namespace game
