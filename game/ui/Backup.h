#pragma once

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/view/UI.h"

namespace game {

// The older upgrade panel with three tabs, "ATTACK", "DEFENCE" and "CAR". It only switches
// tabs: a tab button names its tab, and the panel shows that tab's page and the selected look of
// its button with the unselected looks of the other two. It buys nothing; the shop in play is
// UpgradeMenu.
class Backup final : public engine::Component {
public:
    // Declared for the panel's controls; this panel never raises them.
    engine::Event<> OnStartMovementEvent;
    engine::Event<> OnStopMovementEvent;

    // Hides every page and tab look, then shows the named tab (exact, case-sensitive). An
    // unknown name leaves everything hidden.
    void ChangeUpgradeMenu(const std::string& menuName);
    // Nothing to save: the panel keeps no state of its own.
    void SaveUIData() {}

    void Fields(engine::FieldVisitor& f);

protected:
    void Start() override;

private:
    // The upgrade rows of the pages; set in the scene, not driven by this panel.
    struct Row {
        engine::ObjPtr<engine::Text> priceText;
        engine::ObjPtr<engine::Text> fromText;
        engine::ObjPtr<engine::Text> toText;
        std::vector<engine::ObjPtr<engine::SceneObject>> levelImages;
        engine::ObjPtr<engine::SceneObject> maxLevel;
    };

    void InitializeUpgradesMenu();
    void CreateUpgradesVievAndButtonsLists();
    void EventSubscriber() {}

    engine::ObjPtr<engine::SceneObject> _upgradeMenu;  // the panel's root
    engine::ObjPtr<engine::SceneObject> _attackUpgradesViev;
    engine::ObjPtr<engine::SceneObject> _defenceUpgradesViev;
    engine::ObjPtr<engine::SceneObject> _carUpgradesViev;
    // The three pages: attack, defence, car. Built at scene start.
    std::vector<engine::ObjPtr<engine::SceneObject>> allUpgradeVievs;
    engine::ObjPtr<engine::SceneObject> _attackButtonActive;
    engine::ObjPtr<engine::SceneObject> _attackButtonUnactive;
    engine::ObjPtr<engine::SceneObject> _defenceButtonActive;
    engine::ObjPtr<engine::SceneObject> _defenceButtonUnactive;
    engine::ObjPtr<engine::SceneObject> _carButtonActive;
    engine::ObjPtr<engine::SceneObject> _carButtonUnactive;
    // The six tab looks, each tab's selected then unselected look. Built at scene start.
    std::vector<engine::ObjPtr<engine::SceneObject>> allUpgradesMenuButtons;
    Row _gun;
    Row _crusher;
    Row _thorn;
    Row _speed;
    Row _stack;
};

}  // namespace game
