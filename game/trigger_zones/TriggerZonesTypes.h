#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the base zone, next-level zone, factory and shop.
void RegisterTriggerZonesTypes(engine::ComponentRegistry& registry);

}  // namespace game
