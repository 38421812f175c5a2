#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the driving, the wheels, the wrecking ball, its chain, the magnetic field and the
// breakable buildings under their content names.
void RegisterVehicleTypes(engine::ComponentRegistry& registry);

}  // namespace game
