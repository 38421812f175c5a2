#pragma once

namespace engine {

class ComponentRegistry;

// Registers the analytics settings asset (haptics and analytics are called from code).
void RegisterServicesTypes(ComponentRegistry& registry);

}  // namespace engine
