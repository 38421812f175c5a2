#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the vehicle: stats, driving, wheels, ball, chain line, magnetic field and cargo.
void RegisterDemolisherTypes(engine::ComponentRegistry& registry);

}  // namespace game
