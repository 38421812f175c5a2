#pragma once

namespace engine {

class ComponentRegistry;

// Registers meshes, cameras, virtual cameras, UI widgets and the joystick.
void RegisterViewTypes(ComponentRegistry& registry);

}  // namespace engine
