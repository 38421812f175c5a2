#pragma once

namespace engine {

class ComponentRegistry;

// Registers the animator, particle system, line renderer and animation clip asset.
void RegisterMotionTypes(ComponentRegistry& registry);

}  // namespace engine
