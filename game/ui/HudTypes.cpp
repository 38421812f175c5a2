/*
 * Binds three display components to string names and gives InGameMenu three named operations, so
 * that its NextIsland and status switcher methods can be found by name as well as called directly.
 */
#include "game/ui/HudTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "game/ui/CongratulationScreen.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/ProgressBarStar.h"

namespace game {

void RegisterHudTypes(engine::ComponentRegistry& registry) {
    registry.Register<InGameMenu>("InGameMenu")
        .Operation("NextIsland", &InGameMenu::NextIsland)
        .Operation("VibrationStatusSwitcher", &InGameMenu::VibrationStatusSwitcher)
        .Operation("AudioStatusSwitcher", &InGameMenu::AudioStatusSwitcher);
    registry.Register<CongratulationScreen>("CongratulationScreen");
    registry.Register<ProgressBarStar>("ProgressBarStar");
}

}  // namespace game
