/*
 * Claims the shared instance, or destroys its own scene object when one is already held, and looks
 * up the joystick and both menus.
 */
#include "game/ui/UIManager.h"

#include "game/ui/InGameMenu.h"
#include "game/ui/UpgradeMenu.h"

namespace game {

void UIManager::Create() {
    if (Instance)
        engine::Destroy(sceneObject());
    else
        Instance = this;
    OnScreenJoystick = GetComponentInChildren<engine::Joystick>();
    InGameMenu = GetComponentInChildren<game::InGameMenu>();
    UpgradeMenu = GetComponentInChildren<game::UpgradeMenu>();
    ItsATutor = false;
}

}  // namespace game
