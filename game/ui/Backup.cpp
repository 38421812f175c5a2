/*
 * Switches the panel between three tabs by turning scene objects on and off. Start gathers the
 * pages and button looks into two lists, and ChangeUpgradeMenu uses them to hide everything before
 * it shows one tab. The lists are empty until Start has run, so a call made earlier would hide
 * nothing.
 */
#include "game/ui/Backup.h"

#include <array>

namespace game {

namespace {
void Show(const engine::ObjPtr<engine::SceneObject>& object, bool active) {
    if (engine::SceneObject* o = object.Get()) o->SetActive(active);
}
}  // namespace

// The strings are keys in their own right and do not all follow the members: _gun.toText goes
// under "_gutToText". Changing one breaks the match with data that uses it.
void Backup::Fields(engine::FieldVisitor& f) {
    f("_upgradeMenu", _upgradeMenu);
    f("_attackUpgradesViev", _attackUpgradesViev);
    f("_defenceUpgradesViev", _defenceUpgradesViev);
    f("_carUpgradesViev", _carUpgradesViev);
    f("_attackButtonActive", _attackButtonActive);
    f("_attackButtonUnactive", _attackButtonUnactive);
    f("_defenceButtonActive", _defenceButtonActive);
    f("_defenceButtonUnactive", _defenceButtonUnactive);
    f("_carButtonActive", _carButtonActive);
    f("_carButtonUnactive", _carButtonUnactive);

    f("_gunUpgradePriceText", _gun.priceText);
    f("_gunFromText", _gun.fromText);
    f("_gutToText", _gun.toText);
    f("_gunLevelImages", _gun.levelImages);
    f("_maxGunLevel", _gun.maxLevel);

    f("_crusherUpgradePriceText", _crusher.priceText);
    f("_crusherFromText", _crusher.fromText);
    f("_crusherToText", _crusher.toText);
    f("_crusherLevelImages", _crusher.levelImages);
    f("_maxCrusherLevel", _crusher.maxLevel);

    f("_thornUpgradePriceText", _thorn.priceText);
    f("_thornFromText", _thorn.fromText);
    f("_thorntToText", _thorn.toText);
    f("_thornLevelImages", _thorn.levelImages);
    f("_maxThornLevel", _thorn.maxLevel);

    f("_speedUpgradePriceText", _speed.priceText);
    f("_speedFromText", _speed.fromText);
    f("_speedtToText", _speed.toText);
    f("_speedLevelImages", _speed.levelImages);
    f("_maxSpeedLevel", _speed.maxLevel);

    f("_stackUpgradePriceText", _stack.priceText);
    f("_stackFromText", _stack.fromText);
    f("_stacktToText", _stack.toText);
    f("_stackLevelImages", _stack.levelImages);
    f("_maxStackLevel", _stack.maxLevel);
}

void Backup::Start() {
    InitializeUpgradesMenu();
}

void Backup::InitializeUpgradesMenu() {
    CreateUpgradesVievAndButtonsLists();
}

void Backup::CreateUpgradesVievAndButtonsLists() {
    // The lists hold copies of the handles, so a member assigned after this point would not be
    // reflected in them.
    allUpgradeVievs = {_attackUpgradesViev, _defenceUpgradesViev, _carUpgradesViev};
    allUpgradesMenuButtons = {_attackButtonActive,    _attackButtonUnactive, _defenceButtonActive,
                              _defenceButtonUnactive, _carButtonActive,      _carButtonUnactive};
}

void Backup::ChangeUpgradeMenu(const std::string& menuName) {
    // Hiding comes first because the code below only switches things on. Going from ATTACK to CAR,
    // this is what removes the attack page, _attackButtonActive and _carButtonUnactive.
    for (const auto& page : allUpgradeVievs)
        Show(page, false);
    for (const auto& look : allUpgradesMenuButtons)
        Show(look, false);

    // Entries refer to the members and copy no handles, so the table must not outlive this call.
    // For "DEFENCE" it gives the defence page, _defenceButtonActive, and the unactive looks of
    // attack and car.
    const struct Tab {
        const char* name;
        const engine::ObjPtr<engine::SceneObject>& page;
        std::array<const engine::ObjPtr<engine::SceneObject>*, 3> looks;  // in activation order
    } tabs[] = {
        {"ATTACK",
         _attackUpgradesViev,
         {&_attackButtonActive, &_defenceButtonUnactive, &_carButtonUnactive}},
        {"DEFENCE",
         _defenceUpgradesViev,
         {&_defenceButtonActive, &_attackButtonUnactive, &_carButtonUnactive}},
        {"CAR",
         _carUpgradesViev,
         {&_carButtonActive, &_attackButtonUnactive, &_defenceButtonUnactive}},
    };
    for (const Tab& tab : tabs) {
        if (menuName != tab.name) continue;
        Show(tab.page, true);
        for (const auto* look : tab.looks)
            Show(*look, true);
        return;
    }
}

}  // namespace game
