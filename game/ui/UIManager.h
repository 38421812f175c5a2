#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/view/Joystick.h"

namespace game {

class InGameMenu;
class UpgradeMenu;

// The root of the game's interface: registers as the scene's instance and finds the joystick
// and the two menus below it. Read UIManager::Instance from a scene start on.
class UIManager final : public engine::Component {
public:
    static inline engine::ObjPtr<UIManager> Instance;

    // Found at the creation step among the active objects at or below the manager.
    engine::ObjPtr<engine::Joystick> OnScreenJoystick;
    engine::ObjPtr<game::InGameMenu> InGameMenu;
    engine::ObjPtr<game::UpgradeMenu> UpgradeMenu;

    // True while the tutorial's upgrade step runs: purchases count for it and the upgrade menu
    // refuses to close.
    bool ItsATutor = false;
    int UpgradesDone = 0;  // purchases made while ItsATutor, from the scene's start value
    engine::ObjPtr<engine::SceneObject> UpgradeFinger1;  // points at the upgrade to buy

    void Fields(engine::FieldVisitor& f) {
        f("UpgradesDone", UpgradesDone);
        f("UpgradeFinger1", UpgradeFinger1);
    }

protected:
    void Create() override;
};

}  // namespace game
