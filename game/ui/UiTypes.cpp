#include "game/ui/UiTypes.h"
#include "game/ui/CashPopups.h"

#include "engine/data/ComponentRegistry.h"
#include "game/ui/Backup.h"
#include "game/ui/BaseSign.h"
#include "game/ui/CongratulationScreen.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/PauseMenu.h"
#include "game/ui/ProgressBarStar.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeMenu.h"

namespace game {

void RegisterUiTypes(engine::ComponentRegistry& registry) {
    registry.Register<UIManager>("UIManager");
    registry.Register<CashPopups>("CashPopups").Operation("Paid", &CashPopups::Paid);
    registry.Register<InGameMenu>("InGameMenu")
        .Operation("NextIsland", &InGameMenu::NextIsland)
        .Operation("VibrationStatusSwitcher", &InGameMenu::VibrationStatusSwitcher)
        .Operation("AudioStatusSwitcher", &InGameMenu::AudioStatusSwitcher);
    registry.Register<CongratulationScreen>("CongratulationScreen");
    registry.Register<BaseSign>("BaseSign");
    registry.Register<ProgressBarStar>("ProgressBarStar");
    registry.Register<UpgradeMenu>("UpgradeMenu")
        .Operation("UpgradeSpeed", &UpgradeMenu::UpgradeSpeed)
        .Operation("UpgradeBall", &UpgradeMenu::UpgradeBall)
        .Operation("UpgradeBody", &UpgradeMenu::UpgradeBody)
        .Operation("UpgradeStack", &UpgradeMenu::UpgradeStack)
        .Operation("DeactivateUpdateMenu", &UpgradeMenu::DeactivateUpdateMenu);
    registry.Register<PauseMenu>("PauseMenu")
        .Operation("Pause", &PauseMenu::Pause)
        .Operation("Resume", &PauseMenu::Resume)
        .Operation("ToggleSound", &PauseMenu::ToggleSound)
        .Operation("ToggleVibration", &PauseMenu::ToggleVibration)
        .Operation("AskResetProgress", &PauseMenu::AskResetProgress)
        .Operation("CancelResetProgress", &PauseMenu::CancelResetProgress)
        .Operation("ResetProgress", &PauseMenu::ResetProgress)
        .Operation("Quit", &PauseMenu::Quit);
    registry.Register<Backup>("Backup")
        .Operation("ChangeUpgradeMenu", &Backup::ChangeUpgradeMenu)
        .Operation("SaveUIData", &Backup::SaveUIData);
}

}  // namespace game
