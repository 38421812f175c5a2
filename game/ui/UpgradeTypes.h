#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// The upgrade menu and the tabbed upgrade panel, with the operations their buttons call.
void RegisterUpgradeTypes(engine::ComponentRegistry& registry);

}  // namespace game
