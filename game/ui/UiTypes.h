#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the UI manager, HUD, congratulation screen, upgrade menu and tabbed panel.
void RegisterUiTypes(engine::ComponentRegistry& registry);

}  // namespace game
