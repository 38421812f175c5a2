#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the small behaviours; also starts the application-quitting flag.
void RegisterUtilsTypes(engine::ComponentRegistry& registry);

}  // namespace game
