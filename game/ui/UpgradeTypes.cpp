/*
 * Enters two component types in the registry under string names and ties operation names to their
 * member functions.
 */
#include "game/ui/UpgradeTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "game/ui/Backup.h"
#include "game/ui/UpgradeMenu.h"

namespace game {

void RegisterUpgradeTypes(engine::ComponentRegistry& registry) {
    // Operation names are plain strings beside the method pointers, so renaming a method in C++
    // leaves the registered name as it was.
    registry.Register<UpgradeMenu>("UpgradeMenu")
        .Operation("UpgradeSpeed", &UpgradeMenu::UpgradeSpeed)
        .Operation("UpgradeBall", &UpgradeMenu::UpgradeBall)
        .Operation("UpgradeBody", &UpgradeMenu::UpgradeBody)
        .Operation("UpgradeStack", &UpgradeMenu::UpgradeStack)
        .Operation("DeactivateUpdateMenu", &UpgradeMenu::DeactivateUpdateMenu);
    registry.Register<Backup>("Backup")
        .Operation("ChangeUpgradeMenu", &Backup::ChangeUpgradeMenu)
        .Operation("SaveUIData", &Backup::SaveUIData);
}

}  // namespace game
