#pragma once

// Start-up registration of the game's component and tuning asset types with the content
// registry, under their class names, with the operations content may bind to buttons. Each game
// folder registers its own types in <folder>/<Folder>Types.cpp; RegisterGameTypes calls them all.

namespace engine {
class ComponentRegistry;
}

namespace game {

// Safe to call more than once.
void RegisterGameTypes(engine::ComponentRegistry& registry);

void RegisterCoreTypes(engine::ComponentRegistry& registry);
void RegisterConfigsTypes(engine::ComponentRegistry& registry);
void RegisterStackTypes(engine::ComponentRegistry& registry);  // gameplay/stack
void RegisterBuildingsTypes(engine::ComponentRegistry& registry);
void RegisterDemolisherTypes(engine::ComponentRegistry& registry);
void RegisterTriggerZonesTypes(engine::ComponentRegistry& registry);
void RegisterLevelManagementTypes(engine::ComponentRegistry& registry);
void RegisterUiTypes(engine::ComponentRegistry& registry);
void RegisterTutorialTypes(engine::ComponentRegistry& registry);
void RegisterAnalyticsTypes(engine::ComponentRegistry& registry);
void RegisterUtilsTypes(engine::ComponentRegistry& registry);  // also starts the quitting flag
void RegisterCommonTypes(engine::ComponentRegistry& registry);

}  // namespace game
